/*
 * Builds, combines and takes apart 4x4 transforms. Products, determinants, inverses, projections
 * and quaternion conversion go to glm through the bridge, which copies element by element; the
 * rest works directly on the column-major array. The factories start from a default matrix, which
 * is identity, and fill in only what differs. getPosition, rotation and lossyScale read back what
 * trs put in, and are meaningful only for matrices of that form.
 */
#include "engine/math/matrix4x4.hpp"

#include <cassert>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "engine/math/glm_bridge.hpp"
#include "engine/math/mathf.hpp"

namespace engine {

Matrix4x4 Matrix4x4::identity() {
    return {};
}

// Clears explicitly because a default-constructed matrix is identity.
Matrix4x4 Matrix4x4::zero() {
    Matrix4x4 out;
    for (float& e : out.m) {
        e = 0.0f;
    }
    return out;
}

Matrix4x4 Matrix4x4::trs(Vector3 position, Quaternion rotation, Vector3 scale) {
    // T * R * S written out: the rotation's columns scaled, translation in the last column.
    const Matrix4x4 r = rotate(rotation);
    Matrix4x4 out = r;
    for (int row = 0; row < 3; ++row) {
        out(row, 0) = r(row, 0) * scale.x;
        out(row, 1) = r(row, 1) * scale.y;
        out(row, 2) = r(row, 2) * scale.z;
    }
    out(0, 3) = position.x;
    out(1, 3) = position.y;
    out(2, 3) = position.z;
    return out;
}

Matrix4x4 Matrix4x4::translate(Vector3 offset) {
    Matrix4x4 out;
    out(0, 3) = offset.x;
    out(1, 3) = offset.y;
    out(2, 3) = offset.z;
    return out;
}

Matrix4x4 Matrix4x4::rotate(Quaternion q) {
    // Normalized first, since the conversion formula assumes a unit quaternion and another length
    // would distort the matrix.
    return fromGlm(glm::mat4_cast(toGlm(q.normalized())));
}

Matrix4x4 Matrix4x4::scale(Vector3 factors) {
    Matrix4x4 out;
    out(0, 0) = factors.x;
    out(1, 1) = factors.y;
    out(2, 2) = factors.z;
    return out;
}

Matrix4x4 Matrix4x4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Spelled RH_NO so no GLM_FORCE_* define elsewhere can change the clip convention.
    return fromGlm(glm::perspectiveRH_NO(fovYDegrees * mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    // Uses the same RH_NO convention as perspective, so depth means the same under both
    // projections.
    return fromGlm(glm::orthoRH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::inverse() const {
    const glm::mat4 a = toGlm(*this);
    const float det = glm::determinant(a);
    // Only an exact zero or a non-finite value is refused, so a nearly singular matrix still gets
    // an inverse with huge elements. Underflow counts as zero: a uniform scale of 1e-16 has a
    // determinant of 1e-48, too small for a float.
    if (det == 0.0f || !std::isfinite(det)) {
        return zero();
    }
    return fromGlm(glm::inverse(a));
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out(row, col) = (*this)(col, row);
        }
    }
    return out;
}

// The signed volume factor: scale(2, 3, 4) gives 24, and a mirroring matrix gives a negative
// value.
float Matrix4x4::determinant() const {
    return glm::determinant(toGlm(*this));
}

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
    const Vector4 h = *this * Vector4(p, 1.0f);
    // Under perspective, w is the distance in front of the eye: a point at z = -5 is divided by 5,
    // and one in the eye's own plane has w 0.
    if (h.w == 0.0f) {
        return toVector3(h);
    }
    return toVector3(h) / h.w;
}

// Skips the bottom row and the divide, so it suits trs matrices but gives wrong results for a
// perspective matrix.
Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Scale still applies, so a unit vector may not stay one. Surface normals under uneven scale need
// the inverse transpose instead.
Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Vector4 Matrix4x4::getColumn(int col) const {
    // The asserts in these accessors vanish when NDEBUG is defined, so callers must keep the index
    // in 0..3 themselves.
    assert(col >= 0 && col < 4);
    return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
}

Vector4 Matrix4x4::getRow(int row) const {
    assert(row >= 0 && row < 4);
    // Neighbours in a row lie four apart: row 1 is m[1], m[5], m[9] and m[13].
    return {m[row], m[4 + row], m[8 + row], m[12 + row]};
}

void Matrix4x4::setColumn(int col, Vector4 v) {
    assert(col >= 0 && col < 4);
    for (int row = 0; row < 4; ++row) {
        (*this)(row, col) = v[row];
    }
}

void Matrix4x4::setRow(int row, Vector4 v) {
    assert(row >= 0 && row < 4);
    for (int col = 0; col < 4; ++col) {
        (*this)(row, col) = v[col];
    }
}

Vector3 Matrix4x4::getPosition() const {
    return toVector3(getColumn(3));
}

// The X column is not read, so a mirrored matrix still gives a proper rotation and lossyScale
// carries the flip in its X sign. The two must stay matched.
Quaternion Matrix4x4::rotation() const {
    // Forward and up columns fix the rotation; their lengths (the scale) drop out.
    return Quaternion::lookRotation(toVector3(getColumn(2)), toVector3(getColumn(1)));
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 c0 = toVector3(getColumn(0));
    const Vector3 c1 = toVector3(getColumn(1));
    const Vector3 c2 = toVector3(getColumn(2));
    // A negative triple product means the columns are left-handed. Scale (1, -1, 1) reads back as
    // (-1, 1, 1), with rotation() supplying a half turn about Z. Two negative factors cancel out
    // and appear as rotation only.
    const bool mirrored = Vector3::dot(Vector3::cross(c0, c1), c2) < 0.0f;
    const float sx = c0.magnitude();
    return {mirrored ? -sx : sx, c1.magnitude(), c2.magnitude()};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    return fromGlm(toGlm(a) * toGlm(b));
}

// Leaves w undivided; multiplyPoint does the divide on top of this.
Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return fromGlm(toGlm(a) * toGlm(v));
}

bool approxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN difference counts as unequal. The tolerance is
        // absolute, so large elements such as translations need a larger eps.
        if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
