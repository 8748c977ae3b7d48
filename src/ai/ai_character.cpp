#include "ai/ai_character.hpp"

#include "ai/ai_character_mover.hpp"
#include "ai/target_checker.hpp"
#include "battle/battle_controller.hpp"
#include "combat/character_config.hpp"
#include "combat/health.hpp"
#include "engine/animation/animator.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

void AICharacter::describe(engine::FieldSetBuilder<AICharacter>& type) {
    describeCharacterFields(type);
}

void AICharacter::onCreated() {
    botAttackController_ = getComponent<ReviVar::Engines::RizaDed::BotAttackController>();
    characterAIController_ = getComponent<CharacterAIController>();
    navMeshAgent_ = getComponent<engine::NavMeshAgent>();
}

// After the character's own set-up, so its death is marked before the bot reacts to it.
void AICharacter::onStart() {
    Character::onStart();
    battle_ = engine::Runtime::current().findObjectOfType<BattleController>();
    ApplyHold();
    ReviVar::Engines::RizaDed::Health* health = Health();
    if (!health) {
        return;
    }
    watch_.health = health;
    watch_.zero = health->OnZeroHealth.subscribe([this] { KillCharacter(); });
    watch_.damage = health->OnTakeDamage.subscribe([this] { TakeDamage(); });
}

bool AICharacter::Held() const {
    const BattleController* battle = battle_.get();
    return battle && battle->FightersHeld();
}

void AICharacter::update() {
    ApplyHold();
    StopAnimatorOnceFallen();
}

// The last pose of the death clip stays as it is: the animator has nothing left to do.
void AICharacter::StopAnimatorOnceFallen() {
    if (!IsDead() || !animator || !animator->enabled()) {
        return;
    }
    const engine::AnimatorStateInfo state = animator->currentStateInfo();
    if (state.isName(DEAD_ANIMATION) && !animator->isInTransition() &&
        state.normalizedTime >= 1.0f) {
        animator->setEnabled(false);
    }
}

// The agent would carry a held bot to the destination its mover set.
void AICharacter::ApplyHold() {
    const bool held = Held();
    if (held == held_) {
        return;
    }
    held_ = held;
    engine::NavMeshAgent* agent = navMeshAgent_.get();
    if (agent && (held || !IsDead())) {
        agent->setIsStopped(held);
    }
}

void AICharacter::onDestroyed() {
    if (ReviVar::Engines::RizaDed::Health* health = watch_.health.get()) {
        health->OnZeroHealth.unsubscribe(watch_.zero);
        health->OnTakeDamage.unsubscribe(watch_.damage);
    }
    watch_.health = nullptr;
    Character::onDestroyed();
}

// The killing blow raises its damage after the death: it must not cover "Dead" with "Damage".
void AICharacter::TakeDamage() {
    if (IsDead() || !animator) {
        return;
    }
    animator->setTrigger(DAMAGE_ANIMATOR);
}

// A fallen bot costs nothing more: it leaves the crowd, stops looking and moving, and its
// animator stops once the death clip has played.
void AICharacter::KillCharacter() {
    if (auto* attack = botAttackController_.get()) {
        attack->setEnabled(false);
    }
    if (CharacterAIController* controller = characterAIController_.get()) {
        controller->Disable();
    }
    for (auto* mover : object().getComponents<ReviVar::Engines::RizaDed::AICharacterMover>()) {
        mover->setEnabled(false);
    }
    if (auto* checker = getComponent<TargetChecker>()) {
        checker->setEnabled(false);
    }
    if (engine::NavMeshAgent* agent = navMeshAgent_.get()) {
        agent->setIsStopped(true);
        agent->setEnabled(false);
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
