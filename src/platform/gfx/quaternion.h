#pragma once
// Unit quaternions for the rotation part of the game's row-vector matrices, and blending whole
// transforms (the cameras glide between views with these).
#include "platform/gfx/math.h"

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Divides by the length; a zero length leaves the quaternion unchanged.
    void Normalize();
    float Dot(const Quat& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float Length() const;

    // The rotation of the matrix's upper 3x3 (assumed a rotation).
    static void FromMatrix(const Matrix& m, Quat& out);
    // The rotation matrix, zero translation and m33 = 1.
    static void ToMatrix(const Quat& q, Matrix& out);
    // Spherical interpolation along the shorter arc; t is not clamped (extrapolates), the result
    // is normalised; nearly equal inputs interpolate linearly.
    static void Slerp(const Quat& a, const Quat& b, float t, Quat& out);
};

// |qa - qb| over all four components of the two matrices' rotations (q and -q count as far apart).
float RotationDistance(const Matrix& a, const Matrix& b);

// Rotation slerped from a to b by tRotation, translation row lerped by tPosition.
void InterpolateTransform(Matrix& out, const Matrix& a, const Matrix& b, float tRotation,
                          float tPosition);
