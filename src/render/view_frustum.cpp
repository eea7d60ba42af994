/*
 * Turns a combined view and projection matrix into six inward-facing planes and tests spheres
 * against them. CurrentViewFrustum multiplies the immediate layer's two top matrices and hands the
 * product to Of.
 */
#include "render/view_frustum.h"

#include <cmath>

#include "render/immediate_draw.h"

bool CullingEnabled = true;

ViewFrustum ViewFrustum::Of(const Matrix& m) {
    // Clip coordinates are p x m: column j of m gives clip component j.
    auto column = [&](int j) { return Vec4(m(0, j), m(1, j), m(2, j), m(3, j)); };
    const Vec4 x = column(0), y = column(1), z = column(2), w = column(3);
    auto add = [](const Vec4& a, const Vec4& b, float s) {
        return Vec4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
    };
    ViewFrustum f;
    f.planes[0] = add(w, x, 1.0f);  // -w <= x
    f.planes[1] = add(w, x, -1.0f); // x <= w
    f.planes[2] = add(w, y, 1.0f);
    f.planes[3] = add(w, y, -1.0f);
    f.planes[4] = z;                // 0 <= z
    f.planes[5] = add(w, z, -1.0f); // z <= w
    // Dividing by the normal's length makes a plane's value a true distance, which SphereVisible
    // needs to compare it with a radius. A zero-length normal is left as it is, to avoid dividing
    // by zero.
    for (Vec4& p : f.planes) {
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length > 0.0f) p = Vec4(p.x / length, p.y / length, p.z / length, p.w / length);
    }
    return f;
}

bool ViewFrustum::SphereVisible(const Vec3& c, float radius) const {
    // With radius 2, a centre 1.5 outside a plane gives -1.5, which is not below -2, so the sphere
    // is kept.
    for (const Vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
}

ViewFrustum CurrentViewFrustum() {
    return ViewFrustum::Of(
        MatrixMultiply(*ImmediateDraw::ViewTop(), *ImmediateDraw::ProjectionTop()));
}
