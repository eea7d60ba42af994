#pragma once
// Shapes for pictograms: a shape is a point test over a unit square (0..1 across, 0..1 down),
// built from circles, rings, capsules, rectangles and polygons with union and difference.

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

using Shape = std::function<bool(float u, float v)>;

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape Ring(float cx, float cy, float r0, float r1);
Shape Capsule(float ax, float ay, float bx, float by, float r);
Shape Box(float x0, float y0, float x1, float y1);
Shape RoundRect(float x0, float y0, float x1, float y1, float r);
Shape Poly(std::vector<std::pair<float, float>> points);
// A sector of a ring between two angles (radians, 0 to the right, growing clockwise on screen).
Shape Arc(float cx, float cy, float r0, float r1, float a0, float a1);
Shape Union(std::initializer_list<Shape> parts);
Shape Minus(Shape a, Shape b);
// The shape grown by d in every direction (sampled on a circle of 12 points).
Shape Grow(Shape s, float d);
