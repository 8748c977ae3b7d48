#include "ai/ai_character.hpp"

#include "battle/battle_controller.hpp"
#include "combat/character_config.hpp"
#include "combat/health.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

void AICharacter::describe(engine::FieldSetBuilder<AICharacter>& type) {
    describeCharacterFields(type);
}

void AICharacter::onCreated() {
    *botAttackController_ = getComponent<ReviVar::Engines::RizaDed::BotAttackController>();
    *characterAIController_ = getComponent<CharacterAIController>();
    *navMeshAgent_ = getComponent<engine::NavMeshAgent>();
}

// After the character's own set-up, so its death is marked before the bot reacts to it.
void AICharacter::onStart() {
    Character::onStart();
    *battle_ = engine::Runtime::current().findObjectOfType<BattleController>();
    ApplyHold();
    ReviVar::Engines::RizaDed::Health* health = Health();
    if (!health) {
        return;
    }
    watch_->health = health;
    watch_->zero = health->OnZeroHealth.subscribe([this] { KillCharacter(); });
    watch_->damage = health->OnTakeDamage.subscribe([this] { TakeDamage(); });
}

bool AICharacter::Held() const {
    const BattleController* battle = battle_->get();
    return battle && battle->FightersHeld();
}

void AICharacter::update() {
    ApplyHold();
}

// The agent would carry a held bot to the destination its mover set.
void AICharacter::ApplyHold() {
    const bool held = Held();
    if (held == *held_) {
        return;
    }
    *held_ = held;
    engine::NavMeshAgent* agent = navMeshAgent_->get();
    if (agent && (held || !IsDead())) {
        agent->setIsStopped(held);
    }
}

void AICharacter::onDestroyed() {
    if (ReviVar::Engines::RizaDed::Health* health = watch_->health.get()) {
        health->OnZeroHealth.unsubscribe(watch_->zero);
        health->OnTakeDamage.unsubscribe(watch_->damage);
    }
    watch_->health = nullptr;
    Character::onDestroyed();
}

// The killing blow raises its damage after the death: it must not cover "Dead" with "Damage".
void AICharacter::TakeDamage() {
    if (IsDead() || !animator) {
        return;
    }
    animator->setTrigger(DAMAGE_ANIMATOR);
}

void AICharacter::KillCharacter() {
    if (auto* attack = botAttackController_->get()) {
        attack->setEnabled(false);
    }
    if (CharacterAIController* controller = characterAIController_->get()) {
        controller->Disable();
    }
    if (engine::NavMeshAgent* agent = navMeshAgent_->get()) {
        agent->setIsStopped(true);
    }
    if (animator) {
        animator->resetTrigger(DAMAGE_ANIMATOR);
        animator->setTrigger(DEAD_ANIMATION);
    }
}

void AICharacter::SetCharacter(engine::AssetRef<const CharacterConfig> characterConfig) {
    Character::SetCharacter(std::move(characterConfig));
    if (config_) {
        BakeMesh(config_->Skin());
        BakeBand(config_->SkinBand());
    }
}
