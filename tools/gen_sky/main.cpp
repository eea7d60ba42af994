// Paints the sky backdrop and the two sprite textures of the location view:
//   Clouds/ds.BMP, Clouds/s.BMP, Clouds/ms.BMP   sky bands (hazy desert sky, clear sky, cool sky with
//                                                 cloud banks); u runs once around the camera, so the
//                                                 left and right edges meet
//   Clouds/dl.png, Clouds/ml.png                 horizon silhouettes (low dunes and rocky ridges;
//                                                 mountains), opaque ground below a clear sky
//   Tex/Leaf.BMP (+ _A)                          a pale leaf cluster, tinted by each foliage point
//   Tex/Glow.BMP (+ _A)                          the beam glow: bright along the middle, streaked
//                                                 along its length so scrolling shows
// Pictures are painted top row first; the writers store BMPs bottom row first, so texture v = 0 is
// the picture's bottom: the horizon end of a band. Everything comes from fixed seeds.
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

// Smooth value noise whose lattice repeats every `period` cells in x (so a band closes around).
double Noise(double x, double y, int period, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto lattice = [&](int ix, int iy) {
        return Hash(((ix % period) + period) % period, iy, seed);
    };
    const double a = lattice(x0, y0), b = lattice(x0 + 1, y0), c = lattice(x0, y0 + 1),
                 d = lattice(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Octaves over a picture of width w: u in 0..1 around, v in picture units of the same scale.
double Fractal(double u, double v, int baseCells, int octaves, uint32_t seed) {
    double sum = 0, weight = 0, amp = 1;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(u * cells, v * cells, cells, seed + uint32_t(o) * 101u);
        weight += amp;
        amp *= 0.5;
        cells *= 2;
    }
    return sum / weight;
}

// ---- sky bands ---------------------------------------------------------------------------------------

struct SkyRecipe {
    Colour horizon, zenith;
    double hazeHeight;          // fraction of the band (from the bottom) the horizon colour reaches
    double cloudCover;          // 0: none; larger: more
    double cloudLow, cloudHigh; // band fractions where clouds live
    Colour cloud;
    uint32_t seed;
};

Canvas SkyBand(const SkyRecipe& r) {
    constexpr int W = 512, H = 256;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y) {
        const double up = 1.0 - (y + 0.5) / H; // 0 at the picture's bottom (the horizon end)
        // The band reaches 50 units below the camera and 150 above it: the horizon is at a quarter.
        const double above = std::max(0.0, (up - 0.25) / 0.75);
        const Colour base =
            Mix(r.horizon, r.zenith, std::pow(std::clamp(above / r.hazeHeight, 0.0, 1.0), 0.6));
        for (int x = 0; x < W; ++x) {
            const double u = double(x) / W;
            Colour p = base;
            if (r.cloudCover > 0 && up > r.cloudLow && up < r.cloudHigh) {
                const double fade =
                    std::sin((up - r.cloudLow) / (r.cloudHigh - r.cloudLow) * 3.14159265358979);
                // Clouds stretch along the horizon: fewer cells across v than around u.
                const double n = Fractal(u, up * 0.35, 8, 5, r.seed);
                const double density =
                    std::clamp((n - (1.0 - r.cloudCover)) * 3.0, 0.0, 1.0) * fade;
                const double shade = 0.85 + 0.15 * Fractal(u, up * 0.35 + 0.03, 16, 3, r.seed + 7);
                Colour cloud = r.cloud;
                cloud.r *= shade;
                cloud.g *= shade;
                cloud.b *= shade;
                p = Mix(p, cloud, density);
            }
            c.At(x, y) = p;
        }
    }
    return c;
}

// ---- horizon silhouettes ---------------------------------------------------------------------------

struct RidgeRecipe {
    double baseHeight; // band fraction of the lowest ridge
    double amplitude;  // its rise
    int cells;         // features around the band
    double sharpness;  // 0 rounded dunes, 1 jagged rock
    Colour nearColour, farColour, snow;
    double snowLine; // band fraction above which peaks whiten (above 1: none)
    uint32_t seed;
};

