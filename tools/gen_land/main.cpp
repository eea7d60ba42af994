// Paints the ground textures of the location view and the height maps laid over them, from the
// recipe list data/recipes/land/layers.txt:
//   Land/*.BMP        twelve ground layers (sand, rock, grass, dirt ...), 256 x 256, tiling
//   Tex/*_H.BMP       grey height maps the texture loader turns into normal maps, tiling
//   Land/Fog.BMP      the world map's drifting fog: dusty haze with its cover in the "_A" companion
// Every picture tiles seamlessly: its fields come from the game's value noise (which wraps), blurred
// and combined with wrap-around, so the right edge meets the left and the top the bottom. The
// fixed noise seed and the recipes' seeds make the output the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../picture_canvas.h"
#include "core/noise.h"

namespace fs = std::filesystem;

namespace {

using picture::HashBits;
using picture::Mix;
using picture::Scale;
// Colours run 0..255 here, as the recipes give them.
using Rgb = picture::Colour;

constexpr int kSize = 256;
constexpr double kTau = 6.283185307179586;

// A square field of values that wraps at its edges.
struct Field {
    std::vector<double> v = std::vector<double>(size_t(kSize) * kSize);
    double& At(int x, int y) { return v[size_t(Wrap(y)) * kSize + size_t(Wrap(x))]; }
    double At(int x, int y) const { return v[size_t(Wrap(y)) * kSize + size_t(Wrap(x))]; }
    static int Wrap(int i) { return ((i % kSize) + kSize) % kSize; }
};

// The game's wrapping value noise: `repeats` times across the picture, shifted by the seed.
Field Noise(int repeats, uint32_t seed) {
    Field f;
    const double ox = double(HashBits(seed, 1, 7) % 6400) / 100.0;
    const double oy = double(HashBits(seed, 2, 7) % 6400) / 100.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = double(x) / kSize * 64.0 * repeats + ox;
            const double v = double(y) / kSize * 64.0 * repeats + oy;
            f.At(x, y) = NoiseLookup(float(u), float(v), 64.0f, true);
        }
    return f;
}

// Per-pixel grain in 0..1.
Field Grain(uint32_t seed) {
    Field f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            f.At(x, y) = double(HashBits(uint32_t(x), uint32_t(y), seed) & 0xFFFF) / 65535.0;
    return f;
}

// Three wrap-around box blurs (close to a Gaussian), then stretched back to 0..1.
Field Blur(const Field& in, int radius) {
    Field a = in, b;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k) s += a.At(x + k, y);
                b.At(x, y) = s / (2 * radius + 1);
            }
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k) s += b.At(x, y + k);
                a.At(x, y) = s / (2 * radius + 1);
            }
    }
    return a;
}

Field Stretch(Field f) {
    const auto [lo, hi] = std::minmax_element(f.v.begin(), f.v.end());
    const double l = *lo, span = std::max(*hi - *lo, 1e-9);
    for (double& x : f.v) x = (x - l) / span;
    return f;
}

// Light from the upper left over a height field: 1 flat, brighter on slopes facing the light.
double Emboss(const Field& h, int x, int y, double strength) {
    return 1.0 + strength * (h.At(x - 1, y - 1) - h.At(x + 1, y + 1));
}

// Dark lines where a field crosses one half: the outlines of its blobs, read as cracks.
double Crack(const Field& f, int x, int y, double width) {
    const double d = std::fabs(f.At(x, y) - 0.5);
    return std::clamp(1.0 - d / width, 0.0, 1.0);
}

struct Recipe {
    std::string name, style;
    Rgb base, accent;
    uint32_t seed = 0;
};

// The fields every style draws from.
struct Fields {
    Field large, medium, fine, grain, detail, other, softGrain, pebble;
    explicit Fields(uint32_t seed)
        : large(Stretch(Blur(Noise(1, seed), 10))),
          medium(Stretch(Blur(Noise(1, seed + 1), 3))),
          fine(Stretch(Noise(2, seed + 2))),
          grain(Grain(seed + 3)),
          detail(Stretch(Noise(4, seed + 4))),
          other(Stretch(Blur(Noise(1, seed + 5), 4))),
          softGrain(Stretch(Blur(fine, 1))),
          pebble(Stretch(Blur(Noise(2, seed + 6), 1))) {}
};

