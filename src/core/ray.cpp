/*
 * Intersects a ray with the plane z = 0, a sphere and a triangle. ClosestToOrigin and HitSphere
 * never divide by the squared length of direction, so they need it to be a unit vector.
 */
#include "core/ray.h"

#include <cmath>

#include "core/vector_util.h"

bool CRay::HitGround(Vec3& point) const {
    point = Vec3(0, 0, 0);
    if (direction.z == 0.0f) return false;
    // t is the ray parameter negated: origin.z 10 and direction.z -2 give -5, so subtracting moves
    // five directions forward.
    const float t = origin.z / direction.z;
    const Vec3 hit(origin.x - direction.x * t, origin.y - direction.y * t, 0.0f);
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y)) return false;
    point = hit;
    return true;
}

Vec3 CRay::ClosestToOrigin() const { return origin - direction * Vec3Dot(direction, origin); }

bool CRay::HitSphere(const Vec3& centre, float radius, float* distance) const {
    const Vec3 d = centre - origin;
    const float a = Vec3Dot(d, direction);
    if (a < 0.0f) return false;
    // The squared half chord: a centre 5 straight ahead with radius 3 gives 9, so the near hit is
    // at 5 - 3 = 2.
    const float b = radius * radius - (Vec3Dot(d, d) - a * a);
    if (b < 0.0f) return false;
    if (distance != nullptr) *distance = a - std::sqrt(b);
    return true;
}

bool CRay::HitTriangle(const Vec3& a, const Vec3& b, const Vec3& c, float& u, float& v, float& t,
                       float tolerance) const {
    const Vec3 e1 = b - a;
    const Vec3 e2 = c - a;
    Vec3 p;
    Vec3CrossInto(p, direction, e2);
    const float det = Vec3Dot(p, e1);
    // Near zero, the ray is parallel to the triangle or the triangle is degenerate; fabs lets hits
    // from both sides count.
    if (std::fabs(det) < 1e-9f) return false;
    const Vec3 s = origin - a;
    u = Vec3Dot(p, s) / det;
    if (u < -tolerance || u > 1.0f + tolerance) return false;
    Vec3 q;
    Vec3CrossInto(q, s, e1);
    v = Vec3Dot(direction, q) / det;
    if (v < -tolerance || u + v > 1.0f + tolerance) return false;
    t = Vec3Dot(e2, q) / det;
    return true;
}

bool CRay::HitTrianglePoint(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& point,
                            float tolerance) const {
    float u = 0, v = 0, t = 0;
    if (!HitTriangle(a, b, c, u, v, t, tolerance)) return false;
    if (t < 0.0f) return false;
    point = a + (b - a) * u + (c - a) * v;
    return true;
}
