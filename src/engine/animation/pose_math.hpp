#pragma once

#include <cmath>

#include "engine/math/quaternion.hpp"

// Rotation blending for the pose loop: the keys are unit quaternions already, so these skip the
// general functions' checks and normalisations, which cost more than the blend itself.
namespace engine::pose {

inline Quaternion normalize(Quaternion q) {
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lengthSquared > 1e-12f)) {
        return Quaternion::identity();
    }
    const float scale = 1.0f / std::sqrt(lengthSquared);
    return {q.x * scale, q.y * scale, q.z * scale, q.w * scale};
}

// Spherical interpolation between unit quaternions, the shorter way round.
inline Quaternion slerp(Quaternion a, Quaternion b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosine < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    float from = 1.0f - t;
    float to = t;
    // Nearly equal rotations: the linear blend is exact to float precision and avoids 0 / 0.
    if (cosine < 0.9995f) {
        const float angle = std::acos(cosine);
        const float inverseSine = 1.0f / std::sin(angle);
        from = std::sin(from * angle) * inverseSine;
        to = std::sin(to * angle) * inverseSine;
    }
    return normalize({a.x * from + b.x * to, a.y * from + b.y * to, a.z * from + b.z * to,
                      a.w * from + b.w * to});
}

}  // namespace engine::pose
