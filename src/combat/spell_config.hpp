#pragma once

#include <string>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "pooling/pool_object.hpp"

namespace ReviVar::Engines::RizaDed {

// A spell's numbers.
class SpellData {
  public:
    float castTime = 1.0f;     // seconds of the cast animation: its speed is 1 / castTime
    float couldown = 1.0f;     // authored; casting does not consult it
    float force = 10.0f;       // launch force over one physics step
    float baseDamage = 5.0f;   // at the centre of the explosion, falling to 0 at its rim
    std::string animation;     // the animator bool that plays this spell's cast
    bool useGravity = false;   // falls, and is thrown in an arc
    float aimDistance = 5.0f;  // homing begins nearer than this to the target
    float aimSpeed = 1.0f;     // how fast it turns while homing
    float manaCost = 20.0f;
    std::string spellSound;
    float explosionRaduis = 0.0f;

    float CastTime() const { return castTime; }
    float Couldiown() const { return couldown; }
    float Force() const { return force; }
    float BaseDamage() const { return baseDamage; }
    const std::string& Animation() const { return animation; }
    bool UseGravity() const { return useGravity; }
    float AimDistance() const { return aimDistance; }
    float AimSpeed() const { return aimSpeed; }
    float ManaCost() const { return manaCost; }
    const std::string& Sound() const { return spellSound; }
    float ExplosionRaduis() const { return explosionRaduis; }

    static void describe(engine::FieldSetBuilder<SpellData>& type);
};

// A spell's pooled visuals.
class SpellView {
  public:
    engine::AssetRef<const ManagerPooling::PoolObject> spell;  // the projectile
    engine::AssetRef<const ManagerPooling::PoolObject> explosionEffect;
    engine::AssetRef<const ManagerPooling::PoolObject> idleParticle;     // aura while selected
    engine::AssetRef<const ManagerPooling::PoolObject> spellCastEffect;  // flash at the hand

    const engine::AssetRef<const ManagerPooling::PoolObject>& Spell() const { return spell; }
    const engine::AssetRef<const ManagerPooling::PoolObject>& Explosion() const {
        return explosionEffect;
    }
    const engine::AssetRef<const ManagerPooling::PoolObject>& IdleParticle() const {
        return idleParticle;
    }
    const engine::AssetRef<const ManagerPooling::PoolObject>& SpellCastEffect() const {
        return spellCastEffect;
    }

    static void describe(engine::FieldSetBuilder<SpellView>& type);
};

// A spell: its identifier (what the selection buttons name), numbers and visuals.
class SpellConfig {
  public:
    std::string id;
    engine::AssetRef<const SpellData> data;
    engine::AssetRef<const SpellView> view;

    const std::string& Id() const { return id; }
    const SpellData* Data() const { return data.get(); }
    const SpellView* View() const { return view.get(); }

    static void describe(engine::FieldSetBuilder<SpellConfig>& type);
};

}  // namespace ReviVar::Engines::RizaDed
