// The shapes of the model recipes. Every shape is built around the origin and then placed by the
// recipe's x, z (and y) and turned by rot degrees about y.
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int Tiles(double length, double tile) { return std::max(1, int(std::lround(length / tile))); }

// A wall rectangle from corner a along `along` (length) and up (height), tiled.
void Wall(Mesh& m, P3 a, P3 along, double length, double y0, double height, P3 outward, int cell,
          double tile, int doorCell, double heightTile) {
    // Columns and rows are counted separately, so a storey height can differ from the tile width.
    // `along` has to be a unit vector for `length` to hold, and the y of `a` is ignored: heights
    // come from y0 alone.
    const int nx = Tiles(length, tile), ny = Tiles(height, heightTile);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // Both edges use one formula, so the right edge of a tile is computed exactly as the
            // left edge of the next and no crack opens between them.
            const P3 p0 = a + along * (length * i / nx);
            const P3 p1 = a + along * (length * (i + 1) / nx);
            const double ya = y0 + height * j / ny, yb = y0 + height * (j + 1) / ny;
            // The door takes the ground row's column nx / 2: the true middle of 5 columns (column
            // 2), but just past the middle of 4 (also column 2).
            const int c = (doorCell >= 0 && j == 0 && i == nx / 2) ? doorCell : cell;
            m.Flat({{p0.x, ya, p0.z}, {p1.x, ya, p1.z}, {p1.x, yb, p1.z}, {p0.x, yb, p0.z}},
                   {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, c, outward);
        }
}

// s of a smooth surface around its axis: a triangle wave repeated `repeats` times, so the first
// and last columns meet with equal coordinates (the surface stays one piece, smooth at the seam).
double Around(int i, int sides, int repeats) {
    // With 8 sides and 2 repeats, columns 0 to 4 give 0, 0.5, 1, 0.5, 0 and column 8 gives 0
    // again. `repeats` must be whole, or column `sides` would no longer match column 0.
    const double f = double(i) / sides * repeats;
    const double frac = f - std::floor(f);
    return 1.0 - std::abs(2.0 * frac - 1.0);
}

} // namespace

double Params::Num(const std::string& key, double fallback) const {
    auto it = values.find(key);
    // The fallback covers only an absent key; a value that does not begin with a number reads as
    // 0.
    return it == values.end() ? fallback : std::atof(it->second.c_str());
}