Rgb Ground(const Recipe& r, const Fields& f, int x, int y) {
    const double L = f.large.At(x, y), M = f.medium.At(x, y), F = f.fine.At(x, y);
    const double G = f.grain.At(x, y), D = f.detail.At(x, y);
    const double v = double(y) / kSize;
    const double grain = 0.93 + 0.14 * G;
    const std::string& s = r.style;
    Rgb c;
    if (s == "sand") {
        // Wind ripples across the picture, bent by the large field.
        const double ripple = std::sin(kTau * (7.0 * v + 1.2 * L + 0.3 * M));
        c = Mix(r.base, r.accent, 0.6 * L + 0.2 * F);
        c = Scale(c, (0.95 + 0.06 * ripple) * (0.96 + 0.08 * G));
    } else if (s == "rock") {
        c = Mix(r.base, r.accent, 0.7 * M + 0.3 * D);
        c = Scale(c,
                  Emboss(f.medium, x, y, 6.0) * grain * (1.0 - 0.55 * Crack(f.other, x, y, 0.02)));
    } else if (s == "grass") {
        // Dry tufts: straw-coloured flecks on olive, darker under the clumps.
        c = Mix(r.base, r.accent, std::clamp((D - 0.45) * 2.5, 0.0, 1.0) * 0.6 + 0.4 * L);
        c = Scale(c, (0.72 + 0.3 * M) * (0.85 + 0.3 * F) * (0.86 + 0.28 * G));
    } else if (s == "dirt" || s == "gravel") {
        // Pebbles a few texels across, softly lit: seen close under a low camera, single-texel
        // speckle with a hard emboss glitters like crumpled foil.
        const double pebbles = s == "gravel" ? 0.6 : 0.76;
        const double P = f.pebble.At(x, y);
        c = Mix(r.base, r.accent, 0.5 * L + 0.3 * M + 0.1 * (D - 0.5));
        const double stone = std::clamp((P - pebbles) * 6.0, 0.0, 1.0);
        c = Mix(c, Scale(r.accent, 1.12), stone);
        c = Scale(c, Emboss(f.pebble, x, y, s == "gravel" ? 1.1 : 0.8) * (0.96 + 0.08 * G));
    } else if (s == "pathgrass" || s == "rockgrass") {
        Recipe bare = r;
        bare.style = s == "pathgrass" ? "dirt" : "rock";
        Recipe grass = r;
        grass.style = "grass";
        grass.base = r.accent;
        grass.accent = {r.accent.r * 1.3, r.accent.g * 1.22, r.accent.b * 1.3};
        const double patch = std::clamp((L + 0.35 * F - 0.62) * 4.0, 0.0, 1.0);
        c = Mix(Ground(bare, f, x, y), Ground(grass, f, x, y), patch);
    } else if (s == "cracked") {
        // Dried ground split into plates: two crack networks, the plates slightly domed.
        const double cracks = std::max(Crack(f.medium, x, y, 0.03), Crack(f.other, x, y, 0.025));
        c = Mix(r.base, Scale(r.base, 0.85), 0.5 * L);
        c = Scale(c, (0.94 + 0.12 * M) * grain);
        c = Mix(c, r.accent, 0.85 * cracks);
    } else if (s == "banded") {
        // Layered sandstone: bands across the picture, bent by the large field.
        const double band = 0.5 + 0.5 * std::sin(kTau * (3.0 * v + 0.9 * L));
        c = Mix(r.base, r.accent, 0.65 * band + 0.2 * D);
        c = Scale(c,
                  Emboss(f.medium, x, y, 5.0) * grain * (1.0 - 0.5 * Crack(f.other, x, y, 0.018)));
    } else if (s == "scrub") {
        c = Mix(r.base, Scale(r.base, 0.9), L);
        const double bush = std::clamp((M * 0.7 + D * 0.5 - 0.78) * 6.0, 0.0, 1.0);
        c = Mix(c, Scale(r.accent, 0.8 + 0.4 * F), bush);
        c = Scale(c, 0.95 + 0.1 * G);
    } else {
        c = r.base;
    }
    return c;
}