// The band is drawn on the four faces of a box around the camera (100 units to each face, from 50
// below the eye to 150 above it), u running evenly along each face. A ridge painted at one height
// in the picture would stand lower where the box's corners lie further away and bend into a V at
// each corner, so the ridges are laid out by direction and by angle above the eye instead, and
// each column is placed on the box where that direction meets it.
struct BandColumn {
    double around; // direction of the column, 0..1 once round the camera
    double reach;  // distance to the box face there, in units of the distance to a face's middle
};

BandColumn ColumnOnBox(double u) {
    constexpr double kQuarter = 3.14159265358979 / 2.0;
    const double faces = u * 4.0;
    const int face = std::min(3, int(std::floor(faces)));
    const double s = (faces - face) * 2.0 - 1.0; // -1..1 along the face
    return {(face + 0.5 + std::atan(s) / kQuarter) / 4.0, std::sqrt(1.0 + s * s)};
}

// Band fraction (0 at the band's foot) of a ridge whose height is given as a band fraction at a
// face's middle, seen at the same angle above the eye from a column `reach` away.
double OnBox(double heightAtMiddle, double reach) {
    const double slope = heightAtMiddle * 2.0 - 0.5; // rise over distance, eye at a quarter
    return (slope * reach + 0.5) / 2.0;
}

Canvas Horizon(const RidgeRecipe& far, const RidgeRecipe& near) {
    // Seen from a low town camera one texel covers several pixels: the outline's alpha is its
    // exact cover of each texel, so the filtered edge runs smooth between texel rows.
    constexpr int W = 2048, H = 512;
    Canvas c(W, H);
    auto ridge = [](const RidgeRecipe& r, double around) {
        const double smooth = Fractal(around, 0.5, r.cells, 4, r.seed);
        const double rough =
            1.0 - std::abs(2.0 * Fractal(around, 1.5, r.cells * 2, 4, r.seed + 3) - 1.0);
        return r.baseHeight + r.amplitude * ((1 - r.sharpness) * smooth + r.sharpness * rough);
    };
    for (int x = 0; x < W; ++x) {
        const BandColumn col = ColumnOnBox((x + 0.5) / W);
        const double farTop = OnBox(ridge(far, col.around), col.reach);
        const double nearTop = OnBox(ridge(near, col.around), col.reach);
        const double top = std::max(farTop, nearTop);
        // Colours are painted in angle above the eye, so a face's corner shows no seam.
        auto ground = [&](double up) {
            Colour p{0, 0, 0, 0};
            if (up <= farTop + 1.0 / H) {
                const double depth = std::clamp((farTop - up) / (0.08 * col.reach), 0.0, 1.0);
                p = Mix(far.farColour, far.nearColour, 0.3 * depth);
                const double snowLine = OnBox(far.snowLine, col.reach);
                if (up > snowLine)
                    p = Mix(p, far.snow,
                            std::clamp((up - snowLine) / (0.03 * col.reach), 0.0, 1.0) * 0.8);
            }
            // The near ridge's cover across the row, so its outline over the far one is smooth.
            const double nearCover = std::clamp((nearTop - up) * H + 0.5, 0.0, 1.0);
            const double shade = 0.9 + 0.1 * Fractal(col.around, (up - 0.25) / col.reach * 4.0, 64,
                                                     2, near.seed + 11);
            return Mix(p, Scale(near.nearColour, shade), up <= farTop ? nearCover : 1.0);
        };
        // Above the outline the texels keep the outline's colour, clear: filtering then blends
        // the ridge into the sky and never into black.
        Colour rim = ground(std::min(top, 1.0) - 0.5 / H);
        for (int y = 0; y < H; ++y) {
            const double up = 1.0 - (y + 0.5) / H;
            const double cover = std::clamp((top - up) * H + 0.5, 0.0, 1.0);
            Colour p = cover > 0.0 ? ground(std::min(up, top - 0.5 / H)) : rim;
            p.a = cover;
            c.At(x, y) = p;
        }
    }
    return c;
}

// ---- sprites -----------------------------------------------------------------------------------------

