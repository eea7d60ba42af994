// Paints the advisers' portraits shown on the mission pages, one per "Image" of the mission table:
//   Heads/Trader.BMP   a merchant in a saffron turban
//   Heads/Soldier.BMP  a guard captain in a pointed steel helmet
//   Heads/Merc.BMP     a sell-sword with a dark head cloth and a scarf over the chin
//   Heads/Monk.BMP     a pilgrim monk under a wide hood
// Each is a head-and-shoulders silhouette in warm light against a dusk sky, 256 x 256, painted from
// a few ellipses with soft edges. Pictures are painted top row first; the BMP writer stores them
// bottom row first.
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

constexpr int kSize = 256;

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour Mix(const Colour& p, const Colour& q, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t};
}

// 1 inside the ellipse, 0 outside, with a soft rim of about a pixel and a half.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double d =
        std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
    return std::clamp((1.0 - d) * std::min(rx, ry) / 1.5, 0.0, 1.0);
}

struct Figure {
    const char* name;
    Colour robe, headwear, accent;
    double headwearTop;   // how far above the head the headwear reaches
    double headwearWidth; // relative to the head
    bool scarf;
    bool hood;
    bool point;
};

std::vector<uint8_t> Paint(const Figure& f) {
    std::vector<uint8_t> bgra(size_t(kSize) * kSize * 4);
    const Colour skyTop{0.36, 0.22, 0.30}, skyLow{0.95, 0.62, 0.32}, skin{0.72, 0.50, 0.34};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            Colour c = Mix(skyTop, skyLow, fy / kSize);
            // a low sun behind the left shoulder
            c = Mix(c, Colour{1.0, 0.86, 0.55}, 0.6 * Ellipse(fx, fy, 60, 200, 70, 70));
            const double shoulders = Ellipse(fx, fy, 128, 262, 118, 90);
            const double neck = Ellipse(fx, fy, 128, 166, 22, 24);
            const double head = Ellipse(fx, fy, 128, 118, 44, 54);
            double wear = 0.0;
            if (f.hood) {
                wear = std::max(Ellipse(fx, fy, 128, 112, 62, 74) * (1.0 - 0.9 * head * (fy > 100)),
                                0.0);
            } else {
                wear = Ellipse(fx, fy, 128, 84 - f.headwearTop * 0.5, 44 * f.headwearWidth,
                               26 + f.headwearTop * 0.5);
                if (f.point) wear = std::max(wear, Ellipse(fx, fy, 128, 46, 10, 30));
            }
            const double scarf = f.scarf ? Ellipse(fx, fy, 128, 170, 50, 18) : 0.0;
            // lit from the low sun on the left
            const double light = 0.75 + 0.35 * std::clamp((128.0 - fx) / 128.0, -1.0, 1.0);
            auto lit = [&](Colour k) { return Colour{k.r * light, k.g * light, k.b * light}; };
            c = Mix(c, lit(skin), neck);
            c = Mix(c, lit(f.robe), shoulders);
            c = Mix(c, lit(Mix(f.robe, f.accent, 0.6)),
                    Ellipse(fx, fy, 128, 186, 46, 12) * (1.0 - Ellipse(fx, fy, 128, 178, 30, 10)));
            c = Mix(c, lit(skin), head);
            c = Mix(c, lit(Colour{0.20, 0.12, 0.08}), Ellipse(fx, fy, 112, 118, 5, 3) * head);
            c = Mix(c, lit(Colour{0.20, 0.12, 0.08}), Ellipse(fx, fy, 144, 118, 5, 3) * head);
            c = Mix(c, lit(f.headwear), wear);
            c = Mix(c, lit(f.accent),
                    f.hood ? 0.0 : Ellipse(fx, fy, 128, 92, 44 * f.headwearWidth, 4));
            c = Mix(c, lit(f.accent), scarf);
            uint8_t* p = &bgra[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = uint8_t(std::clamp(c.b, 0.0, 1.0) * 255.0 + 0.5);
            p[1] = uint8_t(std::clamp(c.g, 0.0, 1.0) * 255.0 + 0.5);
            p[2] = uint8_t(std::clamp(c.r, 0.0, 1.0) * 255.0 + 0.5);
            p[3] = 255;
        }
    return bgra;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_heads <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    const Figure figures[] = {
        {"Trader",
         {0.55, 0.28, 0.16},
         {0.93, 0.70, 0.22},
         {0.85, 0.80, 0.62},
         20,
         1.25,
         false,
         false,
         false},
        {"Soldier",
         {0.42, 0.34, 0.26},
         {0.62, 0.64, 0.66},
         {0.70, 0.20, 0.14},
         30,
         1.05,
         false,
         false,
         true},
        {"Merc",
         {0.25, 0.20, 0.18},
         {0.18, 0.16, 0.16},
         {0.62, 0.44, 0.30},
         8,
         1.15,
         true,
         false,
         false},
        {"Monk",
         {0.50, 0.40, 0.28},
         {0.58, 0.46, 0.32},
         {0.80, 0.64, 0.40},
         0,
         1.0,
         false,
         true,
         false},
    };
    bool ok = true;
    for (const Figure& f : figures) {
        const std::vector<uint8_t> px = Paint(f);
        const std::vector<uint8_t> bmp = EncodeBmp(px.data(), kSize * 4, kSize, kSize);
        const fs::path path = stage / "Heads" / (std::string(f.name) + ".BMP");
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
        ok = ok && bool(out);
    }
    if (!ok) {
        std::fprintf(stderr, "gen_heads: could not write the portraits\n");
        return 1;
    }
    return 0;
}
