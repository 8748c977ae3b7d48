/*
 * Switches the hands' model off at the owner's zero health or the round's end, whichever comes
 * first; both events lead to the same Hide, and nothing here shows the model again.
 */
#include "motion/first_person_hands.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

using ReviVar::Engines::RizaDed::HealthController;

void FirstPersonHands::describe(engine::FieldSetBuilder<FirstPersonHands>& type) {
    type.field("hands", &FirstPersonHands::hands);
}

void FirstPersonHands::onStart() {
    if (auto* health = getComponent<HealthController>(); health && health->Health()) {
        // Kept only when the subscription was made, so onDestroyed has nothing to undo for an
        // object without health.
        health_ = health;
        deathToken_ = health->Health()->OnZeroHealth.subscribe(this, &FirstPersonHands::Hide);
    }
    if (auto* battle = engine::Runtime::current().findObjectOfType<BattleController>()) {
        battle_ = battle;
        roundEndToken_ = battle->OnRoundEnd.subscribe(this, &FirstPersonHands::Hide);
    }
}

void FirstPersonHands::onDestroyed() {
    if (HealthController* health = health_.get(); health && health->Health()) {
        health->Health()->OnZeroHealth.unsubscribe(deathToken_);
    }
    if (BattleController* battle = battle_.get()) {
        battle->OnRoundEnd.unsubscribe(roundEndToken_);
    }
}

void FirstPersonHands::Hide() {
    if (engine::SceneObject* model = hands.get()) {
        // Hiding twice is harmless, as happens when the round ends after the player's death.
        model->setActive(false);
    }
}
