/*
 * Holds a body's settings and passes changes on to its record in the physics system, reached
 * through `state_.proxy`. That pointer may be null, so setters store their value first and tell
 * the record only if there is one. Changes to mass, kinematic mode, collision detection or centre
 * of mass rebuild the record, while constraints, gravity and velocities take lighter calls. Forces
 * and moves do not touch the record at all: they gather in `state_` until the physics system reads
 * them for the next fixed step.
 */
#include "engine/physics/rigidbody.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {

// Keeps mass above zero, since Force and Impulse divide by it; setMass(0) stores 1e-7.
constexpr float MIN_MASS = 1e-7f;

}  // namespace

Rigidbody::~Rigidbody() {
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->leave();
    }
    // Read only after leave(), in case leaving is what parks the record. The record must forget
    // this body before the memory behind it goes away.
    if (detail::BodyProxy* parked = state_.parked) {
        parked->forget();
    }
}

void Rigidbody::onEnabled() {
    // Without a current physics system the body simply stays out of any world, and its setters
    // only store.
    if (PhysicsSystem* system = PhysicsSystem::current()) {
        system->impl().addRigidbody(*this);
    }
}

void Rigidbody::onDisabled() {
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->leave();
    }
}

void Rigidbody::setMass(float mass) {
    mass_ = std::max(mass, MIN_MASS);
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->rebuild();
    }
}

void Rigidbody::setDrag(float drag) {
    // Negative drag would speed the body up, so it becomes 0. The order of the arguments matters:
    // std::max returns its first when the comparison fails, so NaN also gives 0.
    drag_ = std::max(0.0f, drag);
}

void Rigidbody::setAngularDrag(float angularDrag) {
    angularDrag_ = std::max(0.0f, angularDrag);
}

void Rigidbody::setUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (detail::BodyProxy* proxy = state_.proxy) {
        // A sleeping body would otherwise hang where it rests and not respond to the change.
        proxy->wake();
    }
}

void Rigidbody::setIsKinematic(bool kinematic) {
    // Setting the same value again skips the costly rebuild.
    if (isKinematic_ == kinematic) {
        return;
    }
    isKinematic_ = kinematic;
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->rebuild();
    }
}

void Rigidbody::setConstraints(RigidbodyConstraints constraints) {
    // Drops bits that name no axis: 0x7F becomes 0x7E.
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->applyConstraints();
    }
}

bool Rigidbody::freezeRotation() const {
    // True only when all three axes are frozen: X and Y alone give 48, not 112.
    return (constraints_ & RigidbodyConstraints::FreezeRotation) ==
           RigidbodyConstraints::FreezeRotation;
}

void Rigidbody::setFreezeRotation(bool freeze) {
    // Position flags survive both ways: clearing rotation from 114 (FreezePositionX with
    // FreezeRotation) leaves 2.
    setConstraints(freeze ? constraints_ | RigidbodyConstraints::FreezeRotation
                          : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
    if (collisionDetection_ == mode) {
        return;
    }
    collisionDetection_ = mode;
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->rebuild();
    }
}

void Rigidbody::setCenterOfMass(Vector3 local) {
    if (centerOfMass_ == local) {
        return;
    }
    centerOfMass_ = local;
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->rebuild();
    }
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return transform().transformPoint(centerOfMass_);
}

Vector3 Rigidbody::velocity() const {
    const detail::BodyProxy* proxy = state_.proxy;
    return proxy ? proxy->velocity() : state_.velocity;
}

void Rigidbody::setVelocity(Vector3 velocity) {
    // Stored even when the record is not told, because velocity() falls back to this copy once
    // there is no record.
    state_.velocity = velocity;
    if (detail::BodyProxy* proxy = state_.proxy; proxy && !isKinematic_) {
        proxy->setVelocity(velocity);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    const detail::BodyProxy* proxy = state_.proxy;
    return proxy ? proxy->angularVelocity() : state_.angularVelocity;
}

void Rigidbody::setAngularVelocity(Vector3 velocity) {
    state_.angularVelocity = velocity;
    if (detail::BodyProxy* proxy = state_.proxy; proxy && !isKinematic_) {
        proxy->setAngularVelocity(velocity);
    }
}

Vector3 Rigidbody::position() const {
    const detail::BodyProxy* proxy = state_.proxy;
    // A record can exist without being in the world; its placement is not used then, and the
    // transform's is.
    return proxy && proxy->inWorld ? proxy->position() : transform().position();
}

Quaternion Rigidbody::rotation() const {
    const detail::BodyProxy* proxy = state_.proxy;
    return proxy && proxy->inWorld ? proxy->rotation() : transform().rotation();
}

void Rigidbody::addLinear(Vector3 force, ForceMode mode) {
    // Each mode has its own sum because mass and step length scale them differently. For 2 kg and
    // a step of 0.02 s, 10 as Force adds 0.1 m/s, but as Impulse 5 m/s.
    switch (mode) {
        case ForceMode::Force:
            state_.pending.force += force;
            break;
        case ForceMode::Acceleration:
            state_.pending.acceleration += force;
            break;
        case ForceMode::Impulse:
            state_.pending.impulse += force;
            break;
        case ForceMode::VelocityChange:
            state_.pending.velocityChange += force;
            break;
    }
    state_.pending.any = true;
}

void Rigidbody::addAngular(Vector3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            state_.pending.torque += torque;
            break;
        case ForceMode::Acceleration:
            state_.pending.angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            state_.pending.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            state_.pending.angularVelocityChange += torque;
            break;
    }
    // One flag covers both linear and angular sums, so either kind of call marks the whole set as
    // pending.
    state_.pending.any = true;
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    addLinear(force, mode);
}

void Rigidbody::addRelativeForce(Vector3 force, ForceMode mode) {
    // Turned into world axes now, so a rotation between this call and the step does not re-aim the
    // force.
    addLinear(rotation() * force, mode);
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
    addAngular(torque, mode);
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    addLinear(force, mode);
    // Torque is lever arm times force: 10 along y applied 1 m along x from the centre gives 10
    // about z. A force through the centre gives none. The mode is shared so both halves scale
    // alike.
    addAngular(Vector3::cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::movePosition(Vector3 position) {
    // Unlike forces, moves do not add up: the last call before the step wins.
    state_.movePosition = position;
}

void Rigidbody::moveRotation(Quaternion rotation) {
    // Normalised because only a unit quaternion is a pure rotation.
    state_.moveRotation = rotation.normalized();
}

bool Rigidbody::isSleeping() const {
    const detail::BodyProxy* proxy = state_.proxy;
    // A body without a record counts as awake.
    return proxy && proxy->sleeping();
}

void Rigidbody::wakeUp() {
    if (detail::BodyProxy* proxy = state_.proxy) {
        proxy->wake();
    }
}

}  // namespace engine