Canvas Leaf() {
    constexpr int S = 64;
    Canvas c(S, S);
    // Five leaves around the middle, each an ellipse along its own direction with a darker vein.
    struct Blade {
        double angle, length, width;
    };
    const Blade blades[] = {{0.3, 0.46, 0.16},
                            {1.55, 0.42, 0.15},
                            {2.7, 0.44, 0.17},
                            {3.9, 0.40, 0.14},
                            {5.1, 0.45, 0.16}};
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const double px = (x + 0.5) / S - 0.5, py = (y + 0.5) / S - 0.5;
            double cover = 0, vein = 0;
            for (const Blade& b : blades) {
                const double ca = std::cos(b.angle), sa = std::sin(b.angle);
                const double along = px * ca + py * sa, across = -px * sa + py * ca;
                const double t = along / b.length;
                if (t < 0 || t > 1) continue;
                const double half = b.width * 0.5 * std::sin(t * 3.14159265358979);
                if (std::abs(across) <= half) {
                    const double inside = 1.0 - std::abs(across) / std::max(half, 1e-6);
                    cover = std::max(cover, std::clamp(inside * 4.0, 0.0, 1.0));
                    vein = std::max(vein, std::abs(across) < 0.012 ? 1.0 : 0.0);
                }
            }
            const double light = 0.78 + 0.2 * (0.5 - py) - 0.18 * vein;
            Colour p{light * 0.92, light, light * 0.85, cover};
            c.At(x, y) = p;
        }
    return c;
}

Canvas Glow() {
    constexpr int S = 64;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y) {
        const double v = (y + 0.5) / S;
        for (int x = 0; x < S; ++x) {
            const double u = (x + 0.5) / S;
            const double across = std::exp(-std::pow((u - 0.5) / 0.2, 2.0));
            // Streaks along the beam repeat every texture height, so a scrolled beam stays seamless.
            const double streak = 0.7 + 0.3 * Noise(v * 8, u * 4, 8, 4242) *
                                            (0.6 + 0.4 * std::sin(v * 2 * 3.14159265358979 * 3));
            const double level = std::clamp(across * streak, 0.0, 1.0);
            c.At(x, y) = {level, level, level, level};
        }
    }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_sky <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    const SkyRecipe desertSky{
        {0.93, 0.84, 0.68}, {0.36, 0.55, 0.80}, 0.55, 0.38, 0.45, 0.80, {0.98, 0.95, 0.90}, 11};
    const SkyRecipe clearSky{
        {0.80, 0.86, 0.92}, {0.22, 0.45, 0.80}, 0.45, 0.40, 0.35, 0.95, {1.0, 1.0, 1.0}, 23};
    const SkyRecipe coolSky{
        {0.74, 0.78, 0.80}, {0.30, 0.40, 0.58}, 0.50, 0.60, 0.30, 0.98, {0.88, 0.90, 0.93}, 37};
    const RidgeRecipe duneFar{0.27,      0.07, 6,  0.1, {0.72, 0.60, 0.45}, {0.78, 0.70, 0.60},
                              {1, 1, 1}, 2.0,  101};
    const RidgeRecipe duneNear{0.24,      0.06, 10, 0.35, {0.55, 0.42, 0.30}, {0.6, 0.5, 0.4},
                               {1, 1, 1}, 2.0,  202};
    const RidgeRecipe peaksFar{
        0.28, 0.24, 7, 0.75, {0.48, 0.52, 0.60}, {0.62, 0.67, 0.75}, {0.95, 0.96, 1.0}, 0.38, 303};
    const RidgeRecipe peaksNear{0.24,      0.08, 12, 0.6, {0.33, 0.34, 0.36}, {0.4, 0.4, 0.42},
                                {1, 1, 1}, 2.0,  404};
    bool ok = true;
    ok &= SaveBmp(stage, "Clouds/ds.BMP", SkyBand(desertSky));
    ok &= SaveBmp(stage, "Clouds/s.BMP", SkyBand(clearSky));
    ok &= SaveBmp(stage, "Clouds/ms.BMP", SkyBand(coolSky));
    ok &= SavePng(stage, "Clouds/dl.png", Horizon(duneFar, duneNear));
    ok &= SavePng(stage, "Clouds/ml.png", Horizon(peaksFar, peaksNear));
    ok &= SaveBmp(stage, "Tex/Leaf.BMP", Leaf(), true);
    ok &= SaveBmp(stage, "Tex/Glow.BMP", Glow(), true);
    if (!ok) {
        std::fprintf(stderr, "gen_sky: could not write every picture into %s\n",
                     stage.string().c_str());
        return 1;
    }
    return 0;
}