std::string Params::Text(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

int Params::CellOf(const std::string& key, const std::string& fallback) const {
    // The fallback is a cell name, looked up like a given one. A name that yields -1 makes Box and
    // Cylinder leave out their top.
    return CellByName(Text(key, fallback));
}

void Box(Mesh& m, double w, double d, double y0, double h, int cell, int top, double tile, int door,
         double tileH) {
    const double x = w / 2, z = d / 2;
    // Each wall starts at its left corner as seen from outside, so window and door pictures are
    // not mirrored. Only this +z wall passes the door on, and no underside is made.
    Wall(m, {-x, 0, z}, {1, 0, 0}, w, y0, h, {0, 0, 1}, cell, tile, door, tileH);
    Wall(m, {x, 0, -z}, {-1, 0, 0}, w, y0, h, {0, 0, -1}, cell, tile, -1, tileH);
    Wall(m, {x, 0, z}, {0, 0, -1}, d, y0, h, {1, 0, 0}, cell, tile, -1, tileH);
    Wall(m, {-x, 0, -z}, {0, 0, 1}, d, y0, h, {-1, 0, 0}, cell, tile, -1, tileH);
    if (top >= 0)
        m.Flat({{-x, y0 + h, -z}, {x, y0 + h, -z}, {x, y0 + h, z}, {-x, y0 + h, z}},
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, top, {0, 1, 0});
}

void Gable(Mesh& m, double w, double d, double y0, double h, int cell, int end, double over,
           double tile) {
    // Ridge along x. Eaves hang `over` beyond the walls and drop with the slope.
    const double x = w / 2 + over, z = d / 2;
    // The drop keeps the roof's own slope h / z, so its plane still passes through the wall top.
    // With d = 6, h = 2 and over = 0.6, z is 3 and the drop 0.4: 2.4 of height over 3.6 of depth
    // is again 2/3. The depth d must not be zero.
    const double drop = over * h / z;
    const int n = Tiles(2 * x, tile);
    for (int side : {-1, 1}) {
        // This is the slope's true perpendicular: the fall from ridge to eave runs along (-h, side
        // * z) in y and z, and its product with (z, side * h) is zero.
        const P3 outward{0, z, side * h};
        for (int i = 0; i < n; ++i) {
            const double xa = -x + 2 * x * i / n, xb = -x + 2 * x * (i + 1) / n;
            m.Flat({{xa, y0 - drop, side * (z + over)},
                    {xb, y0 - drop, side * (z + over)},
                    {xb, y0 + h, 0},
                    {xa, y0 + h, 0}},
                   {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, cell, outward);
        }
    }
    // The gable triangles stay in the wall plane at w / 2 while the roof reaches `over` further,
    // which leaves an overhang at both ends.
    for (int side : {-1, 1})
        m.Flat({{side * w / 2, y0, -z}, {side * w / 2, y0, z}, {side * w / 2, y0 + h, 0}},
               {{0, 0}, {1, 0}, {0.5, 1}}, end, {double(side), 0, 0});
}

void Pyramid(Mesh& m, double w, double d, double y0, double h, int cell, double over) {
    const double x = w / 2 + over, z = d / 2 + over;
    // All four eave corners share one height, so there is one drop, worked from the shorter half
    // side. The floor of 0.01 keeps a footprint without width from dividing by zero.
    const double drop = over * h / std::max(0.01, std::min(w, d) / 2);
    const P3 apex{0, y0 + h, 0};
    const P3 c[4] = {
        {-x, y0 - drop, -z}, {x, y0 - drop, -z}, {x, y0 - drop, z}, {-x, y0 - drop, z}};
    for (int i = 0; i < 4; ++i) {
        const P3 a = c[i], b = c[(i + 1) % 4];
        const P3 mid = (a + b) * 0.5;
        // The height of `mid` is replaced by h / 2, so the outward hint leans up and away from the
        // axis whatever y0 is.
        m.Flat({a, b, apex}, {{0, 0}, {1, 0}, {0.5, 1}}, cell, P3{mid.x, h * 0.5, mid.z});
    }
}

// `i` counts columns around the axis and `j` rows from the rim (0) to the pole (`rings`). The rim
// is left open underneath.
void Dome(Mesh& m, double r, double y0, double h, int cell, int sides, int rings, int group) {
    auto point = [&](int i, int j) {
        const double a = 2 * kPi * i / sides, phi = 0.5 * kPi * j / rings;
        return P3{r * std::cos(phi) * std::cos(a), y0 + h * std::sin(phi),
                  r * std::cos(phi) * std::sin(a)};
    };
    // About one repeat per 1.5 units of circumference, cut to an even number and at least 2: r =
    // 1.2 gives 5.03, rounded to 5, then 4.
    const int repeats = std::max(2, int(std::lround(2 * kPi * r / 1.5)) / 2 * 2);
    auto st = [&](int i, int j) {
        // Every column has s = 0.5 at the pole, because a corner is shared only when its texture
        // coordinate matches too; otherwise the tip would split and shade in facets.
        return std::make_pair(j == rings ? 0.5 : Around(i, sides, repeats), double(j) / rings);
    };
    const P3 centre{0, y0, 0};
    for (int i = 0; i < sides; ++i)
        for (int j = 0; j < rings; ++j) {
            const P3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                     d = point(i, j + 1);
            const P3 out = (a + c) * 0.5 - centre;
            m.Smooth(a, b, c, st(i, j), st(i + 1, j), st(i + 1, j + 1), cell, out, group);
            // In the last row c and d both lie on the pole, so this second triangle would have no
            // area.
            if (j + 1 < rings)
                m.Smooth(a, c, d, st(i, j), st(i + 1, j + 1), st(i, j + 1), cell, out, group);
        }
}

void Cylinder(Mesh& m, double r, double y0, double h, int cell, int top, int sides, double tile,
              int group) {
    const int rows = Tiles(h, tile);
    const int repeats = std::max(2, int(std::lround(2 * kPi * r / tile)) / 2 * 2);
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const P3 p0{r * std::cos(a0), 0, r * std::sin(a0)},
            p1{r * std::cos(a1), 0, r * std::sin(a1)};
        // Both points have y = 0 here, so the hint is purely horizontal, as a vertical side needs.
        const P3 out = (p0 + p1) * 0.5;
        for (int j = 0; j < rows; ++j) {
            const double ya = y0 + h * j / rows, yb = y0 + h * (j + 1) / rows;
            // Rows alternate t so that they share their rims: one piece, smooth all round.
            const double ta = j % 2 ? 1.0 : 0.0, tb = 1.0 - ta;
            const auto s0 = Around(i, sides, repeats), s1 = Around(i + 1, sides, repeats);
            const P3 a{p0.x, ya, p0.z}, b{p1.x, ya, p1.z}, c{p1.x, yb, p1.z}, d{p0.x, yb, p0.z};
            m.Smooth(a, b, c, {s0, ta}, {s1, ta}, {s1, tb}, cell, out, group);
            m.Smooth(a, c, d, {s0, ta}, {s1, tb}, {s0, tb}, cell, out, group);
        }
    }
    // The cap goes through Flat and so has vertices of its own, which keeps the rim a hard edge.
    // Its texture is a disc cut from the cell: angle 0 maps to (1, 0.5), a quarter turn to (0.5,
    // 1). The bottom stays open.
    if (top >= 0) {
        std::vector<P3> cap;
        std::vector<std::pair<double, double>> st;
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * kPi * i / sides;
            cap.push_back({r * std::cos(a), y0 + h, r * std::sin(a)});
            st.push_back({0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
        }
        // A fan about the first corner, in triangles (Flat takes at most a quad per call).
        for (int i = 1; i + 1 < sides; ++i)
            m.Flat({cap[0], cap[size_t(i)], cap[size_t(i + 1)]},
                   {st[0], st[size_t(i)], st[size_t(i + 1)]}, top, {0, 1, 0});
    }
}

void Cone(Mesh& m, double r, double y0, double h, int cell, int sides, bool smooth, int group) {
    const P3 apex{0, y0 + h, 0};
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const P3 p0{r * std::cos(a0), y0, r * std::sin(a0)},
            p1{r * std::cos(a1), y0, r * std::sin(a1)};
        // The midpoint already carries y0, so taking y0 off leaves a lift of r * r / (2h) at any
        // base height: r = 2 and h = 4 give 0.5 up against nearly 2 outward. It only has to tell
        // outside from inside.
        const P3 out = (p0 + p1) * 0.5 + P3{0, r * r / std::max(h, 0.01) * 0.5 - y0, 0};
        if (smooth) {
            // With 12 sides this gives 6 repeats, so s alternates 0, 1, 0 and each side spans the
            // full cell width.
            const int repeats = std::max(2, sides / 4 * 2);
            m.Smooth(p0, p1, apex, {Around(i, sides, repeats), 0},
                     {Around(i + 1, sides, repeats), 0}, {0.5, 1}, cell, out, group);
        } else {
            m.Flat({p0, p1, apex}, {{0, 0}, {1, 0}, {0.5, 1}}, cell, out);
        }
    }
}

void Crenels(Mesh& m, double w, double d, double y0, double h, double s, int cell) {
    auto merlon = [&](double cx, double cz) {
        // The merlon is built at the origin and then moved; Place shifts everything added since
        // the mark, so the mark must be taken just before the Box. Box has already applied y0,
        // hence the zero y in Place.
        const size_t first = m.Mark();
        Box(m, s, s, y0, h, cell, cell, 10, -1, 10);
        m.Place(first, cx, 0, cz, 0);
    };
    // Centres are set in by half a merlon so that the outer faces lie flush with the wall.
    const double x = w / 2 - s / 2, z = d / 2 - s / 2;
    // One merlon and one gap of the same size make a step of 2s, rounded to fit. For w = 10 and s
    // = 1 there are 5 steps of 1.8, so 6 merlons with gaps of 0.8.
    const int nx = std::max(1, int(std::lround(w / (2 * s)))),
              nz = std::max(1, int(std::lround(d / (2 * s))));
    for (int i = 0; i <= nx; ++i) {
        const double cx = -x + 2 * x * i / nx;
        merlon(cx, -z);
        merlon(cx, z);
    }
    // The corners were placed by the loop above, so both ends are skipped here to avoid doubled
    // merlons.
    for (int i = 1; i < nz; ++i) {
        const double cz = -z + 2 * z * i / nz;
        merlon(-x, cz);
        merlon(x, cz);
    }
}

void Rock(Mesh& m, double r, double h, uint32_t seed, int cell, int group) {
    // A sphere of latitude rings, its radius roughened by hashed bumps, a third sunk below ground.
    const int sides = 14, rings = 8;
    auto radius = [&](int i, int j) {
        // Wrapping makes column 14 hash like column 0, which closes the seam.
        const int ii = i % sides;
        // The halved indices give neighbouring points a common broad bump, and the full ones add
        // finer grain. The weights sum to 1, so the radius stays between 0.78r and 1.18r.
        const double bump = 0.55 * Hash01(ii / 2, j / 2, seed) + 0.45 * Hash01(ii, j, seed + 7);
        return r * (0.78 + 0.4 * bump);
    };
    auto point = [&](int i, int j) {
        // The poles ignore `i`, so all columns meet in one point there.
        if (j == 0) return P3{0, -h * 0.35, 0};
        if (j == rings) return P3{0, h * 0.65 * (0.9 + 0.2 * Hash01(1, 1, seed)), 0};
        // The jitter of at most 0.3 radians is less than the column spacing of 2 * pi / 14, about
        // 0.449, so columns cannot cross and fold the surface.
        const double a = 2 * kPi * i / sides + 0.3 * Hash01(i % sides, j, seed + 3);
        const double phi = -0.5 * kPi + kPi * j / rings;
        const double k = radius(i, j);
        P3 p{k * std::cos(phi) * std::cos(a), h * 0.5 * (std::sin(phi) + 1) - h * 0.35 + 0.0,
             k * std::cos(phi) * std::sin(a)};
        p.y *= 0.9 + 0.2 * Hash01(i % sides, j, seed + 11);
        return p;
    };
    auto st = [&](int i, int j) {
        return std::make_pair(j == 0 || j == rings ? 0.5 : Around(i, sides, 2), double(j) / rings);
    };
    // Midway between -0.35h and 0.65h. Faces flattened onto the ground lie below it, so their hint
    // points down.
    const P3 centre{0, h * 0.15, 0};
    for (int i = 0; i < sides; ++i)
        for (int j = 0; j < rings; ++j) {
            P3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            for (P3* p : {&a, &b, &c, &d}) p->y = std::max(p->y, 0.0); // flat underneath
            const P3 out = (a + c) * 0.5 - centre;
            // At the bottom pole a and b coincide, and at the top c and d do; each of these tests
            // drops the triangle that would collapse.
            if (j > 0)
                m.Smooth(a, b, c, st(i, j), st(i + 1, j), st(i + 1, j + 1), cell, out, group);
            if (j + 1 < rings)
                m.Smooth(a, c, d, st(i, j), st(i + 1, j + 1), st(i, j + 1), cell, out, group);
        }
}

void Log(Mesh& m, double r, double len, int cell, int cap, int group) {
    const int sides = 10;
    const double x = len / 2;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        // The circle is centred at height r and starts at the top, so with 10 sides corner 5 lies
        // at y = 0 and the log touches the ground.
        const P3 p0{0, r + r * std::cos(a0), r * std::sin(a0)},
            p1{0, r + r * std::cos(a1), r * std::sin(a1)};
        const P3 out{0, (p0.y + p1.y) * 0.5 - r, (p0.z + p1.z) * 0.5};
        const double s0 = Around(i, sides, 2), s1 = Around(i + 1, sides, 2);
        const P3 a = p0 + P3{-x, 0, 0}, b = p1 + P3{-x, 0, 0}, c = p1 + P3{x, 0, 0},
                 d = p0 + P3{x, 0, 0};
        // One cell stretches over the whole length, whatever `len` is; there is no tiling along x.
        m.Smooth(a, b, c, {s0, 0}, {s1, 0}, {s1, 1}, cell, out, group);
        m.Smooth(a, c, d, {s0, 0}, {s1, 1}, {s0, 1}, cell, out, group);
    }
    for (int side : {-1, 1}) {
        for (int i = 1; i + 1 < sides; ++i) {
            auto pt = [&](int k) {
                const double a = 2 * kPi * k / sides;
                return std::make_pair(
                    P3{side * x, r + r * std::cos(a), r * std::sin(a)},
                    std::make_pair(0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)));
            };
            // Each end is a fan of 8 triangles about corner 0, with flat vertices apart from the
            // bark so the cut edge stays sharp.
            const auto p0 = pt(0), p1 = pt(i), p2 = pt(i + 1);
            m.Flat({p0.first, p1.first, p2.first}, {p0.second, p1.second, p2.second}, cap,
                   {double(side), 0, 0});
        }
    }
}

