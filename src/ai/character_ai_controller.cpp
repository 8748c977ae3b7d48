/*
 * Chooses which of a bot's movers are enabled. The listed movers are sorted by order once, at
 * creation, and their events subscribed to; the start phase enables the first whose condition
 * holds. From then on the movers' own events drive the switching, until Disable shuts it down for
 * good.
 */
#include "ai/character_ai_controller.hpp"

#include <algorithm>

#include "engine/content/type_registry.hpp"

using ReviVar::Engines::RizaDed::AICharacterMover;

void CharacterAIController::describe(engine::FieldSetBuilder<CharacterAIController>& type) {
    type.field("aICharacterMovers", &CharacterAIController::aICharacterMovers);
}

void CharacterAIController::onCreated() {
    sortedAI_.clear();
    for (const auto& mover : aICharacterMovers) {
        // Empty slots are dropped here because the sort dereferences each entry.
        if (mover) {
            sortedAI_.push_back(mover);
        }
    }
    // Stable, so movers of equal order keep their place in the list.
    std::stable_sort(sortedAI_.begin(), sortedAI_.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
    for (const auto& mover : sortedAI_) {
        watched_.push_back(
            {mover, mover->OnEndState.subscribe(this, &CharacterAIController::CheckNextState),
             mover->OnStarted.subscribe(this, &CharacterAIController::InvokeState)});
    }
}

void CharacterAIController::onStart() {
    for (const auto& mover : sortedAI_) {
        if (mover && mover->Condition()) {
            mover->Enable();
            return;
        }
    }
}

void CharacterAIController::onDestroyed() {
    for (const Watch& entry : watched_) {
        // A mover may already be gone by now, and then there is nothing to unsubscribe from.
        if (AICharacterMover* mover = entry.mover.get()) {
            mover->OnEndState.unsubscribe(entry.ended);
            mover->OnStarted.unsubscribe(entry.started);
        }
    }
    watched_.clear();
}

void CharacterAIController::InvokeState(AICharacterMover* mover) {
    if (disabled_) {
        return;
    }
    for (const auto& other : sortedAI_) {
        if (!other) {
            continue;
        }
        if (other.get() == mover) {
            other->Enable();
        } else if (other->Enabled()) {
            other->Disable();
        }
    }
}

void CharacterAIController::CheckNextState(AICharacterMover* mover) {
    if (disabled_) {
        return;
    }
    // Unlike onStart, the pass does not stop at the first match: it visits the whole list, and
    // movers whose condition fails are disabled.
    for (const auto& other : sortedAI_) {
        if (!other) {
            continue;
        }
        if (other.get() != mover && other->Condition()) {
            // One already running keeps its course rather than starting over.
            if (!other->Enabled()) {
                other->Enable();
            }
        } else if (other->Enabled()) {
            other->Disable();
        }
    }
}

void CharacterAIController::Disable() {
    // The flag makes both event handlers return early, so a forced mover that still asks to take
    // over cannot restart the bot.
    disabled_ = true;
    for (const auto& mover : sortedAI_) {
        if (mover && mover->Enabled()) {
            mover->Disable();
        }
    }
}
