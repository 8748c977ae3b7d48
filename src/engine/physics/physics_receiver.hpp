#pragma once

#include <cstddef>
#include <span>

#include "engine/math/vector.hpp"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points from the other collider towards this one.
    Vector3 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
};

// One side's view of a contact between two colliders. Valid only during the notification.
class Collision {
  public:
    Collision(Collider& self, Collider& other, Vector3 relativeVelocity, Vector3 impulse,
              std::span<const ContactPoint> contacts)
        : self_(&self),
          other_(&other),
          relativeVelocity_(relativeVelocity),
          impulse_(impulse),
          contacts_(contacts) {}

    // The other collider, and this side's own.
    Collider& collider() const { return *other_; }
    Collider& thisCollider() const { return *self_; }
    // The other collider's rigid body, if it has one.
    Rigidbody* rigidbody() const;
    // The other rigid body's object, or the other collider's own object when it has none.
    SceneObject& object() const;
    Transform& transform() const;
    // The other side's velocity minus this side's, as they met (before the contact was solved).
    Vector3 relativeVelocity() const { return relativeVelocity_; }
    // The total impulse that resolved the contact, pushing this side away from the other.
    Vector3 impulse() const { return impulse_; }
    std::span<const ContactPoint> contacts() const { return contacts_; }
    std::size_t contactCount() const { return contacts_.size(); }
    const ContactPoint& contact(std::size_t index) const { return contacts_[index]; }

  private:
    Collider* self_;
    Collider* other_;
    Vector3 relativeVelocity_;
    Vector3 impulse_;
    std::span<const ContactPoint> contacts_;
};

// Implemented by components (alongside Component) that want to hear about triggers and contacts.
// The physics system calls them during the fixed step, after the simulation, on the components of
// each collider's object and of its rigid body's object, disabled components included. A trigger
// pair needs a rigid body on at least one side; a contact needs a non-kinematic body on one side.
// A collider that is deactivated or destroyed drops out of its pairs without exit notifications.
class PhysicsReceiver {
  public:
    virtual ~PhysicsReceiver() = default;

    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    // The first step in which the two colliders touch.
    virtual void onCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void onCollisionExit(const Collision& collision) { (void)collision; }
};

}  // namespace engine
