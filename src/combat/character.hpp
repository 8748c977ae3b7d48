#pragma once

#include <string>

#include "combat/character_attack_controller.hpp"
#include "combat/character_config.hpp"
#include "combat/health.hpp"
#include "combat/mana.hpp"
#include "engine/animation/animator.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace ReviVar::Engines::RizaDed {

// One fighter of the arena: ties its health, mana and attack together, wears the configuration
// drawn for its team, and announces its death.
class Character : public engine::Component {
  public:
    enum class CharacterState {
        Placed,  // configured and placed; its health not watched before the start phase
        Alive,   // damage and healing apply
        Dead,    // for the rest of the round: there is no revival
    };

    // Fires once, with the character that died, when its health first reaches 0.
    engine::Event<Character*> OnDead;

    engine::Ref<ManaController> manaController;
    engine::Ref<HealthController> healthController;
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    engine::Ref<engine::Animator> animator;
    engine::Ref<CharacterAttackController> characterAttackController;
    // Worn over the look in the team's colour, so that friend and foe can be told apart whatever
    // they wear; optional.
    engine::Ref<engine::SkinnedMeshRenderer> teamBand;

    CharacterState State() const;
    bool IsDead() const { return isDead_; }
    void SetIsDead(bool dead) { isDead_ = dead; }
    const std::string& TeamId() const { return teamId_; }
    void SetTeamId(std::string teamId) { teamId_ = std::move(teamId); }

    ::ReviVar::Engines::RizaDed::Mana* Mana() const;
    ::ReviVar::Engines::RizaDed::Health* Health() const;
    CharacterAttackController* AttackController() const { return characterAttackController.get(); }
    // The configuration last applied by SetCharacter; empty before.
    const engine::AssetRef<const CharacterConfig>& config() const { return config_; }

    void SetDead();
    virtual void SetCharacter(engine::AssetRef<const CharacterConfig> characterConfig);
    // Stands on the spawn point, joins the team's layer and colours the team band; an unknown
    // team leaves the layer, team and colour as they were (with an error), though the character
    // has moved.
    void Spawn(const engine::Transform& spawnPoint, const std::string& teamId);
    // Wears the source's mesh, its bones re-bound by name among this character's own objects.
    void BakeMesh(const engine::SkinnedMeshRenderer* newSkinnedMesh);
    // The same for the team band, from the look's band.
    void BakeBand(const engine::SkinnedMeshRenderer* newBand);
    void SetAvatar(const std::shared_ptr<const engine::Avatar>& avatar);

    static void describe(engine::FieldSetBuilder<Character>& type);
    // The character's references, for Character and each kind derived from it.
    template <class C>
    static void describeCharacterFields(engine::FieldSetBuilder<C>& type);

  protected:
    // Runs once the whole arena exists, so the health object is there to watch.
    void onStart() override;
    void onDestroyed() override;

    engine::AssetRef<const CharacterConfig> config_;

  private:
    bool isDead_ = false;
    std::string teamId_;
    // The health watched for the death, from the start phase on: a copy watches its own.
    struct DeathWatch {
        engine::Ref<::ReviVar::Engines::RizaDed::Health> health;
        engine::Subscription subscription = 0;
    };
    DeathWatch deathWatch_;
};

// The character the user steers; it wears the first-person hands.
class Player : public Character {
  public:
    Player() = default;

    void SetCharacter(engine::AssetRef<const CharacterConfig> characterConfig) override;

    static void describe(engine::FieldSetBuilder<Player>& type);
};

template <class C>
void Character::describeCharacterFields(engine::FieldSetBuilder<C>& type) {
    engine::Ref<ManaController> C::*mana = &Character::manaController;
    engine::Ref<HealthController> C::*health = &Character::healthController;
    engine::Ref<engine::SkinnedMeshRenderer> C::*renderer = &Character::skinnedMeshRenderer;
    engine::Ref<engine::Animator> C::*rig = &Character::animator;
    engine::Ref<CharacterAttackController> C::*attack = &Character::characterAttackController;
    engine::Ref<engine::SkinnedMeshRenderer> C::*band = &Character::teamBand;
    type.field("manaController", mana)
        .field("healthController", health)
        .field("skinnedMeshRenderer", renderer)
        .field("animator", rig)
        .field("characterAttackController", attack)
        .field("teamBand", band);
}

}  // namespace ReviVar::Engines::RizaDed
