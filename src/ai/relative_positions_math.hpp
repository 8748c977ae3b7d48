#pragma once

#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace ReviVar::Extensions {

// Horizontal angles between a character's facing and a target, for the bots' firing cone and the
// enemy health bar. Angles about the world up axis; a zero direction reads as straight ahead.
class RelativePositionsMath {
  public:
    // The unit vector from origin's position to target's; zero when they coincide.
    static engine::Vector3 GetDirectionToTarget(const engine::Transform& origin,
                                                const engine::Transform& target);
    static engine::Vector3 NullifyY(engine::Vector3 v) { return {v.x, 0.0f, v.z}; }
    // Degrees in [-180, 180] from me's forward to the target, positive to the right (clockwise
    // seen from above); 180 straight behind.
    static float GetSignedAngle(const engine::Transform& me, const engine::Transform& target);
    static float GetSignedAngle(engine::Vector3 forward, engine::Vector3 direction);
    // Degrees in [0, 360): 0 ahead, 90 to the left, 270 to the right.
    static float GetAngleInDegrees(const engine::Transform& me, const engine::Transform& target);
    static float GetAngleInDegrees(engine::Vector3 forward, engine::Vector3 direction);
    // GetAngleInDegrees as a rotation about the z axis (an on-screen arrow).
    static engine::Quaternion GetRotationForward(const engine::Transform& me,
                                                 const engine::Transform& target);
};

}  // namespace ReviVar::Extensions
