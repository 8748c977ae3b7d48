// The signed angle is atan2 of the horizontal cross and dot products of the two directions with
// y dropped: no normalising, so a zero vector gives atan2(0, 0) = 0 instead of NaN. The -180
// that a negative zero would give is folded onto 180, so "behind" has one value.
#include "ai/relative_positions_math.hpp"

#include <cmath>

#include "engine/core/transform.hpp"

namespace ReviVar::Extensions {

using engine::Vector3;

Vector3 RelativePositionsMath::GetDirectionToTarget(const engine::Transform& origin,
                                                    const engine::Transform& target) {
    const Vector3 offset = target.position() - origin.position();
    const float length = offset.magnitude();
    return length > 0.0f ? offset / length : Vector3::zero();
}

float RelativePositionsMath::GetSignedAngle(Vector3 forward, Vector3 direction) {
    const Vector3 f = NullifyY(forward);
    const Vector3 d = NullifyY(direction);
    const float cross = f.z * d.x - f.x * d.z;
    const float dot = f.x * d.x + f.z * d.z;
    float degrees = std::atan2(cross, dot) * 57.29577951308232f;
    if (degrees <= -180.0f) {
        degrees = 180.0f;
    }
    return degrees;
}

float RelativePositionsMath::GetSignedAngle(const engine::Transform& me,
                                            const engine::Transform& target) {
    return GetSignedAngle(me.forward(), GetDirectionToTarget(me, target));
}

float RelativePositionsMath::GetAngleInDegrees(Vector3 forward, Vector3 direction) {
    const float a = GetSignedAngle(forward, direction);
    if (a <= 0.0f) {
        return a == 0.0f ? 0.0f : -a;
    }
    const float result = 360.0f - a;
    return result >= 360.0f ? 0.0f : result;
}

float RelativePositionsMath::GetAngleInDegrees(const engine::Transform& me,
                                               const engine::Transform& target) {
    return GetAngleInDegrees(me.forward(), GetDirectionToTarget(me, target));
}

engine::Quaternion RelativePositionsMath::GetRotationForward(const engine::Transform& me,
                                                             const engine::Transform& target) {
    return engine::Quaternion::angleAxis(GetAngleInDegrees(me, target), Vector3::forward());
}

}  // namespace ReviVar::Extensions
