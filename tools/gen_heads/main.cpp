// Paints the advisers' portraits shown on the mission pages, one per "Image" of the mission table:
//   Heads/Trader.BMP   a merchant in a saffron turban
//   Heads/Soldier.BMP  a guard captain in a pointed steel helmet
//   Heads/Merc.BMP     a sell-sword with a dark head cloth and a scarf over the chin
//   Heads/Monk.BMP     a pilgrim monk under a wide hood
// Each is a head-and-shoulders figure against the low sun of a dusk sky, 256 x 256, painted from
// a few soft-edged ellipses, each modelled as a rounded surface lit from behind and round the side; the "_A" companion makes the figure opaque and the sky clear. Pictures are painted top row first; the BMP writer stores them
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

// Lambert light on an ellipsoid bulge: the surface normal from the point's place in the ellipse,
// lit from the low sun behind the figure's right shoulder (the picture's left) and a little from
// the front, so the side facing the viewer stays in warm shadow.
double Bulge(double fx, double fy, double cx, double cy, double rx, double ry) {
    const double nx = std::clamp((fx - cx) / rx, -1.0, 1.0),
                 ny = std::clamp((fy - cy) / ry, -1.0, 1.0);
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    const double lx = -0.75, ly = 0.2, lz = 0.62; // towards the sun and the viewer
    return std::clamp(nx * lx + ny * ly + nz * lz, 0.0, 1.0);
}

double Hash01(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFFu) / 65535.0;
}

