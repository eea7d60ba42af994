// Paints the pictures of the story pages:
//   Story/WinCloud.BMP   the campaign's end page: a city of domes and towers grown where the
//                        caravans once crossed empty sand, under a sky of towering clouds lit gold
//                        by the rising sun (1024 x 768, drawn over the whole screen)
// The light follows the title picture: deep blue overhead through mauve into an orange glow at the
// horizon, the figures and buildings dark against it with a warm rim where the sun catches them.
// The middle of the sky stays calm and darker, because the page writes its texts there.
// Pictures are painted top row first; the BMP writer stores them bottom row first. Everything
// comes from fixed seeds: the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "../picture_canvas.h"

namespace fs = std::filesystem;

namespace {

using namespace picture;

constexpr int kW = 1024, kH = 768;
constexpr double kPi = 3.14159265358979;
constexpr double kSunX = 512, kSunY = 640; // just behind the city's roofs
constexpr double kHorizon = 650;

Colour Hex(uint32_t rgb) {
    return {double(rgb >> 16 & 255) / 255.0, double(rgb >> 8 & 255) / 255.0,
            double(rgb & 255) / 255.0, 1.0};
}

double Smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double Noise(double x, double y, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed), c = Hash(x0, y0 + 1, seed),
                 d = Hash(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double Fractal(double x, double y, int octaves, uint32_t seed) {
    double sum = 0, weight = 0, amp = 1, f = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x * f, y * f, seed + uint32_t(o) * 131u);
        weight += amp;
        amp *= 0.55;
        f *= 2.03;
    }
    return sum / weight;
}

// ---- the sky -----------------------------------------------------------------------------------

// Where the page writes: the column between the portraits, from the headings to the last line.
double TextShade(double x, double y) {
    return Smooth(250, 420, x) * Smooth(774, 604, x) * Smooth(100, 220, y) * Smooth(700, 560, y);
}

Colour SkyAt(double x, double y) {
    const double t = y / kHorizon;
    Colour sky = t < 0.55 ? Mix(Hex(0x121b40), Hex(0x553a66), t / 0.55)
                          : Mix(Hex(0x553a66), Hex(0xe88a4c), Smooth(0.55, 1.0, t));
    const double d = std::hypot((x - kSunX) / 1.6, y - kSunY);
    sky = Mix(sky, Hex(0xffb868), 0.7 * std::exp(-d / 130.0));
    sky = Mix(sky, Hex(0xfff0c8), std::exp(-d / 28.0));
    // A few stars left in the darkest part.
    if (y < 150 && Hash(int(x) / 3, int(y) / 3, 91) > 0.992 && int(x) % 3 == 1 && int(y) % 3 == 1)
        sky = Mix(sky, Hex(0xfff6e0), 0.7 * (1 - y / 150));
    return sky;
}

// How thick the clouds are at a point (above 0: inside): two towering banks at the sides, whose
// ragged edges come from the noise, and a few high wisps across the top.
double CloudDensity(double x, double y) {
    const double wobble = 0.10 * (Fractal(x / 260.0, y / 260.0, 2, 23) - 0.5);
    const double u = x / kW + wobble, v = y / kH;
    const double left = Smooth(0.36, 0.10, u) * Smooth(0.72, 0.30, v + 0.25 * u);
    const double right = Smooth(0.64, 0.92, u) * Smooth(0.70, 0.28, v + 0.25 * (1 - u));
    const double envelope = std::max(left, right);
    const double lumps = Fractal(x / 210.0, y / 150.0, 3, 17);
    const double detail = Fractal(x / 55.0, y / 45.0, 3, 29);
    return envelope * 1.15 + (lumps - 0.5) * 1.1 + (detail - 0.5) * 0.35 - 0.62;
}

double WispDensity(double x, double y) {
    const double band = Smooth(20, 70, y) * Smooth(170, 100, y);
    return band * Smooth(0.5, 0.75, Fractal(x / 320.0, y / 38.0, 4, 57));
}

