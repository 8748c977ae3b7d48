#pragma once

// Conversions between our math types and glm, for engine code that computes with glm.
// Game code uses the engine types only.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

inline glm::vec2 toGlm(Vector2 v) {
    return {v.x, v.y};
}
inline glm::vec3 toGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec4 toGlm(Vector4 v) {
    return {v.x, v.y, v.z, v.w};
}
// glm's constructor takes w first, whatever its storage order.
inline glm::quat toGlm(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

inline glm::mat4 toGlm(const Matrix4x4& a) {
    // Both are column-major, so element k of one is element k of the other.
    glm::mat4 out(1.0f);
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            out[col][row] = a(row, col);
        }
    }
    return out;
}

inline Vector2 fromGlm(const glm::vec2& v) {
    return {v.x, v.y};
}
inline Vector3 fromGlm(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vector4 fromGlm(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}
inline Quaternion fromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

inline Matrix4x4 fromGlm(const glm::mat4& a) {
    Matrix4x4 out;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            out(row, col) = a[col][row];
        }
    }
    return out;
}

}  // namespace engine
