#pragma once

#include <cmath>

#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

// Whether an asset's numbers are usable: one NaN or infinity poisons every blend, matrix and
// key lookup it reaches, so the validators of loaded assets refuse them.
namespace engine::finite {

inline bool all(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool all(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool all(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool all(Color c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
inline bool all(const Matrix4x4& m) {
    for (float value : m.m) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}
template <class Container>
bool each(const Container& items) {
    for (const auto& item : items) {
        if (!all(item)) {
            return false;
        }
    }
    return true;
}

}  // namespace engine::finite
