// Paints the smoke wisp that drifts behind the portraits of the title and in-mission pages and
// rises from the town view's chimneys and fires, and the sickness cloud over ill buildings:
//   Particles/Smoke.BMP  + Smoke_A.BMP   128 x 128
//   Particles/Sick.BMP   + Sick_A.BMP    128 x 128
// Smoke: a soft, lumpy puff: pale warm grey (the pages tint it sand-coloured, the town view grey),
// its alpha a round falloff broken up by a few octaves of value noise so that turning copies never
// look alike. Sick: a thinner, curling miasma, near white so that the vertex colour (cyan for
// illness, magenta for plague) gives it its hue, with wisps swirled around the centre and a ragged
// rim. Both edges are fully transparent, so the quad's corners never show.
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

bool Write(const fs::path& path, const std::vector<uint8_t>& bgra) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (WriteBmp(path.string(), bgra.data(), kSize * 4, kSize, kSize, true)) return true;
    std::fprintf(stderr, "gen_smoke: could not write %s\n", path.string().c_str());
    return false;
}

void Put(std::vector<uint8_t>& bgra, int x, int y, float r, float g, float b, float a) {
    uint8_t* p = &bgra[(size_t(y) * kSize + size_t(x)) * 4];
    p[0] = uint8_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255.0f));
    p[1] = uint8_t(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
    p[2] = uint8_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
    p[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
}

std::vector<uint8_t> PaintSmoke() {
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
            Put(bgra, x, y, shade, shade * 0.97f, shade * 0.93f, alpha);
        }
    return bgra;
}

std::vector<uint8_t> PaintSick() {
    std::vector<uint8_t> bgra(size_t(kSize) * kSize * 4);
    const float centre = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = float(x) + 0.5f - centre, fy = float(y) + 0.5f - centre;
            const float d = std::hypot(fx, fy) / centre;
            // Turn each point around the centre by more the nearer it lies, so the noise curls.
            const float turn = 2.2f * (1.0f - std::min(d, 1.0f));
            const float c = std::cos(turn), sn = std::sin(turn);
            const float rx = fx * c - fy * sn + centre, ry = fx * sn + fy * c + centre;
            const float n = Fractal(rx * 1.3f, ry * 1.3f);
            // Bands of the curled noise make the wisps; the rim is torn by a second sample.
            const float wisp = Smooth(std::clamp((n - 0.38f) * 3.0f, 0.0f, 1.0f));
            const float rim = 0.5f + 0.35f * Fractal(fx * 2.0f + 300.0f, fy * 2.0f + 300.0f);
            const float body = Smooth(std::clamp(1.0f - d / rim, 0.0f, 1.0f));
            const float alpha = body * (0.25f + 0.75f * wisp);
            const float shade = 0.82f + 0.18f * wisp; // the thick wisps glow a little
            Put(bgra, x, y, shade, shade, shade, alpha);
        }
    return bgra;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_smoke <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = fs::path(argv[2]) / "Particles";
    if (!Write(stage / "Smoke.BMP", PaintSmoke())) return 1;
    if (!Write(stage / "Sick.BMP", PaintSick())) return 1;
    return 0;
}
