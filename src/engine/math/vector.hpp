/*
 * Defines the float vectors of two, three and four components that the quaternion, rectangle and
 * navigation code compute with. They are plain values: operators and static functions take copies
 * and return new vectors, while the compound assignments and the non-const index operator change a
 * vector in place. Simple arithmetic is constexpr and inline, and work that needs roots,
 * arctangents or index checks is defined in vector.cpp. Nothing checks a divisor or filters NaN in
 * the operators, so that is left to the callers.
 */
#pragma once

#include <iosfwd>
#include <limits>

namespace engine {

// Plain float vectors; game code never sees glm. Directions follow the world axes:
// +X right, +Y up, +Z forward.

struct Vector2 {
    float x = 0;
    float y = 0;

    // The member initialisers make a default vector zero rather than uninitialised.
    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    float magnitude() const;
    // Saves the square root when lengths are merely compared, provided the limit is squared too. A
    // square overflows to infinity once a component passes about 1.8e19, and magnitude, which
    // takes the root of this, is then infinite as well.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Shorter than 1e-5 reads as no direction at all and gives zero.
    Vector2 normalized() const;

    // The reference points into this vector and must not outlive it. The index is checked by
    // assert alone, so a build without asserts does not catch a bad one.
    float& operator[](int i);
    float operator[](int i) const;

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b);
    static Vector2 lerp(Vector2 a, Vector2 b, float t);  // t clamped to 0..1
    // t outside 0..1 extends the line past its ends: from 0 to 10, t = 1.5 gives 15.
    static Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t);
    // Stops on target instead of passing it; a negative maxDelta moves away from target.
    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDelta);
    // Shortens a vector but never lengthens it; a negative maxLength counts as 0.
    static Vector2 clampMagnitude(Vector2 v, float maxLength);
    static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Per component, exactly as std::min and std::max (a NaN in b gives a's component).
    static constexpr Vector2 min(Vector2 a, Vector2 b) {
        // A comparison with NaN is false and so picks a, which means a NaN already in a stays
        // there.
        return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y};
    }
    static constexpr Vector2 max(Vector2 a, Vector2 b) {
        return {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
    }
    static float angle(Vector2 from, Vector2 to);        // degrees in [0, 180]
    static float signedAngle(Vector2 from, Vector2 to);  // degrees, counter-clockwise positive

    // These are functions because a struct is still incomplete inside its own body, where a
    // constexpr data member of the same type could not be initialised.
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }
};

// Quaternions turn this type and build on its named directions: Quaternion::lookRotation, for one,
// turns forward() onto the direction it is given.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    float magnitude() const;
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Shorter than 1e-5 reads as no direction at all and gives zero.
    Vector3 normalized() const;

    float& operator[](int i);
    float operator[](int i) const;

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // cross(right, up) == forward.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        // Swapping a and b negates the result, so argument order matters. Parallel inputs give
        // zero, which Quaternion::lookRotation tests for to find an up vector that is of no use.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b);
    static Vector3 lerp(Vector3 a, Vector3 b, float t);  // t clamped to 0..1
    static Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t);
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta);
    static Vector3 clampMagnitude(Vector3 v, float maxLength);
    static constexpr Vector3 scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Per component, exactly as std::min and std::max (a NaN in b gives a's component).
    static constexpr Vector3 min(Vector3 a, Vector3 b) {
        return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z};
    }
    static constexpr Vector3 max(Vector3 a, Vector3 b) {
        return {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z};
    }
    static float angle(Vector3 from, Vector3 to);  // degrees in [0, 180]
    // Degrees in [-180, 180]; the sign is that of dot(axis, cross(from, to)).
    static float signedAngle(Vector3 from, Vector3 to, Vector3 axis);
    static Vector3 project(Vector3 v, Vector3 onNormal);
    // What is left of v once project(v, planeNormal) is taken out, so the two parts add up to v
    // again, apart from rounding.
    static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 reflect(Vector3 direction, Vector3 normal);  // normal of unit length
    // Critically damped spring towards target; velocity is carried between calls.
    static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime,
                              float maxSpeed = std::numeric_limits<float>::infinity());

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
};

