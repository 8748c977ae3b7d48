#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

namespace detail {
struct BodyProxy;

// Forces gathered for the next fixed step, by mode.
struct PendingForces {
    Vector3 force;
    Vector3 acceleration;
    Vector3 impulse;
    Vector3 velocityChange;
    Vector3 torque;
    Vector3 angularAcceleration;
    Vector3 angularImpulse;
    Vector3 angularVelocityChange;
    bool any = false;
};

// A body's run-time state, shared with the physics system: its record there while in a world,
// what was asked of it for the next step, and its velocities while out of a world.
struct BodyState {
    BodyProxy* proxy = nullptr;
    // The record kept aside while the body is out of the world, with its Bullet body, for its
    // return.
    BodyProxy* parked = nullptr;
    PendingForces pending;
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    Vector3 velocity;
    Vector3 angularVelocity;
};
}  // namespace detail

// How addForce turns its vector into a change of velocity over the next fixed step of length dt:
//   Force           dv = F dt / m   (a continuous force in newtons)
//   Acceleration    dv = F dt       (the same, ignoring mass)
//   Impulse         dv = F / m      (an instant push in newton-seconds)
//   VelocityChange  dv = F          (the same, ignoring mass)
// For torques read angular velocity for velocity and the inertia tensor for mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// World axes along which a body does not move, and about which it does not turn.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = ((1u << 1) | (1u << 2) | (1u << 3)) | ((1u << 4) | (1u << 5) | (1u << 6)),
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                             static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(
        ~static_cast<std::uint32_t>(a) &
        static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool hasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) != 0;
}

// Fast small bodies (projectiles) may pass through thin walls in one step unless continuous.
enum class CollisionDetectionMode { Discrete, Continuous };

// Puts its object under the physics engine: the body moves the object every fixed step, and
// moving the object teleports the body. Its colliders are those on its object and on children
// that have no nearer Rigidbody. The centre of mass is the object's origin unless set. In the
// collision matrix the body counts as on its own object's layer, whatever its children's layers
// (queries still test each collider's own).
class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    // Kilograms; values below 1e-7 are raised to it.
    float mass() const { return mass_; }
    void setMass(float mass);
    // Linear and angular damping per second: each step scales the velocity by 1 / (1 + drag dt).
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float angularDrag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);
    // A kinematic body ignores forces and gravity; it moves only by movePosition/moveRotation or
    // its transform, and pushes dynamic bodies out of its way.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints constraints);
    bool freezeRotation() const;
    void setFreezeRotation(bool freeze);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
    void setCollisionDetectionMode(CollisionDetectionMode mode);
    // In the object's own axes and units; forces and gravity act there and the body turns about
    // it. A body that stands with its origin at its feet falls over as a body does with it set
    // at the middle.
    Vector3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(Vector3 local);
    Vector3 worldCenterOfMass() const;

    // World-space metres per second, read and written at once.
    Vector3 velocity() const;
    void setVelocity(Vector3 velocity);
    // Radians per second about world axes.
    Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 velocity);

    // Where the body is (its object's placement when it is not in a world).
    Vector3 position() const;
    Quaternion rotation() const;

    // Forces gather until the next fixed step, which applies them all once and forgets them.
    // A kinematic body ignores them.
    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // A force in the body's own axes.
    void addRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: it also turns the body about its centre of mass.
    void addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

    // Kinematic bodies move there during the next fixed step and push what is in the way; other
    // bodies are teleported there.
    void movePosition(Vector3 position);
    void moveRotation(Quaternion rotation);

    bool isSleeping() const;
    void wakeUp();

    // Contacts between this body and `other` are skipped from the next fixed step on, both ways,
    // so that the two pass through each other (a projectile leaving its caster); queries still
    // see both. One body at a time; null clears it.
    void ignoreCollisionsWith(Rigidbody* other) { ignored_ = other; }
    Rigidbody* ignoredBody() const { return ignored_.get(); }

    // For the physics system, which reads the forces and moves and keeps its record here.
    detail::BodyState& physicsState() { return state_; }
    const detail::BodyState& physicsState() const { return state_; }

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    void addLinear(Vector3 force, ForceMode mode);
    void addAngular(Vector3 torque, ForceMode mode);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
    Vector3 centerOfMass_;
    detail::BodyState state_;
    Ref<Rigidbody> ignored_;
};

}  // namespace engine
