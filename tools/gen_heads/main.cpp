// Paints the portraits of the people who speak on the mission pages and the title page, one picture
// per character of data/recipes/heads/characters.txt: "Heads/<name>.BMP" with its "_A" companion.
// Each is a head-and-shoulders figure against a dusk sky in the palette of the title picture,
// 512 x 512 (the briefing shows it the height of the screen), painted from soft-edged shapes
// modelled as rounded surfaces: a warm low sun from the left front lights the face, a rim of light
// runs along the edges that face it, and streaky brushwork breaks up the flat colours. The alpha
// companion makes the figure opaque and the sky clear, so over a page the figure stands against
// the page's own backdrop.
//
// A character is a set of choices (age, build of the face, skin and hair colouring, hair, beard,
// headwear, dress and a few marks such as spectacles or a scar), so every speaker is their own
// person in the one style. Pictures are painted top row first; the BMP writer stores them bottom
// row first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../picture_canvas.h"

namespace fs = std::filesystem;

namespace {

using picture::Colour;
using picture::Mix;
using picture::Scale;

constexpr int kSize = 512;
constexpr double kUnit = kSize / 256.0; // the figure is laid out on a 256-unit square

// ---- the recipe --------------------------------------------------------------------------------

struct Character {
    std::string name;
    double age = 0.4; // 0 young, 1 old: lines, greying, a receding hairline
    bool woman = false;
    Colour skin{0.72, 0.50, 0.36}, eyes{0.30, 0.20, 0.12};
    double faceWidth = 1, faceLength = 1, jaw = 0.8, nose = 1, brow = 1;
    std::string hairStyle = "short"; // bald, fringe, short, cropped, long, bun, braid
    Colour hair{0.20, 0.13, 0.08};
    std::string beardStyle = "none"; // none, stubble, moustache, goatee, short, full, long
    Colour beard{0.20, 0.13, 0.08};
    std::string hat = "none"; // none, turban, helmet, hood, scarf, widehat, furhat, cap, tallcap,
                              // beret, headcloth, skullcap
    Colour hatColour{0.5, 0.4, 0.3}, hatAccent{0.8, 0.6, 0.3};
    std::string dress = "robe"; // robe, coat, armour, fur, apron, gown
    Colour dressColour{0.5, 0.3, 0.2}, dressAccent{0.8, 0.6, 0.3};
    std::vector<std::string> marks; // spectacles, eyepatch, scar, earrings, chain, goggles,
                                    // jewel, epaulettes, soot, plume
    double sun = 0.25;              // where the sun sets behind the figure, 0 left .. 1 right
    double zoom = 1.25; // how close the figure is shown: 1.25 fills a briefing's half of the screen
    bool Has(const std::string& m) const {
        return std::find(marks.begin(), marks.end(), m) != marks.end();
    }
};

Colour ReadColour(std::istringstream& s) {
    double r = 0, g = 0, b = 0;
    s >> r >> g >> b;
    return {r / 255.0, g / 255.0, b / 255.0, 1.0};
}

// Blocks of "key = values" lines, each opened by "[Name]"; '#' starts a comment.
bool ReadCharacters(const fs::path& file, std::vector<Character>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream s(line);
        std::string key;
        if (!(s >> key)) continue;
        if (key.front() == '[' && key.back() == ']') {
            out.push_back({});
            out.back().name = key.substr(1, key.size() - 2);
            continue;
        }
        std::string eq;
        if (out.empty() || !(s >> eq) || eq != "=") {
            std::fprintf(stderr, "gen_heads: %s:%d: expected \"[Name]\" or \"key = value\"\n",
                         file.string().c_str(), number);
            return false;
        }
        Character& c = out.back();
        if (key == "age")
            s >> c.age;
        else if (key == "woman") {
            std::string v;
            s >> v;
            c.woman = v == "yes";
        } else if (key == "skin")
            c.skin = ReadColour(s);
        else if (key == "eyes")
            c.eyes = ReadColour(s);
        else if (key == "face")
            s >> c.faceWidth >> c.faceLength >> c.jaw;
        else if (key == "nose")
            s >> c.nose;
        else if (key == "brow")
            s >> c.brow;
        else if (key == "hair") {
            s >> c.hairStyle;
            c.hair = ReadColour(s);
        } else if (key == "beard") {
            s >> c.beardStyle;
            c.beard = ReadColour(s);
        } else if (key == "hat") {
            s >> c.hat;
            c.hatColour = ReadColour(s);
            c.hatAccent = ReadColour(s);
        } else if (key == "dress") {
            s >> c.dress;
            c.dressColour = ReadColour(s);
            c.dressAccent = ReadColour(s);
        } else if (key == "marks") {
            std::string m;
            while (s >> m) c.marks.push_back(m);
            s.clear(); // the list ends at the line's end
        } else if (key == "sun")
            s >> c.sun;
        else if (key == "zoom")
            s >> c.zoom;
        else {
            std::fprintf(stderr, "gen_heads: %s:%d: unknown key \"%s\"\n", file.string().c_str(),
                         number, key.c_str());
            return false;
        }
        if (s.fail()) {
            std::fprintf(stderr, "gen_heads: %s:%d: bad value for \"%s\"\n", file.string().c_str(),
                         number, key.c_str());
            return false;
        }
    }
    return !out.empty();
}

// ---- shapes and light ----------------------------------------------------------------------------

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Smooth(double a, double b, double v) {
    const double t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// 1 inside the ellipse, 0 outside, with a soft rim `soft` units wide.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry, double soft = 0.7) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    const double d = std::sqrt(dx * dx + dy * dy);
    return Clamp01((1.0 - d) * std::min(rx, ry) / soft + 0.5);
}

// A line of width w from a to b, soft-edged.
double Stroke(double x, double y, double ax, double ay, double bx, double by, double w) {
    const double vx = bx - ax, vy = by - ay;
    const double t = Clamp01(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy));
    const double d = std::hypot(x - ax - t * vx, y - ay - t * vy);
    return Clamp01((w * 0.5 - d) / 0.7 + 0.5);
}