// The fourth component takes full part in length, dot product and equality; nothing here treats w
// as a divisor or as a marker for points.
struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    constexpr Vector4(Vector3 v, float wValue) : x(v.x), y(v.y), z(v.z), w(wValue) {}

    float magnitude() const;
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Shorter than 1e-5 reads as no direction at all and gives zero.
    Vector4 normalized() const;

    float& operator[](int i);
    float operator[](int i) const;

    static constexpr float dot(Vector4 a, Vector4 b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float distance(Vector4 a, Vector4 b);
    static Vector4 lerp(Vector4 a, Vector4 b, float t);  // t clamped to 0..1
    static Vector4 lerpUnclamped(Vector4 a, Vector4 b, float t);
    static Vector4 scale(Vector4 a, Vector4 b);

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }
};

// Dropping or adding a component is always spelled out.
constexpr Vector3 toVector3(Vector2 v, float z = 0) {
    return {v.x, v.y, z};
}
// Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
constexpr Vector3 toVector3(Vector4 v) {
    return {v.x, v.y, v.z};
}
// The z is lost; to get the same vector back, pass that z to toVector3.
constexpr Vector2 toVector2(Vector3 v) {
    return {v.x, v.y};
}

// Vector2 operators
constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 v) {
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(Vector2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, Vector2 v) {
    return {v.x * s, v.y * s};
}
// Dividing by 0 gives infinite or NaN components, so callers test first, as normalizedOf does with
// the length.
constexpr Vector2 operator/(Vector2 v, float s) {
    return {v.x / s, v.y / s};
}
// Goes through the binary operator, so both forms keep giving the same result. The reference
// returned is a itself, which allows chaining.
constexpr Vector2& operator+=(Vector2& a, Vector2 b) {
    return a = a + b;
}
constexpr Vector2& operator-=(Vector2& a, Vector2 b) {
    return a = a - b;
}
constexpr Vector2& operator*=(Vector2& v, float s) {
    return v = v * s;
}
constexpr Vector2& operator/=(Vector2& v, float s) {
    return v = v / s;
}
// Exact per component: 0 equals -0, and a vector holding a NaN is not even equal to itself. C++20
// derives != from this.
constexpr bool operator==(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}
// eps is an absolute tolerance and does not grow with the values. Between floats of 128 and above
// the spacing is already more than 1e-5, so there the default accepts equal components and nothing
// else.
bool approxEqual(Vector2 a, Vector2 b, float eps = 1e-5f);

// Vector3 operators
constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(Vector3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
// Lets the scalar stand on the left, as in omega * change in Vector3::smoothDamp.
constexpr Vector3 operator*(float s, Vector3 v) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator/(Vector3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
constexpr Vector3& operator+=(Vector3& a, Vector3 b) {
    return a = a + b;
}
constexpr Vector3& operator-=(Vector3& a, Vector3 b) {
    return a = a - b;
}
constexpr Vector3& operator*=(Vector3& v, float s) {
    return v = v * s;
}
constexpr Vector3& operator/=(Vector3& v, float s) {
    return v = v / s;
}
// Exact comparison is enough to detect a missing direction, because normalized() returns zero()
// itself for a vector that is too short. Quaternion::angleAxis and fromToRotation depend on that.
constexpr bool operator==(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Compares component by component, not by distance, so two points may lie up to about 1.73 * eps
// apart and still match.
bool approxEqual(Vector3 a, Vector3 b, float eps = 1e-5f);

// Vector4 operators
constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 v) {
    return {-v.x, -v.y, -v.z, -v.w};
}
constexpr Vector4 operator*(Vector4 v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator*(float s, Vector4 v) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vector4 operator/(Vector4 v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
constexpr Vector4& operator+=(Vector4& a, Vector4 b) {
    return a = a + b;
}
constexpr Vector4& operator-=(Vector4& a, Vector4 b) {
    return a = a - b;
}
constexpr Vector4& operator*=(Vector4& v, float s) {
    return v = v * s;
}
constexpr Vector4& operator/=(Vector4& v, float s) {
    return v = v / s;
}
// w counts as well, so (1, 2, 3, 0) and (1, 2, 3, 1) differ.
constexpr bool operator==(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool approxEqual(Vector4 a, Vector4 b, float eps = 1e-5f);

// A forward declaration of std::ostream is enough to declare these; code that prints has to
// include <ostream> itself.
std::ostream& operator<<(std::ostream& os, Vector2 v);
std::ostream& operator<<(std::ostream& os, Vector3 v);
std::ostream& operator<<(std::ostream& os, Vector4 v);

}  // namespace engine
