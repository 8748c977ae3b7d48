#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine::detail {

// Bullet's maths uses the same component formulas as ours, so values carry over unchanged; only
// the names of the axes (ours are left-handed) differ.
inline btVector3 toBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform toBullet(Vector3 position, Quaternion rotation) {
    return btTransform(toBullet(rotation), toBullet(position));
}
inline Vector3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion fromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

}  // namespace engine::detail
