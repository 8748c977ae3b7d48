#include "engine/navigation/nav_mesh_agent.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <type_traits>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/navigation/detail/nav_world.hpp"

namespace engine {

static_assert(std::is_same_v<dtPolyRef, unsigned int>, "Detour built with 64-bit polygon refs");

namespace {
// A new destination this close to the old one slides the path's end instead of planning anew,
// so that following a moving target every frame stays cheap.
constexpr float SLIDE_DISTANCE = 1.0f;
}  // namespace

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      speed_(other.speed_),
      acceleration_(other.acceleration_),
      angularSpeed_(other.angularSpeed_),
      radius_(other.radius_),
      height_(other.height_),
      stoppingDistance_(other.stoppingDistance_),
      isStopped_(other.isStopped_),
      updatePosition_(other.updatePosition_),
      updateRotation_(other.updateRotation_) {}

NavMeshAgent::~NavMeshAgent() {
    if (world_) {
        world_->remove(*this);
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
    if (world_) {
        world_->remove(*this);
    }
    if (NavigationSystem* system = NavigationSystem::current()) {
        system->dequeue(*this);
    }
    following_ = false;
    arrived_ = false;
}

bool NavMeshAgent::attach() const {
    if (world_) {
        return true;
    }
    NavigationSystem* system = NavigationSystem::current();
    if (!system || !isActiveAndEnabled() || !object().scene()) {
        return false;
    }
    detail::NavWorld* world = system->world(*object().scene());
    auto& self = const_cast<NavMeshAgent&>(*this);
    system->dequeue(self);
    // A first build takes in the scene's waiting agents, this one among them.
    return self.world_ || (world && world->add(self));
}

void NavMeshAgent::setSpeed(float speed) {
    speed_ = std::max(speed, 0.0f);
    if (world_) {
        world_->updateParameters(*this);
    }
}

void NavMeshAgent::setAcceleration(float acceleration) {
    acceleration_ = std::max(acceleration, 0.0f);
    if (world_) {
        world_->updateParameters(*this);
    }
}

void NavMeshAgent::setRadius(float radius) {
    radius_ = std::max(radius, 0.01f);
    if (world_) {
        world_->updateParameters(*this);
    }
}

void NavMeshAgent::setHeight(float height) {
    height_ = std::max(height, 0.01f);
    if (world_) {
        world_->updateParameters(*this);
    }
}

bool NavMeshAgent::setDestination(Vector3 target) {
    if (!attach()) {
        return false;
    }
    dtPolyRef ref = 0;
    Vector3 point;
    if (!world_->nearest(target, world_->snapExtents(), ref, point)) {
        return false;
    }
    const bool wasFollowing = following_;
    const Vector3 previous = destination_;
    destination_ = point;
    destinationRef_ = ref;
    hasDestination_ = true;
    if (isStopped_) {
        world_->requestMove(*this);
        return true;
    }
    if (arrived_ && Vector3::distance(previous, point) < SLIDE_DISTANCE) {
        // Still there: the next update walks again if the new end is out of reach.
        const bool wasComplete = Vector3::distance(pathEnd_, previous) < 0.05f;
        if (wasComplete) {
            pathEnd_ = point;
        }
        return true;
    }
    dtCrowdAgent& crowdAgent = *world_->crowd()->getEditableAgent(crowdIndex_);
    if (wasFollowing && crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID &&
        Vector3::distance(previous, point) < SLIDE_DISTANCE && !crowdAgent.partial &&
        crowdAgent.corridor.getLastPoly() == crowdAgent.targetRef) {
        float pos[3] = {point.x, point.y, point.z};
        if (crowdAgent.corridor.moveTargetPosition(pos, world_->query(), &world_->filter()) &&
            crowdAgent.corridor.getLastPoly() == ref) {
            crowdAgent.targetRef = ref;
            dtVcopy(crowdAgent.targetPos, crowdAgent.corridor.getTarget());
            return true;
        }
    }
    world_->requestMove(*this);
    return true;
}

void NavMeshAgent::resetPath() {
    hasDestination_ = false;
    arrived_ = false;
    if (world_) {
        world_->requestMove(*this);
    }
}

bool NavMeshAgent::pathPending() const {
    if (!hasDestination_ || !world_ || !following_) {
        return false;
    }
    const dtCrowdAgent& crowdAgent = *world_->crowdAgent(*this);
    return crowdAgent.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           crowdAgent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           crowdAgent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    return hasDestination_ && world_ && !pathPending();
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    if (!hasDestination_ || !world_) {
        return NavMeshPathStatus::Invalid;
    }
    if (following_ && !pathPending()) {
        const dtCrowdAgent& crowdAgent = *world_->crowdAgent(*this);
        return crowdAgent.corridor.getLastPoly() == destinationRef_ ? NavMeshPathStatus::Complete
                                                                    : NavMeshPathStatus::Partial;
    }
    return Vector3::distance(pathEnd_, destination_) < 0.05f ? NavMeshPathStatus::Complete
                                                             : NavMeshPathStatus::Partial;
}

std::vector<Vector3> NavMeshAgent::pathCorners() const {
    std::vector<Vector3> corners;
    if (!hasDestination_ || !world_) {
        return corners;
    }
    if (following_ && !pathPending()) {
        world_->corners(*this, corners);
    } else {
        corners = {nextPosition(), following_ ? destination_ : pathEnd_};
    }
    return corners;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_ || !world_) {
        return 0.0f;
    }
    if (following_ && !pathPending()) {
        return world_->corridorLength(*this);
    }
    return Vector3::distance(nextPosition(), following_ ? destination_ : pathEnd_);
}

Vector3 NavMeshAgent::desiredVelocity() const {
    if (!world_ || !following_ || isStopped_) {
        return Vector3::zero();
    }
    return detail::fromDetour(world_->crowdAgent(*this)->dvel);
}

Vector3 NavMeshAgent::velocity() const {
    return world_ ? detail::fromDetour(world_->crowdAgent(*this)->vel) : Vector3::zero();
}

void NavMeshAgent::setIsStopped(bool stopped) {
    if (stopped == isStopped_) {
        return;
    }
    isStopped_ = stopped;
    if (world_) {
        world_->requestMove(*this);
    }
}

bool NavMeshAgent::warp(Vector3 position) {
    if (!attach()) {
        return false;
    }
    dtPolyRef ref = 0;
    Vector3 point;
    if (!world_->nearest(position, world_->snapExtents(), ref, point)) {
        return false;
    }
    world_->place(*this, ref, point);
    hasDestination_ = false;
    world_->requestMove(*this);
    if (updatePosition_) {
        transform().setPosition(point);
        lastWritten_ = transform().position();
    }
    return true;
}

Vector3 NavMeshAgent::nextPosition() const {
    return world_ ? detail::fromDetour(world_->crowdAgent(*this)->npos) : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    return attach();
}

}  // namespace engine
