#pragma once
// Small vector helpers used across the game.

#include "platform/gfx/math.h" // Vec2, Vec3, Vec3Dot

// The length of a 2-vector.
float Vec2Length(const Vec2& v);
// out = a x b (out may alias a or b).
void Vec3CrossInto(Vec3& out, const Vec3& a, const Vec3& b);
// (x, y) turned a quarter to the right: (y, -x).
Vec2 Perpendicular2D(float x, float y);
