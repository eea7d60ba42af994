#include "figure.h"

namespace heads {

namespace {

constexpr double kPi = 3.14159265358979323846;

Colour Mul3(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, 1}; }

bool FramesFace(const Character& c) {
    return c.hat == "hood" || c.hat == "scarf" || c.hat == "headcloth" || c.hat == "veil";
}

Colour HairColour(const Character& c) { return Grey(c.hair, Smooth(0.45, 0.95, c.age)); }

// ---- the head ------------------------------------------------------------------------------------

// Half the head's width at v (-1 the crown, 1 the chin's tip), as a share of the face's half width:
// the dome of the skull, the temples, the cheekbones, the jaw's corner and the chin.
double HalfWidth(const Character& c, double v) {
    const double temple = 0.90, cheek = 0.95 + 0.07 * (c.cheeks - 1.0);
    const double jaw = cheek * (0.50 + 0.50 * c.jaw);
    const double chin = std::clamp(0.40 + 0.18 * (c.chin - 1.0) + 0.25 * (c.jaw - 0.8), 0.22, 0.7);
    if (v < -0.30) {
        const double t = (v + 0.30) / 0.72;
        return temple * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    if (v < 0.10) return Lerp(temple, cheek, Smooth(-0.30, 0.10, v));
    if (v < 0.62) return Lerp(cheek, jaw, Smooth(0.10, 0.62, v));
    const double t = Clamp01((v - 0.62) / 0.38);
    const double w = Lerp(jaw, chin, Smooth(0.0, 1.0, t));
    return w * std::sqrt(std::max(0.0, 1.0 - std::pow(t, 3.0)));
}

struct FacePoint {
    double u, v;  // across the face -1..1 (left to right), down it -1..1
    double cover; // of the head's outline
    double base;  // height of the head's rounded mass
};

FacePoint Face(const Character& c, const Layout& L, double x, double y) {
    FacePoint p;
    p.u = (x - L.hx) / L.fw;
    p.v = (y - L.hy) / L.fh;
    const double w = std::max(HalfWidth(c, p.v), 1e-3);
    const double s = p.u / w;
    p.cover = Clamp01((w - std::abs(p.u)) * L.fw / 0.8 + 0.5) * Clamp01(w * L.fw / 0.8) *
              Clamp01((1.0 - p.v) * L.fh / 0.8);
    const double across = std::sqrt(std::max(0.0, 1.0 - s * s));
    const double along = std::sqrt(std::max(0.0, 1.0 - 0.3 * p.v * p.v));
    p.base = 0.95 * L.fw * std::pow(across, 0.85) * along;
    return p;
}

// The eye's opening: 1 inside the almond, with its share of the lid's line.
struct EyeShape {
    double open = 0; // inside the opening
    double du = 0;   // across the eye, -1 inner .. 1 outer
    double rise = 0; // 0 at the lower lid .. 1 at the upper
    double lash = 0; // along the upper lid's edge
    double crease = 0;
};

EyeShape Eye(const Character& c, const Layout& L, double u, double v, double side) {
    EyeShape e;
    const double ex = side * L.eyeDx / L.fw, ey = (L.eyeY - L.hy) / L.fh;
    const double ew = c.woman ? 0.155 : 0.148;
    const double eh = (c.woman ? 0.074 : 0.066) * (1.0 - 0.12 * c.age);
    e.du = (u - ex) / ew * side;
    const double shape = std::pow(std::max(0.0, 1.0 - e.du * e.du), 0.75);
    // The upper lid peaks a little inside the middle; the lower lid is flatter.
    const double top = ey - eh * shape * (1.0 + 0.15 * (1.0 - e.du)) / 1.15;
    const double bottom = ey + eh * 0.75 * shape;
    const double soft = 0.012;
    e.open = Clamp01((v - top) / soft + 0.5) * Clamp01((bottom - v) / soft + 0.5) *
             Clamp01((bottom - top) / soft - 0.5);
    e.rise = Clamp01((bottom - v) / std::max(bottom - top, 1e-4));
    const double lashW = c.woman ? 0.024 : 0.016;
    e.lash = Clamp01(1.0 - std::abs(v - top + 0.004) / lashW) * Smooth(-1.15, -0.85, e.du) *
             Smooth(1.25, 0.9, e.du);
    e.crease = Clamp01(1.0 - std::abs(v - (top - 0.05 - 0.02 * c.age)) / 0.012) *
               Smooth(-1.1, -0.6, e.du) * Smooth(1.2, 0.8, e.du);
    return e;
}

Surf Ears(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Skin;
    if (FramesFace(c)) return s;
    for (double side : {-1.0, 1.0}) {
        const double ex = L.hx + side * (HalfWidth(c, 0.05) * L.fw + 1.5), ey = L.hy + 0.06 * L.fh;
        const double rx = 0.16 * L.fw, ry = 0.30 * L.fh;
        const double cover = Ellipse(x, y, ex, ey, rx, ry);
        if (cover <= s.cover) continue;
        s.cover = cover;
        s.height = Dome(x, y, ex, ey, rx * 1.1, ry * 1.05, 0.35 * L.fw);
        // the bowl of the ear
        const double bowl = Bell(x, y, ex + side * 0.1 * rx, ey - 0.1 * ry, 0.45 * rx, 0.5 * ry);
        s.height -= 3.0 * L.k * bowl;
        s.hollow = 0.5 * bowl;
        s.albedo = Mix(c.skin, Colour{0.86, 0.42, 0.36}, 0.22);
        if (c.Has("earrings")) {
            const double ring = Ellipse(x, y, ex, ey + ry + 3.5, 3.6, 3.6);
            if (ring > 0.02) {
                s.cover = std::max(s.cover, ring);
                s.height = std::max(s.height, Dome(x, y, ex, ey + ry + 3.5, 3.6, 3.6, 4.0));
                s.albedo = Mix(s.albedo, Colour{0.95, 0.74, 0.34}, ring);
                s.stuff = ring > 0.5 ? Stuff::Gold : Stuff::Skin;
            }
        }
    }
    return s;
}

Surf Head(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Skin;
    const FacePoint f = Face(c, L, x, y);
    if (std::abs(f.u) > 1.25 || std::abs(f.v) > 1.2) return s; // well clear of the head
    s.cover = f.cover;
    const double u = f.u, v = f.v, k = L.k, age = c.age;
    const double eyeV = (L.eyeY - L.hy) / L.fh, mouthV = (L.mouthY - L.hy) / L.fh;
    const double tipV = (L.tipY - L.hy) / L.fh;
    double h = f.base;
    Colour skin = c.skin;
    // Mottled skin: golden on the brow, ruddy across the cheeks and nose, cooler on the jaw.
    skin = Scale(skin, 0.97 + 0.06 * Noise2(x / 4.0, y / 4.0, 3));
    skin = Mix(skin, Mul3(skin, Colour{1.06, 1.02, 0.86}), Smooth(-0.1, -0.5, v));
    skin = Mix(skin, Mul3(skin, Colour{0.92, 0.95, 1.06}), Smooth(0.45, 0.8, v));
    double hollow = 0;
    for (double side : {-1.0, 1.0}) {
        const double ex = side * L.eyeDx / L.fw;
        h -= 2.6 * k * Bell(u, v, ex, eyeV + 0.01, 0.20, 0.12);                    // socket
        h += 2.4 * k * c.brow * Bell(u, v, side * 0.36, eyeV - 0.16, 0.26, 0.065); // brow ridge
        h += 2.6 * k * c.cheeks * Bell(u, v, side * 0.50, 0.14, 0.22, 0.10);       // cheekbone
        const double gaunt = std::max(0.0, 1.1 - c.lean) + 0.5 * age;
        h -= 2.2 * k * gaunt * Bell(u, v, side * 0.52, 0.44, 0.16, 0.14); // hollow cheek
        h -= 1.2 * k * Bell(u, v, side * 0.80, -0.32, 0.10, 0.16);        // temple
        h += 1.2 * k * std::max(0.0, c.lean - 0.9) * Bell(u, v, side * 0.42, 0.36, 0.2, 0.16);
        h -= 0.7 * k * Bell(u, v, side * 0.2, mouthV - 0.012, 0.03, 0.03); // mouth corner
        if (age > 0.5)                                                     // jowls
            h += 2.0 * k * (age - 0.5) * Bell(u, v, side * 0.46, 0.74, 0.12, 0.12);
        // Under the eye: a soft bag with age, and the crease beneath it.
        h += 1.0 * k * age * Bell(u, v, ex, eyeV + 0.11, 0.13, 0.035);
        // The fold from the nose's wing to the mouth's corner deepens with age.
        double along = 0;
        const double d =
            Segment(u, v, side * 0.13 * c.nose, tipV + 0.03, side * 0.24, mouthV + 0.1, &along);
        const double fold = std::exp(-(d / 0.03) * (d / 0.03)) * (0.4 + 0.6 * (1.0 - along));
        h -= (0.5 + 2.4 * age) * k * fold;
        hollow += (0.1 + 0.35 * age) * fold;
        // The eyeball under the lids.
        const EyeShape e = Eye(c, L, u, v, side);
        const double ball = Dome(u, v, ex, eyeV + 0.005, 0.15, 0.11, 1.0);
        h += 2.4 * k * ball;
        h += 0.8 * k * Bell(u, v, ex, eyeV - 0.075, 0.12, 0.025); // the upper lid
        hollow += 0.5 * e.crease;
    }
    // The nose: a ridge widening down to the tip, the wings and the nostrils.
    {
        double t = 0;
        const double d = Segment(u, v, 0, eyeV - 0.02, 0, tipV - 0.04, &t);
        const double width = (0.05 + 0.05 * t) * std::sqrt(c.nose);
        h += k * c.nose * (1.2 + 4.6 * std::pow(t, 1.3)) * std::exp(-(d / width) * (d / width));
        h += 3.0 * k * c.nose * Bell(u, v, 0, tipV - 0.015, 0.085 * std::sqrt(c.nose), 0.06);
        for (double side : {-1.0, 1.0}) {
            h += 2.0 * k * Bell(u, v, side * 0.1 * c.nose, tipV + 0.02, 0.06, 0.045);
            const double nostril = Bell(u, v, side * 0.055 * c.nose, tipV + 0.058, 0.03, 0.016);
            h -= 1.6 * k * nostril;
            hollow += 0.7 * nostril;
        }
        h += 1.0 * k * Bell(u, v, 0, eyeV - 0.15, 0.12, 0.08); // between the brows
    }
    // Mouth and chin.
    const double lipW = c.woman ? 0.23 : 0.22;
    h += 1.3 * k * Bell(u, v, 0, mouthV - 0.05, 0.17, 0.05); // above the lip
    const double upperLip = Bell(u, v, 0, mouthV - 0.022, lipW * 0.9, 0.022);
    const double lowerLip = Bell(u, v, 0, mouthV + 0.035, lipW * 0.72, c.woman ? 0.034 : 0.028);
    h += 1.2 * k * upperLip + 2.0 * k * lowerLip;
    const double parting = std::exp(-std::pow((v - mouthV - 0.004 * std::cos(u * 9)) / 0.008, 2)) *
                           Smooth(lipW * 1.05, lipW * 0.6, std::abs(u));
    h -= 1.0 * k * parting;
    hollow += 0.5 * parting;
    h -= 1.1 * k * Bell(u, v, 0, mouthV + 0.12, 0.11, 0.035); // under the lower lip
    h += 2.6 * k * Bell(u, v, 0, 0.86, 0.18 * c.chin, 0.09);  // the chin's ball
    // Lines across the brow with age.
    if (age > 0.3) {
        double lines = 0;
        for (int n = 0; n < 3; ++n) {
            const double lv = eyeV - 0.30 - 0.07 * n + 0.015 * std::sin(u * 6 + n);
            lines += std::exp(-std::pow((v - lv) / 0.011, 2));
        }
        lines *= Smooth(0.55, 0.2, std::abs(u)) * Smooth(0.3, 0.9, age);
        h -= 0.6 * k * lines;
        hollow += 0.25 * lines;
    }
    s.height = h;
    s.hollow = hollow;

    // Colour: warm cheeks, nose and lips, a shade of beard on shaven men, the eyes and brows.
    const Colour blush{0.85, 0.40, 0.36};
    double flush = 0;
    for (double side : {-1.0, 1.0}) flush += Bell(u, v, side * 0.44, 0.26, 0.18, 0.14);
    flush = 0.16 * flush * (c.woman ? 1.4 : 1.0) + 0.14 * Bell(u, v, 0, tipV, 0.1, 0.08);
    skin = Mix(skin, blush, flush);
    skin = Scale(skin, 1.0 + 0.04 * Smooth(-0.2, -0.6, v)); // the brow catches more light
    if (!c.woman && c.beardStyle != "none") {
        const double jawArea = Smooth(mouthV - 0.25, mouthV - 0.05, v) *
                                   Smooth(0.98, 0.8, std::abs(u) / std::max(HalfWidth(c, v), 0.1)) +
                               Smooth(0.2, 0.35, v) * Smooth(0.6, 0.75, std::abs(u));
        const double amount = c.beardStyle == "stubble" ? 0.45 : 0.2;
        skin = Mix(skin, Scale(c.beard, 0.8),
                   Clamp01(jawArea) * amount * (0.7 + 0.3 * Noise(x / 0.8, y / 0.8, 21)));
    } else if (!c.woman) {
        const double jawArea = Smooth(mouthV - 0.2, mouthV, v) * Smooth(0.25, 0.5, v + 0.1);
        skin = Mix(skin, Colour{0.45, 0.40, 0.46}, 0.10 * jawArea);
    }
    // Lips.
    const double lips =
        Clamp01(Smooth(0.6, 0.9, upperLip + lowerLip) * Smooth(lipW, lipW * 0.75, std::abs(u)));
    const Colour lipColour = c.woman ? Colour{0.70, 0.28, 0.28} : Mix(c.skin, blush, 0.35);
    skin = Mix(skin, Scale(lipColour, 0.9), lips * (c.woman ? 0.85 : 0.5));
    s.gloss = 0.25 * lips * Smooth(mouthV, mouthV + 0.04, v);
    // Darker round the eyes.
    for (double side : {-1.0, 1.0})
        skin = Mix(skin, Scale(c.skin, 0.72),
                   0.12 * Bell(u, v, side * L.eyeDx / L.fw, eyeV, 0.17, 0.07));
    if (c.Has("soot"))
        skin = Mix(skin, Colour{0.24, 0.2, 0.19},
                   0.32 * Smooth(0.45, 0.85, Noise2(x / 6.0, y / 6.0, 55)) * Smooth(-0.6, 0.1, v));
    if (c.Has("scar")) {
        const double scar = Stroke(u, v, 0.36, eyeV + 0.12, 0.58, eyeV + 0.48, 0.025);
        skin = Mix(skin, Colour{0.86, 0.56, 0.50}, 0.55 * scar);
        s.height += 0.4 * k * scar;
    }
    // Brows, in the hair's colour, drawn as fine hairs.
    const Colour browColour = Grey(c.hair, Smooth(0.55, 1.0, age) * 0.8);
    for (double side : {-1.0, 1.0}) {
        const double bx = side * L.eyeDx / L.fw, bv = eyeV - 0.14;
        const double thick = (c.woman ? 0.022 : 0.034) * c.brow;
        const double arch = c.woman ? 0.05 : 0.025;
        double t = 0;
        const double d =
            Segment(u, v, bx - side * 0.17, bv + 0.01, bx + side * 0.17, bv + 0.015, &t);
        const double curve = arch * std::sin(t * kPi * 0.9);
        const double width = thick * (1.1 - 0.6 * t);
        const double dd = std::abs(v - (bv + 0.012 - curve));
        const double brow = Clamp01((width - dd) / 0.008) * Smooth(0.2, 0.0, d) *
                            (0.6 + 0.4 * Noise(u * 140 + v * 30, v * 20, 41));
        skin = Mix(skin, browColour, 0.9 * brow);
        s.height += 0.5 * k * brow;
    }
    // The eyes.
    for (double side : {-1.0, 1.0}) {
        if (side < 0 && c.Has("eyepatch")) continue;
        const EyeShape e = Eye(c, L, u, v, side);
        skin = Mix(skin, Scale(c.skin, 0.55), 0.35 * e.crease);
        if (e.open > 0) {
            const double ex = side * L.eyeDx / L.fw, ey = eyeV + 0.002;
            Colour white = Mix(Colour{0.90, 0.86, 0.82}, Colour{0.70, 0.56, 0.52},
                               Smooth(0.5, 1.0, std::abs(e.du)));
            const double ir = 0.098;
            const double di = std::hypot((u - ex) * L.fw, (v - ey) * L.fh) / (ir * L.fw);
            const double iris = Clamp01((1.0 - di) * 8.0 + 0.5);
            Colour irisColour = Mix(Scale(c.eyes, 0.8), Scale(c.eyes, 1.7),
                                    Smooth(-0.6, 0.8, (v - ey) * L.fh / (ir * L.fw)));
            irisColour = Mix(irisColour, Scale(c.eyes, 0.4), Smooth(0.7, 1.0, di));
            irisColour =
                Scale(irisColour, 0.9 + 0.2 * Noise(std::atan2(v - ey, u - ex) * 6, di * 2, 9));
            Colour eye = Mix(white, irisColour, iris);
            eye = Mix(eye, Colour{0.03, 0.02, 0.02}, Clamp01((0.42 - di) * 12.0));
            // The upper lid shades the top of the eye.
            eye = Scale(eye, 0.75 + 0.25 * Smooth(0.95, 0.55, e.rise));
            skin = Mix(skin, eye, e.open);
            s.stuff = e.open > 0.5 ? Stuff::Eye : s.stuff;
            s.gloss = std::max(s.gloss, e.open);
        }
        skin = Mix(skin, Colour{0.10, 0.06, 0.05}, (c.woman ? 0.95 : 0.7) * e.lash);
    }
    s.albedo = skin;
    return s;
}

Surf Neck(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Skin;
    const double w = L.neckW * (1.0 + 0.6 * std::pow(Smooth(L.chinY, L.neckBase + 12, y), 2.0));
    const double dx = (x - L.hx) / w;
    s.cover = Clamp01((1.0 - std::abs(dx)) * w / 0.8 + 0.5) * Smooth(L.hy, L.hy + 4, y);
    s.height = 0.8 * L.neckW * std::sqrt(std::max(0.0, 1.0 - dx * dx));
    // The cords of the neck and the hollow at its base.
    for (double side : {-1.0, 1.0})
        s.height +=
            1.6 * L.k *
            std::exp(-std::pow((x - L.hx - side * (0.55 * w - 0.25 * (y - L.chinY))) / 3.0, 2)) *
            Smooth(L.chinY - 6, L.chinY + 6, y);
    s.height -= 2.0 * L.k * Bell(x, y, L.hx, L.neckBase - 2, 6, 5);
    s.albedo = Scale(c.skin, 0.96);
    return s;
}

// ---- hair and beard ------------------------------------------------------------------------------

struct HairCover {
    double back = 0; // behind the head: long hair, a bun, a braid
    double top = 0;  // over the skull
};

HairCover HairShape(const Character& c, const Layout& L, double x, double y) {
    HairCover h;
    const std::string& s = c.hairStyle;
    if (s == "bald") return h;
    const double dx = (x - L.hx) / L.fw;
    const double ragged = 1.6 * (Noise(x / 2.5, y / 2.5, 71) - 0.5);
    const double skull = Ellipse(x + ragged, y, L.hx, L.hy - 7, L.fw * 1.07, L.fh * 0.99, 1.2);
    const double recede = s == "fringe" ? 0.0 : 0.12 * Smooth(0.5, 1.0, c.age);
    double line = L.hy - L.fh * (0.52 + recede) + 10.0 * dx * dx + ragged;
    if (s == "cropped") line -= 3;
    if (c.woman) line = L.hy - L.fh * 0.56 + 18.0 * dx * dx - 5.0 * std::abs(dx) + 0.5 * ragged;
    double top = skull * Smooth(line + 2.0, line - 2.0, y);
    const double sides =
        skull * Smooth(0.80, 0.92, std::abs(dx)) * Smooth(L.hy + 4 + ragged, L.hy - 4, y);
    top = std::max(top, sides);
    if (s == "fringe")
        top = sides * 0.95 + skull * Smooth(0.62, 0.95, std::abs(dx)) *
                                 Smooth(L.hy - L.fh * 0.1, L.hy - L.fh * 0.35, y);
    h.top = top;
    if (s == "long" || s == "braid")
        h.back = std::max(Ellipse(x + ragged, y, L.hx, L.hy + 24, L.fw * 1.34, L.fh * 1.38, 1.5),
                          Ellipse(x, y, L.hx, L.hy - 5, L.fw * 1.16, L.fh * 1.04));
    if (s == "bun")
        h.back = std::max(Ellipse(x + ragged, y, L.hx + 4, L.hy - L.fh - 5, 18, 14, 1.2),
                          Ellipse(x, y, L.hx, L.hy - 5, L.fw * 1.12, L.fh));
    if (s == "braid")
        h.back = std::max(h.back, Ellipse(x, y, L.hx + L.fw * 1.05, L.hy + 72, 10, 48));
    return h;
}

Surf HairSurface(const Character& c, const Layout& L, double x, double y, double cover,
                 double depth) {
    Surf s;
    s.stuff = Stuff::Hair;
    s.cover = cover;
    // Strands fall from the crown; their ridges run along them.
    const double cx = L.hx + (c.woman ? 0 : 0.5 * L.fw), cy = L.hy - L.fh * (c.woman ? 1.05 : 0.8);
    s.strand = std::atan2(y - cy, x - cx);
    const double across = s.strand * 38.0, alongR = std::hypot(x - cx, y - cy) / 16.0;
    const double ripple = Noise(across, alongR, 17) + 0.5 * Noise(across * 2.3, alongR * 2, 18);
    s.height = Dome(x, y, L.hx, L.hy - 6, L.fw * 1.22, L.fh * 1.2, depth) + 1.4 * ripple;
    s.albedo = Scale(HairColour(c), 0.8 + 0.35 * ripple);
    s.hollow = 0.25 * (1.0 - ripple);
    return s;
}

Surf HairBack(const Character& c, const Layout& L, double x, double y) {
    const HairCover h = HairShape(c, L, x, y);
    Surf s = HairSurface(c, L, x, y, h.back, 0.6 * L.fw);
    if (c.hairStyle == "braid") {
        const double bx = L.hx + L.fw * 1.05, by = L.hy + 72;
        const double twist = std::sin((y - by) / 4.0 + (x - bx) / 6.0);
        s.height += 3.0 * std::abs(twist) * Ellipse(x, y, bx, by, 10, 48);
        s.strand = kPi / 2 + 0.6 * twist;
    }
    if (c.hairStyle == "long") { // hair over the shoulders in front
        for (double side : {-1.0, 1.0}) {
            const double lock = Ellipse(x, y, L.hx + side * L.fw * 1.05, L.hy + 54, 14, 50, 1.5) *
                                Smooth(L.hy - 10, L.hy + 4, y);
            s.cover = std::max(s.cover, lock);
        }
    }
    return s;
}

Surf HairTop(const Character& c, const Layout& L, double x, double y) {
    const HairCover h = HairShape(c, L, x, y);
    double cover = h.top;
    if (FramesFace(c))
        cover = 0;
    else if (c.hat != "none")
        cover *= Clamp01(Smooth(L.hy - L.fh * 0.32, L.hy - L.fh * 0.2, y) +
                         Smooth(0.86, 0.95, std::abs(x - L.hx) / L.fw));
    return HairSurface(c, L, x, y, cover, 1.08 * L.fw);
}

Surf Beard(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Hair;
    const std::string& st = c.beardStyle;
    if (c.woman || st == "none" || st == "stubble") return s;
    const FacePoint f = Face(c, L, x, y);
    const double fx = L.hx;
    const double clump = Noise(x / 2.2, y / 7.0, 61);
    const double mous = std::max(
        Ellipse(x, y, fx, L.mouthY - 4.4, 13.5, 3.9, 1.0),
        std::max(Stroke(x, y, fx - 12, L.mouthY - 4, fx - 15.5, L.mouthY + 5 + 3 * clump, 3.4),
                 Stroke(x, y, fx + 12, L.mouthY - 4, fx + 15.5, L.mouthY + 5 + 3 * clump, 3.4)));
    double cover = mous;
    if (st == "goatee")
        cover = std::max(cover, Ellipse(x, y, fx, L.chinY - 4, 9.5, 9, 1.2) *
                                    (1.0 - Ellipse(x, y, fx, L.mouthY + 1, 10, 3.5)));
    if (st == "short" || st == "full" || st == "long") {
        const double reach = st == "short" ? 6 : st == "full" ? 20 : 56;
        const double middle = L.mouthY - 7, side = L.hy + 0.06 * L.fh;
        const double line = middle - (middle - side) * Smooth(0.3, 0.95, std::abs(f.u)) +
                            (st == "short" ? 3 : 0) + 2.5 * clump;
        const double jaw = f.cover * Smooth(line - 1, line + 3, y);
        const double chin = Ellipse(x + 2.0 * (clump - 0.5), y, fx, L.chinY - 4 + reach * 0.45,
                                    L.fw * (st == "long" ? 0.74 : 0.84) *
                                        (1.0 - 0.25 * Smooth(0, reach * 1.2, y - L.chinY)),
                                    10 + reach * 0.6, 1.6);
        const double mouth = Ellipse(x, y, fx, L.mouthY + 0.6, 10.0, 3.2);
        cover = std::max(cover, std::max(jaw, chin) * (1.0 - mouth));
    }
    if (st == "moustache" && c.Has("whiskers"))
        for (double side : {-1.0, 1.0})
            cover = std::max(
                cover, Ellipse(x, y, fx + side * (L.fw - 3), L.hy + 14, 7.5, 17, 1.2) * f.cover);
    s.cover = cover;
    s.strand = kPi / 2 - 0.5 * (x - fx) / L.fw * (y > L.mouthY ? -1 : 1);
    const double fibre = Noise((x - fx) / 1.1 + 0.3 * y, y / 8.0, 62);
    s.height = std::max(f.base, Dome(x, y, fx, L.chinY - 6, L.fw * 0.9, 30, 0.7 * L.fw)) +
               1.2 * L.k + 3.0 * clump + 1.4 * fibre;
    s.albedo = Scale(Grey(c.beard, Smooth(0.45, 0.9, c.age)), 0.78 + 0.4 * fibre);
    s.hollow = 0.3 * (1.0 - clump);
    return s;
}

// ---- headwear -------------------------------------------------------------------------------------

// The cloth that frames the face (hood, scarf, head cloth, veil): the part behind the head.
Surf HeadwearBack(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    if (!FramesFace(c)) return s;
    const bool hood = c.hat == "hood", veil = c.hat == "veil";
    const double outerW = L.fw * (hood ? 1.5 : 1.34), outerH = L.fh * (hood ? 1.36 : 1.24);
    const double drape =
        std::max(Ellipse(x, y, L.hx, L.hy - 4, outerW, outerH, 1.2),
                 Ellipse(x, y, L.hx, L.hy + L.fh * 1.0, outerW * (veil ? 1.3 : 1.14),
                         L.fh * (veil ? 1.2 : 0.9), 1.2));
    s.cover = drape;
    s.stuff = Stuff::Cloth;
    const double folds = std::sin((x - L.hx) / 4.5 + 2.0 * Noise(x / 18, y / 30, 13));
    s.height = Dome(x, y, L.hx, L.hy, outerW * 1.1, outerH * 1.15, 0.7 * L.fw) + 1.8 * folds;
    s.albedo = Scale(c.hatColour, 0.85);
    s.hollow = 0.4;
    return s;
}

Surf Headwear(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Cloth;
    s.albedo = c.hatColour;
    const std::string& t = c.hat;
    const double hx = L.hx, fw = L.fw, fh = L.fh, top = L.hy - fh;
    const double grain = Noise(x / 1.6, y / 1.6, 5);
    if (t == "turban") {
        const double cy = L.hy - fh * 0.62, rx = fw * 1.3, ry = fh * 0.64;
        s.cover = Ellipse(x, y, hx, cy, rx, ry, 1.2) *
                  Smooth(L.hy - fh * 0.16, L.hy - fh * 0.27, y + 3.0 * std::cos((x - hx) / rx * 2));
        // Wound bands: each swell of cloth crosses the head on a slant.
        const double phase = (y - cy) / 4.2 + 1.5 * std::sin((x - hx) / rx * 2.0);
        const double band = std::sqrt(0.5 + 0.5 * std::sin(phase));
        s.height = Dome(x, y, hx, cy + 4, rx * 1.05, ry * 1.1, 1.0 * fw) + 6.0 * band;
        s.hollow = 0.7 * (1.0 - band);
        s.albedo = Scale(c.hatColour, 0.85 + 0.2 * band);
        if (c.Has("jewel")) {
            const double jx = hx, jy = L.hy - fh * 0.46;
            const double jewel = Ellipse(x, y, jx, jy, 6.5, 7.5, 0.8);
            if (jewel > 0) {
                s.albedo = Mix(s.albedo, c.hatAccent, jewel);
                s.height += Dome(x, y, jx, jy, 6.5, 7.5, 5.0);
                s.stuff = Stuff::Gold;
                s.gloss = jewel;
            }
            const double setting =
                Ellipse(x, y, jx, jy, 8.5, 9.5) * (1.0 - Ellipse(x, y, jx, jy, 6.5, 7.5));
            if (setting > 0.3) {
                s.albedo = Colour{0.9, 0.7, 0.3};
                s.stuff = Stuff::Gold;
            }
        }
    } else if (t == "helmet") {
        const double cy = L.hy - fh * 0.40, rx = fw * 1.12, ry = fh * 0.80;
        const double dome =
            Ellipse(x, y, hx, cy, rx, ry) * Smooth(L.hy - fh * 0.18, L.hy - fh * 0.28, y);
        const double rimBand = dome * Smooth(L.hy - fh * 0.40, L.hy - fh * 0.34, y);
        const double spike =
            Ellipse(x, y, hx, cy - ry - 4, std::max(0.5, 5.0 - 0.12 * (cy - ry - y)), 20, 0.8) *
            Smooth(cy - ry + 6, cy - ry - 2, y);
        s.cover = std::max(dome, spike);
        s.height = std::max(Dome(x, y, hx, cy + 6, rx * 1.02, ry * 1.08, 1.05 * fw),
                            Dome(x, y, hx, cy - ry - 4, 6, 22, 12)) +
                   2.0 * rimBand;
        s.stuff = Stuff::Metal;
        s.albedo = rimBand > 0.5 ? c.hatAccent : c.hatColour;
        if (rimBand > 0.5) s.stuff = Stuff::Gold;
        s.gloss = 1;
        if (c.Has("plume")) {
            const double plume = Ellipse(x, y, hx + 6, cy - ry - 12, 9, 22);
            s.cover = std::max(s.cover, plume);
        }
    } else if (FramesFace(c)) {
        const bool hood = t == "hood", veil = t == "veil", cloth = t == "headcloth";
        const double outerW = fw * (hood ? 1.5 : 1.34), outerH = fh * (hood ? 1.36 : 1.24);
        const double outer =
            std::max(Ellipse(x, y, hx, L.hy - 4, outerW, outerH, 1.2),
                     Ellipse(x, y, hx, L.hy + fh * 0.9, outerW * 1.14, fh * 0.9, 1.2));
        const double openW = fw * (cloth ? 1.12 : 1.0), openTop = L.hy - fh * (cloth ? 0.42 : 0.64);
        const double opening = Ellipse(x, y, hx, L.hy + fh * 0.18, openW, fh * 1.14, 1.5) *
                               Smooth(openTop - 2, openTop + 2, y);
        s.cover = outer * (1.0 - opening) * Smooth(L.hy + fh * (cloth ? 0.5 : 1.7), L.hy, y);
        const double folds = std::sin((x - hx) / 4.0 + 2.5 * Noise(x / 20, y / 26, 13)) *
                             Smooth(openTop, L.hy + fh * 0.6, y);
        const double edge =
            Ellipse(x, y, hx, L.hy + fh * 0.18, openW + 5, fh * 1.14 + 5) * (1.0 - opening);
        s.height = Dome(x, y, hx, L.hy - 2, outerW * 1.05, outerH * 1.1, 1.1 * fw) + 2.2 * folds +
                   3.0 * edge;
        s.hollow = 0.2 * (1.0 - folds);
        s.stuff = t == "scarf" || veil ? Stuff::Silk : Stuff::Cloth;
        if (t == "scarf" || veil) {
            const double trim =
                edge * (1.0 - Ellipse(x, y, hx, L.hy + fh * 0.18, openW + 2.5, fh * 1.14 + 2.5));
            s.albedo = Mix(c.hatColour, c.hatAccent, Smooth(0.2, 0.6, trim));
            if (trim > 0.4) s.stuff = Stuff::Gold;
        }
        if (cloth) { // the cord round the head
            const double cord = Clamp01(1.0 - std::abs(y - (openTop - 1)) / 3.2) *
                                Ellipse(x, y, hx, openTop - 1, fw * 1.24, 8);
            if (cord > 0) {
                s.albedo = Mix(s.albedo, c.hatAccent, cord);
                s.height += 3.5 * cord;
                s.cover = std::max(s.cover, cord * Ellipse(x, y, hx, L.hy - 4, outerW, outerH));
            }
        }
    } else if (t == "widehat") {
        const double brimY = L.hy - fh * 0.46;
        const double crown =
            Ellipse(x, y, hx, brimY - 14, fw * 0.84, 23, 1.0) * Smooth(brimY + 2, brimY, y);
        const double brim = Ellipse(x, y, hx, brimY, fw * 2.05, 8.5 + 1.0 * (grain - 0.5), 1.0);
        s.cover = std::max(crown, brim);
        s.height = crown > brim ? Dome(x, y, hx, brimY - 10, fw * 0.86, 28, 0.9 * fw) + 8
                                : Dome(x, y, hx, brimY - 4, fw * 2.1, 14, 0.8 * fw);
        const double band =
            crown * Smooth(brimY - 9, brimY - 6, y) * Smooth(brimY - 1, brimY - 4, y);
        s.albedo = Mix(Scale(c.hatColour, 0.9 + 0.2 * grain), c.hatAccent, band);
        s.stuff = Stuff::Leather;
    } else if (t == "furhat") {
        const double ragged = 4.0 * (Noise(x / 2, y / 2, 8) - 0.5);
        const double bottom = L.hy - fh * 0.36, rim = top - 12;
        const double body = Clamp01((fw * 1.22 + ragged - std::abs(x - hx)) / 1.2) *
                            Clamp01((y - rim - ragged) / 1.2) *
                            Clamp01((bottom + ragged - y) / 1.2);
        s.cover = std::max(body, Ellipse(x, y, hx, rim + 4, fw * 1.2 + ragged, 10 + ragged, 1.2));
        s.height = Dome(x, y, hx, (rim + bottom) / 2, fw * 1.35, 46, 1.0 * fw) +
                   2.0 * Noise2(x / 3.5, y / 4.5, 9);
        s.albedo = Scale(c.hatColour, 0.85 + 0.3 * Noise(x / 3, y / 4, 7));
        s.stuff = Stuff::Fur;
        s.strand = kPi / 2 + 0.8 * (Noise(x / 6, y / 6, 10) - 0.5);
    } else if (t == "cap") {
        const double cy = L.hy - fh * 0.58;
        const double crown = Ellipse(x, y, hx, cy, fw * 1.1, fh * 0.48, 1.0) *
                             Smooth(L.hy - fh * 0.30, L.hy - fh * 0.36, y);
        const double peak = Ellipse(x, y, hx - 3, L.hy - fh * 0.33, fw * 0.95, 5.5, 1.0);
        s.cover = std::max(crown, peak);
        s.height = peak > crown ? 0.95 * fw + 6 + Dome(x, y, hx - 3, L.hy - fh * 0.36, fw, 7, 2)
                                : Dome(x, y, hx, cy + 4, fw * 1.12, fh * 0.52, 0.95 * fw);
        s.stuff = Stuff::Leather;
    } else if (t == "tallcap") {
        const double bottom = L.hy - fh * 0.42, capTop = top - 28;
        const double half = fw * (0.88 - 0.18 * Clamp01((bottom - y) / (bottom - capTop)));
        s.cover = Clamp01((half - std::abs(x - hx)) / 0.8) * Clamp01((y - capTop) / 0.8) *
                  Clamp01((bottom - y) / 0.8);
        const double dx = (x - hx) / half;
        s.height = 0.9 * fw * std::sqrt(std::max(0.0, 1.0 - dx * dx)) +
                   1.5 * std::sin((x - hx) / 3.5 + Noise(x / 10, y / 20, 4));
        const double tassel = Stroke(x, y, hx, capTop + 1, hx + fw * 0.9, capTop + 30, 2.6);
        if (tassel > 0) {
            s.cover = std::max(s.cover, tassel);
            s.albedo = Mix(s.albedo, c.hatAccent, tassel);
            s.height = std::max(s.height, 0.9 * fw + 4);
        }
    } else if (t == "beret") {
        const double cy = L.hy - fh * 0.66;
        s.cover = Ellipse(x, y, hx + 9, cy, fw * 1.24, fh * 0.35, 1.0) *
                  Smooth(L.hy - fh * 0.35, L.hy - fh * 0.42, y);
        s.height = Dome(x, y, hx + 9, cy + 4, fw * 1.26, fh * 0.42, 0.9 * fw);
    } else if (t == "skullcap") {
        const double cy = L.hy - fh * 0.7;
        s.cover = Ellipse(x, y, hx, cy, fw * 0.94, fh * 0.43, 1.0) *
                  Smooth(L.hy - fh * 0.5, L.hy - fh * 0.56, y);
        s.height = Dome(x, y, hx, cy + 8, fw * 0.98, fh * 0.5, 1.0 * fw);
        s.albedo = Mix(c.hatColour, c.hatAccent, Smooth(L.hy - fh * 0.62, L.hy - fh * 0.58, y));
    }
    if (s.stuff == Stuff::Cloth || s.stuff == Stuff::Silk || s.stuff == Stuff::Leather)
        s.albedo = Scale(s.albedo, 0.94 + 0.1 * grain);
    return s;
}

// ---- the body ------------------------------------------------------------------------------------

Surf Body(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    const double dx = x - L.hx, ax = std::abs(dx), sw = L.shoulderW;
    // The outline: the slope from the neck to the shoulder, the shoulder's round, the arm.
    const double inner = L.neckW * 0.9, roundX = sw - 18;
    double topY;
    if (ax < roundX)
        topY = Lerp(L.neckBase - 8, L.neckBase + 16,
                    std::pow(Clamp01((ax - inner) / (roundX - inner)), 0.8));
    else {
        const double r = 20, cy = L.neckBase + 16 + r;
        const double d = std::min(ax - roundX, r);
        topY = cy - std::sqrt(std::max(0.0, r * r - d * d));
    }
    s.cover = Clamp01((y - topY) / 1.0 + 0.5) * Clamp01((sw + 2 - ax) / 1.0 + 0.5);
    const double across = std::sqrt(std::max(0.0, 1.0 - (dx / (sw + 8)) * (dx / (sw + 8))));
    double h = 52 * across * (0.55 + 0.45 * Smooth(topY - 2, topY + 24, y));
    for (double side : {-1.0, 1.0}) {
        h += 7 * Bell(x, y, L.hx + side * (sw - 16), L.neckBase + 34, 18, 22); // shoulder
        h += (c.woman ? 7 : 4) * Bell(x, y, L.hx + side * 30, L.neckBase + 58, 26, 22);
    }
    // Folds fall from the shoulders towards the middle.
    const double f = ax + 0.35 * (y - L.neckBase);
    const double fold = std::sin(f / 8.0 + 3.4 * Noise(x / 30, y / 46, 9)) *
                        Smooth(0.25, 0.75, Noise(x / 22, y / 30, 19));
    const Colour base = c.dressColour;
    s.albedo = base;
    s.stuff = Stuff::Cloth;
    const std::string& d = c.dress;
    double foldDepth = 2.2;
    if (d == "armour") {
        const double plate = Ellipse(x, y, L.hx, L.neckBase + 80, sw * 0.56, 84, 1.0) *
                             Smooth(L.neckBase + 4, L.neckBase + 8, y);
        if (plate > 0.5) {
            s.stuff = Stuff::Metal;
            s.albedo = c.dressAccent;
            s.gloss = 1;
            foldDepth = 0;
            h = 52 * across + 12 * Dome(x, y, L.hx, L.neckBase + 76, sw * 0.6, 90, 1.0);
            const double rim =
                plate * (1.0 - Ellipse(x, y, L.hx, L.neckBase + 80, sw * 0.56 - 5, 79));
            h += 2.0 * rim;
            const double rivet = rim * Smooth(0.72, 0.8, Noise(x / 2.2, y / 2.2, 77));
            h += 1.5 * rivet;
        }
        // a pauldron on each shoulder
        for (double side : {-1.0, 1.0}) {
            const double p = Ellipse(x, y, L.hx + side * (sw - 18), L.neckBase + 28, 28, 24, 1.0);
            if (p > 0.5) {
                s.stuff = Stuff::Metal;
                s.albedo = Scale(c.dressAccent, 0.9);
                s.gloss = 1;
                foldDepth = 0;
                h = std::max(h,
                             44 + Dome(x, y, L.hx + side * (sw - 18), L.neckBase + 28, 30, 26, 12));
            }
        }
    } else if (d == "fur") {
        const double mantle = Smooth(L.neckBase + 44 + 12 * Noise(x / 5, 0, 3), L.neckBase + 34, y);
        if (mantle > 0.3) {
            s.stuff = Stuff::Fur;
            s.albedo = Scale(c.dressAccent, 0.85 + 0.3 * Noise(x / 4, y / 5, 12));
            s.strand = kPi / 2 + 0.7 * (dx / sw);
            h += 3.0 * Noise2(x / 5, y / 6, 14) + 4;
            foldDepth = 0.5;
        }
    } else if (d == "apron") {
        const double apron = Clamp01((36 - ax) / 1.2) * Smooth(L.neckBase + 16, L.neckBase + 20, y);
        const double straps =
            std::max(Stroke(x, y, L.hx - 28, L.neckBase - 6, L.hx - 30, L.neckBase + 22, 6),
                     Stroke(x, y, L.hx + 28, L.neckBase - 6, L.hx + 30, L.neckBase + 22, 6));
        if (std::max(apron, straps) > 0.5) {
            s.stuff = Stuff::Leather;
            s.albedo = c.dressAccent;
            h += 2.5;
            foldDepth = 0.8;
        }
    } else if (d == "coat") {
        // A standing collar, lapels folded back, a row of buttons.
        const double lapel = Clamp01((12 - std::abs(ax - 10 - (y - L.neckBase) * 0.32)) / 2.0) *
                             Smooth(L.neckBase - 6, L.neckBase, y) *
                             Smooth(L.neckBase + 70, L.neckBase + 50, y);
        h += 3.0 * lapel;
        s.albedo = Mix(base, Scale(c.dressAccent, 0.75), 0.35 * lapel);
        const double collar = Clamp01((L.neckW + 8 - ax) / 1.2) *
                              Smooth(L.neckBase - 14, L.neckBase - 10, y) *
                              Smooth(L.neckBase + 6, L.neckBase + 2, y);
        h += 5.0 * collar;
        for (int n = 0; n < 4; ++n) {
            const double b = Ellipse(x, y, L.hx, L.neckBase + 22 + 17 * n, 3.0, 3.0);
            if (b > 0.3) {
                s.stuff = Stuff::Gold;
                s.albedo = Colour{0.92, 0.74, 0.38};
                h += Dome(x, y, L.hx, L.neckBase + 22 + 17 * n, 3, 3, 2.5);
            }
        }
        foldDepth = 1.4;
    } else if (d == "gown") {
        const double neckline = Ellipse(x, y, L.hx, L.neckBase - 2, 34, 24, 1.0);
        const double trim = Ellipse(x, y, L.hx, L.neckBase - 2, 40, 30, 1.0) * (1.0 - neckline);
        s.stuff = Stuff::Silk;
        s.albedo = Mix(base, c.dressAccent,
                       Smooth(0.2, 0.6, trim) * (0.7 + 0.3 * Noise(x / 1.5, y / 1.5, 2)));
        if (trim > 0.4) s.stuff = Stuff::Gold;
        h += 1.5 * trim;
        if (neckline > 0.5) { // the skin of the chest
            s.stuff = Stuff::Skin;
            s.albedo = Scale(c.skin, 0.97);
            foldDepth = 0;
            h = 52 * across - 0.4 * (y - L.neckBase) +
                1.2 * Bell(x, y, L.hx - 12, L.neckBase + 4, 12, 2.5) +
                1.2 * Bell(x, y, L.hx + 12, L.neckBase + 4, 12, 2.5);
        }
        foldDepth = std::min(foldDepth, 1.6);
    } else { // robe: wraps over the chest to a V, a sash across
        const double band =
            std::max(Stroke(x, y, L.hx - 30, L.neckBase - 10, L.hx + 4, L.neckBase + 36, 8),
                     Stroke(x, y, L.hx + 30, L.neckBase - 10, L.hx - 4, L.neckBase + 36, 8));
        const double sash = Clamp01((7 - std::abs((y - L.neckBase - 40) - 0.55 * dx)) / 1.2);
        h += 2.0 * band + 2.5 * sash;
        s.albedo = Mix(base, c.dressAccent, std::max(band, 0.85 * sash));
        const double vee =
            Clamp01(22 - ax) * Smooth(L.neckBase + 30, L.neckBase + 26, y + ax * 1.4);
        if (vee > 0.5) { // skin in the V
            s.stuff = Stuff::Skin;
            s.albedo = Scale(c.skin, 0.9);
            h -= 3;
            foldDepth = 0;
        }
    }
    if (c.Has("epaulettes"))
        for (double side : {-1.0, 1.0}) {
            const double ex = L.hx + side * (sw - 22), ey = L.neckBase + 20;
            const double e = Ellipse(x, y, ex, ey, 26, 10, 1.0);
            const double fringe =
                Ellipse(x, y, ex, ey + 9, 27, 9, 1.0) * Smooth(-0.2, 0.4, std::sin(x * 1.4));
            if (std::max(e, fringe) > 0.4) {
                s.stuff = Stuff::Gold;
                s.albedo = Colour{0.90, 0.70, 0.32};
                h += Dome(x, y, ex, ey, 28, 12, 5.0) + 1.5 * fringe;
                foldDepth = 0;
            }
        }
    if (c.Has("chain")) {
        const double arc = std::abs(std::hypot((x - L.hx) / 1.25, y - (L.neckBase - 44)) - 76);
        const double links =
            arc < 3.2 && y > L.neckBase - 6 ? Smooth(-0.3, 0.5, std::sin(x * 0.9)) : 0.0;
        const double medal = Ellipse(x, y, L.hx, L.neckBase + 34, 10, 11);
        if (std::max(links, medal) > 0.4) {
            s.stuff = Stuff::Gold;
            s.albedo = Colour{0.95, 0.74, 0.34};
            h += 2.0 * links + Dome(x, y, L.hx, L.neckBase + 34, 10, 11, 4);
            foldDepth = 0;
        }
    }
    s.height = h + foldDepth * fold;
    s.hollow = 0.15 * foldDepth / 2.2 * (1.0 - fold) * 0.5;
    if (s.stuff == Stuff::Cloth || s.stuff == Stuff::Silk)
        s.albedo = Scale(s.albedo, 0.95 + 0.1 * Noise(x / 1.3, y / 6, 23));
    return s;
}

// ---- small things worn --------------------------------------------------------------------------

Surf Worn(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Metal;
    s.albedo = Colour{0.55, 0.45, 0.30};
    s.gloss = 1;
    const double depth = 1.1 * L.fw;
    if (c.Has("spectacles"))
        for (double side : {-1.0, 1.0}) {
            const double ex = L.hx + side * L.eyeDx, ey = L.eyeY + 1;
            const double ring =
                Ellipse(x, y, ex, ey, 9.5, 7.5) * (1.0 - Ellipse(x, y, ex, ey, 8.3, 6.3));
            const double bridge =
                side < 0 ? Stroke(x, y, L.hx - 4, ey - 2, L.hx + 4, ey - 2, 1.4) : 0.0;
            const double arm = Stroke(x, y, ex + side * 9.5, ey - 1, ex + side * 16, ey - 2, 1.4);
            const double m = std::max({ring, bridge, arm});
            if (m > s.cover) {
                s.cover = m;
                s.height = depth;
                s.albedo = Colour{0.78, 0.62, 0.34};
                s.stuff = Stuff::Gold;
            }
        }
    if (c.Has("goggles"))
        for (double side : {-1.0, 1.0}) {
            const double gx = L.hx + side * 15, gy = L.hy - L.fh * 0.54;
            const double strap =
                Stroke(x, y, L.hx - L.fw * 1.06, gy + 2, L.hx + L.fw * 1.06, gy + 2, 4.5);
            const double lens = Ellipse(x, y, gx, gy, 10, 8, 0.8);
            if (strap > s.cover && lens < 0.5) {
                s.cover = strap;
                s.height = depth - 2;
                s.albedo = Colour{0.30, 0.22, 0.16};
                s.stuff = Stuff::Leather;
                s.gloss = 0;
            }
            if (lens > 0.02) {
                s.cover = std::max(s.cover, lens);
                s.height = depth + Dome(x, y, gx, gy, 10, 8, 4);
                const double glass = Ellipse(x, y, gx, gy, 7, 5.5);
                s.albedo = Mix(Colour{0.62, 0.48, 0.26}, Colour{0.28, 0.42, 0.40}, glass);
                s.stuff = glass > 0.5 ? Stuff::Eye : Stuff::Gold;
                s.gloss = 1;
            }
        }
    if (c.Has("eyepatch")) {
        const double patch = Ellipse(x, y, L.hx - L.eyeDx, L.eyeY + 1, 9.5, 8, 0.8);
        const double cord =
            Stroke(x, y, L.hx - L.fw * 1.02, L.eyeY - 14, L.hx + L.fw * 1.02, L.eyeY - 24, 2.2) *
            Face(c, L, x, y).cover;
        const double m = std::max(patch, cord);
        if (m > 0.02) {
            s.cover = m;
            s.height =
                Face(c, L, x, y).base + 1.5 + Dome(x, y, L.hx - L.eyeDx, L.eyeY + 1, 9.5, 8, 2);
            s.albedo = Colour{0.10, 0.08, 0.07};
            s.stuff = Stuff::Leather;
            s.gloss = 0;
        }
    }
    return s;
}

} // namespace

Layout::Layout(const Character& c) {
    fw = 40 * c.faceWidth * (c.woman ? 0.93 : 1.0);
    fh = 49 * c.faceLength * (c.woman ? 0.95 : 1.0);
    k = fw / 40.0;
    hy = 124 - 6 * (c.faceLength - 1);
    eyeY = hy - 0.06 * fh;
    eyeDx = 0.40 * fw;
    mouthY = hy + 0.56 * fh;
    chinY = hy + fh;
    tipY = eyeY + (6 + 12 * c.nose) * (fh / 49.0);
    neckW = (c.woman ? 16.5 : 20.5) * (0.8 + 0.2 * c.faceWidth);
    neckBase = chinY + 14;
    shoulderW = (c.woman ? 90 : 104) * (0.85 + 0.15 * c.faceWidth);
}

const std::vector<Layer>& Layers() {
    static const std::vector<Layer> layers = {HeadwearBack, HairBack, Neck,    Body,     Ears,
                                              Head,         Beard,    HairTop, Headwear, Worn};
    return layers;
}

} // namespace heads
