// Paints the portraits of the people who speak on the mission pages and the title page, one picture
// per character of data/recipes/heads/characters.txt: "Heads/<name>.BMP" with its alpha companion.
//
// Each is a head-and-shoulders figure, 512 x 512 (the briefing shows it the height of the screen),
// painted like the title picture's dusk: the figure is built of sculpted layers (figure.h) whose
// heights give surface normals, lit by a warm key light from the glowing sky in front on the sun's
// side, a violet sky and warm sand as the fill from above and below, and a hot rim of the setting
// sun behind the figure along the edges that face it. Each layer throws a soft shadow on what lies
// behind it (the head on the neck, a brim on the face). Skin scatters red light at the shadow's
// edge, metal mirrors the dusk, hair shines across its strands. A last pass paints the picture
// over with short strokes that follow its forms, so it reads as brushwork, not as a render.
//
// The alpha companion (clear round the figure, so the page's own backdrop shows) is stored at half
// the picture's size: its outline is soft, and the loader scales it back up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "character.h"
#include "figure.h"

namespace fs = std::filesystem;

namespace {

using namespace heads;

constexpr int kSize = 512;
constexpr double kUnit = kSize / 256.0; // pixels per unit of the 256-unit square at zoom 1

struct Vec {
    double x = 0, y = 0, z = 0;
};
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalised(Vec v) {
    const double l = std::sqrt(Dot(v, v));
    return l > 0 ? Vec{v.x / l, v.y / l, v.z / l} : Vec{0, 0, 1};
}
Colour Mul(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, 1}; }
Colour Add(const Colour& a, const Colour& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, 1}; }

// The dusk's lights. `side` is -1 when the sun sets to the figure's left (the picture's left).
struct Lights {
    Vec key, rim, half;
    Colour keyColour{1.14, 1.00, 0.88}, rimColour{1.6, 0.95, 0.5};
    Colour sky{0.36, 0.33, 0.62}, sand{0.56, 0.38, 0.28};
    explicit Lights(double side) {
        key = Normalised({side * 0.70, -0.46, 0.54});
        rim = Normalised({side * 0.95, -0.22, -0.22});
        half = Normalised({key.x, key.y, key.z + 1.0});
    }
};

// What the sky and the sand give a mirror facing along r.
Colour Surroundings(const Vec& r) {
    const double up = -r.y;
    const Colour glow{1.0, 0.70, 0.42}, violet{0.46, 0.38, 0.62}, sand{0.62, 0.40, 0.26};
    return up > 0 ? Mix(glow, violet, Smooth(0.0, 0.7, up))
                  : Mix(glow, sand, Smooth(0.0, 0.4, -up));
}

// `lit` is how much of the key light reaches the point past the figure's own relief.
Colour Shade(const Surf& s, const Vec& n, const Lights& l, double lit) {
    const double up = -n.y;
    const double open = 1.0 - 0.6 * Clamp01(s.hollow);
    const Colour ambient = Scale(Mix(l.sand, l.sky, 0.55 + 0.45 * up), 0.56 * open);
    const double ndl = Dot(n, l.key), nh = std::max(0.0, Dot(n, l.half));
    // The sun behind the figure only grazes the edges that face it, and never through a fold.
    const double rimLight = std::pow(std::max(0.0, Dot(n, l.rim)), 2.2) * (0.4 + 0.6 * lit) * open;
    double wrap = 0.3, rimAmount = 0.32;
    switch (s.stuff) {
        case Stuff::Skin: wrap = 0.25; break;
        case Stuff::Fur:
            wrap = 0.6;
            rimAmount = 0.5;
            break;
        case Stuff::Hair:
            wrap = 0.35;
            rimAmount = 0.45;
            break;
        case Stuff::Metal:
        case Stuff::Gold:
            wrap = 0.0;
            rimAmount = 0.4;
            break;
        default: break;
    }
    const double diffuse = Clamp01((ndl + wrap) / (1.0 + wrap)) * (0.12 + 0.88 * lit);
    Colour col = Mul(s.albedo, Add(ambient, Scale(l.keyColour, diffuse * open)));
    const Colour rimTint = Mix(s.albedo, Colour{1, 1, 1}, 0.2);
    col = Add(col, Scale(Mul(l.rimColour, rimTint), rimAmount * rimLight));
    switch (s.stuff) {
        case Stuff::Skin: {
            // Light scattered under the skin reddens the edge of the shadow.
            const double edge = 4.0 * diffuse * (1.0 - diffuse);
            col = Add(col, Scale(Mul(s.albedo, Colour{0.18, 0.04, 0.02}), edge));
            const double spec = 0.07 * std::pow(nh, 18.0) + 0.4 * s.gloss * std::pow(nh, 60.0);
            col = Add(col, Scale(l.keyColour, spec * open * lit));
            break;
        }
        case Stuff::Eye: {
            const double glint = std::pow(nh, 300.0) * 0.6 * lit;
            col = Add(col, Scale(Colour{1, 0.95, 0.88}, glint));
            break;
        }
        case Stuff::Metal:
        case Stuff::Gold: {
            const Vec r{2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1};
            const Colour env =
                Mul(Surroundings(r),
                    s.stuff == Stuff::Gold ? s.albedo : Mix(s.albedo, Colour{1, 1, 1}, 0.3));
            col = Add(Scale(col, 0.35), Scale(env, 0.5 * open));
            col = Add(col, Scale(l.keyColour, 0.9 * lit * std::pow(nh, 40.0)));
            break;
        }
        case Stuff::Hair:
        case Stuff::Fur: {
            // Light runs across the strands: brightest where the half vector is square to them.
            const double th = std::cos(s.strand) * l.half.x + std::sin(s.strand) * l.half.y;
            const double across = std::sqrt(std::max(0.0, 1.0 - th * th));
            const double spec = (s.stuff == Stuff::Hair ? 0.22 : 0.08) * std::pow(across, 50.0) *
                                (0.3 + 0.7 * diffuse);
            col = Add(col, Scale(Mul(l.keyColour, Mix(s.albedo, Colour{1, 1, 1}, 0.6)), spec));
            break;
        }
        case Stuff::Silk: col = Add(col, Scale(l.keyColour, 0.22 * std::pow(nh, 14.0))); break;
        case Stuff::Leather: col = Add(col, Scale(l.keyColour, 0.10 * std::pow(nh, 16.0))); break;
        case Stuff::Cloth: col = Add(col, Scale(l.keyColour, 0.03 * std::pow(nh, 6.0))); break;
    }
    return col;
}

