#include "engine/math/quaternion.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <ostream>
#include <utility>

#include "engine/math/glm_bridge.hpp"
#include "engine/math/mathf.hpp"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Euler conversions run in double: near gimbal lock float loses the split between y and z.
struct QuatD {
    double x, y, z, w;
};

QuatD mul(const QuatD& a, const QuatD& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Wraps degrees into [0, 360). Values a hair below 0 read as 0, not 359.9999.
float wrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) {
        d += 360.0;
    }
    if (d > 360.0 - 1e-4) {
        d = 0.0;
    }
    return static_cast<float>(d) + 0.0f;  // + 0 turns -0 into 0
}

Vector3 anyPerpendicular(Vector3 v) {
    // Cross with the axis least aligned with v, so the result is never tiny.
    const Vector3 axis = std::fabs(v.x) < 0.9f * v.magnitude() ? Vector3::right() : Vector3::up();
    return Vector3::cross(v, axis).normalized();
}

}  // namespace

Quaternion Quaternion::euler(float xDegrees, float yDegrees, float zDegrees) {
    const auto axisTurn = [](double degrees) {
        const double half = degrees * kDegToRad * 0.5;
        return std::pair{std::sin(half), std::cos(half)};
    };
    const auto [sx, cx] = axisTurn(xDegrees);
    const auto [sy, cy] = axisTurn(yDegrees);
    const auto [sz, cz] = axisTurn(zDegrees);
    const QuatD q = mul(mul(QuatD{0, sy, 0, cy}, QuatD{sx, 0, 0, cx}), QuatD{0, 0, sz, cz});
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

Quaternion Quaternion::euler(Vector3 degrees) {
    return euler(degrees.x, degrees.y, degrees.z);
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x;
    double qy = y;
    double qz = z;
    double qw = w;
    const double length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return Vector3::zero();
    }
    qx /= length;
    qy /= length;
    qz /= length;
    qw /= length;

    // Entries of R = Ry * Rx * Rz that pin down the angles:
    //   r12 = -sin x, r02 = sin y cos x, r22 = cos y cos x, r10 = cos x sin z, r11 = cos x cos z.
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double cosX = std::sqrt(r10 * r10 + r11 * r11);

    double ex = 0.0;
    double ey = 0.0;
    double ez = 0.0;
    if (cosX > 1e-6) {
        ex = std::atan2(-r12, cosX);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: only y - z (or y + z) is defined; put it all in y.
        //   r00 = cos y, r20 = -sin y once z is 0.
        const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double r20 = 2.0 * (qx * qz - qw * qy);
        ex = r12 < 0.0 ? kPi / 2.0 : -kPi / 2.0;
        ey = std::atan2(-r20, r00);
    }
    return {wrapDegrees(ex * kRadToDeg), wrapDegrees(ey * kRadToDeg), wrapDegrees(ez * kRadToDeg)};
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n == Vector3::zero()) {
        return identity();
    }
    const double half = static_cast<double>(degrees) * kDegToRad * 0.5;
    const auto s = static_cast<float>(std::sin(half));
    return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

void Quaternion::toAngleAxis(float& degrees, Vector3& axis) const {
    const Quaternion q = normalized();
    const Vector3 v{q.x, q.y, q.z};
    const float s = v.magnitude();
    if (s < 1e-7f) {
        degrees = 0.0f;
        axis = Vector3::right();
        return;
    }
    degrees = 2.0f * std::atan2(s, q.w) * mathf::Rad2Deg;
    axis = v / s;
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) {
        return identity();
    }
    const Vector3 r = Vector3::cross(up, f).normalized();
    if (r == Vector3::zero()) {
        return fromToRotation(Vector3::forward(), f);
    }
    const Vector3 u = Vector3::cross(f, r);
    // Columns right, up, forward form the rotation matrix.
    const glm::mat3 basis(toGlm(r), toGlm(u), toGlm(f));
    return fromGlm(glm::quat_cast(basis)).normalized();
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) {
        return identity();
    }
    const float d = Vector3::dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Opposite: any half turn about a perpendicular axis will do.
        const Vector3 axis = anyPerpendicular(a);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way quaternion: (cross, 1 + dot) normalised is the turn by the angle between them.
    const Vector3 c = Vector3::cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::inverse(Quaternion q) {
    const float sqr = dot(q, q);
    if (!(sqr > 0.0f)) {
        return identity();
    }
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

Quaternion Quaternion::normalized() const {
    const float length = std::sqrt(dot(*this, *this));
    if (!(length > mathf::Epsilon) || !std::isfinite(length)) {
        return identity();
    }
    return {x / length, y / length, z / length, w / length};
}

float Quaternion::dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // The turn between them is inverse(a) * b; atan2 keeps small angles exact.
    const Quaternion d = inverse(a.normalized()) * b.normalized();
    const float s = Vector3{d.x, d.y, d.z}.magnitude();
    return 2.0f * std::atan2(s, std::fabs(d.w)) * mathf::Rad2Deg;
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, mathf::clamp01(t));
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = a.normalized();
    b = b.normalized();
    if (dot(a, b) < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // glm::slerp falls back to a normalised lerp when the two are nearly equal.
    return fromGlm(glm::slerp(toGlm(a), toGlm(b), t)).normalized();
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
    t = mathf::clamp01(t);
    a = a.normalized();
    b = b.normalized();
    const float sign = dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float s = 1.0f - t;
    const float u = t * sign;
    return Quaternion{a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u}
        .normalized();
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f) {
        return to;
    }
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / total));
}

bool approxEqual(Quaternion a, Quaternion b, float eps) {
    const auto near = [eps](float p, float q) { return std::fabs(p - q) <= eps; };
    const bool same = near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) && near(a.w, b.w);
    const bool opposite = near(a.x, -b.x) && near(a.y, -b.y) && near(a.z, -b.z) && near(a.w, -b.w);
    return same || opposite;
}

std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
