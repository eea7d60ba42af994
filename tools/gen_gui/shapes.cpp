/*
 * Builds point tests that tell whether (u, v) lies inside a figure, and combines them into larger
 * ones. Each builder returns a lambda holding its own copies of the parameters, so a shape
 * outlives the call that made it. Combining shapes computes nothing yet: the parts run when the
 * result is called, and nesting multiplies the work per point.
 */
#include "shapes.h"

#include <cmath>

Shape Circle(float cx, float cy, float r) {
    return [=](float u, float v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float u, float v) {
        const float a = (u - cx) / rx, b = (v - cy) / ry;
        return a * a + b * b <= 1;
    };
}

Shape Ring(float cx, float cy, float r0, float r1) {
    return [=](float u, float v) {
        const float d = (u - cx) * (u - cx) + (v - cy) * (v - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}

Shape Capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float u, float v) {
        const float dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // Clamping the projection to 0..1 picks the nearest point of the segment, which rounds the
        // ends. Equal end points give len2 = 0, so t stays 0 and the capsule becomes a circle.
        float t = len2 > 0 ? ((u - ax) * dx + (v - ay) * dy) / len2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float px = ax + t * dx - u, py = ay + t * dy - v;
        return px * px + py * py <= r * r;
    };
}

Shape Box(float x0, float y0, float x1, float y1) {
    return [=](float u, float v) { return u >= x0 && u <= x1 && v >= y0 && v <= y1; };
}

Shape RoundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float u, float v) {
        if (u < x0 || u > x1 || v < y0 || v > y1) return false;
        // Moves the point into the rectangle inset by r; only corner points end up off in both
        // axes. With x0 = 0, x1 = 1, r = 0.2, u = 0.1 gives cx = 0.2, while u = 0.5 stays 0.5.
        const float cx = u < x0 + r ? x0 + r : (u > x1 - r ? x1 - r : u);
        const float cy = v < y0 + r ? y0 + r : (v > y1 - r ? y1 - r : v);
        return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r;
    };
}

Shape Poly(std::vector<std::pair<float, float>> pts) {
    return [pts = std::move(pts)](float u, float v) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [xi, yi] = pts[i];
            const auto [xj, yj] = pts[j];
            // The first test passes only edges whose ends lie on different sides of v, so yj - yi
            // is never zero. An odd number of crossings to the right means inside.
            if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}

Shape Arc(float cx, float cy, float r0, float r1, float a0, float a1) {
    return [=](float u, float v) {
        const float d = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy));
        if (d < r0 || d > r1) return false;
        // atan2 gives -pi..pi, so whole turns are added until the angle reaches a0. With a0 = 3
        // and a1 = 4, -2.5 becomes 3.78 and counts as inside.
        float a = std::atan2(v - cy, u - cx);
        const float twoPi = 6.2831853f;
        while (a < a0) a += twoPi;
        while (a > a0 + twoPi) a -= twoPi;
        return a <= a1;
    };
}

Shape Union(std::initializer_list<Shape> parts) {
    // The list's backing array dies with the caller's expression, so the shapes are copied into a
    // vector the lambda owns.
    std::vector<Shape> list(parts);
    return [list = std::move(list)](float u, float v) {
        for (const Shape& s : list)
            if (s(u, v)) return true;
        return false;
    };
}

Shape Minus(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float u, float v) { return a(u, v) && !b(u, v); };
}

Shape Grow(Shape s, float d) {
    return [s = std::move(s), d](float u, float v) {
        if (s(u, v)) return true;
        // Costs up to 13 calls of s per point, so a grown shape grown again can take 169.
        for (int i = 0; i < 12; ++i) {
            const float a = float(i) * 0.5235988f;
            if (s(u + d * std::cos(a), v + d * std::sin(a))) return true;
        }
        return false;
    };
}