// A grid of the picture's size.
template <typename T>
struct Grid {
    std::vector<T> v = std::vector<T>(size_t(kSize) * kSize);
    T& operator()(int x, int y) { return v[size_t(y) * kSize + size_t(x)]; }
    const T& operator()(int x, int y) const { return v[size_t(y) * kSize + size_t(x)]; }
};

// Box mean of radius r round every texel (a summed-area table; the edges repeat).
Grid<double> Blurred(const Grid<double>& g, int r) {
    std::vector<double> sum(size_t(kSize + 1) * (kSize + 1), 0.0);
    auto S = [&](int x, int y) -> double& { return sum[size_t(y) * (kSize + 1) + size_t(x)]; };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            S(x + 1, y + 1) = g(x, y) + S(x, y + 1) + S(x + 1, y) - S(x, y);
    Grid<double> out;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int x0 = std::max(0, x - r), y0 = std::max(0, y - r);
            const int x1 = std::min(kSize, x + r + 1), y1 = std::min(kSize, y + r + 1);
            out(x, y) =
                (S(x1, y1) - S(x0, y1) - S(x1, y0) + S(x0, y0)) / double((x1 - x0) * (y1 - y0));
        }
    return out;
}

template <typename T>
T Sample(const Grid<T>& g, double x, double y) {
    x = std::clamp(x, 0.0, kSize - 1.001);
    y = std::clamp(y, 0.0, kSize - 1.001);
    const int x0 = int(x), y0 = int(y);
    const double fx = x - x0, fy = y - y0;
    const T& a = g(x0, y0);
    const T& b = g(x0 + 1, y0);
    const T& c = g(x0, y0 + 1);
    const T& d = g(x0 + 1, y0 + 1);
    return a * ((1 - fx) * (1 - fy)) + b * (fx * (1 - fy)) + c * ((1 - fx) * fy) + d * (fx * fy);
}

// How much of the key light reaches each texel of a layer past the layer's own relief: a march
// towards the light over the height field, softened by how far the relief rises above the ray
// (the nose's shadow on the cheek, the brow's over the eye, a turban's bands on each other).
Grid<double> SelfShadow(const Grid<Surf>& layer, const Lights& l, double step) {
    Grid<double> lit;
    const double flat = std::hypot(l.key.x, l.key.y);
    const double dx = l.key.x / flat, dy = l.key.y / flat;
    const double rise = step * l.key.z / flat; // units the ray climbs per texel
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Surf& s = layer(x, y);
            lit(x, y) = 1;
            if (s.cover <= 0) continue;
            double hidden = 0;
            for (double d = 1.5; d < 36; d += d < 8 ? 1.0 : 2.0) {
                const double sx = x + dx * d, sy = y + dy * d;
                if (sx < 0 || sy < 0 || sx >= kSize - 1 || sy >= kSize - 1) break;
                const Surf& o = layer(int(sx + 0.5), int(sy + 0.5));
                if (o.cover < 0.5) continue;
                const double above = o.height - (s.height + d * rise);
                hidden = std::max(hidden, Smooth(0.2, 2.2, above));
            }
            lit(x, y) = 1.0 - hidden;
        }
    return Blurred(lit, 1);
}

