/*
 * Converts rotations between matrices and quaternions and blends through the quaternion form.
 * InterpolateTransform shows the whole path: both matrices go through FromMatrix, Slerp mixes
 * them, ToMatrix rebuilds the rotation, and the translation row is blended separately. Scale in
 * the inputs is not carried over.
 */
#include "platform/gfx/quaternion.h"

#include <algorithm>
#include <cmath>

float Quat::Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

void Quat::Normalize() {
    const float len = Length();
    if (len == 0.0f || !std::isfinite(len)) return;
    x /= len;
    y /= len;
    z /= len;
    w /= len;
}

void Quat::FromMatrix(const Matrix& mat, Quat& out) {
    const auto& m = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| is above one half and is
    // a sound divisor. The identity has trace 3, giving s = 2 and w = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        out.w = s * 0.5f;
        s = 0.5f / s;
        out.x = (m[1][2] - m[2][1]) * s;
        out.y = (m[2][0] - m[0][2]) * s;
        out.z = (m[0][1] - m[1][0]) * s;
        return;
    }
    // Otherwise w may be near zero, so the largest diagonal entry picks the largest of x, y and z
    // to divide by; j and k follow it cyclically.
    int i = m[0][0] < m[1][1] ? 1 : 0;
    if (m[2][2] > m[i][i]) i = 2;
    static constexpr int next[3] = {1, 2, 0};
    const int j = next[i], k = next[j];
    // A matrix that is not quite a rotation can push the argument below zero; clamp so the result
    // stays finite.
    float s = std::sqrt(std::max(0.0f, m[i][i] - (m[j][j] + m[k][k]) + 1.0f));
    float q[3];
    q[i] = s * 0.5f;
    if (s != 0.0f) s = 0.5f / s;
    out.w = (m[j][k] - m[k][j]) * s;
    q[j] = (m[i][j] + m[j][i]) * s;
    q[k] = (m[i][k] + m[k][i]) * s;
    out.x = q[0];
    out.y = q[1];
    out.z = q[2];
}

void Quat::ToMatrix(const Quat& q, Matrix& out) {
    const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    Matrix m;
    m.m[0][0] = 1 - (q.y * y2 + q.z * z2);
    m.m[0][1] = q.x * y2 + q.w * z2;
    m.m[0][2] = q.x * z2 - q.w * y2;
    m.m[1][0] = q.x * y2 - q.w * z2;
    m.m[1][1] = 1 - (q.x * x2 + q.z * z2);
    m.m[1][2] = q.y * z2 + q.w * x2;
    m.m[2][0] = q.x * z2 + q.w * y2;
    m.m[2][1] = q.y * z2 - q.w * x2;
    m.m[2][2] = 1 - (q.x * x2 + q.y * y2);
    m.m[3][3] = 1;
    out = m;
}

void Quat::Slerp(const Quat& a, const Quat& bIn, float t, Quat& out) {
    Quat b = bIn;
    float d = a.Dot(b);
    // q and -q are the same rotation; flipping one when the dot product is negative takes the
    // shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float s0, s1;
    // Close to parallel, sinOmega nears zero and the division would lose its precision, so plain
    // linear weights take over.
    if (1.0f - d > 0.0001f) {
        // d can exceed 1 by rounding only on the linear branch, so acos sees -1..1 here.
        const float omega = std::acos(std::min(d, 1.0f));
        const float sinOmega = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    Quat r{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
    r.Normalize();
    out = r;
}

float RotationDistance(const Matrix& a, const Matrix& b) {
    Quat qa, qb;
    Quat::FromMatrix(a, qa);
    Quat::FromMatrix(b, qb);
    const Quat d{qa.x - qb.x, qa.y - qb.y, qa.z - qb.z, qa.w - qb.w};
    return d.Length();
}

void InterpolateTransform(Matrix& out, const Matrix& a, const Matrix& b, float tRotation,
                          float tPosition) {
    Quat qa, qb, q;
    Quat::FromMatrix(a, qa);
    Quat::FromMatrix(b, qb);
    Quat::Slerp(qa, qb, tRotation, q);
    Matrix r;
    Quat::ToMatrix(q, r);
    // Both weights are written out, so tPosition of 0 or 1 reproduces that end's finite
    // translation exactly.
    for (int c = 0; c < 3; ++c) r.m[3][c] = tPosition * b.m[3][c] + (1.0f - tPosition) * a.m[3][c];
    out = r;
}
