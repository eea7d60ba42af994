// Paints the advisers' portraits shown on the mission pages, one per "Image" of the mission table:
//   Heads/Trader.BMP   a merchant in a saffron turban
//   Heads/Soldier.BMP  a guard captain in a pointed steel helmet
//   Heads/Merc.BMP     a sell-sword with a dark head cloth and a scarf over the chin
//   Heads/Monk.BMP     a pilgrim monk under a wide hood
// Each is a head-and-shoulders silhouette in warm light against a dusk sky, 256 x 256, painted from
// a few ellipses with soft edges; the "_A" companion makes the figure opaque and the sky clear. Pictures are painted top row first; the BMP writer stores them
// bottom row first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// How much of each part of the figure covers a point.
struct Cover {
    double shoulders, neck, head, wear, scarf;
    double Figure() const { return std::max({shoulders, neck, head, wear, scarf}); }
};

Cover CoverAt(const Figure& f, double fx, double fy) {
    Cover c{};
    c.shoulders = Ellipse(fx, fy, 128, 262, 118, 90);
    c.neck = Ellipse(fx, fy, 128, 166, 22, 24);
    c.head = Ellipse(fx, fy, 128, 118, 44, 54);
    if (f.hood) {
        c.wear =
            std::max(Ellipse(fx, fy, 128, 112, 62, 74) * (1.0 - 0.9 * c.head * (fy > 100)), 0.0);
    } else {
        c.wear = Ellipse(fx, fy, 128, 84 - f.headwearTop * 0.5, 44 * f.headwearWidth,
                         26 + f.headwearTop * 0.5);
        if (f.point) c.wear = std::max(c.wear, Ellipse(fx, fy, 128, 46, 10, 30));
    }
    c.scarf = f.scarf ? Ellipse(fx, fy, 128, 170, 50, 18) : 0.0;
    return c;
}

// The figure stands against the low sun, as the travellers of the title picture do: its front is
// in warm shadow and a rim of light runs along the edges that face the sun (left and a little
// below). The sky behind is painted too, for pages that show the whole square.
std::vector<uint8_t> Paint(const Figure& f) {
    std::vector<uint8_t> bgra(size_t(kSize) * kSize * 4);
    const Colour skyTop{0.36, 0.22, 0.30}, skyLow{0.95, 0.62, 0.32}, skin{0.72, 0.50, 0.34};
    const Colour dusk{0.17, 0.09, 0.12}, rimLight{1.0, 0.74, 0.42};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            Colour c = Mix(skyTop, skyLow, fy / kSize);
            // a low sun behind the left shoulder
            c = Mix(c, Colour{1.0, 0.86, 0.55}, 0.6 * Ellipse(fx, fy, 60, 200, 70, 70));
            const Cover k = CoverAt(f, fx, fy);
            // in shadow, a little brighter towards the sun
            const double light = 0.42 + 0.16 * std::clamp((128.0 - fx) / 128.0, -1.0, 1.0);
            auto shade = [&](Colour q) {
                return Mix(dusk, Colour{q.r * light, q.g * light, q.b * light}, 0.8);
            };
            // Under the figure's soft edge, and a few pixels around it where filtering reaches,
            // the sky would show as a pale fringe over a menu.
            const double near = std::max(
                {k.Figure(), CoverAt(f, fx - 3, fy).Figure(), CoverAt(f, fx + 3, fy).Figure(),
                 CoverAt(f, fx, fy - 3).Figure(), CoverAt(f, fx, fy + 3).Figure()});
            if (near > 0.0) c = shade(f.robe);
            c = Mix(c, shade(skin), k.neck);
            c = Mix(c, shade(f.robe), k.shoulders);
            c = Mix(c, shade(Mix(f.robe, f.accent, 0.6)),
                    Ellipse(fx, fy, 128, 186, 46, 12) * (1.0 - Ellipse(fx, fy, 128, 178, 30, 10)));
            c = Mix(c, shade(skin), k.head);
            c = Mix(c, shade(Colour{0.20, 0.12, 0.08}), Ellipse(fx, fy, 112, 118, 5, 3) * k.head);
            c = Mix(c, shade(Colour{0.20, 0.12, 0.08}), Ellipse(fx, fy, 144, 118, 5, 3) * k.head);
            c = Mix(c, shade(f.headwear), k.wear);
            c = Mix(c, shade(f.accent),
                    f.hood ? 0.0 : Ellipse(fx, fy, 128, 92, 44 * f.headwearWidth, 4));
            c = Mix(c, shade(f.accent), k.scarf);
            const double figure = k.Figure();
            // The rim: inside the figure where a step towards the sun leaves it.
            const double rim = figure * (1.0 - CoverAt(f, fx - 6, fy + 2).Figure());
            c = Mix(c, rimLight, 0.85 * rim);
            uint8_t* p = &bgra[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = uint8_t(std::clamp(c.b, 0.0, 1.0) * 255.0 + 0.5);
            p[1] = uint8_t(std::clamp(c.g, 0.0, 1.0) * 255.0 + 0.5);
            p[2] = uint8_t(std::clamp(c.r, 0.0, 1.0) * 255.0 + 0.5);
            // The figure alone is opaque: over a menu the portrait stands against the backdrop.
            p[3] = uint8_t(std::clamp(figure, 0.0, 1.0) * 255.0 + 0.5);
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
        const fs::path path = stage / "Heads" / (std::string(f.name) + ".BMP");
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        ok = WriteBmp(path.string(), px.data(), kSize * 4, kSize, kSize, true) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "gen_heads: could not write the portraits\n");
        return 1;
    }
    return 0;
}
