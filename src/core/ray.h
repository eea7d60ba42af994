#pragma once
// Ray tests for picking: against the ground plane z = 0, a sphere and a triangle. The tests assume a
// unit-length direction; z is up.
#include "platform/gfx/math.h"

class CRay {
public:
    CRay() = default;
    CRay(const Vec3& o, const Vec3& d) : origin(o), direction(d) {}

    // Where the ray's line meets z = 0. A ray parallel to the ground meets it nowhere: false, and the
    // point is left as (0, 0, 0).
    bool HitGround(Vec3& point) const;
    // The point of the ray's line nearest the world origin.
    Vec3 ClosestToOrigin() const;
    // False when the centre lies behind the origin or the line misses; otherwise the entry distance
    // is stored when asked for.
    bool HitSphere(const Vec3& centre, float radius, float* distance = nullptr) const;
    // Both faces hit; u, v and t are stored as they are found; no test on the sign of t.
    bool HitTriangle(const Vec3& a, const Vec3& b, const Vec3& c, float& u, float& v, float& t,
                     float tolerance) const;
    // As HitTriangle, and false when the triangle lies behind the origin; the hit point on success.
    bool HitTrianglePoint(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& point,
                          float tolerance) const;

    Vec3 origin;
    Vec3 direction;
};
