// The three movers. Each drives the body through the locomotion driver with the agent's desired
// velocity while the agent moves the object. Arrival is also judged by the agent, so a bot that
// starts inside a point's volume (no trigger entry) or whose destination is refused moves on:
// patrol to another waypoint, hide to its wait, or to another point.
#include "ai/movers.hpp"

#include <cmath>

#include "battle/lobby.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

using engine::Vector3;
using ReviVar::Engines::RizaDed::AICharacterMover;
using ReviVar::Engines::RizaDed::ThirdPersonCharacter;
using ReviVar::Engines::RizaDed::Waypoint;
using ReviVar::Engines::RizaDed::WaypointsController;

// The isfinite tests come first because NaN compares false with everything and would pass the
// range tests alone. Equal bounds are accepted: 2 and 2 give a fixed two-second pause, while 0 and
// 0 fail on maxTime and 5 and 3 fail on the last test.
engine::Result<void> StrafeConfig::validate() const {
    if (!std::isfinite(minTime) || minTime < 0.0f) {
        return engine::Error{"\"minTime\" must be 0 or more seconds"};
    }
    if (!std::isfinite(maxTime) || maxTime <= 0.0f) {
        return engine::Error{"\"maxTime\" must be above 0 seconds"};
    }
    if (minTime > maxTime) {
        return engine::Error{"\"minTime\" must not exceed \"maxTime\""};
    }
    return {};
}

void StrafeConfig::describe(engine::FieldSetBuilder<StrafeConfig>& type) {
    type.field("minTime", &StrafeConfig::minTime).field("maxTime", &StrafeConfig::maxTime);
}

// --- Patrol ---

void PatrolMover::describe(engine::FieldSetBuilder<PatrolMover>& type) {
    describeMoverFields(type);
}

void PatrolMover::onCreated() {
    AICharacterMover::onCreated();
    targetChecker_ = getComponent<TargetChecker>();
}

// In the start phase, once every waypoint of the arena exists.
void PatrolMover::onStart() {
    waypoints_ = engine::Runtime::current().findObjectOfType<WaypointsController>();
    // A target that is already set is kept, so the random draw only fills an empty one.
    if (Target()) {
        return;
    }
    const std::vector<Waypoint*> all = engine::Runtime::current().findObjectsOfType<Waypoint>();
    if (all.empty()) {
        engine::Log::error("bot \"" + object().name() + "\" finds no waypoint to patrol");
        return;
    }
    // Stored through SetTargetObject because SetTarget returns early while the mover is not
    // enabled; a later Enable then heads for this waypoint.
    SetTargetObject(
        &all[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(all.size())))]
             ->object());
    // If the mover was enabled before this point, its Enable had no target to send the agent to,
    // so the destination is requested now.
    if (Enabled()) {
        SetTarget(Target());
    }
}

// The exact opposite of StrafeMover::Condition for the same checker: without one, patrol holds and
// strafe does not, so one of the two can run at any moment.
bool PatrolMover::Condition() {
    const TargetChecker* checker = targetChecker_.get();
    return !checker || !checker->IsVisible();
}

// The base call has to come first, since SetTarget ignores requests until Enabled() is true. The
// target survives a Disable, so an interrupted patrol resumes towards the same waypoint.
void PatrolMover::Enable() {
    AICharacterMover::Enable();
    SetTarget(Target());
}

void PatrolMover::Disable() {
    AICharacterMover::Disable();
    if (ThirdPersonCharacter* body = Character()) {
        body->StopAnimations();
    }
}

// WaypointsController::SetNextPoint ends here, both after a trigger entry and after MoveOn. A
// refused destination is only remembered in destinationFailed_; the next Move picks another
// waypoint, so refusals cost one attempt per call and never loop inside one.
void PatrolMover::SetTarget(engine::SceneObject* target) {
    if (!Enabled()) {
        return;
    }
    SetTargetObject(target);
    if (target) {
        destinationFailed_ = !SetDestination(target->transform().position());
    }
}