void Plane(Mesh& m, double w, double d, double y, int cell, double tile) {
    const int nx = Tiles(w, tile), nz = Tiles(d, tile);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            const double xa = -w / 2 + w * i / nx, xb = -w / 2 + w * (i + 1) / nx;
            const double za = -d / 2 + d * j / nz, zb = -d / 2 + d * (j + 1) / nz;
            // The corners start at the larger z, so the picture's bottom edge lies to the south.
            m.Flat({{xa, y, zb}, {xb, y, zb}, {xb, y, za}, {xa, y, za}},
                   {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, cell, {0, 1, 0});
        }
}

void Slope(Mesh& m, double w, double d, double y0, double y1, int cell, double tile) {
    // Rises from y0 at the front (+z) to y1 at the back (-z); both sides drawn (awnings are thin).
    const int n = Tiles(w, tile);
    for (int i = 0; i < n; ++i) {
        const double xa = -w / 2 + w * i / n, xb = -w / 2 + w * (i + 1) / n;
        const std::vector<P3> c = {
            {xa, y0, d / 2}, {xb, y0, d / 2}, {xb, y1, -d / 2}, {xa, y1, -d / 2}};
        const std::vector<std::pair<double, double>> st = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The same corners go in twice with opposite outward vectors, and Flat winds each copy
        // about its own, so one faces each way.
        m.Flat(c, st, cell, {0, d, y0 - y1 + 0.0001});
        m.Flat(c, st, cell, {0, -d, -(y0 - y1 + 0.0001)});
    }
}
