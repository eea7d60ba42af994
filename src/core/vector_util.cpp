/*
 * Stateless component arithmetic on vectors.
 */
#include "core/vector_util.h"

#include <cmath>

float Vec2Length(const Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

void Vec3CrossInto(Vec3& out, const Vec3& a, const Vec3& b) {
    // Computed in full before out is written, because out may be an operand.
    const Vec3 r(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    out = r;
}

Vec2 Perpendicular2D(float x, float y) { return Vec2{y, -x}; }