// Premultiplied colour with its alpha, for blending and smearing.
struct Paint {
    double r = 0, g = 0, b = 0, a = 0;
    Paint operator*(double s) const { return {r * s, g * s, b * s, a * s}; }
    Paint operator+(const Paint& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};

// Paints over the picture with short strokes: each texel becomes the mean along a stroke that
// follows the forms (the direction in which the picture changes least, from the smoothed
// structure of its brightness), and the strokes' bristles lighten and darken it a little.
Grid<Paint> Brushed(const Grid<Paint>& in, const Grid<double>& face, uint32_t seed) {
    Grid<double> xx, xy, yy;
    auto lum = [&](int x, int y) {
        const Paint& p = in(std::clamp(x, 0, kSize - 1), std::clamp(y, 0, kSize - 1));
        return 0.3 * p.r + 0.55 * p.g + 0.15 * p.b + 0.3 * p.a;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double gx = lum(x + 1, y - 1) + 2 * lum(x + 1, y) + lum(x + 1, y + 1) -
                              lum(x - 1, y - 1) - 2 * lum(x - 1, y) - lum(x - 1, y + 1);
            const double gy = lum(x - 1, y + 1) + 2 * lum(x, y + 1) + lum(x + 1, y + 1) -
                              lum(x - 1, y - 1) - 2 * lum(x, y - 1) - lum(x + 1, y - 1);
            xx(x, y) = gx * gx;
            xy(x, y) = gx * gy;
            yy(x, y) = gy * gy;
        }
    xx = Blurred(xx, 4);
    xy = Blurred(xy, 4);
    yy = Blurred(yy, 4);
    Grid<double> bristles;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) bristles(x, y) = picture::Hash(x, y, seed);
    Grid<Paint> out;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double e = xx(x, y), f = xy(x, y), g = yy(x, y);
            // The eigenvector of the smaller eigenvalue runs along the edges.
            const double small = 0.5 * (e + g - std::sqrt((e - g) * (e - g) + 4 * f * f));
            double dx = f, dy = small - e;
            double len = std::hypot(dx, dy);
            if (len < 1e-9) {
                // Where nothing changes the strokes lie on a slant that wanders a little.
                const double a = 0.9 + 0.8 * Noise(x / 40.0, y / 40.0, seed + 3);
                dx = std::cos(a);
                dy = std::sin(a);
                len = 1;
            }
            dx /= len;
            dy /= len;
            // Finer strokes on the face keep its features crisp; broad ones elsewhere.
            const int reach = face(x, y) > 0.5 ? 2 : 5;
            Paint sum;
            double weight = 0, streak = 0, streakWeight = 0;
            for (int t = -reach; t <= reach; ++t) {
                const double w = 1.0 - std::abs(t) / (reach + 1.0);
                sum = sum + Sample(in, x + dx * t, y + dy * t) * w;
                weight += w;
            }
            for (int t = -7; t <= 7; ++t) {
                const double w = 1.0 - std::abs(t) / 8.0;
                streak += Sample(bristles, x + dx * t, y + dy * t) * w;
                streakWeight += w;
            }
            Paint p = sum * (1.0 / weight);
            const double bristle =
                1.0 + (face(x, y) > 0.5 ? 0.16 : 0.3) * (streak / streakWeight - 0.5);
            const double patch = 1.0 + 0.05 * (Noise(x / 23.0, y / 23.0, seed + 7) - 0.5);
            p.r *= bristle * patch;
            p.g *= bristle * patch;
            p.b *= bristle * (2.0 - patch);
            out(x, y) = p;
        }
    return out;
}

