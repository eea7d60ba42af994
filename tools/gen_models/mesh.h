#pragma once
// The mesh kit of the model generator: shapes built in the ".obj" file's axes (x east, y up,
// z south), each surface mapped into one cell of the shared 4 x 4 texture atlas, written as
// ".obj" text the game's loader reads.
//
// Flat faces get texture coordinates of their own, so the loader keeps them hard-edged (each is a
// connected piece of its own); curved surfaces share their vertices and shade smoothly.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct P3 {
    double x = 0, y = 0, z = 0;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
P3 Cross(P3 a, P3 b);
double Dot(P3 a, P3 b);

// The atlas cells, 4 x 4, counted from the picture's top left.
enum Cell : int {
    C_Plaster,
    C_Window,
    C_Door,
    C_Tiles,
    C_Flat,
    C_Wood,
    C_Canvas,
    C_Stone,
    C_Trim,
    C_Dome,
    C_Metal,
    C_Ground,
    C_Green,
    C_Water,
    C_Rock,
    C_Thatch,
    CellCount
};
int CellByName(const std::string& name); // -1 unknown

// A deterministic hash of two integers and a seed to 0..1 (textures and rock bumps).
double Hash01(int a, int b, uint32_t seed);

class Mesh {
public:
    // Texture v in the file is written for a model drawn with or without the loader's v flip.
    explicit Mesh(bool flipV) : flipV_(flipV) {}

    // A flat polygon (3 or 4 corners) mapped to the cell at local (s, t) per corner, t = 0 at the
    // cell's bottom. Corners may come in either order: they are wound counter-clockwise about
    // `outward`.
    void Flat(const std::vector<P3>& corners, const std::vector<std::pair<double, double>>& st,
              int cell, P3 outward);
    // A smooth triangle: corners are shared with every other smooth triangle of the same group
    // at the same position and texture coordinate. Wound about `outward`.
    void Smooth(P3 a, P3 b, P3 c, std::pair<double, double> sa, std::pair<double, double> sb,
                std::pair<double, double> sc, int cell, P3 outward, int group);

    // Everything added from `first` on is turned by `degrees` about y and moved to (x, y, z).
    size_t Mark() const { return positions_.size(); }
    void Place(size_t first, double x, double y, double z, double degrees);

    // Every position scaled about the origin (the model's footprint centre on the ground).
    void Scale(double s);

    std::string Obj(const std::string& comment) const;
    // Extent of the positions.
    void Bounds(P3& lo, P3& hi) const;
    size_t TriangleCount() const { return faces_.size(); }

private:
    int AddPosition(P3 p);
    int AddTexCoord(int cell, double s, double t);

    bool flipV_;
    std::vector<P3> positions_;
    std::vector<std::pair<double, double>> uvs_;
    struct Face {
        int p[3], t[3];
    };
    std::vector<Face> faces_;
    std::map<std::tuple<int, long long, long long, long long>, int> smoothPositions_;
    std::map<std::tuple<int, long long, long long>, int> sharedUv_;
};
