/*
 * Turns the calls made on one agent into requests to the NavWorld it has joined. Enabling only
 * queues the agent; attach() joins it earlier when a call needs the mesh at once. Changes of
 * destination or of the stopped state are written to travel_ first and then passed to
 * requestMove(), which reads them there. The path queries use the live corridor while the agent
 * follows a valid plan, and otherwise fall back on the recorded destination or path end.
 */
#include "engine/navigation/nav_mesh_agent.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <type_traits>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/navigation/detail/nav_world.hpp"

namespace engine {

// The header stores the destination's polygon as an unsigned int without including Detour; a wider
// ref would not fit there.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "Detour built with 64-bit polygon refs");

namespace {
// A new destination this close to the old one slides the path's end instead of planning anew,
// so that following a moving target every frame stays cheap.
constexpr float SLIDE_DISTANCE = 1.0f;
}  // namespace

// The world's slots hold a plain pointer to this agent, so it has to leave them before it dies.
// After onDisabled() the world is already null and that step is skipped.
NavMeshAgent::~NavMeshAgent() {
    if (travel_.world) {
        travel_.world->remove(*this);
    }
    if (NavigationSystem* system = NavigationSystem::current()) {
        system->dequeue(*this);
    }
}

void NavMeshAgent::onEnabled() {
    // Other objects of a scene being loaded may not exist yet: join the crowd next frame.
    if (NavigationSystem* system = NavigationSystem::current()) {
        system->enqueue(*this);
    }
}

void NavMeshAgent::onDisabled() {
    if (travel_.world) {
        travel_.world->remove(*this);
    }
    if (NavigationSystem* system = NavigationSystem::current()) {
        system->dequeue(*this);
    }
    // The destination is kept, so add() can plan towards it again after the next enable; only the
    // state tied to the old crowd entry is cleared.
    travel_.following = false;
    travel_.arrived = false;
}

// Const because queries such as isOnNavMesh() join on demand, though it does change travel_. Fails
// without a navigation system, a scene or an active, enabled agent.
bool NavMeshAgent::attach() const {
    if (travel_.world) {
        return true;
    }
    NavigationSystem* system = NavigationSystem::current();
    if (!system || !isActiveAndEnabled() || !object().scene()) {
        return false;
    }
    detail::NavWorld* world = system->world(*object().scene());
    auto& self = const_cast<NavMeshAgent&>(*this);
    // Leaves the queue before joining directly, so that the agent is not added a second time from
    // there.
    system->dequeue(self);
    // A first build takes in the scene's waiting agents, this one among them.
    return self.travel_.world || (world && world->add(self));
}

void NavMeshAgent::setSpeed(float speed) {
    speed_ = std::max(speed, 0.0f);
    if (travel_.world) {
        travel_.world->updateParameters(*this);
    }
}

void NavMeshAgent::setAcceleration(float acceleration) {
    acceleration_ = std::max(acceleration, 0.0f);
    if (travel_.world) {
        travel_.world->updateParameters(*this);
    }
}

void NavMeshAgent::setRadius(float radius) {
    // The floor keeps the size positive; paramsOf() also scales the crowd's search ranges by the
    // radius, and they would vanish at 0.
    radius_ = std::max(radius, 0.01f);
    if (travel_.world) {
        travel_.world->updateParameters(*this);
    }
}

void NavMeshAgent::setHeight(float height) {
    height_ = std::max(height, 0.01f);
    if (travel_.world) {
        travel_.world->updateParameters(*this);
    }
}

// Picks the cheapest way to the new end: hold when stopped, stay when arrived nearby, slide the
// end of a valid path, or plan anew. The old destination is saved before it is overwritten, since
// the slide tests compare the two.
bool NavMeshAgent::setDestination(Vector3 target) {
    if (!attach()) {
        return false;
    }
    dtPolyRef ref = 0;
    Vector3 point;
    if (!travel_.world->nearest(target, travel_.world->snapExtents(), ref, point)) {
        return false;
    }
    const bool wasFollowing = travel_.following;
    const Vector3 previous = travel_.destination;
    travel_.destination = point;
    travel_.destinationRef = ref;
    travel_.hasDestination = true;
    if (isStopped_) {
        // While stopped this only records the path's end and holds the agent; the planning happens
        // when setIsStopped(false) comes.
        travel_.world->requestMove(*this);
        return true;
    }
    if (travel_.arrived && Vector3::distance(previous, point) < SLIDE_DISTANCE) {
        // Still there: the next update walks again if the new end is out of reach.
        const bool wasComplete = Vector3::distance(travel_.pathEnd, previous) < 0.05f;
        // A complete path's end moves along with the target, while a partial one stays where the
        // mesh let it end. If the target shifts by 0.6 with a stopping distance of 0, the next
        // update() finds the agent beyond 0.35 and walks it there.
        if (wasComplete) {
            travel_.pathEnd = point;
        }
        return true;
    }
    dtCrowdAgent& crowdAgent = *travel_.world->crowd()->getEditableAgent(travel_.crowdIndex);
    // Sliding needs a finished plan that truly ends at its target; a partial path might do better
    // with a new plan.
    if (wasFollowing && crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID &&
        Vector3::distance(previous, point) < SLIDE_DISTANCE && !crowdAgent.partial &&
        crowdAgent.corridor.getLastPoly() == crowdAgent.targetRef) {
        float pos[3] = {point.x, point.y, point.z};
        // The slide follows the surface and can be held up by an edge; unless it ends on the new
        // point's polygon, the code falls through to a full plan.
        if (crowdAgent.corridor.moveTargetPosition(pos, travel_.world->query(),
                                                   &travel_.world->filter()) &&
            crowdAgent.corridor.getLastPoly() == ref) {
            // The crowd plans again from its own copy of the target when a path breaks, so that
            // copy has to move with the corridor.
            crowdAgent.targetRef = ref;
            dtVcopy(crowdAgent.targetPos, crowdAgent.corridor.getTarget());
            return true;
        }
    }
    travel_.world->requestMove(*this);
    return true;
}

void NavMeshAgent::resetPath() {
    // Cleared before requestMove(), which then takes its holding branch.
    travel_.hasDestination = false;
    travel_.arrived = false;
    if (travel_.world) {
        travel_.world->requestMove(*this);
    }
}

bool NavMeshAgent::pathPending() const {
    if (!travel_.hasDestination || !travel_.world || !travel_.following) {
        return false;
    }
    const dtCrowdAgent& crowdAgent = *travel_.world->crowdAgent(*this);
    return crowdAgent.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           crowdAgent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           crowdAgent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    // Also true for an agent that has arrived or is stopped, as its destination still stands.
    return travel_.hasDestination && travel_.world && !pathPending();
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    if (!travel_.hasDestination || !travel_.world) {
        return NavMeshPathStatus::Invalid;
    }
    // With a live plan, the path is complete when the corridor's last polygon is the
    // destination's.
    if (travel_.following && !pathPending()) {
        const dtCrowdAgent& crowdAgent = *travel_.world->crowdAgent(*this);
        return crowdAgent.corridor.getLastPoly() == travel_.destinationRef
                   ? NavMeshPathStatus::Complete
                   : NavMeshPathStatus::Partial;
    }
    // An arrived or stopped agent is judged by its recorded path end, with 0.05 of slack for
    // rounding.
    return Vector3::distance(travel_.pathEnd, travel_.destination) < 0.05f
               ? NavMeshPathStatus::Complete
               : NavMeshPathStatus::Partial;
}

std::vector<Vector3> NavMeshAgent::pathCorners() const {
    std::vector<Vector3> corners;
    if (!travel_.hasDestination || !travel_.world) {
        return corners;
    }
    if (travel_.following && !pathPending()) {
        travel_.world->corners(*this, corners);
    } else {
        // Two points, a straight line: to the destination while a plan is pending, or to the
        // recorded path end once arrived or stopped.
        corners = {nextPosition(), travel_.following ? travel_.destination : travel_.pathEnd};
    }
    return corners;
}

float NavMeshAgent::remainingDistance() const {
    if (!travel_.hasDestination || !travel_.world) {
        return 0.0f;
    }
    if (travel_.following && !pathPending()) {
        return travel_.world->corridorLength(*this);
    }
    return Vector3::distance(nextPosition(),
                             travel_.following ? travel_.destination : travel_.pathEnd);
}

Vector3 NavMeshAgent::desiredVelocity() const {
    if (!travel_.world || !travel_.following || isStopped_) {
        return Vector3::zero();
    }
    return detail::fromDetour(travel_.world->crowdAgent(*this)->dvel);
}

Vector3 NavMeshAgent::velocity() const {
    return travel_.world ? detail::fromDetour(travel_.world->crowdAgent(*this)->vel)
                         : Vector3::zero();
}

void NavMeshAgent::setIsStopped(bool stopped) {
    // Repeating the current state must not reach requestMove(), which would clear an arrival and
    // start the walk again.
    if (stopped == isStopped_) {
        return;
    }
    isStopped_ = stopped;
    if (travel_.world) {
        travel_.world->requestMove(*this);
    }
}

bool NavMeshAgent::warp(Vector3 position) {
    if (!attach()) {
        return false;
    }
    dtPolyRef ref = 0;
    Vector3 point;
    if (!travel_.world->nearest(position, travel_.world->snapExtents(), ref, point)) {
        return false;
    }
    travel_.world->place(*this, ref, point);
    // Dropped before requestMove(), so the agent is held at its new place instead of heading back
    // to the old destination.
    travel_.hasDestination = false;
    travel_.world->requestMove(*this);
    if (updatePosition_) {
        transform().setPosition(point);
        // Without this the next update() would take the jump for an outside move.
        travel_.lastWritten = transform().position();
    }
    return true;
}

Vector3 NavMeshAgent::nextPosition() const {
    // Outside a crowd this falls back on the object's position and does not join one.
    return travel_.world ? detail::fromDetour(travel_.world->crowdAgent(*this)->npos)
                         : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    // Asking can itself join the crowd, so a true answer may be the result of the call.
    return attach();
}

}  // namespace engine
