#include "engine/physics/rigidbody.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {

constexpr float MIN_MASS = 1e-7f;

detail::PhysicsImpl* physics() {
    PhysicsSystem* system = PhysicsSystem::current();
    return system ? &system->impl() : nullptr;
}

}  // namespace

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      constraints_(other.constraints_),
      collisionDetection_(other.collisionDetection_) {}

Rigidbody::~Rigidbody() {
    if (proxy_) {
        if (detail::PhysicsImpl* impl = physics()) {
            impl->removeRigidbody(*this);
        }
    }
}

void Rigidbody::onEnabled() {
    if (detail::PhysicsImpl* impl = physics()) {
        impl->addRigidbody(*this);
    }
}

void Rigidbody::onDisabled() {
    if (detail::PhysicsImpl* impl = physics()) {
        impl->removeRigidbody(*this);
    }
}

void Rigidbody::setMass(float mass) {
    mass_ = std::max(mass, MIN_MASS);
    if (proxy_) {
        physics()->rigidbodyChanged(*this);
    }
}

void Rigidbody::setDrag(float drag) {
    drag_ = std::max(0.0f, drag);
}

void Rigidbody::setAngularDrag(float angularDrag) {
    angularDrag_ = std::max(0.0f, angularDrag);
}

void Rigidbody::setUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (proxy_ && proxy_->inWorld) {
        proxy_->body->activate(true);
    }
}

void Rigidbody::setIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) {
        return;
    }
    isKinematic_ = kinematic;
    if (proxy_) {
        physics()->rigidbodyChanged(*this);
    }
}

void Rigidbody::setConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    if (proxy_) {
        physics()->applyConstraints(*proxy_);
    }
}

bool Rigidbody::freezeRotation() const {
    return (constraints_ & RigidbodyConstraints::FreezeRotation) ==
           RigidbodyConstraints::FreezeRotation;
}

void Rigidbody::setFreezeRotation(bool freeze) {
    setConstraints(freeze ? constraints_ | RigidbodyConstraints::FreezeRotation
                          : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
    if (collisionDetection_ == mode) {
        return;
    }
    collisionDetection_ = mode;
    if (proxy_) {
        physics()->rigidbodyChanged(*this);
    }
}

Vector3 Rigidbody::velocity() const {
    return proxy_ ? detail::fromBullet(proxy_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vector3 velocity) {
    velocity_ = velocity;
    if (proxy_ && !isKinematic_) {
        const Vector3 allowed = Vector3::scale(velocity, detail::linearFactor(constraints_));
        proxy_->body->setLinearVelocity(detail::toBullet(allowed));
        proxy_->body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return proxy_ ? detail::fromBullet(proxy_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vector3 velocity) {
    angularVelocity_ = velocity;
    if (proxy_ && !isKinematic_) {
        const Vector3 allowed = Vector3::scale(velocity, detail::angularFactor(constraints_));
        proxy_->body->setAngularVelocity(detail::toBullet(allowed));
        proxy_->body->activate(true);
    }
}

Vector3 Rigidbody::position() const {
    if (proxy_ && proxy_->inWorld) {
        return detail::fromBullet(proxy_->body->getWorldTransform().getOrigin());
    }
    return transform().position();
}

Quaternion Rigidbody::rotation() const {
    if (proxy_ && proxy_->inWorld) {
        return detail::fromBullet(proxy_->body->getWorldTransform().getRotation());
    }
    return transform().rotation();
}

void Rigidbody::addLinear(Vector3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pending_.force += force;
            break;
        case ForceMode::Acceleration:
            pending_.acceleration += force;
            break;
        case ForceMode::Impulse:
            pending_.impulse += force;
            break;
        case ForceMode::VelocityChange:
            pending_.velocityChange += force;
            break;
    }
    pending_.any = true;
}

void Rigidbody::addAngular(Vector3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pending_.torque += torque;
            break;
        case ForceMode::Acceleration:
            pending_.angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            pending_.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            pending_.angularVelocityChange += torque;
            break;
    }
    pending_.any = true;
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    addLinear(force, mode);
}

void Rigidbody::addRelativeForce(Vector3 force, ForceMode mode) {
    addLinear(rotation() * force, mode);
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
    addAngular(torque, mode);
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    addLinear(force, mode);
    addAngular(Vector3::cross(position - this->position(), force), mode);
}

void Rigidbody::movePosition(Vector3 position) {
    movePosition_ = position;
}

void Rigidbody::moveRotation(Quaternion rotation) {
    moveRotation_ = rotation.normalized();
}

bool Rigidbody::isSleeping() const {
    return proxy_ && proxy_->inWorld && !proxy_->body->isActive();
}

void Rigidbody::wakeUp() {
    if (proxy_ && proxy_->inWorld) {
        proxy_->body->activate(true);
    }
}

}  // namespace engine
