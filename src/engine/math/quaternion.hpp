#pragma once

#include <iosfwd>

#include "engine/math/vector.hpp"

namespace engine {

// Rotation as a unit quaternion. Angles are degrees; a positive angle turns by the right-hand
// rule formula in our left-handed axes, so a positive yaw turns +Z towards +X (to the right).
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Applied Z first, then X, then Y: euler(x, y, z) == euler(0, y, 0) * euler(x, 0, 0) *
    // euler(0, 0, z).
    static Quaternion euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion euler(Vector3 degrees);
    // Each angle in [0, 360). At gimbal lock (x at +-90) z reads back as 0.
    Vector3 eulerAngles() const;

    // A zero axis gives identity.
    static Quaternion angleAxis(float degrees, Vector3 axis);
    // degrees in [0, 360]; identity reports axis +X.
    void toAngleAxis(float& degrees, Vector3& axis) const;

    // +Z along forward, +Y as close to up as possible. Zero forward gives identity; forward
    // parallel to up falls back to the shortest turn from +Z.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Shortest turn taking the direction of from onto the direction of to.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);

    static Quaternion inverse(Quaternion q);
    Quaternion normalized() const;  // zero gives identity

    static float dot(Quaternion a, Quaternion b);
    static float angle(Quaternion a, Quaternion b);  // degrees in [0, 180]
    // t clamped to 0..1; both take the shorter way round.
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static Quaternion lerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegrees, without passing it.
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);
};

// a * b applies b first, then a. Inline, with glm's formulas term by term, so results match it.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// v + 2 (w (u x v) + u x (u x v)) with u the vector part: two cross products, no matrix.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 uv = Vector3::cross(u, v);
    const Vector3 uuv = Vector3::cross(u, uv);
    return v + ((uv * q.w) + uuv) * 2.0f;
}
constexpr bool operator==(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Compares rotations: q and -q are the same rotation.
bool approxEqual(Quaternion a, Quaternion b, float eps = 1e-5f);

std::ostream& operator<<(std::ostream& os, Quaternion q);

}  // namespace engine
