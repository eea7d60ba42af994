// Paints the pictures of the town view's light, ground and highlights:
//   Tex/CloudShadow.BMP   soft cloud shapes (white where a cloud stands), tiling, for the drifting
//                         cloud shadows
//   Tex/Rumple.BMP        grey weathering noise around middle grey, tiling, laid over walls
//   Tex/Ripple.BMP        a packed normal map of small crossing ripples (x, y, z as red, green,
//                         blue around 128), tiling, for the water
//   Tex/track.png         the street laid along shared footprint edges: cobbles worn pale along
//                         two wheel lines, packed earth at the sides fading out; v runs along the
//                         street and tiles
// (The outline colours "GUI/red.bmp", "GUI/TCOL.bmp" and "GUI/black.bmp" are the interface
// generator's red, colour-table and black pictures: pack names ignore case.)
// Every picture comes from fixed seeds, so the output is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../picture_canvas.h"

namespace fs = std::filesystem;

namespace {

using namespace picture;

constexpr double kTau = 6.283185307179586;

// Smooth value noise on a lattice that repeats every `period` cells on both axes.
double Noise(double x, double y, int period, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto lattice = [&](int ix, int iy) {
        return Hash(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
    };
    const double a = lattice(x0, y0), b = lattice(x0 + 1, y0), c = lattice(x0, y0 + 1),
                 d = lattice(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Octaves of tiling noise at u, v in 0..1.
double Fractal(double u, double v, int baseCells, int octaves, uint32_t seed) {
    double sum = 0, weight = 0, amp = 1;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(u * cells, v * cells, cells, seed + uint32_t(o) * 101u);
        weight += amp;
        amp *= 0.55;
        cells *= 2;
    }
    return sum / weight;
}

double Smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

Canvas CloudShadow() {
    Canvas c(256, 256);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const double n = Fractal(x / 256.0, y / 256.0, 4, 5, 71);
            const double v = Smooth(0.48, 0.72, n);
            c.At(x, y) = {v, v, v, 1};
        }
    return c;
}

Canvas Rumple() {
    Canvas c(256, 256);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const double n = Fractal(x / 256.0, y / 256.0, 8, 5, 83);
            const double grit = Hash(x, y, 84) - 0.5;
            const double v = std::clamp(0.5 + (n - 0.5) * 1.4 + grit * 0.12, 0.0, 1.0);
            c.At(x, y) = {v, v, v, 1};
        }
    return c;
}

// Crossing ripple trains and a little noise as a height field, turned into normals.
Canvas Ripple() {
    constexpr int n = 256;
    std::vector<double> height(size_t(n) * n);
    auto h = [&](int x, int y) -> double& {
        return height[size_t((y + n) % n) * n + size_t((x + n) % n)];
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = double(x) / n, v = double(y) / n;
            const double warp = Fractal(u, v, 4, 3, 91) * 2.0;
            h(x, y) = 0.45 * std::sin(kTau * (5 * u + 3 * v) + warp) +
                      0.35 * std::sin(kTau * (-4 * u + 6 * v) + warp * 1.3) +
                      0.25 * std::sin(kTau * (9 * u - 2 * v) + warp * 0.7) +
                      0.6 * (Fractal(u, v, 16, 3, 92) - 0.5);
        }
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = (h(x + 1, y) - h(x - 1, y)) * 2.0;
            const double dy = (h(x, y + 1) - h(x, y - 1)) * 2.0;
            const double len = std::sqrt(dx * dx + dy * dy + 1.0);
            c.At(x, y) = {(-dx / len) * 0.5 + 0.5, (-dy / len) * 0.5 + 0.5, (1.0 / len) * 0.5 + 0.5,
                          1};
        }
    return c;
}