// Smooth value noise for the weave and folds of the cloth.
double Noise(double x, double y, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash01(x0, y0, seed), b = Hash01(x0 + 1, y0, seed),
                 c = Hash01(x0, y0 + 1, seed), d = Hash01(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// The figure stands against the low sun, as the travellers of the title picture do: its front is
// in warm shadow, modelled softly by the light that reaches round, and a rim of light runs along
// the edges that face the sun (left and a little below). The sky behind is painted too, for pages
// that show the whole square.
std::vector<uint8_t> Paint(const Figure& f) {
    std::vector<uint8_t> bgra(size_t(kSize) * kSize * 4);
    const Colour skyTop{0.36, 0.22, 0.30}, skyLow{0.95, 0.62, 0.32}, skin{0.74, 0.50, 0.34};
    const Colour dusk{0.12, 0.06, 0.09}, rimLight{1.0, 0.76, 0.44};
    const Colour dark{0.16, 0.09, 0.07};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            Colour c = Mix(skyTop, skyLow, fy / kSize);
            // a low sun behind the left shoulder
            c = Mix(c, Colour{1.0, 0.86, 0.55}, 0.6 * Ellipse(fx, fy, 60, 200, 70, 70));
            const Cover k = CoverAt(f, fx, fy);
            // A surface of colour q lit by l (0-1): deep dusk in the shade, the colour in the light.
            auto lit = [&](const Colour& q, double l) {
                const double v = 0.22 + 0.55 * l;
                return Mix(dusk, Colour{q.r * v * 1.2, q.g * v * 1.1, q.b * v}, 0.85);
            };
            const double weave = Noise(fx / 3.0, fy / 3.0, 5) - 0.5;
            const double folds = std::sin(fx / 9.0 + 2.5 * Noise(fx / 40.0, fy / 30.0, 9)) * 0.5;

            // Under the figure's soft edge, and a few pixels around it where filtering reaches,
            // the sky would show as a pale fringe over a menu.
            const double near = std::max(
                {k.Figure(), CoverAt(f, fx - 3, fy).Figure(), CoverAt(f, fx + 3, fy).Figure(),
                 CoverAt(f, fx, fy - 3).Figure(), CoverAt(f, fx, fy + 3).Figure()});
            if (near > 0.0) c = lit(f.robe, 0.2);

            // Shoulders and robe: rounded, with folds falling from the neck.
            const double body = Bulge(fx, fy, 128, 262, 118, 90);
            Colour robe = lit(f.robe, 0.15 + 0.6 * body + 0.12 * folds + 0.06 * weave);
            c = Mix(c, lit(skin, Bulge(fx, fy, 128, 166, 22, 24) * 0.8), k.neck);
            c = Mix(c, robe, k.shoulders);
            // The collar's band.
            c = Mix(c, lit(Mix(f.robe, f.accent, 0.6), 0.3 + 0.5 * body),
                    Ellipse(fx, fy, 128, 186, 46, 12) * (1.0 - Ellipse(fx, fy, 128, 178, 30, 10)));

            // The head: a rounded face with brows, eyes, nose and mouth in soft shadow.
            const double face = Bulge(fx, fy, 128, 118, 44, 54);
            Colour skinLit = lit(skin, 0.1 + 0.85 * face);
            const double brow = Ellipse(fx, fy, 112, 109, 10, 3) + Ellipse(fx, fy, 144, 109, 10, 3);
            skinLit = Mix(skinLit, lit(dark, 0.3), 0.55 * std::min(1.0, brow));
            const double socket = Ellipse(fx, fy, 112, 118, 9, 5) + Ellipse(fx, fy, 144, 118, 9, 5);
            skinLit = Mix(skinLit, lit(skin, 0.05), 0.5 * std::min(1.0, socket));
            const double eyes =
                Ellipse(fx, fy, 112, 119, 5, 2.4) + Ellipse(fx, fy, 144, 119, 5, 2.4);
            skinLit = Mix(skinLit, Colour{0.08, 0.05, 0.04}, std::min(1.0, eyes));
            // the glint of the sun in each eye
            skinLit = Mix(skinLit, Colour{0.9, 0.7, 0.5},
                          0.7 * (Ellipse(fx, fy, 110, 118.4, 1.3, 1.1) +
                                 Ellipse(fx, fy, 142, 118.4, 1.3, 1.1)));
            // the nose: a lit ridge on the sun's side, a shadow on the other
            skinLit = Mix(skinLit, lit(skin, 0.75), 0.6 * Ellipse(fx, fy, 125, 130, 2.5, 11));
            skinLit = Mix(skinLit, lit(skin, 0.02), 0.6 * Ellipse(fx, fy, 132, 132, 3.5, 10));
            skinLit = Mix(skinLit, lit(dark, 0.1), 0.7 * Ellipse(fx, fy, 128, 143, 5, 2.2));
            skinLit = Mix(skinLit, lit(dark, 0.2), 0.8 * Ellipse(fx, fy, 128, 154, 11, 1.6));
            c = Mix(c, skinLit, k.head);

            // Headwear: wound cloth, a steel helmet or a hood, rounded like the head.
            const double wearLight = Bulge(fx, fy, 128, f.hood ? 112 : 84, 60, 60);
            Colour wear = lit(f.headwear, 0.15 + 0.7 * wearLight);
            if (!f.hood && !f.point) // the turns of the wound cloth
                wear = Mix(wear, lit(f.headwear, 0.05 + 0.4 * wearLight),
                           0.5 * std::pow(0.5 + 0.5 * std::sin((fy + 0.45 * fx) / 4.0), 3.0));
            if (f.point) // the helmet's polish
                wear = Mix(wear, Colour{1.0, 0.92, 0.8}, 0.35 * Ellipse(fx, fy, 108, 70, 9, 14));
            if (f.hood) // the hood's deep shadow round the face
                wear = Mix(wear, dusk, 0.6 * Ellipse(fx, fy, 128, 120, 52, 62) * (1 - k.head));
            wear = Mix(wear, lit(f.headwear, 0.1), 0.1 * (weave + 0.5) * (f.point ? 0.0 : 1.0));
            c = Mix(c, wear, k.wear);
            c = Mix(c, lit(f.accent, 0.3 + 0.5 * wearLight),
                    f.hood ? 0.0 : Ellipse(fx, fy, 128, 92, 44 * f.headwearWidth, 4));
            // The scarf over the chin, in loose folds.
            c = Mix(c, lit(f.accent, 0.2 + 0.5 * Bulge(fx, fy, 128, 170, 50, 18) + 0.2 * folds),
                    k.scarf);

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