// ---- the city ----------------------------------------------------------------------------------

struct Dome {
    double cx, base, rx, ry;
};
struct Tower {
    double cx, top, half;
    bool dome;
};

// The far dunes behind the city and the fields in front of it: the y of their crest at x.
double FarGroundAt(double x) {
    return 646 + 6 * std::sin(x / 71.0) + 5 * (Fractal(x / 45.0, 3.0, 3, 5) - 0.5);
}
double FrontGroundAt(double x) {
    const double k = (x - 512) / 512;
    return 712 - 40 * k * k + 3 * std::sin(x / 37.0);
}

struct City {
    std::vector<Dome> domes;
    std::vector<Tower> towers;
    double wallTop = 640;

    City() {
        domes = {{512, 604, 50, 46}, {440, 618, 28, 26}, {584, 618, 28, 26}, {372, 630, 19, 18},
                 {652, 630, 19, 18}, {314, 638, 14, 13}, {710, 638, 14, 13}};
        towers = {{512, 522, 4.5, true},  {468, 566, 6, true}, {556, 566, 6, true},
                  {404, 580, 5, true},    {620, 580, 5, true}, {340, 606, 4.5, false},
                  {684, 606, 4.5, false}, {282, 622, 4, true}, {742, 622, 4, true}};
    }

    bool Inside(double x, double y) const {
        if (x < 262 || x > 762 || y < 470) return false;
        if (y > wallTop) return true;
        // the crenellations along the wall
        if (y > wallTop - 7 && std::fmod(x - 262, 16.0) < 9) return true;
        for (const Dome& d : domes) {
            if (std::fabs(x - d.cx) < d.rx * 0.9 && y > d.base) return true; // the drum
            const double dx = (x - d.cx) / d.rx, dy = (y - d.base) / d.ry;
            // an onion: fuller than half an ellipse, drawn out into a point
            if (dy <= 0 && dy > -1.35) {
                const double width = dy > -0.9 ? std::sqrt(std::max(0.0, 1 - dy * dy * 1.15))
                                               : 0.32 * (1.35 + dy) / 0.45;
                if (std::fabs(dx) < width) return true;
            }
            if (std::fabs(x - d.cx) < 1.4 && y > d.base - d.ry * 1.35 - 14 && y < d.base)
                return true;
        }
        for (const Tower& t : towers) {
            if (std::fabs(x - t.cx) < t.half && y > t.top) return true;
            // a balcony ring a third of the way down
            const double ring = t.top + (wallTop - t.top) * 0.3;
            if (std::fabs(x - t.cx) < t.half + 2.5 && std::fabs(y - ring) < 2.0) return true;
            if (t.dome) {
                const double dx = (x - t.cx) / (t.half * 1.5), dy = (y - t.top) / (t.half * 2.2);
                if (dy < 0 && dx * dx + dy * dy < 1) return true;
                if (std::fabs(x - t.cx) < 0.8 && y > t.top - t.half * 2.2 - 9 && y < t.top)
                    return true;
            } else if (y < t.top && y > t.top - 13 &&
                       std::fabs(x - t.cx) < t.half * (1 - (t.top - y) / 13)) {
                return true; // a pointed cap
            }
        }
        return false;
    }
};

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(x - ax - t * vx, y - ay - t * vy);
}

struct Palm {
    double bx, by, h, lean;