// Lambert light on an ellipsoid bulge from the low sun at the left front, 0..1.
double Bulge(double x, double y, double cx, double cy, double rx, double ry) {
    const double nx = std::clamp((x - cx) / rx, -1.0, 1.0),
                 ny = std::clamp((y - cy) / ry, -1.0, 1.0);
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    const double lx = -0.55, ly = -0.25, lz = 0.80;
    return Clamp01(nx * lx + ny * ly + nz * lz);
}

double Hash01(int x, int y, uint32_t seed) { return picture::Hash(x, y, seed); }

// Smooth value noise.
double Noise(double x, double y, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash01(x0, y0, seed), b = Hash01(x0 + 1, y0, seed),
                 c = Hash01(x0, y0 + 1, seed), d = Hash01(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Lit colour: the dusk's violet in the shade, the sun's warmth in the light.
Colour Lit(const Colour& c, double light) {
    const Colour ambient{0.34, 0.26, 0.36}, sun{1.05, 0.84, 0.62};
    const double l = Clamp01(light);
    return {c.r * (ambient.r + sun.r * l), c.g * (ambient.g + sun.g * l),
            c.b * (ambient.b + sun.b * l), 1.0};
}

Colour Grey(const Colour& c, double amount) {
    const double v = (c.r + c.g + c.b) / 3.0;
    return Mix(c, Colour{0.78 + 0.1 * v, 0.77 + 0.1 * v, 0.76 + 0.1 * v}, amount);
}

// ---- the figure ------------------------------------------------------------------------------------

// Where the parts of a character lie (units of the 256 square).
struct Layout {
    double hx = 128, hy = 118;    // middle of the face
    double fw = 40, fh = 52;      // half width and half length of the face
    double eyeY = 0, eyeDx = 0;   // eyes
    double mouthY = 0, chinY = 0; // mouth and the chin's bottom
    explicit Layout(const Character& c) {
        fw = 40 * c.faceWidth * (c.woman ? 0.93 : 1.0);
        fh = 52 * c.faceLength * (c.woman ? 0.95 : 1.0);
        hy = 124 - 6 * (c.faceLength - 1);
        eyeY = hy - 0.06 * fh;
        eyeDx = 0.40 * fw;
        mouthY = hy + 0.55 * fh;
        chinY = hy + fh;
    }
};

// The face's outline: an ellipse whose lower half narrows to the jaw.
double FaceCover(const Character& c, const Layout& L, double x, double y) {
    const double dy = (y - L.hy) / L.fh;
    const double rx = dy > 0 ? L.fw * (1.0 - (1.0 - c.jaw) * dy * dy) : L.fw;
    return Ellipse(x, y, L.hx, L.hy, std::max(rx, 1.0), L.fh);
}

// Where a beard starts: low over the middle of the face (the moustache), rising along the cheeks
// to the sideburns.
double BeardLine(const Layout& L, double x) {
    const double middle = L.mouthY - 7, side = L.hy + 0.08 * L.fh;
    return middle - (middle - side) * Smooth(0.3, 0.95, std::abs(x - L.hx) / L.fw);
}

// Cover of the hair that shows (above the hairline and down the sides), behind and over the face.
struct HairCover {
    double back = 0; // behind the head: long hair, a bun
    double top = 0;  // over the skull
};

HairCover Hair(const Character& c, const Layout& L, double x, double y) {
    HairCover h;
    const std::string& s = c.hairStyle;
    if (s == "bald") return h;
    const double dx = (x - L.hx) / L.fw;
    const double skull = Ellipse(x, y, L.hx, L.hy - 6, L.fw * 1.08, L.fh * 0.98);
    // The hairline rises with age at the temples and, for the fringe, leaves the crown bare.
    const double recede = s == "fringe" ? 0.0 : 0.12 * Smooth(0.5, 1.0, c.age);
    double line = L.hy - L.fh * (0.50 + recede) + 9.0 * dx * dx;
    if (s == "cropped") line -= 3;
    if (c.woman) line = L.hy - L.fh * 0.52 + 16.0 * dx * dx - 4.0 * std::abs(dx);
    double top = skull * Smooth(line + 1.5, line - 1.5, y);
    // Down the sides to the ears.
    const double sides = skull * Smooth(0.78, 0.9, std::abs(dx)) * Smooth(L.hy + 6, L.hy - 2, y);
    top = std::max(top, sides);
    if (s == "fringe")
        top = sides * 0.9 + skull * Smooth(0.6, 0.95, std::abs(dx)) *
                                Smooth(L.hy - L.fh * 0.1, L.hy - L.fh * 0.3, y);
    h.top = top;
    if (s == "long" || s == "braid")
        h.back = std::max(Ellipse(x, y, L.hx, L.hy + 20, L.fw * 1.3, L.fh * 1.35),
                          Ellipse(x, y, L.hx, L.hy - 4, L.fw * 1.18, L.fh * 1.05));
    if (s == "bun")
        h.back = std::max(Ellipse(x, y, L.hx + 4, L.hy - L.fh - 6, 17, 14),
                          Ellipse(x, y, L.hx, L.hy - 4, L.fw * 1.14, L.fh));
    if (s == "braid")
        h.back = std::max(h.back, Ellipse(x, y, L.hx + L.fw * 1.05, L.hy + 70, 9, 46));
    return h;
}

// Cover of the headwear and whether it frames the face (hood and scarf: the face shows in an
// opening, the cloth falls to the shoulders).
struct HatCover {
    double behind = 0; // drawn behind the head
    double over = 0;   // drawn over the head
    double light = 0.5;
    double band = 0;   // accent band or trim
    double shadow = 0; // shade the brim or hood throws on the face
};

HatCover Hat(const Character& c, const Layout& L, double x, double y, double grain) {
    HatCover h;
    const std::string& s = c.hat;
    const double hx = L.hx, top = L.hy - L.fh, fw = L.fw, fh = L.fh;
    if (s == "turban") {
        // Wound cloth, wider than the head, sitting low on the brow.
        const double cy = L.hy - fh * 0.62, rx = fw * 1.28, ry = fh * 0.62;
        h.over = Ellipse(x, y, hx, cy, rx, ry) * Smooth(L.hy - fh * 0.18, L.hy - fh * 0.28, y);
        const double wind =
            0.5 + 0.5 * std::sin((y - cy) / 3.2 + 1.6 * std::sin((x - hx) / rx * 2.2));
        h.light = 0.2 + 0.65 * Bulge(x, y, hx, cy, rx, ry) - 0.22 * wind * wind;
        h.band = c.Has("jewel") ? Ellipse(x, y, hx, L.hy - fh * 0.42, 5.5, 6.5) : 0.0;
    } else if (s == "helmet") {
        const double cy = L.hy - fh * 0.42, rx = fw * 1.1, ry = fh * 0.78;
        const double dome =
            Ellipse(x, y, hx, cy, rx, ry) * Smooth(L.hy - fh * 0.2, L.hy - fh * 0.3, y);
        const double spike =
            std::abs(x - hx) < 6.0 - (cy - ry - y) * 0.28 && y < cy - ry + 8 && y > cy - ry - 20
                ? 1.0
                : 0.0;
        h.over = std::max(dome, spike * Ellipse(x, y, hx, cy - ry, 8, 24));
        const double metal = Bulge(x, y, hx, cy, rx, ry);
        h.light = 0.15 + 0.7 * metal + 0.5 * std::pow(metal, 12.0);
        h.band = dome * Smooth(L.hy - fh * 0.40, L.hy - fh * 0.34, y);
        if (c.Has("plume")) h.over = std::max(h.over, Ellipse(x, y, hx + 6, cy - ry - 12, 9, 22));
        h.shadow = 0.25 * Smooth(L.hy - fh * 0.3, L.hy - fh * 0.05, y) *
                   Smooth(L.hy + fh * 0.15, L.hy - fh * 0.05, y);
    } else if (s == "hood" || s == "scarf" || s == "headcloth") {
        const bool hood = s == "hood";
        const double outerW = fw * (hood ? 1.5 : 1.32), outerH = fh * (hood ? 1.35 : 1.22);
        const double outer = std::max(Ellipse(x, y, hx, L.hy - 4, outerW, outerH),
                                      Ellipse(x, y, hx, L.hy + fh * 0.9, outerW * 1.12, fh * 0.9));
        // The opening the face looks out of.
        const double openW = fw * (s == "headcloth" ? 1.15 : 1.02),
                     openTop = L.hy - fh * (s == "headcloth" ? 0.42 : 0.62);
        const double opening = Ellipse(x, y, hx, L.hy + fh * 0.15, openW, fh * 1.12) *
                               Smooth(openTop - 2, openTop + 2, y);
        h.behind = outer;
        h.over =
            outer * (1.0 - opening) * Smooth(L.hy + fh * (s == "headcloth" ? 0.5 : 1.6), L.hy, y);
        h.light = 0.18 + 0.6 * Bulge(x, y, hx, L.hy - 4, outerW, outerH) +
                  0.08 * std::sin((x - hx) / 5.0 + 3.0 * grain);
        // A trim along the opening's edge.
        const double edge = Ellipse(x, y, hx, L.hy + fh * 0.15, openW + 5, fh * 1.12 + 5) *
                            (1.0 - opening) * Smooth(openTop - 8, openTop - 3, y);
        h.band = s == "scarf" ? edge * Smooth(L.hy + fh * 0.7, L.hy + fh * 0.4, y) : 0.0;
        if (s == "headcloth") // the cord round the head
            h.band = Ellipse(x, y, hx, openTop - 1, fw * 1.22, 3.2) *
                     Smooth(openTop - 6, openTop - 2, y + 2);
        h.shadow = hood ? 0.5 * Smooth(L.hy + fh * 0.2, L.hy - fh * 0.7, y) : 0.15;
    } else if (s == "widehat") {
        const double brimY = L.hy - fh * 0.46;
        const double crown =
            Ellipse(x, y, hx, brimY - 14, fw * 0.82, 22) * Smooth(brimY + 2, brimY, y);
        const double brim = Ellipse(x, y, hx, brimY, fw * 2.05, 8.5);
        h.over = std::max(crown, brim);
        h.light = 0.2 + 0.6 * (crown > brim ? Bulge(x, y, hx, brimY - 14, fw * 0.82, 22)
                                            : Bulge(x, y, hx, brimY - 20, fw * 2.05, 26));
        h.band = crown * Smooth(brimY - 9, brimY - 6, y) * Smooth(brimY - 1, brimY - 4, y);
        h.shadow = 0.45 * Smooth(L.hy + fh * 0.05, L.hy - fh * 0.2, y);
    } else if (s == "furhat") {
        const double ragged = 3.0 * (grain - 0.5);
        const double bottom = L.hy - fh * 0.38, rim = top - 10;
        const double body = Clamp01((fw * 1.2 + ragged - std::abs(x - hx)) / 1.2) *
                            Clamp01((y - rim - ragged) / 1.2) * Clamp01((bottom - y) / 1.2);
        h.over = std::max(body, Ellipse(x, y, hx, rim + 2, fw * 1.2 + ragged, 9 + ragged));
        h.light =
            0.25 + 0.45 * Bulge(x, y, hx, (rim + bottom) / 2, fw * 1.3, 40) + 0.25 * (grain - 0.5);
        h.band = 0.0;
    } else if (s == "cap") {
        const double cy = L.hy - fh * 0.58;
        const double crown = Ellipse(x, y, hx, cy, fw * 1.08, fh * 0.46) *
                             Smooth(L.hy - fh * 0.30, L.hy - fh * 0.36, y);
        const double peak = Ellipse(x, y, hx - 3, L.hy - fh * 0.33, fw * 0.95, 5);
        h.over = std::max(crown, peak);
        h.light = 0.2 + 0.6 * Bulge(x, y, hx, cy, fw * 1.08, fh * 0.46) - 0.25 * peak;
        h.shadow = 0.3 * Smooth(L.hy + fh * 0.0, L.hy - fh * 0.25, y);
    } else if (s == "tallcap") {
        const double bottom = L.hy - fh * 0.42, capTop = top - 26;
        const double half = fw * (0.86 - 0.16 * Clamp01((bottom - y) / (bottom - capTop)));
        h.over = Clamp01((half - std::abs(x - hx)) / 0.8) * Clamp01((y - capTop) / 0.8) *
                 Clamp01((bottom - y) / 0.8);
        h.light = 0.25 + 0.55 * Clamp01(1.0 - (x - hx + half * 0.6) / (half * 1.6));
        h.band = Stroke(x, y, hx, capTop, hx + fw * 0.9, capTop + 30, 2.2); // the tassel
        h.over = std::max(h.over, h.band);
    } else if (s == "beret") {
        const double cy = L.hy - fh * 0.66;
        h.over = Ellipse(x, y, hx + 9, cy, fw * 1.22, fh * 0.34) *
                 Smooth(L.hy - fh * 0.35, L.hy - fh * 0.42, y);
        h.light = 0.2 + 0.6 * Bulge(x, y, hx + 9, cy, fw * 1.22, fh * 0.34);
    } else if (s == "skullcap") {
        const double cy = L.hy - fh * 0.7;
        h.over = Ellipse(x, y, hx, cy, fw * 0.92, fh * 0.42) *
                 Smooth(L.hy - fh * 0.5, L.hy - fh * 0.56, y);
        h.light = 0.25 + 0.6 * Bulge(x, y, hx, cy, fw * 0.92, fh * 0.42);
        h.band = h.over * Smooth(L.hy - fh * 0.62, L.hy - fh * 0.58, y);
    }
    return h;
}

// The body: shoulders and chest, with the dress's own details.
struct BodyPaint {
    double cover = 0;
    Colour colour;
};

BodyPaint Body(const Character& c, const Layout& L, double x, double y, double folds,
               double grain) {
    BodyPaint b;
    // Tall under the picture's bottom edge, so the sides fall almost straight from the shoulders.
    const double bw = c.woman ? 108 : 124, by = 300 + (c.woman ? 6 : 0), bh = 136;
    b.cover = Ellipse(x, y, 128, by, bw, bh);
    if (b.cover <= 0) return b;
    const double shape = Bulge(x, y, 128, by, bw, bh);
    const double neckY = L.chinY + 20;
    const std::string& d = c.dress;
    Colour cloth = Lit(c.dressColour, 0.12 + 0.7 * shape + 0.1 * folds);
    if (d == "armour") {
        // A breastplate over the chest, a cloak on the shoulders.
        const double plate = Ellipse(x, y, 128, by, bw * 0.55, bh - 32);
        const double metal = Bulge(x, y, 128, by - 14, bw * 0.55, bh - 20);
        const Colour steel =
            Lit(Scale(c.dressAccent, 0.7), 0.05 + 0.45 * metal + 0.7 * std::pow(metal, 14.0));
        cloth = Mix(cloth, steel, plate);
        // rivets along the plate's rim
        const double rim = plate * (1.0 - Ellipse(x, y, 128, by, bw * 0.55 - 4, bh - 36));
        cloth = Mix(cloth, Lit(c.dressAccent, 0.9),
                    0.3 * rim * Smooth(0.6, 0.8, Noise(x / 3.0, y / 3.0, 77)));
    } else if (d == "fur") {
        const double mantle = Smooth(neckY + 40 + 10 * (grain - 0.5), neckY + 30, y);
        const Colour fur = Lit(c.dressAccent, 0.2 + 0.55 * shape + 0.35 * (grain - 0.5));
        cloth = Mix(cloth, fur, mantle);
    } else if (d == "apron") {
        const double apron =
            Clamp01((34 - std::abs(x - 128)) / 1.2) * Smooth(neckY + 14, neckY + 18, y);
        cloth = Mix(cloth, Lit(c.dressAccent, 0.15 + 0.6 * shape + 0.1 * folds), apron);
        const double straps = Stroke(x, y, 100, neckY - 4, 100, neckY + 20, 5) +
                              Stroke(x, y, 156, neckY - 4, 156, neckY + 20, 5);
        cloth = Mix(cloth, Lit(c.dressAccent, 0.3 + 0.4 * shape), Clamp01(straps));
    } else if (d == "coat") {
        // A high collar and lapels, a line of buttons.
        const double lapel =
            Clamp01((18 - std::abs(std::abs(x - 128) - 14 - (y - neckY) * 0.25)) / 6.0) *
            Smooth(neckY - 6, neckY, y);
        cloth = Mix(cloth, Lit(Scale(c.dressAccent, 0.8), 0.15 + 0.5 * shape), 0.4 * lapel);
        for (int k = 0; k < 3; ++k)
            cloth = Mix(cloth, Lit(Colour{0.95, 0.78, 0.42}, 0.9),
                        Ellipse(x, y, 128, neckY + 18 + 16 * k, 2.6, 2.6));
    } else if (d == "gown") {
        // A rounded neckline with an embroidered edge.
        const double neckline = Ellipse(x, y, 128, neckY - 4, 30, 22);
        const double trim = Ellipse(x, y, 128, neckY - 4, 35, 27) * (1.0 - neckline);
        cloth = Mix(cloth, Lit(c.dressAccent, 0.3 + 0.6 * shape + 0.2 * (grain - 0.5)), trim);
        cloth =
            Mix(cloth, Lit(c.skin, 0.35 + 0.5 * Bulge(x, y, 128, neckY - 10, 40, 30)), neckline);
    } else { // robe
        // The robe wraps over the chest: its edges run from the neck to a V.
        const double band = std::max(Stroke(x, y, 128 - 30, neckY - 10, 128 + 4, neckY + 34, 7),
                                     Stroke(x, y, 128 + 30, neckY - 10, 128 - 4, neckY + 34, 7));
        cloth = Mix(cloth, Lit(c.dressAccent, 0.3 + 0.5 * shape), band);
        // a sash across the chest
        const double sash = Clamp01((7 - std::abs((y - neckY - 34) - 0.55 * (x - 128))) / 1.2);
        cloth = Mix(cloth, Lit(c.dressAccent, 0.2 + 0.5 * shape + 0.1 * folds), 0.8 * sash);
    }
    if (c.Has("epaulettes"))
        for (double side : {-1.0, 1.0}) {
            const double e = Ellipse(x, y, 128 + side * 74, neckY + 8, 26, 10);
            const double fringe =
                Ellipse(x, y, 128 + side * 74, neckY + 15, 27, 9) * (0.5 + 0.5 * std::sin(x * 1.3));
            cloth = Mix(cloth,
                        Lit(Colour{0.92, 0.72, 0.34},
                            0.3 + 0.6 * Bulge(x, y, 128 + side * 74, neckY + 8, 26, 10)),
                        std::max(e, 0.8 * fringe));
        }
    if (c.Has("chain")) {
        // A chain of office: links round the shoulders, a medallion on the chest.
        const double arc = std::abs(std::hypot((x - 128) / 1.25, y - (neckY - 40)) - 72);
        const double links = arc < 3.5 && y > neckY - 4 ? 0.6 + 0.4 * std::sin(x * 0.9) : 0.0;
        cloth = Mix(cloth, Lit(Colour{0.95, 0.76, 0.36}, 0.9), links);
        cloth = Mix(cloth,
                    Lit(Colour{0.95, 0.76, 0.36}, 0.3 + 0.7 * Bulge(x, y, 128, neckY + 34, 9, 10)),
                    Ellipse(x, y, 128, neckY + 34, 9, 10));
    }
    b.colour = cloth;
    return b;
}

struct Painted {
    Colour colour;
    double alpha = 0;
};

Painted PaintPixel(const Character& c, const Layout& L, double x, double y) {
    const double grain = Noise(x / 1.6, y / 1.6, 5);
    const double folds = std::sin(x / 9.0 + 2.5 * Noise(x / 40.0, y / 30.0, 9)) * 0.5;
    const double age = c.age;

    // The sky: violet above, the glow of the low sun below, thin streaks of cloud.
    const Colour skyTop{0.27, 0.20, 0.36}, skyMid{0.70, 0.42, 0.44}, skyLow{0.99, 0.70, 0.40};
    const double t = y / 256.0;
    Colour col = t < 0.55 ? Mix(skyTop, skyMid, t / 0.55) : Mix(skyMid, skyLow, (t - 0.55) / 0.45);
    const double streak = Noise(x / 40.0, y / 4.0, 31) * Smooth(0.1, 0.5, t) * Smooth(0.8, 0.5, t);
    col = Mix(col, Colour{0.96, 0.66, 0.56}, 0.35 * Smooth(0.55, 0.85, streak));
    const double sunX = 20 + 216 * c.sun, sunY = 196;
    col = Mix(col, Colour{1.0, 0.88, 0.58}, 0.55 * Ellipse(x, y, sunX, sunY, 58, 58, 40.0));
    col = Mix(col, Colour{1.0, 0.94, 0.72}, Ellipse(x, y, sunX, sunY, 20, 20, 1.0));
    const Colour sky = col;

    double alpha = 0;
    auto put = [&](const Colour& p, double cover) {
        col = Mix(col, p, cover);
        alpha = std::max(alpha, cover);
    };

    // Behind the head: long hair, a hood's back.
    const HairCover hair = Hair(c, L, x, y);
    const Colour hairColour = Grey(c.hair, Smooth(0.45, 0.95, age));
    // Strands fall from the crown: light and shade run along them.
    const double fall = std::atan2(y - (L.hy - L.fh * 1.2), x - L.hx);
    const double strand = 2.0 * Noise(fall * 40.0, std::hypot(x - L.hx, y - L.hy) / 14.0, 17) - 1.0;
    const double hairLight = 0.15 + 0.6 * Bulge(x, y, L.hx, L.hy - 8, L.fw * 1.3, L.fh * 1.2) +
                             0.04 * strand + 0.05 * (grain - 0.5);
    const HatCover hat = Hat(c, L, x, y, grain);
    Colour hatColour = Lit(c.hatColour, hat.light);
    if (c.hat == "furhat") hatColour = Lit(c.hatColour, hat.light + 0.2 * (grain - 0.5));
    put(hatColour, hat.behind);
    put(Lit(hairColour, hairLight), hair.back);

    // Body, neck, ears, face.
    const BodyPaint body = Body(c, L, x, y, folds, grain);
    const double neckW = c.woman ? 17 : 21;
    put(Lit(c.skin, 0.1 + 0.6 * Bulge(x, y, L.hx, L.chinY + 8, neckW, 28) *
                              Smooth(L.chinY - 4, L.chinY + 10, y)),
        Ellipse(x, y, L.hx, L.chinY + 10, neckW, 28));
    put(body.colour, body.cover);
    if (c.hat != "hood" && c.hat != "scarf")
        for (double side : {-1.0, 1.0}) {
            const double ex = L.hx + side * (L.fw - 2), ey = L.hy + 3;
            put(Lit(Scale(c.skin, 0.92), 0.05 + 0.45 * Bulge(x, y, ex, ey, 5.5, 10)),
                Ellipse(x, y, ex, ey, 5.5, 10));
            if (c.Has("earrings"))
                put(Lit(Colour{0.98, 0.80, 0.40}, 0.5 + 0.5 * Bulge(x, y, ex, ey + 14, 3.5, 3.5)),
                    Ellipse(x, y, ex, ey + 15, 3.5, 3.5));
        }
    if (c.hairStyle == "long") // hair over the shoulders in front
        for (double side : {-1.0, 1.0})
            put(Lit(hairColour, hairLight),
                Ellipse(x, y, L.hx + side * L.fw * 1.05, L.hy + 52, 13, 48) *
                    Smooth(L.hy - 10, L.hy + 4, y));

    const double face = FaceCover(c, L, x, y);
    if (face > 0) {
        const double fx = L.hx, fy = L.hy;
        double light = 0.08 + 0.85 * Bulge(x, y, fx, fy, L.fw, L.fh);
        // Brow ridge and cheekbones catch the light, the sockets and under the nose fall in shade.
        light -= 0.25 * Clamp01(Ellipse(x, y, fx - L.eyeDx, L.eyeY, 11, 6, 4) +
                                Ellipse(x, y, fx + L.eyeDx, L.eyeY, 11, 6, 4));
        light += 0.12 * Clamp01(Ellipse(x, y, fx - L.fw * 0.5, fy + L.fh * 0.22, 10, 7, 5) +
                                Ellipse(x, y, fx + L.fw * 0.5, fy + L.fh * 0.22, 10, 7, 5));
        Colour skin = Lit(c.skin, light);
        // Warm cheeks.
        skin = Mix(skin, Lit(Colour{0.86, 0.42, 0.36}, light),
                   0.18 * (c.woman ? 1.4 : 1.0) *
                       Clamp01(Ellipse(x, y, fx - L.fw * 0.5, fy + L.fh * 0.3, 11, 8, 8) +
                               Ellipse(x, y, fx + L.fw * 0.5, fy + L.fh * 0.3, 11, 8, 8)));
        // Age: lines across the brow, at the eyes' corners and from nose to mouth, a hollow cheek.
        if (age > 0.35) {
            const double a = Smooth(0.35, 0.9, age);
            double lines = 0;
            for (int k = 0; k < 3; ++k)
                lines += Stroke(x, y, fx - 16, fy - L.fh * 0.35 - 5 * k + 1.5 * std::sin(x / 7.0),
                                fx + 16, fy - L.fh * 0.35 - 5 * k - 1.5 * std::sin(x / 7.0), 1.1) *
                         (1.0 - std::abs(x - fx) / 22);
            for (double side : {-1.0, 1.0}) {
                const double ex = fx + side * (L.eyeDx + 8);
                for (int k = 0; k <= 1; ++k)
                    lines += 0.6 * Stroke(x, y, ex, L.eyeY + k * 2.5, ex + side * 5,
                                          L.eyeY + k * 4.5 - 1, 0.8);
                lines += Stroke(x, y, fx + side * 9, fy + L.fh * 0.25, fx + side * 14,
                                fy + L.fh * 0.55, 1.3);
                lines += 0.6 * Stroke(x, y, fx + side * (L.eyeDx - 5), L.eyeY + 7,
                                      fx + side * (L.eyeDx + 5), L.eyeY + 7, 1.2);
            }
            skin = Mix(skin, Lit(Scale(c.skin, 0.62), light * 0.7), 0.55 * a * Clamp01(lines));
        }
        // Eyes: a shaded socket, the white, the iris and a glint of the sun.
        for (double side : {-1.0, 1.0}) {
            const double ex = fx + side * L.eyeDx, ey = L.eyeY;
            if (side < 0 && c.Has("eyepatch")) continue;
            const double ew = c.woman ? 6.2 : 5.6, eh = (c.woman ? 3.0 : 2.5) * (1.0 - 0.2 * age);
            const double eye = Ellipse(x, y, ex, ey, ew, eh, 0.5);
            skin = Mix(skin, Lit(Colour{0.92, 0.88, 0.84}, 0.6), eye);
            skin = Mix(skin, Lit(c.eyes, 0.55), eye * Ellipse(x, y, ex + 0.6, ey, 2.7, 2.7, 0.5));
            skin = Mix(skin, Colour{0.05, 0.03, 0.03},
                       eye * Ellipse(x, y, ex + 0.6, ey, 1.2, 1.2, 0.4));
            skin = Mix(skin, Colour{1.0, 0.95, 0.85},
                       0.8 * Ellipse(x, y, ex - 0.6, ey - 0.8, 0.7, 0.7, 0.3));
            // the upper lid's line and, for women, lashes
            const double lid = Clamp01(Ellipse(x, y, ex, ey - 0.6, ew + 0.8, eh + 1.2, 0.5) - eye);
            skin = Mix(skin, Lit(Scale(c.skin, 0.35), 0.3),
                       (c.woman ? 0.9 : 0.6) * lid * (y < ey ? 1.0 : 0.3));
        }
        // Brows, in the hair's colour.
        const Colour browColour = Lit(Grey(c.hair, Smooth(0.55, 1.0, age) * 0.8), 0.3);
        for (double side : {-1.0, 1.0}) {
            const double bx = fx + side * L.eyeDx, byy = L.eyeY - 8.5;
            const double thick = (c.woman ? 1.6 : 2.6) * c.brow;
            // An arch, highest a little outside the eye's middle.
            const double b = std::max(Stroke(x, y, bx - side * 8, byy + 0.5, bx + side * 2,
                                             byy - (c.woman ? 2.2 : 1.2), thick),
                                      Stroke(x, y, bx + side * 2, byy - (c.woman ? 2.2 : 1.2),
                                             bx + side * 9, byy + 1.2, thick * 0.85));
            skin = Mix(skin, browColour, 0.85 * b);
        }
        // Nose: the lit ridge on the sun's side, the shade on the other, the nostrils.
        const double nl = 13.0 * c.nose, nw = 5.0 * c.nose;
        const double tipY = L.eyeY + 6 + nl;
        skin = Mix(skin, Lit(c.skin, 0.95),
                   0.45 * Stroke(x, y, fx - 1.2, L.eyeY + 3, fx - 1.8, tipY - 2, 2.2));
        skin = Mix(skin, Lit(c.skin, 0.1),
                   0.22 * Stroke(x, y, fx + 3.0, L.eyeY + 5, fx + nw * 0.8, tipY - 1, 3.0));
        skin = Mix(skin, Lit(c.skin, 0.85),
                   0.35 * Ellipse(x, y, fx - 0.5, tipY - 1, nw * 0.6, 3.5, 2.0));
        skin = Mix(skin, Lit(Scale(c.skin, 0.4), 0.15),
                   0.7 * Clamp01(Ellipse(x, y, fx - nw * 0.55, tipY + 1.5, 2.0, 1.3) +
                                 Ellipse(x, y, fx + nw * 0.55, tipY + 1.5, 2.0, 1.3)));
        // Mouth: lips, a darker parting line, the shadow under the lower lip.
        const double mw = c.woman ? 10.5 : 11.5;
        const Colour lipColour = c.woman ? Colour{0.72, 0.30, 0.30} : Scale(c.skin, 0.82);
        const double upper = Ellipse(x, y, fx, L.mouthY - 1.3, mw, c.woman ? 2.6 : 1.8);
        const double lower = Ellipse(x, y, fx, L.mouthY + 1.6, mw * 0.8, c.woman ? 3.2 : 2.4);
        skin = Mix(skin, Lit(lipColour, 0.25 + 0.4 * light), 0.85 * Clamp01(upper + lower));
        skin =
            Mix(skin, Lit(Scale(c.skin, 0.35), 0.1),
                (c.woman ? 0.45 : 0.8) * Stroke(x, y, fx - mw * 0.9, L.mouthY + 0.3, fx + mw * 0.9,
                                                L.mouthY + 0.3, c.woman ? 0.7 : 1.0));
        skin = Mix(skin, Lit(c.skin, 0.05), 0.25 * Ellipse(x, y, fx, L.mouthY + 6, 8, 2.5, 2.0));
        if (c.Has("scar"))
            skin = Mix(skin, Lit(Colour{0.86, 0.58, 0.50}, 0.8),
                       0.45 * Stroke(x, y, fx + 15, L.eyeY + 8, fx + 24, L.eyeY + 26, 1.0));
        if (c.Has("soot"))
            skin = Mix(skin, Lit(Colour{0.22, 0.18, 0.17}, 0.3),
                       0.22 * Smooth(0.5, 0.9, Noise(x / 10.0, y / 10.0, 55)) *
                           Smooth(L.hy - L.fh * 0.5, L.hy, y));
        // Stubble or the shadow of a shaven beard.
        const double jawArea = Smooth(BeardLine(L, x) - 2, BeardLine(L, x) + 4, y);
        if (!c.woman && c.beardStyle != "none")
            skin = Mix(skin, Lit(Scale(c.beard, 0.9), light * 0.7),
                       jawArea * (c.beardStyle == "stubble" ? 0.3 + 0.2 * grain : 0.15));
        put(skin, face);
    }

    // Beard and moustache.
    if (!c.woman && c.beardStyle != "none" && c.beardStyle != "stubble") {
        const std::string& s = c.beardStyle;
        const Colour beardColour = Grey(c.beard, Smooth(0.45, 0.9, age));
        double cover = 0;
        const double fx = L.hx;
        const double mous =
            std::max(Ellipse(x, y, fx, L.mouthY - 4.2, 13, 3.8),
                     std::max(Stroke(x, y, fx - 12, L.mouthY - 4, fx - 15, L.mouthY + 5, 3.2),
                              Stroke(x, y, fx + 12, L.mouthY - 4, fx + 15, L.mouthY + 5, 3.2)));
        cover = mous;
        if (s == "goatee")
            cover = std::max(cover, Ellipse(x, y, fx, L.chinY - 4, 9, 8) *
                                        (1.0 - Ellipse(x, y, fx, L.mouthY + 1, 10, 3.5)));
        if (s == "short" || s == "full" || s == "long") {
            const double reach = s == "short" ? 8 : s == "full" ? 22 : 58;
            const double line = BeardLine(L, x) + (s == "short" ? 4 : 0);
            const double jaw =
                FaceCover(c, L, x, y) * Smooth(line - 1, line + 4 + 3 * Noise(x / 3.0, 0.5, 8), y);
            const double chin = Ellipse(x, y, fx, L.chinY - 4 + reach * 0.45,
                                        L.fw * (s == "long" ? 0.78 : 0.86), 10 + reach * 0.6, 1.5);
            const double mouth = Ellipse(x, y, fx, L.mouthY + 0.4, 10.5, 3.4);
            cover = std::max(cover, std::max(jaw, chin) * (1.0 - mouth));
        }
        if (s == "moustache" && c.Has("whiskers"))
            for (double side : {-1.0, 1.0})
                cover = std::max(cover, Ellipse(x, y, fx + side * (L.fw - 3), L.hy + 14, 7, 16) *
                                            FaceCover(c, L, x, y));
        // Strands: light along the hair's fall.
        const double strands = Noise(x / 1.5, y / 9.0, 61) - 0.5;
        const double light = 0.15 + 0.55 * Bulge(x, y, fx, L.chinY - 10, L.fw, 40) + 0.14 * strands;
        put(Lit(beardColour, light), cover * (0.94 + 0.12 * strands));
    }

    // Hair over the skull, then the headwear.
    if (c.hat != "hood" && c.hat != "scarf" && c.hat != "headcloth")
        put(Lit(hairColour, hairLight),
            hair.top * (c.hat == "none" ? 1.0
                                        : Smooth(L.hy - L.fh * 0.3, L.hy - L.fh * 0.2, y) +
                                              Smooth(0.85, 0.95, std::abs(x - L.hx) / L.fw)));
    if (hat.shadow > 0 && FaceCover(c, L, x, y) > 0)
        col = Mix(col, Lit(Scale(c.skin, 0.5), 0.05),
                  hat.shadow * FaceCover(c, L, x, y) * (1.0 - hat.over));
    put(hatColour, hat.over);
    if (hat.band > 0) {
        Colour accent = Lit(c.hatAccent, 0.35 + 0.6 * hat.light);
        if (c.hat == "turban") // the jewel glints
            accent = Mix(accent, Colour{1, 0.95, 0.8},
                         Ellipse(x, y, L.hx - 1.5, L.hy - L.fh * 0.42 - 2, 1.5, 1.5));
        put(accent, hat.band * std::max(hat.over, hat.behind > 0 ? hat.band : 0.0));
    }

    // Spectacles and goggles.
    if (c.Has("spectacles"))
        for (double side : {-1.0, 1.0}) {
            const double ex = L.hx + side * L.eyeDx, ey = L.eyeY + 1;
            const double ring =
                Ellipse(x, y, ex, ey, 9.5, 7.5) * (1.0 - Ellipse(x, y, ex, ey, 8.2, 6.2));
            col = Mix(col, Colour{0.98, 0.90, 0.70},
                      0.25 * Ellipse(x, y, ex - 3, ey - 3, 2.5, 1.5, 1.5));
            put(Lit(Colour{0.55, 0.45, 0.30}, 0.8), ring);
            if (side < 0)
                put(Lit(Colour{0.55, 0.45, 0.30}, 0.8),
                    Stroke(x, y, L.hx - 4, ey - 2, L.hx + 4, ey - 2, 1.5));
        }
    if (c.Has("goggles"))
        for (double side : {-1.0, 1.0}) {
            const double gx = L.hx + side * 15, gy = L.hy - L.fh * 0.52;
            put(Lit(Colour{0.35, 0.28, 0.22}, 0.5),
                Stroke(x, y, L.hx - L.fw * 1.05, gy + 2, L.hx + L.fw * 1.05, gy + 2, 4));
            put(Lit(Colour{0.62, 0.50, 0.30}, 0.3 + 0.6 * Bulge(x, y, gx, gy, 10, 8)),
                Ellipse(x, y, gx, gy, 10, 8));
            put(Lit(Colour{0.30, 0.45, 0.42}, 0.6), Ellipse(x, y, gx, gy, 7, 5.5));
            col = Mix(col, Colour{0.95, 0.92, 0.8}, Ellipse(x, y, gx - 2.5, gy - 2, 2, 1.2));
        }
    if (c.Has("eyepatch")) {
        put(Lit(Colour{0.10, 0.08, 0.07}, 0.4), Ellipse(x, y, L.hx - L.eyeDx, L.eyeY + 1, 9, 7.5));
        put(Lit(Colour{0.10, 0.08, 0.07}, 0.4),
            Stroke(x, y, L.hx - L.fw * 1.02, L.eyeY - 14, L.hx + L.fw * 1.02, L.eyeY - 24, 2.2) *
                FaceCover(c, L, x, y));
    }

    // The rim of light along the edges that face the sun (the picture's left).
    auto reach = [&](double step) {
        const double sx = x - step, sy = y + step * 0.2;
        const HairCover h2 = Hair(c, L, sx, sy);
        const HatCover t2 = Hat(c, L, sx, sy, grain);
        return std::max({FaceCover(c, L, sx, sy), h2.back, h2.top, t2.behind, t2.over,
                         Body(c, L, sx, sy, folds, grain).cover,
                         Ellipse(sx, sy, L.hx, L.chinY + 10, neckW, 28)});
    };
    const double rim = alpha * (0.6 * (1.0 - reach(1.5)) + 0.4 * (1.0 - reach(3.0)));
    col = Mix(col, Colour{1.0, 0.80, 0.52}, 0.55 * rim);

    // Brushwork: short strokes across the picture lighten and darken the paint a little.
    const double brush = Noise(x / 5.0 + y / 17.0, y / 1.8, 91) - 0.5;
    col = Scale(col, 1.0 + 0.07 * brush);
    col.a = 1.0;

    Painted out;
    out.alpha = alpha;
    // Where the figure's edge is partly clear, keep the figure's own colour: the page's backdrop
    // shows through the alpha, not a fringe of this sky.
    if (alpha > 0.02 && alpha < 1.0) {
        const double a = alpha;
        col = {(col.r - (1 - a) * sky.r) / a, (col.g - (1 - a) * sky.g) / a,
               (col.b - (1 - a) * sky.b) / a, 1.0};
    }
    out.colour = col;
    return out;
}

picture::Canvas Paint(const Character& c) {
    picture::Canvas canvas(kSize, kSize);
    const Layout L(c);
    std::vector<double> alpha(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Painted p = PaintPixel(c, L, 128 + ((x + 0.5) / kUnit - 128) / c.zoom,
                                         150 + ((y + 0.5) / kUnit - 150) / c.zoom);
            Colour& q = canvas.At(x, y);
            q = p.colour;
            q.a = p.alpha;
        }
    // Clear texels next to the figure take a neighbour's colour, so filtering at the outline
    // blends the figure into the backdrop and never into the painted sky.
    picture::Canvas out = canvas;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (canvas.At(x, y).a > 0.02) continue;
            const Colour* best = nullptr;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
                    const Colour& n = canvas.At(nx, ny);
                    if (n.a > 0.5 && (!best || n.a > best->a)) best = &n;
                }
            if (best) out.At(x, y) = {best->r, best->g, best->b, 0.0};
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_heads <data dir> <stage dir>\n");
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
    for (const Character& c : characters)
        ok = picture::SaveBmp(argv[2], "Heads/" + c.name + ".BMP", Paint(c), true) && ok;
    if (!ok) {
        std::fprintf(stderr, "gen_heads: could not write the portraits\n");
        return 1;
    }
    return 0;
}
