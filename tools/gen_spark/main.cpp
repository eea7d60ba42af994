// Paints the particle sprites of the interface:
//   Particles/Spark.BMP    a 64 x 64 spark: a hot white-gold core with a soft glow and four thin
//                          rays, for the comet that sweeps the top bar (drawn additively, tinted)
//   Particles/Spark_A.BMP  its alpha companion: bright where the spark is, clear at the edges
// Colour and alpha fall to zero together before the border, so a rotated, scaled sprite never shows
// its square. Pictures are painted top row first; the BMP writer stores them bottom row first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/textures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 64;

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Brightness 0..1 of the spark at a pixel centre: a core, a glow and four tapering rays.
double Spark(double x, double y) {
    const double c = kSize / 2.0;
    const double dx = (x - c) / c, dy = (y - c) / c; // -1..1
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r >= 1.0) return 0.0;
    const double core = std::exp(-r * r / 0.012);
    const double glow = 0.55 * std::exp(-r * r / 0.09);
    // Rays along both axes, thin and fading toward the rim.
    const double ray =
        0.6 * (std::exp(-dx * dx / 0.0012) + std::exp(-dy * dy / 0.0012)) * std::pow(1.0 - r, 2.0);
    const double edge = std::clamp((1.0 - r) / 0.15, 0.0, 1.0); // nothing at the border
    return std::clamp((core + glow + ray) * edge, 0.0, 1.0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_spark <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    std::vector<uint8_t> bgra(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double v = Spark(x + 0.5, y + 0.5);
            // White in the middle, warm gold toward the glow's edge.
            const double warm = std::clamp(1.0 - v, 0.0, 1.0);
            const double r = v, g = v * (1.0 - 0.25 * warm), b = v * (1.0 - 0.75 * warm);
            uint8_t* p = &bgra[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = uint8_t(std::lround(std::clamp(b, 0.0, 1.0) * 255));
            p[1] = uint8_t(std::lround(std::clamp(g, 0.0, 1.0) * 255));
            p[2] = uint8_t(std::lround(std::clamp(r, 0.0, 1.0) * 255));
            p[3] = uint8_t(std::lround(v * 255));
        }
    const bool ok =
        Write(stage / "Particles" / "Spark.BMP", EncodeBmp(bgra.data(), kSize * 4, kSize, kSize)) &&
        Write(stage / "Particles" / "Spark_A.BMP",
              EncodeBmpAlpha(bgra.data(), kSize * 4, kSize, kSize));
    if (!ok) {
        std::fprintf(stderr, "gen_spark: could not write the spark\n");
        return 1;
    }
    return 0;
}