void PatrolMover::MoveOn() {
    // Cleared before SetNextPoint, which can come back through SetTarget and raise the flag again;
    // clearing it afterwards would lose that new refusal.
    destinationFailed_ = false;
    WaypointsController* controller = waypoints_.get();
    engine::SceneObject* current = Target();
    if (controller) {
        controller->SetNextPoint(this, current ? current->getComponent<Waypoint>() : nullptr);
    }
}

void PatrolMover::Move() {
    if (destinationFailed_ || (Target() && Arrived())) {
        MoveOn();
    }
    if (ThirdPersonCharacter* body = Character(); body && Agent()) {
        body->Move(Agent()->desiredVelocity(), false, false);
    }
}

// --- Hide ---

void HideMover::describe(engine::FieldSetBuilder<HideMover>& type) {
    describeMoverFields(type);
    type.field("lowHP", &HideMover::lowHP);
}

void HideMover::onCreated() {
    AICharacterMover::onCreated();
    targetChecker_ = getComponent<TargetChecker>();
    healthController_ = getComponent<ReviVar::Engines::RizaDed::HealthController>();
}

void HideMover::onStart() {
    hidePointController_ = engine::Runtime::current().findObjectOfType<HidePointController>();
    if (!hidePointController_) {
        engine::Log::error("bot \"" + object().name() + "\" finds no hiding point controller");
    }
}

// The comparison is strict: with lowHP at 40, a health of 40 does not hide and 39 does. A bot
// without a health controller or health never hides.
bool HideMover::Condition() {
    const ReviVar::Engines::RizaDed::HealthController* controller = healthController_.get();
    const ReviVar::Engines::RizaDed::Health* health = controller ? controller->Health() : nullptr;
    return health && health->Current() < lowHP;
}

void HideMover::HeadForPoint() {
    destinationFailed_ = false;
    HidePointController* controller = hidePointController_.get();
    HidePoint* point = controller ? controller->GetRandomPos() : nullptr;
    // With no point to go to, the target is cleared and the failure flag stays false, so Move
    // neither tests for arrival nor asks again on each call.
    if (!point) {
        SetTargetObject(nullptr);
        return;
    }
    SetTargetObject(&point->object());
    destinationFailed_ = !SetDestination(point->transform().position());
}

// Clearing isHide_ here is what lets Move run again after an earlier wait, because neither
// HideMover::Disable nor WaitPlayer resets it.
void HideMover::Enable() {
    AICharacterMover::Enable();
    waitPlayer.stop();
    waiting_ = false;
    isHide_ = false;
    HeadForPoint();
}

void HideMover::Disable() {
    AICharacterMover::Disable();
    waitPlayer.stop();
    waiting_ = false;
}

void HideMover::Move() {
    if (isHide_) {
        return;
    }
    // A refusal is handled before arrival is considered, so a newly drawn point is not judged as
    // reached in the same call. After Hide the method returns, which keeps the body from being
    // driven once it should stand.
    if (destinationFailed_) {
        HeadForPoint();
    } else if (Target() && Arrived()) {
        Hide();
        return;
    }
    if (ThirdPersonCharacter* body = Character(); body && Agent()) {
        body->Move(Agent()->desiredVelocity(), false, false);
    }
}

// Reached from HidePoint's trigger and from Move on arrival. Any hiding point entered while the
// mover runs will do, not just the one it was heading for.
void HideMover::Hide() {
    if (!Enabled()) {
        return;
    }
    isHide_ = true;
    // Stands where it is: the agent would otherwise carry the body on without its legs.
    if (engine::NavMeshAgent* agent = Agent()) {
        agent->resetPath();
        agent->warp(object().transform().position());
    }
    // A second trigger entry while already hidden gets this far too, so the old wait is stopped to
    // leave a single one running.
    waitPlayer.stop();
    waitPlayer = startSequence(WaitPlayer());
}