    // A leaning trunk and a crown of drooping fronds, each a chain of tapering segments.
    bool Inside(double x, double y) const {
        if (std::fabs(x - bx) > h || y < by - h * 1.3 || y > by + 2) return false;
        double px = bx, py = by;
        for (int i = 1; i <= 8; ++i) {
            const double t = i / 8.0;
            const double nx = bx + lean * h * t * t, ny = by - h * t;
            if (SegmentDistance(x, y, px, py, nx, ny) < 3.0 - 1.3 * t) return true;
            px = nx, py = ny;
        }
        const double tx = bx + lean * h, ty = by - h;
        for (int f = 0; f < 9; ++f) {
            const double a = (f - 4) * 0.40;
            const double len = h * (0.42 + 0.07 * (f % 3));
            double fx0 = tx, fy0 = ty;
            for (int s = 1; s <= 8; ++s) {
                const double t = s / 8.0;
                const double fx = tx + std::sin(a) * len * t;
                const double fy = ty - std::cos(a) * len * t * 0.45 + len * 0.55 * t * t;
                if (SegmentDistance(x, y, fx0, fy0, fx, fy) < 2.6 * (1 - t) + 0.7) return true;
                fx0 = fx, fy0 = fy;
            }
        }
        return false;
    }
};

// ---- the picture -------------------------------------------------------------------------------

// Coverage of a shape at a pixel by 3 x 3 supersampling.
template <class Shape>
double Cover(const Shape& inside, double x, double y) {
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (inside(x + (i - 1) / 3.0, y + (j - 1) / 3.0)) ++n;
    return n / 9.0;
}

Colour CloudColour(double x, double y, double d) {
    const double dirX = kSunX - x, dirY = kSunY - y;
    const double len = std::max(1.0, std::hypot(dirX, dirY));
    const double ahead = CloudDensity(x + 10 * dirX / len, y + 10 * dirY / len);
    const double lit = std::clamp(0.45 + (d - ahead) * 4.0, 0.0, 1.0);
    const double low = Smooth(60, 560, y); // lower clouds catch more of the sun
    const Colour shadow = Mix(Hex(0x2e2446), Hex(0x6a3e56), low);
    const Colour light = Mix(Hex(0xd98e78), Hex(0xffcf86), low);
    Colour cloud = Mix(shadow, light, lit);
    // Deep inside a bank the light dies away.
    cloud = Mix(cloud, shadow, 0.45 * Smooth(0.08, 0.45, d));
    // A bright lining where a thin edge faces the sun.
    return Mix(cloud, Hex(0xffeec4), 0.7 * lit * (1 - Smooth(0.0, 0.12, d)) * (0.3 + 0.7 * low));
}