double Height(const Recipe& r, const Fields& f, int x, int y) {
    const double v = double(y) / kSize;
    if (r.style == "ripples")
        return 0.5 + 0.35 * std::sin(kTau * (9.0 * v + 1.5 * f.large.At(x, y))) +
               0.15 * (f.fine.At(x, y) - 0.5);
    if (r.style == "rough") return 0.55 * f.medium.At(x, y) + 0.45 * f.fine.At(x, y);
    // bumps: the near ground's detail, seen magnified under a low camera. Soft drifts with a faint
    // grain: sharper or stronger, the lit sand crinkles like foil.
    return 0.55 * f.other.At(x, y) + 0.33 * f.large.At(x, y) + 0.12 * f.softGrain.At(x, y);
}

// How thickly the fog covers a pixel: billowing mist that thins enough for the land to show
// (0.35 to 0.85).
double FogCover(const Fields& f, int x, int y) {
    const double billow =
        0.55 * f.large.At(x, y) + 0.3 * f.medium.At(x, y) + 0.15 * f.fine.At(x, y);
    return 0.35 + 0.5 * std::clamp((billow - 0.2) / 0.6, 0.0, 1.0);
}

// Haze: the base colour in the thin parts, the accent where the clouds are thick, lit from the
// upper left so the billows read.
Rgb Fog(const Recipe& r, const Fields& f, int x, int y) {
    const double cover = FogCover(f, x, y);
    return Scale(Mix(r.base, r.accent, (cover - 0.35) / 0.5), Emboss(f.large, x, y, 6.0));
}

bool Paint(const fs::path& stage, const Recipe& r) {
    const Fields f(r.seed * 97u);
    picture::Canvas p(kSize, kSize);
    const bool heightMap = r.style == "bumps" || r.style == "ripples" || r.style == "rough";
    const bool fog = r.style == "fog";
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb& c = p.At(x, y);
            if (heightMap) {
                // A gentle range: one grey step is a steep slope to the normal-map maker.
                const double g = 104.0 + 48.0 * Height(r, f, x, y);
                c = {g, g, g};
            } else if (fog) {
                c = Fog(r, f, x, y);
            } else {
                c = Ground(r, f, x, y);
            }
            c.a = fog ? FogCover(f, x, y) * 255.0 : 255.0;
        }
    // The fog's cover goes into its alpha companion: "Land/Fog.BMP" -> "Land/Fog_A.BMP".
    return picture::SaveBmp(stage, r.name, picture::Surface(p, 255.0), kSize, kSize, fog);
}

bool ReadRecipes(const fs::path& file, std::vector<Recipe>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Recipe r;
        s >> r.name >> r.style >> r.base.r >> r.base.g >> r.base.b >> r.accent.r >> r.accent.g >>
            r.accent.b >> r.seed;
        if (!s) {
            std::fprintf(stderr, "gen_land: bad recipe line: %s\n", line.c_str());
            return false;
        }
        out.push_back(r);
    }
    return !out.empty();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_land <data dir> <stage dir>\n");
        return 2;
    }
    std::vector<Recipe> recipes;
    const fs::path list = fs::path(argv[1]) / "recipes" / "land" / "layers.txt";
    if (!ReadRecipes(list, recipes)) {
        std::fprintf(stderr, "gen_land: cannot read %s\n", list.string().c_str());
        return 1;
    }
    InitNoise();
    for (const Recipe& r : recipes)
        if (!Paint(argv[2], r)) {
            std::fprintf(stderr, "gen_land: could not write %s\n", r.name.c_str());
            return 1;
        }
    return 0;
}
