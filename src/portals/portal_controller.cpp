/*
 * Runs the portal's cycle by joining three parts: the trigger's event, a timed sequence and the
 * two lists of places. The event leads to Disable, which hides the portal and starts a new wait;
 * when the wait ends, RandomizeNextPortal writes the drawn pair into the portal and passes the
 * same pair to the trigger. Both lists must hold something at start, or no wait is ever begun.
 */
#include "portals/portal_controller.hpp"

// The portal's round: hidden -> (wait WAIT_FOR_NEXT_PORTAL s of game time) -> opened at a drawn
// entry place to a drawn exit -> (something carried: OnPortalUsed) -> hidden -> wait again. The
// wait is a timed sequence, so it stands still while the game is paused.

#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"

namespace ReviVar::Engines::Portal {

void PortalController::describe(engine::FieldSetBuilder<PortalController>& type) {
    type.field("portal", &PortalController::portal)
        .field("portalTrigger", &PortalController::portalTrigger)
        .field("portalStartPositions", &PortalController::portalStartPositions)
        .field("portalEndPositions", &PortalController::portalEndPositions);
}

void PortalController::onEnabled() {
    if (PortalTrigger* trigger = portalTrigger.get()) {
        token_ = trigger->OnPortalUsed.subscribe(this, &PortalController::Disable);
        // Remembers which trigger issued the token, so onDisabled unsubscribes from that one even
        // if portalTrigger has been changed since.
        subscribedTo_ = portalTrigger;
    }
}

void PortalController::onDisabled() {
    if (PortalTrigger* trigger = subscribedTo_.get()) {
        trigger->OnPortalUsed.unsubscribe(token_);
    }
    subscribedTo_ = nullptr;
}

void PortalController::onStart() {
    std::string empty;
    if (portalStartPositions.empty()) {
        empty = "\"portalStartPositions\"";
    }
    if (portalEndPositions.empty()) {
        // The conjunction is added only when the first list was empty too, so the message names
        // one list, or both joined by "and".
        empty += std::string(empty.empty() ? "" : " and ") + "\"portalEndPositions\"";
    }
    if (!empty.empty()) {
        engine::Log::error("the portal controller on \"" + object().name() + "\" has no " + empty +
                           ": the portal stays hidden");
        // Keeps a later Disable from starting the wait that is being refused here.
        broken_ = true;
        Hide();
        return;
    }
    coroutine = startSequence(Opening());
}

void PortalController::Disable() {
    Hide();
    // Any wait still running is dropped before a new one starts, so two sequences never open the
    // portal in turn.
    coroutine.stop();
    if (!broken_) {
        coroutine = startSequence(Opening());
    }
}

void PortalController::Hide() {
    if (ReviVar::Engines::Portal::Portal* shown = portal.get()) {
        shown->object().setActive(false);
    }
}

engine::Sequence PortalController::Opening() {
    co_await engine::waitSeconds(WAIT_FOR_NEXT_PORTAL);
    RandomizeNextPortal();
}

void PortalController::RandomizeNextPortal() {
    ReviVar::Engines::Portal::Portal* shown = portal.get();
    if (!shown || portalStartPositions.empty() || portalEndPositions.empty()) {
        return;
    }
    const int entry = engine::Random::range(0, static_cast<int>(portalStartPositions.size()));
    const PortalSpawnPosition* place = portalStartPositions[static_cast<std::size_t>(entry)].get();
    shown->object().setActive(true);
    // An entry whose place is gone clears Source, and the portal's UpdateCameras then leaves the
    // cameras alone; the portal also keeps its previous placement, since the move below is
    // skipped.
    shown->Source = place ? place->PortalCenter() : nullptr;
    const int exit = engine::Random::range(0, static_cast<int>(portalEndPositions.size()));
    shown->Destination = portalEndPositions[static_cast<std::size_t>(exit)];
    if (place) {
        shown->transform().setPositionAndRotation(place->transform().position(),
                                                  place->transform().rotation());
    }
    // Comes last because it reads back the Source and Destination set above; called earlier, the
    // trigger would receive the previous round's pair.
    if (PortalTrigger* trigger = portalTrigger.get()) {
        trigger->UpdatePositions(shown->Source.get(), shown->Destination.get());
    }
}

}  // namespace ReviVar::Engines::Portal