// A cobbled street along v: rounded stones of grey-brown in dark joints, worn paler along two
// wheel lines, and packed earth at the sides that fades out. It must read as a street against the
// pale sand even where the buildings on both sides leave only its middle in view, so the stones
// reach close to the sides and the colours sit well below the sand's.
Canvas Track() {
    Canvas c(64, 128);
    constexpr int kAcross = 6, kAlong = 12; // stones; the rows repeat with the texture along v
    const Colour stone{0.37, 0.33, 0.30, 1}, joint{0.14, 0.11, 0.09, 1}, earth{0.36, 0.28, 0.21, 1};
    // The middle of each stone, jittered within its cell; odd rows are shifted half a stone.
    auto centre = [&](int i, int j, double& cu, double& cv) {
        const int jw = ((j % kAlong) + kAlong) % kAlong;
        const double shift = (jw % 2) * 0.5;
        cu = (i + shift + 0.2 + 0.6 * Hash(i, jw, 111)) / kAcross;
        cv = (j + 0.2 + 0.6 * Hash(i, jw, 112)) / kAlong;
    };
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const double u = (x + 0.5) / c.w, v = (y + 0.5) / c.h;
            // The nearest and second nearest stone centres (distances in stone widths).
            double d1 = 1e9, d2 = 1e9, tone = 0;
            const int ci = int(u * kAcross), cj = int(std::floor(v * kAlong));
            for (int j = cj - 1; j <= cj + 1; ++j)
                for (int i = ci - 2; i <= ci + 1; ++i) {
                    double cu = 0, cv = 0;
                    centre(i, j, cu, cv);
                    const double du = (u - cu) * kAcross, dv = (v - cv) * kAlong * 0.9;
                    const double d = std::sqrt(du * du + dv * dv);
                    if (d < d1) {
                        d2 = d1;
                        d1 = d;
                        tone = Hash(i, ((j % kAlong) + kAlong) % kAlong, 113);
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
            const double gap = d2 - d1; // 0 on a joint
            const double inStone = Smooth(0.06, 0.22, gap);
            const double dome = Smooth(0.0, 0.5, gap) * (1.0 - 0.35 * d1); // lit tops
            const double grain = Fractal(u, v, 8, 4, 101) - 0.5;
            Colour s = stone;
            const double shade = 0.82 + 0.3 * tone + 0.2 * dome + 0.25 * grain;
            s = {s.r * shade, s.g * shade, s.b * shade * 0.98, 1};
            // Wheels wear two paler lines.
            const double wobble = 0.01 * std::sin(kTau * v * 2 + 1.0);
            const double wear = std::max(1 - Smooth(0.02, 0.09, std::fabs(u - 0.32 - wobble)),
                                         1 - Smooth(0.02, 0.09, std::fabs(u - 0.68 - wobble)));
            s = {s.r + 0.10 * wear, s.g + 0.09 * wear, s.b + 0.07 * wear, 1};
            Colour p{joint.r + (s.r - joint.r) * inStone, joint.g + (s.g - joint.g) * inStone,
                     joint.b + (s.b - joint.b) * inStone, 1};
            // Packed earth at the sides, then clear.
            const double middle = 1 - std::fabs(u - 0.5) * 2; // 1 at the middle, 0 at the sides
            const double edgeNoise = (Fractal(u, v, 6, 3, 103) - 0.5) * 0.3;
            const double paved = Smooth(0.14, 0.24, middle + edgeNoise);
            p = {earth.r + (p.r - earth.r) * paved + 0.08 * grain,
                 earth.g + (p.g - earth.g) * paved + 0.07 * grain,
                 earth.b + (p.b - earth.b) * paved + 0.05 * grain, 1};
            p.a = Smooth(0.0, 0.14, middle + edgeNoise);
            c.At(x, y) = p;
        }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_town <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    bool ok = true;
    ok &= SaveBmp(stage, "Tex/CloudShadow.BMP", CloudShadow());
    ok &= SaveBmp(stage, "Tex/Rumple.BMP", Rumple());
    ok &= SaveBmp(stage, "Tex/Ripple.BMP", Ripple());
    ok &= SavePng(stage, "Tex/track.png", Track());
    if (!ok) {
        std::fprintf(stderr, "gen_town: could not write every picture into %s\n",
                     stage.string().c_str());
        return 1;
    }
    return 0;
}