Canvas WinCloud() {
    Canvas c(kW, kH);
    const City city;
    const Palm palms[] = {{218, FrontGroundAt(218) + 3, 62, 0.30},
                          {246, FrontGroundAt(246) + 3, 44, -0.22},
                          {800, FrontGroundAt(800) + 3, 58, -0.28},
                          {828, FrontGroundAt(828) + 3, 40, 0.2}};
    auto inPalms = [&](double x, double y) {
        for (const Palm& p : palms)
            if (p.Inside(x, y)) return true;
        return false;
    };
    auto inCity = [&](double x, double y) { return city.Inside(x, y); };
    auto inFar = [](double x, double y) { return y > FarGroundAt(x); };
    auto inFront = [](double x, double y) { return y > FrontGroundAt(x); };

    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double fx = x + 0.5, fy = y + 0.5;
            Colour col = SkyAt(fx, fy);

            // Rays fanning up from the sun, faint and broken, fading where the texts stand.
            const double ang = std::atan2(fy - kSunY, fx - kSunX);
            const double ray = Smooth(0.55, 0.9, Noise(ang * 9.0, 0.5, 44)) *
                               Smooth(kSunY, kSunY - 100, fy) *
                               std::exp(-std::hypot(fx - kSunX, fy - kSunY) / 380.0);
            col = Mix(col, Hex(0xffd9a0), 0.2 * ray * (1 - 0.6 * TextShade(fx, fy)));

            col = Mix(col, Hex(0xc07a8a), 0.35 * WispDensity(fx, fy));
            const double d = CloudDensity(fx, fy);
            if (d > -0.04) col = Mix(col, CloudColour(fx, fy, d), Smooth(-0.04, 0.08, d));

            // The sky behind the texts a little deeper, so they read.
            const double shade = TextShade(fx, fy);
            col = Mix(col, Hex(0x1c1430), 0.35 * shade);

            if (fy > 600) {
                const double far = Cover(inFar, fx, fy);
                if (far > 0)
                    col = Mix(col, Mix(Hex(0x8a4a44), Hex(0x5a2e36), Smooth(646, 700, fy)), far);
            }
            if (fy > 460 && fx > 255 && fx < 770) {
                const double building = Cover(inCity, fx, fy);
                if (building > 0) {
                    Colour b = Hex(0x2c1624);
                    // Warm rim on the edges facing the sun, and lit windows.
                    if (!city.Inside(fx + (kSunX - fx) / 80.0, fy + 2.5))
                        b = Mix(b, Hex(0xf2a45c), 0.6);
                    if (fy > city.wallTop + 10 && int(fx) % 10 < 3 && int(fy) % 12 < 4 &&
                        Hash(int(fx) / 10, int(fy) / 12, 7) > 0.7)
                        b = Mix(b, Hex(0xffcf6a), 0.8);
                    col = Mix(col, b, building);
                }
            }
            if (fy > 560 && (fx < 320 || fx > 700)) {
                const double palm = Cover(inPalms, fx, fy);
                if (palm > 0) col = Mix(col, Hex(0x1c0e16), palm);
            }
            if (fy > 660) {
                const double front = Cover(inFront, fx, fy);
                if (front > 0) {
                    // Irrigated fields in rows, catching the light in thin lines, and a canal.
                    const double depth = Smooth(FrontGroundAt(fx), kH, fy);
                    Colour g = Mix(Hex(0x40262a), Hex(0x1a0f18), depth);
                    const double field = Fractal(fx / 90.0, fy / 26.0, 2, 61);
                    g = Mix(g, field > 0.5 ? Hex(0x3a4426) : Hex(0x583624), 0.55 * (1 - depth));
                    const double rowLine = std::sin((fy - 700) * 0.8 + (fx - kSunX) * 0.01);
                    g = Mix(g, Hex(0xd08850), 0.16 * Smooth(0.85, 1.0, rowLine) * (1 - depth));
                    const double canal = std::fabs(fy - (728 + 0.05 * (fx - 512)));
                    g = Mix(g, Hex(0xf0a060), 0.75 * Smooth(2.2, 0.4, canal));
                    col = Mix(col, g, front);
                }
            }
            c.At(x, y) = {std::clamp(col.r, 0.0, 1.0), std::clamp(col.g, 0.0, 1.0),
                          std::clamp(col.b, 0.0, 1.0), 1.0};
        }

    // Birds wheeling high over the city.
    const double birds[][3] = {{300, 250, 6}, {332, 238, 4}, {720, 226, 5},
                               {748, 262, 4}, {276, 282, 4}, {700, 300, 4}};
    for (const auto& bd : birds)
        for (int y = int(bd[1] - bd[2]); y <= int(bd[1] + bd[2]); ++y)
            for (int x = int(bd[0] - 2 * bd[2]); x <= int(bd[0] + 2 * bd[2]); ++x) {
                const double dx = (x + 0.5 - bd[0]) / bd[2];
                const double wing = bd[1] - bd[2] * 0.6 * (1 - std::pow(std::fabs(dx) - 1, 2));
                if (std::fabs(dx) <= 2 && std::fabs(y + 0.5 - wing) < 1.0) {
                    Colour& p = c.At(x, y);
                    p = Mix(p, Hex(0x24141e), 0.8);
                }
            }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_story <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    if (!SaveBmp(stage, "Story/WinCloud.BMP", WinCloud())) {
        std::fprintf(stderr, "gen_story: could not write the story pictures\n");
        return 1;
    }
    return 0;
}
