#pragma once

#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// 4x4 float matrix stored column-major as GL expects: m[col * 4 + row]. Points are columns,
// so a * b applies b first. Default-constructed to identity.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity();
    static Matrix4x4 zero();
    // T * R * S: scale first, then rotate, then move.
    static Matrix4x4 trs(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 translate(Vector3 offset);
    static Matrix4x4 rotate(Quaternion q);
    static Matrix4x4 scale(Vector3 factors);
    // GL clip space: eye looks down -Z, z in [-1, 1] from near to far.
    static Matrix4x4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);

    float operator()(int row, int col) const { return m[col * 4 + row]; }
    float& operator()(int row, int col) { return m[col * 4 + row]; }

    // A singular matrix has no inverse and gives zero().
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;

    // Full transform with the projective divide (skipped when w is 0).
    Vector3 multiplyPoint(Vector3 p) const;
    // Affine transform: the bottom row is taken as (0, 0, 0, 1).
    Vector3 multiplyPoint3x4(Vector3 p) const;
    // Direction: no translation.
    Vector3 multiplyVector(Vector3 v) const;

    Vector4 getColumn(int col) const;
    Vector4 getRow(int row) const;
    void setColumn(int col, Vector4 v);
    void setRow(int row, Vector4 v);

    Vector3 getPosition() const;
    // Rotation of a TRS matrix. A mirrored matrix reads as mirrored along X (see lossyScale).
    Quaternion rotation() const;
    // Column lengths; X turns negative when the matrix mirrors, so that
    // trs(getPosition(), rotation(), lossyScale()) rebuilds any TRS matrix.
    Vector3 lossyScale() const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
bool approxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f);

}  // namespace engine
