/*
 * Turns trigger entries into events and picks where bots go next. A waypoint's event reaches its
 * controller, which draws another waypoint and pushes it to the bot through SetTarget. A hiding
 * point's event only records that point as the current one; the bot is then told to hide, and asks
 * for a new point itself through GetRandomPos. Both controllers subscribe on creation and keep
 * each subscription beside its point, so that they can detach on destruction.
 */
#include "ai/points.hpp"

#include "ai/randomize_generic.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"

namespace ReviVar::Engines::RizaDed {

void Waypoint::describe(engine::FieldSetBuilder<Waypoint>& type) {
    (void)type;
}

// Raised whether or not the bot is patrolling at that moment; PatrolMover::SetTarget drops the
// request when its mover is not enabled.
void Waypoint::onTriggerEnter(engine::Collider& other) {
    if (IPatrolled* bot = other.object().getComponent<IPatrolled>()) {
        OnReachWaypoint.raise(bot, this);
    }
}

void WaypointsController::describe(engine::FieldSetBuilder<WaypointsController>& type) {
    type.field("waypoints", &WaypointsController::waypoints);
}

void WaypointsController::onCreated() {
    if (waypoints.empty()) {
        engine::Log::error("the waypoints controller on \"" + object().name() +
                           "\" has no waypoints: bots cannot patrol");
    }
    for (const auto& waypoint : waypoints) {
        // Empty entries are not watched but stay in the list, so a draw can still return one;
        // SetNextPoint tests for that.
        if (waypoint) {
            watched_.push_back({waypoint, waypoint->OnReachWaypoint.subscribe(
                                              this, &WaypointsController::SetNextPoint)});
        }
    }
}

void WaypointsController::onDestroyed() {
    for (const Watch& entry : watched_) {
        if (Waypoint* waypoint = entry.waypoint.get()) {
            waypoint->OnReachWaypoint.unsubscribe(entry.subscription);
        }
    }
    watched_.clear();
}

// Serves as event handler and is also called directly by PatrolMover::MoveOn. From A in a list of
// A, B and C, the bot gets B or C with equal chance; with a null current waypoint all three are
// candidates.
void WaypointsController::SetNextPoint(IPatrolled* bot, Waypoint* currentWaypoint) {
    if (!bot) {
        return;
    }
    const engine::Ref<Waypoint> next =
        ReviVar::Extensions::RandomizeGeneric::RandomizeNextListElement(
            engine::Ref<Waypoint>(currentWaypoint), waypoints);
    if (Waypoint* waypoint = next.get()) {
        bot->SetTarget(&waypoint->object());
    }
}

}  // namespace ReviVar::Engines::RizaDed

void HidePoint::describe(engine::FieldSetBuilder<HidePoint>& type) {
    (void)type;
}

void HidePoint::onTriggerEnter(engine::Collider& other) {
    if (IHideble* bot = other.object().getComponent<IHideble>()) {
        // The event goes first so that the controller has recorded this point before the bot
        // hides. It is raised even for a bot that ignores Hide, so one passing by also changes the
        // current point.
        OnReachPoint.raise(this);
        bot->Hide();
    }
}

void HidePointController::describe(engine::FieldSetBuilder<HidePointController>& type) {
    type.field("hidePoints", &HidePointController::hidePoints);
}

void HidePointController::onCreated() {
    for (const auto& point : hidePoints) {
        if (point) {
            watched_.push_back(
                {point, point->OnReachPoint.subscribe(this, &HidePointController::SaveLastPiont)});
        }
    }
}

void HidePointController::onStart() {
    if (hidePoints.empty()) {
        engine::Log::error("the hiding point controller on \"" + object().name() +
                           "\" has no hiding points: bots cannot hide");
        reported_ = true;
        return;
    }
    // Gives GetRandomPos a point to exclude before any bot has reached one.
    currentPoint_ = hidePoints[static_cast<std::size_t>(
        engine::Random::range(0, static_cast<int>(hidePoints.size())))];
}

void HidePointController::onDestroyed() {
    for (const Watch& entry : watched_) {
        if (HidePoint* point = entry.point.get()) {
            point->OnReachPoint.unsubscribe(entry.subscription);
        }
    }
    watched_.clear();
}

void HidePointController::SaveLastPiont(HidePoint* lastHidepoint) {
    currentPoint_ = lastHidepoint;
}

// Does not change currentPoint_, so repeated calls exclude the same point until a bot enters
// another. A list of one returns the current point itself. The reported_ flag, shared with
// onStart, limits the empty-list error to one message.
HidePoint* HidePointController::GetRandomPos() {
    if (hidePoints.empty()) {
        if (!reported_) {
            reported_ = true;
            engine::Log::error("the hiding point controller on \"" + object().name() +
                               "\" has no hiding points: bots cannot hide");
        }
        return nullptr;
    }
    return ReviVar::Extensions::RandomizeGeneric::RandomizeNextListElement(currentPoint_,
                                                                           hidePoints)
        .get();
}
