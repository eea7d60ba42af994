// Paints the smoke wisp that drifts behind the portraits of the title and in-mission pages:
//   Particles/Smoke.BMP  + Smoke_A.BMP   128 x 128
// A soft, lumpy puff: pale warm grey (the pages tint it sand-coloured), its alpha a round falloff
// broken up by a few octaves of value noise so that turning copies never look alike. The edge is
// fully transparent, so the quad's corners never show.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "render/textures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 128;

float Hash01(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Bilinear value noise with a smooth step between lattice points; cell in pixels.
float Noise(float x, float y, float cell, uint32_t seed) {
    const float fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = Smooth(fx - float(ix)), ty = Smooth(fy - float(iy));
    const float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fractal(float x, float y) {
    float sum = 0, weight = 0, amp = 1, cell = 32;
    for (int o = 0; o < 4; ++o) {
        sum += amp * Noise(x, y, cell, 11u + uint32_t(o) * 31u);
        weight += amp;
        amp *= 0.5f;
        cell *= 0.5f;
    }
    return sum / weight;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_smoke <data dir> <stage dir>\n");
        return 2;
    }
    std::vector<uint8_t> bgra(size_t(kSize) * kSize * 4);
    const float centre = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float d = std::hypot(fx - centre, fy - centre) / centre; // 0 centre, 1 edge
            const float n = Fractal(fx, fy);
            // The puff's edge wanders with the noise; nothing reaches the square's border.
            const float body = std::clamp(1.0f - d / (0.55f + 0.4f * n), 0.0f, 1.0f);
            const float alpha = Smooth(body) * (0.55f + 0.45f * n);
            const float shade = 0.78f + 0.22f * n; // lighter where the smoke is thick
            uint8_t* p = &bgra[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = uint8_t(std::lround(std::clamp(shade * 0.93f, 0.0f, 1.0f) * 255.0f));
            p[1] = uint8_t(std::lround(std::clamp(shade * 0.97f, 0.0f, 1.0f) * 255.0f));
            p[2] = uint8_t(std::lround(std::clamp(shade, 0.0f, 1.0f) * 255.0f));
            p[3] = uint8_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
        }
    const fs::path path = fs::path(argv[2]) / "Particles" / "Smoke.BMP";
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!WriteBmp(path.string(), bgra.data(), kSize * 4, kSize, kSize, true)) {
        std::fprintf(stderr, "gen_smoke: could not write %s\n", path.string().c_str());
        return 1;
    }
    return 0;
}
