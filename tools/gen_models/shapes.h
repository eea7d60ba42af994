#pragma once
// Shapes of the model recipes, built around the origin in the file's axes (y up).
#include <cstdint>
#include <map>
#include <string>

#include "mesh.h"

// key=value pairs of one recipe line.
struct Params {
    std::map<std::string, std::string> values;
    double Num(const std::string& key, double fallback) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
    int CellOf(const std::string& key, const std::string& fallback) const;
};

// Walls w (x) by d (z) from y0 to y0 + h, tiled about every `tile` units (rows every tileH); top
// cap in `top` (-1 none); the middle ground tile of the +z wall in `door` (-1 none).
void Box(Mesh& m, double w, double d, double y0, double h, int cell, int top, double tile, int door,
         double tileH);
// A pitched roof over w by d, ridge along x, h high, eaves `over` beyond the walls; gable ends in `end`.
void Gable(Mesh& m, double w, double d, double y0, double h, int cell, int end, double over,
           double tile);
void Pyramid(Mesh& m, double w, double d, double y0, double h, int cell, double over);
void Dome(Mesh& m, double r, double y0, double h, int cell, int sides, int rings, int group);
void Cylinder(Mesh& m, double r, double y0, double h, int cell, int top, int sides, double tile,
              int group);
void Cone(Mesh& m, double r, double y0, double h, int cell, int sides, bool smooth, int group);
// Merlons of size s along the rim of a w by d wall top at y0.
void Crenels(Mesh& m, double w, double d, double y0, double h, double s, int cell);
void Rock(Mesh& m, double r, double h, uint32_t seed, int cell, int group);
// A log of radius r lying along x on the ground.
void Log(Mesh& m, double r, double len, int cell, int cap, int group);
void Plane(Mesh& m, double w, double d, double y, int cell, double tile);
void Slope(Mesh& m, double w, double d, double y0, double y1, int cell, double tile);
