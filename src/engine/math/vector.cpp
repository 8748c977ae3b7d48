/*
 * Holds the out-of-line half of the vector maths: lengths, directions, angles, stepping, damping
 * and printing. Normalising, stepping towards a point and clamping a length are written once as
 * templates that the vector types forward to, so a change there reaches them together. Nothing is
 * remembered between calls; smoothDamp instead updates a velocity that the caller must hand back
 * on the next call.
 */
#include "engine/math/vector.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>

#include "engine/math/mathf.hpp"

namespace engine {

namespace {

// Below this length a vector has no usable direction.
constexpr float kNormalizeEpsilon = 1e-5f;

template <typename V>
V normalizedOf(V v) {
    // The length is tested before the division, so a zero vector never divides by zero, and a NaN
    // length fails the test and gives zero too. (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    const float length = v.magnitude();
    return length > kNormalizeEpsilon ? v / length : V::zero();
}

template <typename V>
V moveTowardsOf(V current, V target, float maxDelta) {
    const V diff = target - current;
    const float dist = diff.magnitude();
    // Returning target itself makes the last step land exactly, and the zero test keeps 0 / 0 out
    // of the final line. A negative maxDelta skips the arrival test and moves away: from 0 towards
    // 10, a step of 3 gives 3 and -3 gives -3.
    if (dist == 0.0f || (maxDelta >= 0.0f && dist <= maxDelta)) {
        return target;
    }
    return current + diff / dist * maxDelta;
}

template <typename V>
V clampMagnitudeOf(V v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    const float sqr = v.sqrMagnitude();
    // Comparing squares spares the root for a vector within the limit, and a zero vector never
    // reaches the division. (3, 4) limited to 2 has 25 > 4 and is scaled by 2 / 5 to (1.2, 1.6).
    if (sqr <= maxLength * maxLength) {
        return v;
    }
    return v * (maxLength / std::sqrt(sqr));
}

// False when either value is NaN, since the comparison then fails.
bool near(float a, float b, float eps) {
    return std::fabs(a - b) <= eps;
}

}  // namespace

// ---- Vector2

float Vector2::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vector2 Vector2::normalized() const {
    return normalizedOf(*this);
}

float& Vector2::operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
}

float Vector2::operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
}

float Vector2::distance(Vector2 a, Vector2 b) {
    return (a - b).magnitude();
}

Vector2 Vector2::lerp(Vector2 a, Vector2 b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
}

Vector2 Vector2::lerpUnclamped(Vector2 a, Vector2 b, float t) {
    // At t = 1 the result can miss b by a rounding step, because b - a is itself rounded.
    return a + (b - a) * t;
}

Vector2 Vector2::moveTowards(Vector2 current, Vector2 target, float maxDelta) {
    return moveTowardsOf(current, target, maxDelta);
}

Vector2 Vector2::clampMagnitude(Vector2 v, float maxLength) {
    return clampMagnitudeOf(v, maxLength);
}

float Vector2::angle(Vector2 from, Vector2 to) {
    return std::fabs(signedAngle(from, to));
}

float Vector2::signedAngle(Vector2 from, Vector2 to) {
    // atan2 stays accurate for nearly parallel vectors, where acos of the dot does not.
    const float crossZ = from.x * to.y - from.y * to.x;
    return std::atan2(crossZ, dot(from, to)) * mathf::Rad2Deg;
}

bool approxEqual(Vector2 a, Vector2 b, float eps) {
    return near(a.x, b.x, eps) && near(a.y, b.y, eps);
}

// ---- Vector3

float Vector3::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vector3 Vector3::normalized() const {
    return normalizedOf(*this);
}

float& Vector3::operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
}

float Vector3::operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
}

float Vector3::distance(Vector3 a, Vector3 b) {
    return (a - b).magnitude();
}

Vector3 Vector3::lerp(Vector3 a, Vector3 b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
}

Vector3 Vector3::lerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDelta) {
    return moveTowardsOf(current, target, maxDelta);
}

Vector3 Vector3::clampMagnitude(Vector3 v, float maxLength) {
    return clampMagnitudeOf(v, maxLength);
}

float Vector3::angle(Vector3 from, Vector3 to) {
    // The length of the cross is never negative, which keeps the angle within 0 to 180.
    return std::atan2(cross(from, to).magnitude(), dot(from, to)) * mathf::Rad2Deg;
}

float Vector3::signedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const Vector3 c = cross(from, to);
    const float unsignedAngle = std::atan2(c.magnitude(), dot(from, to)) * mathf::Rad2Deg;
    // axis decides the sign and nothing else. When the dot is 0, as for vectors in line, the angle
    // stays positive.
    return dot(axis, c) < 0.0f ? -unsignedAngle : unsignedAngle;
}

Vector3 Vector3::project(Vector3 v, Vector3 onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    if (sqr < mathf::Epsilon * mathf::Epsilon) {
        return zero();
    }
    // Dividing by the squared length cancels the length of onNormal, which need not be 1: (3, 4,
    // 0) onto (2, 0, 0) takes 6 / 4 = 1.5 times it, so (3, 0, 0).
    return onNormal * (dot(v, onNormal) / sqr);
}

Vector3 Vector3::projectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - project(v, planeNormal);
}

Vector3 Vector3::reflect(Vector3 direction, Vector3 normal) {
    // (1, -1, 0) against (0, 1, 0) has dot -1, so twice the normal is added and (1, 1, 0) leaves.
    return direction - normal * (2.0f * dot(direction, normal));
}

Vector3 Vector3::smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    // Written as a negation so that NaN is caught along with zero and negative steps; velocity is
    // left as it was.
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    // Same spring as mathf::smoothDamp, with the speed limit on the vector's length.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Close to exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Limiting the gap limits the speed: the spring aims at a point at most maxSpeed * smoothTime
    // away. The infinite default leaves the gap whole.
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const Vector3 change = clampMagnitude(current - target, maxChange);
    const Vector3 clampedTarget = current - change;

    // Needs the old velocity, so it comes before the line that replaces it. From rest at 0 towards
    // 10, with smoothTime 1 and deltaTime 0.5, omega is 2 and change and temp are both -10, so
    // velocity becomes 7.37 and output 2.63.
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = clampedTarget + (change + temp) * decay;

    // Never pass the real target.
    if (dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = zero();
    }
    return output;
}

bool approxEqual(Vector3 a, Vector3 b, float eps) {
    return near(a.x, b.x, eps) && near(a.y, b.y, eps) && near(a.z, b.z, eps);
}

// ---- Vector4

float Vector4::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vector4 Vector4::normalized() const {
    return normalizedOf(*this);
}

float& Vector4::operator[](int i) {
    assert(i >= 0 && i < 4);
    switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        // Takes 3, and also an index out of range when asserts are compiled out.
        default:
            return w;
    }
}

float Vector4::operator[](int i) const {
    assert(i >= 0 && i < 4);
    switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            return w;
    }
}

float Vector4::distance(Vector4 a, Vector4 b) {
    return (a - b).magnitude();
}

Vector4 Vector4::lerp(Vector4 a, Vector4 b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
}

Vector4 Vector4::lerpUnclamped(Vector4 a, Vector4 b, float t) {
    return a + (b - a) * t;
}

Vector4 Vector4::scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

bool approxEqual(Vector4 a, Vector4 b, float eps) {
    return near(a.x, b.x, eps) && near(a.y, b.y, eps) && near(a.z, b.z, eps) && near(a.w, b.w, eps);
}

// ---- printing

std::ostream& operator<<(std::ostream& os, Vector2 v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine
