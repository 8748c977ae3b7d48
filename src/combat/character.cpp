/*
 * Places a fighter in the arena, dresses it from its configuration and turns its health running
 * out into a death event. Mana and Health reach the pools through their controllers, so onStart
 * fills in missing controllers before it subscribes to OnZeroHealth. That subscription leads to
 * SetDead, which marks the character and raises OnDead. The base SetCharacter only stores the
 * configuration, while Player's also bakes the hands and their band.
 */
#include "combat/character.hpp"

#include "combat/game_config.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"

namespace ReviVar::Engines::RizaDed {

void Character::describe(engine::FieldSetBuilder<Character>& type) {
    describeCharacterFields(type);
}

void Player::describe(engine::FieldSetBuilder<Player>& type) {
    describeCharacterFields(type);
}

::ReviVar::Engines::RizaDed::Mana* Character::Mana() const {
    ManaController* controller = manaController.get();
    return controller ? controller->Mana() : nullptr;
}

::ReviVar::Engines::RizaDed::Health* Character::Health() const {
    HealthController* controller = healthController.get();
    return controller ? controller->Health() : nullptr;
}

Character::CharacterState Character::State() const {
    // Tested first, because the watched health can still be set after death and would then report
    // Alive.
    if (isDead_) {
        return CharacterState::Dead;
    }
    return deathWatch_.health ? CharacterState::Alive : CharacterState::Placed;
}

void Character::onStart() {
    // A character authored without its references still finds its own pools.
    if (!healthController) {
        healthController = getComponent<HealthController>();
    }
    if (!manaController) {
        manaController = getComponent<ManaController>();
    }
    // Must follow the lookup above, since Health() goes through healthController. Without a pool
    // nothing is subscribed and State() stays Placed until isDead_ is set.
    if (::ReviVar::Engines::RizaDed::Health* health = Health()) {
        deathWatch_.health = health;
        deathWatch_.subscription = health->OnZeroHealth.subscribe([this] { SetDead(); });
    }
}

void Character::onDestroyed() {
    // Uses the health recorded at subscription, not Health(), because healthController is public
    // and may point elsewhere by now. The callback captures this, so it must not outlive the
    // character.
    if (::ReviVar::Engines::RizaDed::Health* health = deathWatch_.health.get()) {
        health->OnZeroHealth.unsubscribe(deathWatch_.subscription);
    }
    deathWatch_ = {};
}

void Character::SetDead() {
    // Set before the event, so that listeners asking IsDead() or State() already see the death.
    isDead_ = true;
    OnDead.raise(this);
}

void Character::SetCharacter(engine::AssetRef<const CharacterConfig> characterConfig) {
    config_ = std::move(characterConfig);
}

void Character::Spawn(const engine::Transform& spawnPoint, const std::string& teamId) {
    transform().setPositionAndRotation(spawnPoint.position(), spawnPoint.rotation());
    int layer = 0;
    engine::Color colour;
    if (teamId == GameConfig::YELLOW_ID) {
        layer = GameConfig::YELLOW_LAYER;
        colour = GameConfig::YELLOW_COLOR;
    } else if (teamId == GameConfig::GREEN_ID) {
        layer = GameConfig::GREEN_LAYER;
        colour = GameConfig::GREEN_COLOR;
    } else {
        engine::Log::error("Для указанного ID команды не найден слой");
        return;
    }
    // CharacterAttackController copies this layer onto the projectiles it launches, so it also
    // decides which team they count for.
    object().setLayer(layer);
    teamId_ = teamId;
    if (engine::SkinnedMeshRenderer* band = teamBand.get()) {
        band->setColor(colour);
    }
}

void Character::BakeMesh(const engine::SkinnedMeshRenderer* newSkinnedMesh) {
    engine::SkinnedMeshRenderer* renderer = skinnedMeshRenderer.get();
    if (!renderer || !newSkinnedMesh) {
        return;
    }
    engine::reskin(*renderer, *newSkinnedMesh, object());
}

void Character::BakeBand(const engine::SkinnedMeshRenderer* newBand) {
    engine::SkinnedMeshRenderer* band = teamBand.get();
    if (!band || !newBand) {
        return;
    }
    engine::reskin(*band, *newBand, object());
}

void Character::SetAvatar(const std::shared_ptr<const engine::Avatar>& avatar) {
    if (engine::Animator* rig = animator.get()) {
        rig->setAvatar(avatar);
    }
}

void Player::SetCharacter(engine::AssetRef<const CharacterConfig> characterConfig) {
    Character::SetCharacter(std::move(characterConfig));
    // An empty configuration is stored all the same but leaves mesh and band as they were.
    if (config_) {
        BakeMesh(config_->Hands());
        BakeBand(config_->HandsBand());
    }
}

}  // namespace ReviVar::Engines::RizaDed