// Looks at the checker once per frame, the first time before any frame is awaited, so a bot in
// sight on arrival gives up at once. Without a checker it waits until Enable, Disable or Hide
// stops the handle.
engine::Sequence HideMover::WaitPlayer() {
    if (ThirdPersonCharacter* body = Character()) {
        body->StopAnimations();
    }
    waiting_ = true;
    while (true) {
        const TargetChecker* checker = targetChecker_.get();
        if (checker && checker->IsVisible()) {
            // Seen: give up without OnEndState; being forced, the mover asks again next frame.
            waiting_ = false;
            // The qualified call bypasses HideMover::Disable, which would stop waitPlayer, the
            // handle of this very sequence, while it is executing.
            AICharacterMover::Disable();
            co_return;
        }
        co_await engine::nextFrame();
    }
}

// --- Strafe ---

void StrafeMover::describe(engine::FieldSetBuilder<StrafeMover>& type) {
    describeMoverFields(type);
    type.field("config", &StrafeMover::config);
}

void StrafeMover::onCreated() {
    AICharacterMover::onCreated();
    targetChecker_ = getComponent<TargetChecker>();
}

void StrafeMover::onStart() {}

bool StrafeMover::Condition() {
    const TargetChecker* checker = targetChecker_.get();
    return checker && checker->IsVisible();
}

void StrafeMover::Enable() {
    AICharacterMover::Enable();
    if (!lobby_) {
        lobby_ = engine::Runtime::current().findObjectOfType<Lobby>();
    }
    // Cleared first so that a missing lobby or enemy leaves no target instead of the previous one.
    // The target is the enemy to face, chosen once per Enable; destinations come from Strafe.
    SetTargetObject(nullptr);
    if (Lobby* lobby = lobby_.get()) {
        if (auto* nearest =
                lobby->GetNearestEnemy(object().transform().position(), object().layer())) {
            SetTargetObject(&nearest->object());
        }
    }
    strafe.stop();
    if (engine::Animator* animator = Animator()) {
        animator->setBool(STRAFE_ANIMATIONS, true);
    }
    strafe = startSequence(Strafe());
}

// Stopping the sequence matters as much as the animation: left running, it would keep setting
// destinations while another mover steers the agent.
void StrafeMover::Disable() {
    AICharacterMover::Disable();
    strafe.stop();
    if (engine::Animator* animator = Animator()) {
        animator->setBool(STRAFE_ANIMATIONS, false);
    }
    if (ThirdPersonCharacter* body = Character()) {
        body->StopAnimations();
    }
}

engine::Sequence StrafeMover::Strafe() {
    const StrafeConfig defaults;
    while (true) {
        // The circle's y becomes world z: (0.5, -0.2) gives an offset of (5, 0, -2) from where the
        // bot stands now, so successive picks can drift away from the starting place. A refused
        // point is simply left until the next pick.
        const engine::Vector2 c = engine::Random::insideUnitCircle();
        SetDestination(object().transform().position() +
                       Vector3{c.x * STRAFE_DISTANCE, 0.0f, c.y * STRAFE_DISTANCE});
        ++picks_;
        // Read afresh on each pass; without a config the pause falls between the default 1 and 3
        // seconds.
        const StrafeConfig& timing = config ? *config : defaults;
        co_await engine::waitSeconds(engine::Random::range(timing.MinTime(), timing.MaxTime()));
    }
}

// Turns about the vertical only: an enemy above or below does not tip the body over.
void StrafeMover::Move() {
    if (ThirdPersonCharacter* body = Character(); body && Agent()) {
        body->MoveWithoutTurns(Agent()->desiredVelocity(), false, false);
    }
    if (engine::SceneObject* enemy = Target()) {
        const Vector3 to = enemy->transform().position() - object().transform().position();
        const Vector3 flat{to.x, 0.0f, to.z};
        // An enemy straight overhead, say at offset (0, 3, 0), flattens to a zero vector with no
        // direction to look in, so the body keeps its last rotation.
        if (flat.magnitude() > 1e-4f) {
            object().transform().setRotation(engine::Quaternion::lookRotation(flat));
        }
    }
}
