#pragma once

#include "combat/lobby_lookup.hpp"
#include "combat/portable_object.hpp"
#include "combat/spell_config.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/physics_receiver.hpp"
#include "engine/physics/rigidbody.hpp"

namespace ReviVar::Engines::RizaDed {

// Turns a flying projectile towards the enemy of its caster that was nearest to the launch
// point, once it is within aimDistance of it; keeps its speed while turning. Without an enemy,
// or once that enemy is gone, the projectile flies unguided.
class SpellAutoAim : public engine::Component {
  public:
    static constexpr float MIN_DIST = 0.01f;

    SpellAutoAim() = default;

    engine::Vector3 aimOffset;  // added to the target's position

    // A new flight: forgets the last one's homing and picks its target from where it stands.
    void Aim(const engine::AssetRef<const SpellConfig>& spellConfig);

    engine::SceneObject* Target() const { return target.get(); }
    bool Homing() const { return aimCoroutine; }

    static void describe(engine::FieldSetBuilder<SpellAutoAim>& type);

  protected:
    void onCreated() override;
    void update() override;

  private:
    void HomingStep(engine::Vector3 aimPoint);

    engine::AssetRef<const SpellConfig> spellConfig;
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::SceneObject> target;
    // The homing runs as a per-frame step rather than a timed sequence, so flights allocate
    // nothing.
    bool aimCoroutine = false;
    bool aimCoroutineStarted = false;
    engine::Ref<ILobby> lobby;
};

// The pooled projectile: launched by a force towards its target, it explodes on its first
// contact, hurting everything that can take damage within the spell's radius, and goes back to
// its pool.
class Spell : public engine::Component,
              public engine::PhysicsReceiver,
              public ReviVar::Engines::Portal::IPortableObject {
  public:
    static constexpr float ARCH_ROFCE = 300.0f;

    Spell() = default;

    void SetAutoAimSettings(const engine::AssetRef<const SpellConfig>& config);
    // The character that throws it: the flight passes through its body and never explodes on
    // it (a blast next to it still hurts it), and its blows come from it. Null for none.
    void SetCaster(engine::SceneObject* caster);
    engine::SceneObject* Caster() const { return caster_.get(); }
    // Resets the last flight's motion, then pushes towards the target over one physics step (an
    // arc for a gravity spell).
    void Force(const engine::AssetRef<const SpellConfig>& initedConfig, engine::Vector3 target);
    // Through a portal: at the exit plus the offset, turned as the exit is.
    void Teleport(const engine::Transform& portPosition, engine::Vector3 offset) override;

    const SpellConfig* CurrentSpell() const { return spellConfig.get(); }
    engine::Rigidbody* Body() const { return rigidbody.get(); }

    static void describe(engine::FieldSetBuilder<Spell>& type);

  protected:
    void onCreated() override;
    void onDisabled() override { SetCaster(nullptr); }  // back in its pool
    void onCollisionEnter(const engine::Collision& collision) override;

  private:
    void Impact();

    engine::Ref<SpellAutoAim> spellAutoAim;
    engine::AssetRef<const SpellConfig> spellConfig;
    engine::Ref<engine::Rigidbody> rigidbody;
    bool flying_ = false;  // one impact per flight
    engine::Ref<engine::SceneObject> caster_;
};

}  // namespace ReviVar::Engines::RizaDed