picture::Canvas PaintPortrait(const Character& c, uint32_t seed) {
    const Layout L(c);
    const Lights lights(L.lightSide);
    const double step = 1.0 / (kUnit * c.zoom); // units per texel
    auto unitX = [&](int px) { return 128 + ((px + 0.5) / kUnit - 128) / c.zoom; };
    auto unitY = [&](int py) { return 150 + ((py + 0.5) / kUnit - 150) / c.zoom; };

    Grid<Paint> picture;
    Grid<Surf> layer;
    Grid<double> cover;
    Grid<double> face; // where the face lies: the strokes are finer there
    // A layer's shadow falls away from the key light, softened with distance.
    const double shiftX = -lights.key.x * 16.0, shiftY = -lights.key.y * 22.0;
    for (const Layer& paint : Layers()) {
        bool any = false;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                layer(x, y) = paint(c, L, unitX(x), unitY(y));
                cover(x, y) = layer(x, y).cover;
                any = any || cover(x, y) > 0;
            }
        if (!any) continue;
        const Grid<double> shadow = Blurred(cover, 9);
        const Grid<double> lit = SelfShadow(layer, lights, step);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                Paint& p = picture(x, y);
                if (p.a > 0) {
                    const double s = Sample(shadow, x - shiftX, y - shiftY) * (1.0 - cover(x, y));
                    const double dim = 1.0 - 0.55 * s;
                    p.r *= dim;
                    p.g *= dim * 0.97;
                    p.b *= dim * 0.94 + 0.06 * p.a;
                }
                const Surf& s = layer(x, y);
                if (s.cover <= 0) continue;
                auto h = [&](int xx, int yy) {
                    return layer(std::clamp(xx, 0, kSize - 1), std::clamp(yy, 0, kSize - 1)).height;
                };
                // The slope is held below about 70 degrees: at an outline the relief drops
                // sheer, and a normal lying flat would light the edge as a bright line.
                double gx = -(h(x + 1, y) - h(x - 1, y)) / (2 * step);
                double gy = -(h(x, y + 1) - h(x, y - 1)) / (2 * step);
                const double g = std::hypot(gx, gy);
                if (g > 2.6) {
                    gx *= 2.6 / g;
                    gy *= 2.6 / g;
                }
                const Vec n = Normalised({gx, gy, 1.0});
                const Colour col = Shade(s, n, lights, lit(x, y));
                const double a = s.cover;
                p = Paint{col.r * a, col.g * a, col.b * a, a} + p * (1.0 - a);
                face(x, y) =
                    paint == FaceLayer() ? a + face(x, y) * (1.0 - a) : face(x, y) * (1.0 - a);
            }
    }
    const Grid<Paint> brushed = Brushed(picture, face, seed);

    picture::Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Paint& p = brushed(x, y);
            Colour& q = canvas.At(x, y);
            if (p.a > 1e-4)
                q = {p.r / p.a, p.g / p.a, p.b / p.a, std::min(1.0, p.a)};
            else
                q = {0, 0, 0, 0};
            if (q.a < 0.015) q.a = 0;
        }
    // Texels at and outside the outline take the colour of the nearest solid texel inside, so
    // filtering, and the alpha picture's lower resolution, blend the figure's own paint into the
    // backdrop: no fringe of black or of the rim's light.
    picture::Canvas out = canvas;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (canvas.At(x, y).a > 0.6) continue;
            const Colour* best = nullptr;
            int bestDistance = 1 << 20;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
                    const Colour& n = canvas.At(nx, ny);
                    if (n.a > 0.95 && dx * dx + dy * dy < bestDistance) {
                        best = &n;
                        bestDistance = dx * dx + dy * dy;
                    }
                }
            if (best) {
                const double a = canvas.At(x, y).a;
                out.At(x, y) = {best->r, best->g, best->b, a};
            }
        }
    // The outline is pulled in by a texel: its outermost ring, where the relief turns away and
    // catches the sky, would otherwise show as a thin light line round the figure.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double a = canvas.At(x, y).a;
            if (x > 0) a = std::min(a, canvas.At(x - 1, y).a);
            if (x + 1 < kSize) a = std::min(a, canvas.At(x + 1, y).a);
            if (y > 0) a = std::min(a, canvas.At(x, y - 1).a);
            if (y + 1 < kSize) a = std::min(a, canvas.At(x, y + 1).a);
            out.At(x, y).a = a;
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: gen_heads <data dir> <stage dir> [name]\n");
        return 2;
    }
    const fs::path recipe = fs::path(argv[1]) / "recipes" / "heads" / "characters.txt";
    std::vector<Character> characters;
    if (!ReadCharacters(recipe, characters)) {
        std::fprintf(stderr, "gen_heads: cannot read the characters from %s\n",
                     recipe.string().c_str());
        return 1;
    }
    bool ok = true;
    uint32_t seed = 1;
    for (const Character& c : characters) {
        ++seed;
        if (argc == 4 && c.name != argv[3]) continue; // one portrait, while painting it
        ok = picture::SaveBmpSmallAlpha(argv[2], "Heads/" + c.name + ".BMP",
                                        PaintPortrait(c, seed * 7919u), 2) &&
             ok;
    }
    if (!ok) {
        std::fprintf(stderr, "gen_heads: could not write the portraits\n");
        return 1;
    }
    return 0;
}
