/*
 * Models a portrait figure as a stack of point-sampled surfaces. A Layout turns a character's
 * proportions into landmark positions, and the layer functions then take a character, that layout
 * and one point (x, y) and return a Surf saying how far the part covers the point, how high it
 * stands, and its colour, material and shading hints. Nothing is carried between points and the
 * noise seeds are constants, so the same inputs give the same surface. Parts agree with one
 * another only through the shared landmarks and helpers such as HalfWidth, Face and FramesFace.
 * Layers() lists the functions from the rearmost part to the foremost.
 */
#include "figure.h"

namespace heads {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Multiplies channel by channel, so a factor near 1 tints a colour while keeping its character;
// the fourth member of the result is 1 whatever the inputs hold.
Colour Mul3(const Colour& a, const Colour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, 1}; }

// The hats that wrap the whole head. The answer switches several layers together: Ears returns
// early, HairTop drops its cover to 0, HeadwearBack draws cloth behind the head and Headwear takes
// its framing branch. A new wrapping hat has to be named here for those to stay in step.
bool FramesFace(const Character& c) {
    return c.hat == "hood" || c.hat == "scarf" || c.hat == "headcloth" || c.hat == "veil";
}

// Greying starts at age 0.45 and is complete at 0.95: at 0.7 the ramp gives 0.5, half way to grey,
// while the default age of 0.4 leaves the hair colour as it is.
Colour HairColour(const Character& c) { return Grey(c.hair, Smooth(0.45, 0.95, c.age)); }

// ---- the head ------------------------------------------------------------------------------------

// Half the head's width at v (-1 the crown, 1 the chin's tip), as a share of the face's half width:
// the dome of the skull, the temples, the cheekbones, the jaw's corner and the chin.
double HalfWidth(const Character& c, double v) {
    const double temple = 0.90, cheek = 0.95 + 0.07 * (c.cheeks - 1.0);
    if (v < -0.30) {
        // The divisor 0.72 puts the zero of the dome at v = -1.02, so at the crown (v = -1) there
        // is still a width of about 0.21 and the top of the head is round, not pointed.
        const double t = (v + 0.30) / 0.72;
        return temple * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    if (v < 0.05) return Lerp(temple, cheek, Smooth(-0.30, 0.05, v));
    // Below the cheekbones a rounded curve to the chin: an ellipse for a narrow jaw, squarer as
    // the jaw widens, and the chin's own round at the bottom.
    const double t = Clamp01((v - 0.05) / 0.95);
    // The exponent of a superellipse: a jaw of 0.7 or less gives 1.9, close to a plain ellipse,
    // and 1.0 or more gives 3.0, which holds its width longer before turning in. The default jaw
    // of 0.8 gives about 2.27.
    const double p = 1.9 + 1.1 * Clamp01((c.jaw - 0.7) / 0.3);
    const double lower = cheek * std::pow(std::max(0.0, 1.0 - std::pow(t, p)), 1.0 / p);
    const double chinW = std::clamp(0.30 + 0.12 * (c.chin - 1.0), 0.18, 0.5);
    // The chin is a half ellipse centred at t = 0.8 that reaches zero at 0.6 and again at 1, so
    // the switch at 0.6 leaves no jump. The clamp on its width keeps it between 0.18 and 0.5
    // however extreme the character's value is.
    const double ct = (t - 0.8) / 0.2;
    const double chin = t > 0.6 ? chinW * std::sqrt(std::max(0.0, 1.0 - ct * ct)) : 0.0;
    // The fourth-power sum acts as a rounded maximum: where one curve is clearly wider it wins,
    // and where the two are alike they merge without the crease a plain max would leave.
    return std::pow(std::pow(lower, 4.0) + std::pow(chin, 4.0), 0.25);
}

// A point expressed in the head's own coordinates. u and v are not clamped, so points outside the
// head give values beyond -1..1, which lets callers reject them.
struct FacePoint {
    double u, v;  // across the face -1..1 (left to right), down it -1..1
    double cover; // of the head's outline
    double base;  // height of the head's rounded mass
};

// Maps a picture point onto the head. Head, Beard and the eyepatch in Worn share this result,
// which keeps them lying on the same outline and the same rounded mass.
FacePoint Face(const Character& c, const Layout& L, double x, double y) {
    FacePoint p;
    p.u = (x - L.hx) / L.fw;
    p.v = (y - L.hy) / L.fh;
    // The width is 0 from the chin's tip down, so this floor is what keeps the division below from
    // being by zero.
    const double w = std::max(HalfWidth(c, p.v), 1e-3);
    const double s = p.u / w;
    // The first factor softens the sides over 0.8 units. The second fades the cover where the
    // floored width is almost nothing, which would otherwise leave a thin vertical line of
    // half-covered points above and below the head; the third ends it at the chin's tip.
    p.cover = Clamp01((w - std::abs(p.u)) * L.fw / 0.8 + 0.5) * Clamp01(w * L.fw / 0.8) *
              Clamp01((1.0 - p.v) * L.fh / 0.8);
    const double across = std::sqrt(std::max(0.0, 1.0 - s * s));
    const double along = std::sqrt(std::max(0.0, 1.0 - 0.3 * p.v * p.v));
    // The height is full on the middle line and 0 at the outline. For a face half width of 40 the
    // centre stands 38 units high at v = 0, and the exponent 0.85 makes the front slightly flatter
    // than a true ellipse.
    p.base = 0.95 * L.fw * std::pow(across, 0.85) * along;
    return p;
}

// The eye's opening, measured in units from the eye's middle (X outwards from the nose, Y down).
struct EyeShape {
    double open = 0;   // inside the opening
    double du = 0;     // across the eye, -1 inner corner .. 1 outer corner
    double rise = 0;   // 0 at the lower lid .. 1 at the upper
    double top = 0;    // the upper lid's edge at this X (units, from the eye's middle)
    double bottom = 0; // the lower lid's edge
    double halfW = 7;  // the opening's half width
};

EyeShape Eye(const Character& c, const Layout& L, double X, double Y) {
    EyeShape e;
    e.halfW = 7.2 * L.k * c.eyeSize * (c.woman ? 1.04 : 1.0);
    const double openH = (c.woman ? 3.1 : 2.75) * L.k * c.eyeSize * (1.0 - 0.1 * c.age);
    e.du = X / e.halfW;
    // Zero at and beyond the two corners, so the upper and lower lid edges run together there and
    // continue as one line past the eye.
    const double shape = std::pow(std::max(0.0, 1.0 - e.du * e.du), 0.7);
    // The outer corner sits a little higher than the inner one (more with tilt); the upper lid
    // peaks inside the middle and the lower lid is flatter and lowest outside it.
    const double tilt = -(0.5 + 1.6 * c.eyeTilt) * L.k * e.du;
    e.top = tilt - openH * shape * (1.0 + 0.18 * (0.3 - e.du));
    e.bottom = tilt + 0.62 * openH * shape * (1.0 + 0.12 * e.du);
    const double soft = 0.45;
    // The last factor closes the eye where the lids are nearly together: a gap under 0.135 units
    // counts as shut, and one of 0.585 or more no longer reduces the opening. Without it the two
    // soft edges would leave a faint streak of eye past the corners.
    e.open = Clamp01((Y - e.top) / soft + 0.5) * Clamp01((e.bottom - Y) / soft + 0.5) *
             Clamp01((e.bottom - e.top) / soft - 0.3);
    // The floor on the gap matters at the corners and beyond, where top and bottom are equal and
    // the division would be by zero.
    e.rise = Clamp01((e.bottom - Y) / std::max(e.bottom - e.top, 1e-4));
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
        // The bowl is both lowered and marked as hollow; it is shifted outwards and up from the
        // ear's centre, which leaves a thicker lobe and inner edge.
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

// Starts from the rounded mass given by Face, adds and subtracts soft bumps for the features, then
// paints the skin and lays brows and eyes over it. Relief and colour use the same masks (lid,
// fold, lips, parting), so moving a feature moves both. The order of the colour mixes matters,
// because later ones cover earlier ones.
Surf Head(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Skin;
    const FacePoint f = Face(c, L, x, y);
    // The limits exceed 1 to leave room for the soft rim; beyond them the feature work below is
    // skipped and the surface keeps its initial cover.
    if (std::abs(f.u) > 1.25 || std::abs(f.v) > 1.2) return s; // well clear of the head
    s.cover = f.cover;
    const double u = f.u, v = f.v, k = L.k, age = c.age;
    // Features are placed in units from the face's middle line.
    const double X = x - L.hx, AX = std::abs(X), side = X < 0 ? -1.0 : 1.0;
    const double eyeV = (L.eyeY - L.hy) / L.fh;
    double h = f.base;
    double hollow = 0;
    Colour skin = c.skin;
    // The painter's three zones: a golden brow, a ruddy middle (cheeks, nose, ears), a cooler jaw;
    // and over them a slow mottle and a fine grain.
    skin = Mix(skin, Mul3(skin, Colour{1.07, 1.02, 0.84}), Smooth(-0.1, -0.55, v));
    skin = Mix(skin, Mul3(skin, Colour{1.06, 0.90, 0.86}), 0.8 * Bell(u, v, 0, 0.2, 0.75, 0.3));
    skin = Mix(skin, Mul3(skin, Colour{0.90, 0.95, 1.05}), Smooth(0.5, 0.85, v));
    const double mottle = Noise2(x / 9.0, y / 9.0, 31) - 0.5;
    // The mottle runs from -0.5 to 0.5 and moves red the most and blue the opposite way, so
    // patches turn warmer or cooler instead of merely lighter or darker.
    skin = Mul3(skin, Colour{1.0 + 0.10 * mottle, 1.0 + 0.02 * mottle, 1.0 - 0.06 * mottle});
    skin = Scale(skin, 0.97 + 0.06 * Noise2(x / 2.0, y / 2.0, 3));

    // The skull's planes: temples, cheekbones, hollow cheeks or full ones, jowls with age.
    for (double sd : {-1.0, 1.0}) {
        h += 2.6 * k * c.cheeks * Bell(u, v, sd * 0.50, 0.14, 0.22, 0.10);
        // Leanness and age add up. At the defaults (lean 1, age 0.4) this is 0.1 + 0.16 = 0.26, a
        // hollow about 0.57 k deep; a lean of 1.1 or more leaves age as the sole cause.
        const double gaunt = std::max(0.0, 1.1 - c.lean) + 0.4 * age;
        h -= 2.2 * k * gaunt * Bell(u, v, sd * 0.52, 0.44, 0.16, 0.14);
        hollow += 0.12 * gaunt * Bell(u, v, sd * 0.52, 0.44, 0.16, 0.14);
        h -= 1.2 * k * Bell(u, v, sd * 0.80, -0.32, 0.10, 0.16);
        // Fullness begins at a lean of 0.9 while hollowing stops at 1.1, so the two overlap around
        // the normal face and neither appears abruptly as the value changes.
        h += 1.2 * k * std::max(0.0, c.lean - 0.9) * Bell(u, v, sd * 0.42, 0.36, 0.2, 0.16);
        if (age > 0.5) h += 2.0 * k * (age - 0.5) * Bell(u, v, sd * 0.46, 0.74, 0.12, 0.12);
    }

    // ---- eyes, lids and brows ----
    const double EX = AX - L.eyeDx, EY = y - L.eyeY; // from this side's eye, outwards
    const EyeShape e = Eye(c, L, EX, EY);
    // The brow line is measured from the eye, not the skull, and a heavier brow also sits higher:
    // 8.7 k above the eye at the default of 1. The ridge here and the hairs painted later share
    // it.
    const double browY = L.eyeY - (7.5 + 1.2 * c.brow) * k;
    // The socket under the brow, the brow's ridge, the bridge between the eyes.
    h -= 3.2 * k * Bell(EX, EY, 0, 0.5 * k, 10.0 * k, 6.5 * k);
    h += 2.4 * k * c.brow * Bell(EX + 1.5 * k, y - browY + 1.0 * k, 0, 0, 12.0 * k, 3.6 * k);
    h += 1.6 * k * Bell(X, y - browY - 2 * k, 0, 0, 5.0 * k, 5.0 * k);
    // The eyeball under the lids, the upper lid over it and its fold, the lower lid.
    h += 2.6 * k * Bell(EX, EY, 0.3 * k, 0.5 * k, 7.0 * k, 5.0 * k);
    // The lid above the lashes is 2.2 k deep in the young and 3.0 k at age 1, so the fold climbs
    // as the character ages.
    const double lidTop = e.top - (2.2 + 0.8 * age) * k; // where the upper lid folds in
    // A product of three ramps: below the fold, above the lashes and within the eye's width. The
    // last runs a little past the corner, to 1.25 half widths, so the lid wraps round the eye
    // instead of stopping at it.
    const double lid = Clamp01((EY - lidTop) / (1.0 * k)) * Clamp01((e.top + 0.3 * k - EY) / 0.4) *
                       Smooth(1.25, 0.95, std::abs(e.du));
    h += 0.7 * k * lid;
    // A Gaussian on the vertical distance makes a thin crease that follows the curved lid line;
    // the two side ramps let it start near the inner corner and die out beyond the outer one.
    const double fold = std::exp(-std::pow((EY - lidTop) / (0.75 * k), 2)) *
                        Smooth(-1.1, -0.5, e.du) * Smooth(1.25, 0.8, e.du);
    h -= 0.8 * k * fold;
    hollow += 0.35 * fold;
    const double under = std::exp(-std::pow((EY - e.bottom - 0.8 * k) / (0.9 * k), 2)) *
                         Smooth(1.2, 0.7, std::abs(e.du));
    h += 0.5 * k * under;
    // The bag under the eye: it is placed from the lower lid's edge, so it moves with the eye's
    // size and tilt, and it grows from 0.3 k to 1.0 k in height with age.
    h += (0.3 + 0.7 * age) * k * Bell(EX, EY, 0.5 * k, e.bottom + 3.2 * k, 6.0 * k, 1.8 * k);
    // ---- the nose: root, bridge, tip, wings and nostrils ----
    const double rootY = L.eyeY - 1.5 * k, tipY = L.tipY, baseY = L.tipY + 3.5 * k;
    // 0 at the root and above, 1 at the tip and below; the width, lift and hook of the bridge are
    // all driven by it.
    const double along = Clamp01((y - rootY) / (tipY - rootY));
    {
        // Widths grow with the square root of the nose size, and the lift by a quarter of its
        // change, so a large nose does not swell in proportion: a size of 1.44 is 1.2 times as
        // wide and 1.11 times as high.
        const double width = (2.0 + 1.6 * along) * k * std::sqrt(c.nose);
        double lift = (2.4 + 7.0 * std::pow(along, 1.2)) * k * (0.75 + 0.25 * c.nose);
        // The sine is zero at root and tip and greatest half way, so a hook bends the bridge
        // without moving its ends. A snub nose, with a negative hook, dips by 0.7 of the amount.
        lift += 2.2 * k * c.hook * std::sin(kPi * along) * (c.hook > 0 ? 1.0 : 0.7);
        const double bridge = std::exp(-std::pow(X / width, 2)) * Smooth(rootY - 3 * k, rootY, y) *
                              Smooth(tipY + 3.0 * k, tipY - 0.5 * k, y);
        h += lift * bridge;
        const double tipR = 3.6 * k * std::sqrt(c.nose);
        const double tipDrop = (c.hook > 0 ? 1.2 * c.hook : 0.6 * c.hook) * k;
        const double tip = Bell(X, y, 0, tipY + tipDrop, tipR, 0.85 * tipR);
        // The tip is weakened where the bridge already stands, or the two would pile up. For a man
        // of nose size 1 and no hook, the bridge mask at the tip is about 0.945, so the tip adds
        // about 3.0 k instead of 7.0 k on top of the bridge's 8.9 k.
        h += (c.woman ? 5.8 : 7.0) * (0.75 + 0.25 * c.nose) * k *
             (1.0 - 0.2 * std::max(0.0, -c.hook)) * tip * (1.0 - bridge * 0.6);
        const double wingX = 5.6 * k * std::sqrt(c.nose);
        const double wing = Bell(AX, y, wingX, tipY + 1.8 * k, 2.8 * k, 2.4 * k);
        h += 5.0 * k * wing;
        // the groove round each wing
        const double groove =
            std::exp(-std::pow(
                (std::hypot((AX - wingX) / 1.1, y - tipY - 1.6 * k) - 3.3 * k) / (0.7 * k), 2)) *
            Smooth(tipY - 2 * k, tipY + 1 * k, y) * Smooth(2.5 * k, 4.5 * k, AX);
        h -= 1.4 * k * groove;
        hollow += 0.35 * groove;
        const double nostril =
            Ellipse(AX, y, 2.6 * k * std::sqrt(c.nose), baseY - 0.8 * k, 1.5 * k, 0.8 * k, 0.5);
        h -= 1.2 * k * nostril;
        hollow += 0.5 * nostril;
        // The nostril's dark tone is taken from the character's plain skin, not the tinted running
        // colour, so it stays the same depth whatever zones were mixed in before it.
        skin = Mix(skin, Scale(Mul3(c.skin, Colour{0.8, 0.5, 0.45}), 0.6), 0.6 * nostril);
        // redder at the tip and wings
        skin = Mix(skin, Mul3(c.skin, Colour{1.08, 0.84, 0.80}), 0.5 * (tip + wing));
    }
    // ---- the mouth: the muzzle, the philtrum, the lips, the shadow under them ----
    const double mw = 11.5 * k * c.mouthWidth * (c.woman ? 0.95 : 1.0);
    // The position across the mouth as a share of its half width: 0 in the middle and 1 or -1 at
    // the corners, so curves and fades stretch with the mouth.
    const double mu = X / mw;
    // With y down, a smile makes this negative at the corners. A smile of 1 puts them at -1.8 k +
    // 0.3 k = 1.5 k above the middle; a smile of 0 leaves them 0.3 k below it.
    const double curve = -c.smile * 1.8 * k * mu * mu + 0.3 * k * std::abs(mu);
    const double lineY = L.mouthY + curve;
    // Heights for the lips are measured from the curved line between them, negative above and
    // positive below, so both lips and the parting bend together with the smile.
    const double MY = y - lineY;
    h += 2.6 * k * Bell(X, y, 0, L.mouthY - 2 * k, 15 * k, 11 * k);
    for (double sd : {-1.0, 1.0})
        h += 0.3 * k * Bell(X, y, sd * 1.7 * k, (baseY + L.mouthY) / 2, 1.2 * k, 3.5 * k);
    h -= 0.25 * k * Bell(X, y, 0, (baseY + L.mouthY) / 2, 1.2 * k, 3.0 * k);
    const double inside = Smooth(1.05, 0.8, std::abs(mu));
    const double bow = 0.45 * k * std::exp(-std::pow(X / (1.6 * k), 2)); // the dip of the bow
    // The bow is taken off the lip's height at the middle: a man's upper lip with lips at 1 is 2.0
    // k - 0.45 k = 1.55 k there, giving the notch. Both lips also thin towards the corners through
    // the square of mu.
    const double upperH = (c.woman ? 2.5 : 2.0) * k * c.lips * (1.0 - 0.4 * mu * mu) - bow;
    const double lowerH = (c.woman ? 3.3 : 2.8) * k * c.lips * (1.0 - 0.5 * mu * mu);
    const double upperLip =
        Clamp01((-MY) / 0.5 + 0.5) * Clamp01((MY + upperH) / 0.6 + 0.5) * inside;
    const double lowerLip = Clamp01(MY / 0.5 + 0.5) * Clamp01((lowerH - MY) / 0.8 + 0.5) * inside;
    // The upper lip slopes, highest at its outer edge and falling to the parting. The floor of 0.1
    // guards the division, since thin lips with the bow removed can have no height or a negative
    // one.
    h += 0.9 * k * upperLip * Clamp01(-MY / std::max(upperH, 0.1)) * 1.5;
    // The sine's phase runs from 0.3 to about 2.81 across the lower lip, so it swells to its
    // highest about half way down and still has some thickness at both edges.
    h += 1.8 * k * lowerLip * std::sin(kPi * Clamp01(MY / std::max(lowerH, 0.1)) * 0.8 + 0.3);
    const double parting =
        std::exp(-std::pow(MY / (0.55 * k), 2)) * Smooth(1.12, 0.75, std::abs(mu));
    const double corner = Bell(AX, y, mw * 1.02, lineY, 1.4 * k, 1.1 * k);
    h -= 0.9 * k * (parting + 0.8 * corner);
    hollow += 0.45 * parting + 0.4 * corner;
    // The hollow is placed below the lower lip by that lip's own height, so fuller lips push it
    // towards the chin.
    const double sulcus = Bell(X, y, 0, L.mouthY + lowerH + 2.4 * k, 7.0 * k, 1.6 * k);
    h -= 1.1 * k * sulcus;
    hollow += 0.2 * sulcus;
    h += 2.6 * k * Bell(X, y, 0, L.chinY - 6.5 * k, 8.0 * k * c.chin, 4.8 * k); // the chin
    // The fold from the nose's wing to the mouth's corner deepens with age.
    {
        double t = 0;
        const double d = Segment(AX, y, 6.8 * k * std::sqrt(c.nose), tipY + 1.0 * k, mw + 2.5 * k,
                                 L.mouthY + 2.0 * k, &t);
        // The crease is strongest at the nose, where t is 0, and falls to 0.35 of that at the
        // mouth's end.
        const double nl = std::exp(-std::pow(d / (1.1 * k), 2)) * (0.35 + 0.65 * (1.0 - t));
        h -= (0.4 + 1.6 * age + 0.6 * std::max(0.0, c.smile)) * k * nl * (c.woman ? 0.3 : 1.0);
        hollow += (0.05 + 0.22 * age) * nl * (c.woman ? 0.3 : 1.0);
    }
    // Lines across the brow with age.
    if (age > 0.3) {
        double lines = 0;
        for (int n = 0; n < 3; ++n) {
            // The three lines are spaced 0.075 apart, counted up from 0.32 above the eyes; the
            // sine makes them waver, and adding n to it keeps them from being parallel copies.
            const double lv = eyeV - 0.32 - 0.075 * n + 0.015 * std::sin(u * 6 + n);
            lines += std::exp(-std::pow((v - lv) / 0.010, 2));
        }
        lines *= Smooth(0.55, 0.2, std::abs(u)) * Smooth(0.3, 0.9, age);
        h -= 0.5 * k * lines;
        hollow += 0.2 * lines;
        // crow's feet
        const double feet = Smooth(0.5, 0.9, age) * Smooth(1.0, 1.4, e.du) *
                            Smooth(3.5 * k, 1.0 * k, std::abs(EY)) *
                            (0.5 + 0.5 * std::sin(std::atan2(EY, EX) * 14));
        h -= 0.35 * k * feet;
    }
    // The relief is stored here, so anything added after this point, such as the brow hairs, has
    // to change s.height; a later change to h would be lost.
    s.height = h;
    s.hollow = hollow;

    // ---- colour ----
    const Colour blush{0.84, 0.40, 0.36};
    double flush = 0;
    for (double sd : {-1.0, 1.0}) flush += Bell(u, v, sd * 0.46, 0.22, 0.2, 0.14);
    skin = Mix(skin, Mix(skin, blush, 0.5), Clamp01(flush * (c.woman ? 0.45 : 0.3)));
    // Stubble exists only as this tint, because Beard returns early for it, hence the stronger
    // 0.42. Under the other beards 0.22 darkens the skin so that thin places in the hair do not
    // show a bare, bright jaw.
    if (!c.woman && c.beardStyle != "none") {
        const double jawArea = Smooth(L.mouthY - 12 * k, L.mouthY - 4 * k, y) *
                                   Smooth(0.98, 0.8, std::abs(u) / std::max(HalfWidth(c, v), 0.1)) +
                               Smooth(0.15, 0.3, v) * Smooth(0.55, 0.75, std::abs(u));
        const double amount = c.beardStyle == "stubble" ? 0.42 : 0.22;
        skin = Mix(skin, Scale(c.beard, 0.85),
                   Clamp01(jawArea) * amount * (0.65 + 0.35 * Noise(x / 0.7, y / 0.7, 21)));
    } else if (!c.woman) {
        const double jawArea = Smooth(L.mouthY - 6 * k, L.mouthY + 2 * k, y) *
                               (1.0 - 0.7 * Bell(X, y, 0, L.mouthY + 1 * k, mw, 3 * k));
        skin = Mix(skin, Mul3(skin, Colour{0.82, 0.86, 0.92}), 0.35 * Clamp01(jawArea));
    }
    // Lips: the upper one darker, the lower one fuller and catching the light.
    const Colour lipColour = c.woman ? Mix(c.skin, Colour{0.66, 0.22, 0.26}, 0.6)
                                     : Mul3(c.skin, Colour{0.95, 0.66, 0.62});
    skin = Mix(skin, Scale(lipColour, 0.82), upperLip * (c.woman ? 0.9 : 0.75));
    skin = Mix(skin, lipColour, lowerLip * (c.woman ? 0.9 : 0.7));
    skin = Mix(skin, Scale(Mul3(c.skin, Colour{0.6, 0.32, 0.3}), 0.6),
               Clamp01(0.9 * parting * Smooth(1.1, 0.9, std::abs(mu)) + 0.5 * corner));
    s.gloss = 0.35 * lowerLip * Smooth(0.2, 0.6, MY / std::max(lowerH, 0.1));
    // Shadowed round the eyes, warmer on the lids.
    skin = Mix(skin, Mul3(skin, Colour{0.80, 0.70, 0.72}),
               0.45 * Bell(EX, EY, 0, -0.5 * k, 9.5 * k, 5.5 * k));
    skin = Mix(skin, Mul3(skin, Colour{1.02, 0.86, 0.84}), 0.5 * lid);
    skin = Mix(skin, Scale(skin, 0.62), 0.55 * fold);
    // Noise below 0.45 gives no soot and above 0.85 gives full strength, which leaves separate
    // smudges; the last ramp keeps the upper forehead clear.
    if (c.Has("soot"))
        skin = Mix(skin, Colour{0.24, 0.2, 0.19},
                   0.32 * Smooth(0.45, 0.85, Noise2(x / 6.0, y / 6.0, 55)) * Smooth(-0.6, 0.1, v));
    if (c.Has("scar")) {
        const double scar = Stroke(u, v, 0.36, eyeV + 0.12, 0.58, eyeV + 0.48, 0.025);
        skin = Mix(skin, Colour{0.86, 0.56, 0.50}, 0.55 * scar);
        s.height += 0.4 * k * scar;
    }
    // Brows, drawn as fine hairs: thick at the inner end, tapering outwards, slanting with mood.
    {
        const Colour browColour = Scale(Grey(c.hair, Smooth(0.55, 1.0, age) * 0.8), 0.8);
        // The brow runs from 7.5 k inside the eye's centre to 9 k outside it, and t goes from 0 to
        // 1 along it. t is left unclamped so that the end fades can see points beyond the ends.
        const double bx0 = L.eyeDx - 7.5 * k, bx1 = L.eyeDx + 9.0 * k;
        const double t = (AX - bx0) / (bx1 - bx0);
        const double arch = (c.woman ? 2.2 : 1.2) * k * std::sin(Clamp01(t) * kPi * 0.85);
        // The slant works fully at the inner end and not at all at the outer one; being positive
        // downwards, it lowers the inner ends for a stern look. The arch is subtracted, so it
        // lifts the line, most at about 0.59 of the way out.
        const double centre = browY + 1.2 * k * c.slant * (1.0 - Clamp01(t)) - arch +
                              0.8 * k * Clamp01(t) * Clamp01(t);
        const double thick = (c.woman ? 1.2 : 1.8) * k * c.brow * (1.15 - 0.6 * Clamp01(t));
        const double hairs = 0.55 + 0.45 * Noise(AX * 2.2 + (y - centre) * 1.4, y * 0.5, 41);
        const double brow = Clamp01((thick - std::abs(y - centre)) / (0.5 * k) + 0.3) *
                            Smooth(-0.12, 0.05, t) * Smooth(1.08, 0.9, t) * hairs;
        skin = Mix(skin, browColour, 0.92 * brow);
        s.height += 0.4 * k * brow;
    }
    // The eyes: a wet white shaded by the upper lid, a small iris, the lash line and the lids.
    if (!(side < 0 && c.Has("eyepatch"))) {
        // The lash line thickens from 0.55 k towards 1.05 k at the outer corner and runs past it,
        // further for a woman, whose line is also 1.35 times as thick.
        const double upperLine =
            Clamp01(1.0 -
                    std::abs(EY - e.top + 0.25 * k) /
                        ((0.55 + 0.5 * Smooth(-0.3, 1.0, e.du)) * k * (c.woman ? 1.35 : 1.0))) *
            Smooth(-1.1, -0.75, e.du) * Smooth(c.woman ? 1.45 : 1.3, 0.95, e.du);
        const double lowerLine = Clamp01(1.0 - std::abs(EY - e.bottom - 0.35 * k) / (0.5 * k)) *
                                 Smooth(-1.0, -0.6, e.du) * Smooth(1.05, 0.8, e.du);
        if (e.open > 0) {
            // The iris is meant to be cut by the lids: with k and eyeSize at 1 it reaches 3.35
            // below the eye's middle, while the lower lid of a man of age 0.4 lies at about 1.64.
            const double ir = 3.05 * k * c.eyeSize;
            const double iy = 0.3 * k;  // the iris's middle, under the lid
            const double ix = 0.25 * k; // looking a little inwards
            const double di = std::hypot(EX - ix, EY - iy) / ir;
            Colour white = Mix(Colour{0.88, 0.84, 0.80}, Colour{0.72, 0.56, 0.52},
                               Smooth(0.45, 1.0, std::abs(e.du)));
            // The iris is darker at the top and lighter at the bottom; the noise that follows is
            // sampled by angle and radius, which makes it streak outwards from the pupil.
            Colour iris =
                Mix(Scale(c.eyes, 0.6), Scale(c.eyes, 1.15), Smooth(-0.7, 0.9, (EY - iy) / ir));
            iris = Scale(iris, 0.8 + 0.35 * Noise(std::atan2(EY - iy, EX - ix) * 9, di * 3, 9));
            iris = Mix(iris, Scale(c.eyes, 0.3), Smooth(0.72, 1.0, di));
            Colour eye = Mix(white, iris, Clamp01((1.0 - di) * ir / 0.45 + 0.5));
            eye = Mix(eye, Colour{0.03, 0.02, 0.02}, Clamp01((0.40 - di) * ir / 0.35 + 0.5));
            // The window's light on the cornea, up on the iris towards the key light.
            const double glint = Bell(EX * side, EY, ix * side + 0.3 * ir * L.lightSide,
                                      iy - 0.38 * ir, 0.2 * ir, 0.2 * ir);
            eye = Mix(eye, Colour{1.0, 0.96, 0.9}, 0.9 * Clamp01(2.0 * glint - 0.4));
            // The upper lid's shadow over the top of the eye, the corners' shade.
            eye = Scale(eye, 0.55 + 0.45 * Smooth(0.98, 0.45, e.rise));
            // the pink corner at the nose
            eye = Mix(eye, Colour{0.78, 0.46, 0.44}, Smooth(-0.78, -0.95, e.du));
            // The finished eye is laid in by the softness of the opening; white, iris and pupil
            // were painted without regard to the lids and are trimmed here.
            skin = Mix(skin, eye, e.open);
            s.stuff = e.open > 0.5 ? Stuff::Eye : s.stuff;
            s.gloss = std::max(s.gloss, e.open);
            s.hollow = std::max(0.0, s.hollow - 0.3 * e.open);
        }
        // The lashes come after the eye and outside its test, so they cover the edge of the white
        // and continue onto the skin beyond the corner.
        skin = Mix(skin, Colour{0.10, 0.06, 0.05}, (c.woman ? 0.95 : 0.85) * upperLine);
        skin = Mix(skin, Mul3(c.skin, Colour{1.0, 0.78, 0.74}), 0.35 * lowerLine);
    }
    s.albedo = skin;
    return s;
}

Surf Neck(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Skin;
    // Squaring the ramp holds the neck straight for longer and then flares it into the shoulders:
    // half way down it is 1.15 times its width, and at the bottom 1.6 times.
    const double w = L.neckW * (1.0 + 0.6 * std::pow(Smooth(L.chinY, L.neckBase + 12, y), 2.0));
    const double dx = (x - L.hx) / w;
    // The neck starts at the head's middle, well above the chin, so the later Head layer overlaps
    // it and no gap opens under the jaw.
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

// Works out coverage alone; colour and strands come from HairSurface. HairBack and HairTop both
// call it and take the half they need, so the two parts share one hairline and one ragged edge.
HairCover HairShape(const Character& c, const Layout& L, double x, double y) {
    HairCover h;
    const std::string& s = c.hairStyle;
    if (s == "bald") return h;
    const double dx = (x - L.hx) / L.fw;
    const double ragged = 1.6 * (Noise(x / 2.5, y / 2.5, 71) - 0.5);
    const double skull = Ellipse(x + ragged, y, L.hx, L.hy - 7, L.fw * 1.07, L.fh * 0.99, 1.2);
    const double recede = s == "fringe" ? 0.0 : 0.12 * Smooth(0.5, 1.0, c.age);
    // The front hairline, with hair above it. The squared term lowers it towards the temples, and
    // receding lifts it by up to 0.12 of the face's half length, nearly 6 units on the default
    // face at age 1.
    double line = L.hy - L.fh * (0.52 + recede) + 10.0 * dx * dx + ragged;
    if (s == "cropped") line -= 3;
    // This replaces the line outright, so receding and the cropped shift do not apply to a woman.
    if (c.woman) line = L.hy - L.fh * 0.56 + 18.0 * dx * dx - 5.0 * std::abs(dx) + 0.5 * ragged;
    double top = skull * Smooth(line + 3.0, line - 2.5, y + 1.5 * (Noise(x / 1.2, 3.5, 72) - 0.5));
    // The hair in front of the ears: a strip near the skull's edge that ends round the head's
    // middle, about where the full beards begin.
    const double sides =
        skull * Smooth(0.80, 0.92, std::abs(dx)) * Smooth(L.hy + 4 + ragged, L.hy - 4, y);
    top = std::max(top, sides);
    // The crown stays bare: the second term is zero within 0.62 of the face's half width from the
    // middle, and this result replaces the ordinary top instead of adding to it.
    if (s == "fringe")
        top = sides * 0.95 + skull * Smooth(0.62, 0.95, std::abs(dx)) *
                                 Smooth(L.hy - L.fh * 0.1, L.hy - L.fh * 0.35, y);
    h.top = top;
    if (s == "long" || s == "braid")
        h.back = std::max(Ellipse(x + ragged, y, L.hx, L.hy + 24, L.fw * 1.34, L.fh * 1.38, 1.5),
                          Ellipse(x, y, L.hx, L.hy - 5, L.fw * 1.16, L.fh * 1.04));
    // The bun is an ellipse above the crown, set 4 units to one side; the second ellipse is the
    // hair drawn back round the skull, which joins it to the head.
    if (s == "bun")
        h.back = std::max(Ellipse(x + ragged, y, L.hx + 4, L.hy - L.fh - 5, 18, 14, 1.2),
                          Ellipse(x, y, L.hx, L.hy - 5, L.fw * 1.12, L.fh));
    if (s == "braid")
        h.back = std::max(h.back, Ellipse(x, y, L.hx + L.fw * 1.05, L.hy + 72, 10, 48));
    return h;
}

// The caller supplies the cover and the depth of the mass, so the same strands serve the hair
// behind the head and the hair over it; a greater depth brings the hair further forward.
Surf HairSurface(const Character& c, const Layout& L, double x, double y, double cover,
                 double depth) {
    Surf s;
    s.stuff = Stuff::Hair;
    s.cover = cover;
    // Strands fall from the crown (from a parting off to one side); they gather in locks, each
    // with its own shine, and the fine strands run along them.
    const double cx = L.hx + (c.woman ? -0.25 : 0.5) * L.fw;
    const double cy = L.hy - L.fh * (c.woman ? 1.05 : 0.8);
    const double wave = 0.18 * (Noise(x / 9.0, y / 9.0, 19) - 0.5);
    s.strand = std::atan2(y - cy, x - cx) + wave;
    const double r = std::hypot(x - cx, y - cy);
    // The strand count per angle rises with the distance from the crown, or the strands would grow
    // ever wider as they fan out.
    const double across = s.strand * (4.0 + r * 0.22), alongR = r / 22.0;
    const double lock = Noise(across * 0.45, alongR, 17);
    const double fine = Noise(across * 3.2, alongR * 3.0, 18);
    s.height = Dome(x, y, L.hx, L.hy - 6, L.fw * 1.22, L.fh * 1.2, depth) + 2.2 * lock + 0.4 * fine;
    s.albedo = Scale(HairColour(c), 0.74 + 0.3 * lock + 0.22 * fine);
    // Squaring the shortfall keeps the shade in the gaps between locks: a lock value of 0 gives
    // 0.35, 0.5 gives about 0.09 and 1 gives none.
    s.hollow = 0.35 * (1.0 - lock) * (1.0 - lock);
    return s;
}

Surf HairBack(const Character& c, const Layout& L, double x, double y) {
    const HairCover h = HairShape(c, L, x, y);
    Surf s = HairSurface(c, L, x, y, h.back, 0.6 * L.fw);
    if (c.hairStyle == "braid") {
        const double bx = L.hx + L.fw * 1.05, by = L.hy + 72;
        // A slanting wave over the braid; its absolute value raises two plaits per period with a
        // crease between them, and the same wave turns the strand direction to and fro.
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

// Builds the cover from the moustache outwards, adding the parts a style needs by maximum. Stubble
// returns here because Head paints it into the skin.
Surf Beard(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Hair;
    const std::string& st = c.beardStyle;
    if (c.woman || st == "none" || st == "stubble") return s;
    const FacePoint f = Face(c, L, x, y);
    const double fx = L.hx;
    const double clump = Noise(x / 2.2, y / 7.0, 61);
    // The moustache: two wings parted under the nose, thick in the middle, tapering as they
    // sweep out and down past the mouth's corners.
    const double mx = std::abs(x - fx), wingY = L.mouthY - 4.6 + 0.018 * mx * mx;
    const double wingT = 3.9 * (1.0 - std::pow(Clamp01(mx / 16.0), 2.0)) + 0.6;
    const double wings = Clamp01((wingT - std::abs(y - wingY)) / 0.9) * Smooth(17.0, 14.0, mx) *
                         (1.0 - 0.55 * std::exp(-mx * mx / 0.8));
    // The two strokes are the drooping ends; the clump noise lengthens them unevenly so that they
    // do not finish on a straight line.
    const double mous = std::max(
        wings,
        std::max(Stroke(x, y, fx - 12, L.mouthY - 4, fx - 15.5, L.mouthY + 5 + 3 * clump, 3.4),
                 Stroke(x, y, fx + 12, L.mouthY - 4, fx + 15.5, L.mouthY + 5 + 3 * clump, 3.4)));
    double cover = mous;
    // The ellipse round the mouth is cut out of the chin tuft but not out of the moustache, which
    // may hang over the lip.
    if (st == "goatee")
        cover = std::max(cover, Ellipse(x, y, fx, L.chinY - 4, 9.5, 9, 1.2) *
                                    (1.0 - Ellipse(x, y, fx, L.mouthY + 1, 10, 3.5)));
    if (st == "short" || st == "full" || st == "long") {
        // How far the beard hangs below the chin. With a default face the lower edge is at about y
        // = 185 for short and y = 238 for long, give or take the ragged 2 units.
        const double reach = st == "short" ? 6 : st == "full" ? 20 : 56;
        const double middle = L.mouthY - 7, side = L.hy + 0.06 * L.fh;
        // The upper edge of the beard: 7 units above the mouth in the middle, climbing to the
        // ear's height at the sides, where it meets the hair in front of the ears.
        const double line = middle - (middle - side) * Smooth(0.3, 0.95, std::abs(f.u)) +
                            (st == "short" ? 3 : 0) + 2.5 * clump;
        // The jaw part is held inside the head's outline by the face's cover; the chin ellipse is
        // what may extend below and beyond it.
        const double jaw = f.cover * Smooth(line - 1, line + 3, y);
        const double chin = Ellipse(x + 2.0 * (clump - 0.5), y, fx, L.chinY - 4 + reach * 0.45,
                                    L.fw * (st == "long" ? 0.74 : 0.84) *
                                        (1.0 - 0.25 * Smooth(0, reach * 1.2, y - L.chinY)),
                                    10 + reach * 0.6 + 4.0 * (Noise(x / 1.7, 0.5, 66) - 0.5), 1.2);
        const double mouth = Ellipse(x, y, fx, L.mouthY + 0.6, 10.0, 3.2);
        cover = std::max(cover, std::max(jaw, chin) * (1.0 - mouth));
    }
    if (st == "moustache" && c.Has("whiskers"))
        for (double side : {-1.0, 1.0})
            cover = std::max(
                cover, Ellipse(x, y, fx + side * (L.fw - 3), L.hy + 14, 7.5, 17, 1.2) * f.cover);
    // Locks that wave and end in ragged points; fine hairs along them.
    const double lock = Noise(x / 3.2 + 0.15 * y, y / 14.0, 63);
    s.cover = cover;
    // Half pi is straight down, as in HairSurface's angles. The sign changes at the mouth:
    // moustache hairs spread outwards as they fall, and beard hairs draw in towards the middle.
    s.strand = kPi / 2 - 0.5 * (x - fx) / L.fw * (y > L.mouthY ? -1 : 1) + 0.5 * (lock - 0.5);
    const double fibre = Noise((x - fx) / 0.7 + 0.25 * y + 3.0 * lock, y / 9.0, 62);
    const double fine = Noise((x - fx) / 0.35 + 0.2 * y + 5.0 * lock, y / 6.0, 65);
    // The taller of the face and a separate dome is used because the head's mass is zero below the
    // chin; the dome gives a hanging beard its own roundness there.
    s.height = std::max(f.base, Dome(x, y, fx, L.chinY - 6, L.fw * 0.9, 30, 0.7 * L.fw)) +
               1.2 * L.k + 1.6 * clump + 1.2 * lock + 0.6 * fibre;
    // The beard is fully grey at age 0.9, a little before the hair of the head at 0.95.
    s.albedo = Scale(Grey(c.beard, Smooth(0.45, 0.9, c.age)),
                     0.72 + 0.3 * fibre + 0.22 * fine + 0.1 * lock);
    s.hollow = 0.25 * (1.0 - clump) + 0.2 * (1.0 - fine);
    return s;
}

// ---- headwear -------------------------------------------------------------------------------------

// The cloth that frames the face (hood, scarf, head cloth, veil): the part behind the head.
Surf HeadwearBack(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    if (!FramesFace(c)) return s;
    const bool hood = c.hat == "hood", veil = c.hat == "veil";
    // The same outer sizes are used for the framing cloth in Headwear; keep the two sets equal, or
    // the back of the cloth would no longer line up with its front.
    const double outerW = L.fw * (hood ? 1.5 : 1.34), outerH = L.fh * (hood ? 1.36 : 1.24);
    const double drape =
        std::max(Ellipse(x, y, L.hx, L.hy - 4, outerW, outerH, 1.2),
                 Ellipse(x, y, L.hx, L.hy + L.fh * 1.0, outerW * (veil ? 1.12 : 1.14),
                         L.fh * (veil ? 1.2 : 0.9), 1.2));
    s.cover = drape;
    s.stuff = Stuff::Cloth;
    const double folds = std::sin((x - L.hx) / 4.5 + 2.0 * Noise(x / 18, y / 30, 13));
    s.height = Dome(x, y, L.hx, L.hy, outerW * 1.1, outerH * 1.15, 0.7 * L.fw) + 1.8 * folds;
    s.albedo = Scale(c.hatColour, 0.85);
    s.hollow = 0.4;
    return s;
}

// One branch per hat sets the cover, height and material. The base colour is set first, so a
// branch changes it where it needs to, and a name with no branch, such as "none", leaves the
// initial cover.
Surf Headwear(const Character& c, const Layout& L, double x, double y) {
    Surf s;
    s.stuff = Stuff::Cloth;
    s.albedo = c.hatColour;
    const std::string& t = c.hat;
    const double hx = L.hx, fw = L.fw, fh = L.fh, top = L.hy - fh;
    const double grain = Noise(x / 1.6, y / 1.6, 5);
    if (t == "turban") {
        const double cy = L.hy - fh * 0.72, rx = fw * 1.3, ry = fh * 0.64;
        // The cosine shifts the lower edge, so the turban sits 3 units higher over the middle of
        // the brow and about 1.2 units lower at its sides.
        s.cover = Ellipse(x, y, hx, cy, rx, ry, 1.2) *
                  Smooth(L.hy - fh * 0.30, L.hy - fh * 0.40, y + 3.0 * std::cos((x - hx) / rx * 2));
        // Wound bands: each swell of cloth crosses the head on a slant.
        const double phase = (y - cy) / 4.2 + 1.5 * std::sin((x - hx) / rx * 2.0);
        // The square root broadens the swells and narrows the valleys between them, so the bands
        // read as rolls of cloth; a turn comes about every 26 units down.
        const double band = std::sqrt(0.5 + 0.5 * std::sin(phase));
        s.height = Dome(x, y, hx, cy + 4, rx * 1.05, ry * 1.1, 1.0 * fw) + 6.0 * band;
        s.hollow = 0.7 * (1.0 - band);
        s.albedo = Scale(c.hatColour, 0.85 + 0.2 * band);
        if (c.Has("jewel")) {
            const double jx = hx, jy = L.hy - fh * 0.56;
            const double jewel = Ellipse(x, y, jx, jy, 6.5, 7.5, 0.8);
            if (jewel > 0) {
                s.albedo = Mix(s.albedo, c.hatAccent, jewel);
                s.height += Dome(x, y, jx, jy, 6.5, 7.5, 5.0);
                s.stuff = Stuff::Gold;
                s.gloss = jewel;
            }
            // The setting is the larger ellipse less the jewel's own, a ring about 2 units wide,
            // so it can overwrite colour and material without touching the stone.
            const double setting =
                Ellipse(x, y, jx, jy, 8.5, 9.5) * (1.0 - Ellipse(x, y, jx, jy, 6.5, 7.5));
            if (setting > 0.3) {
                s.albedo = Colour{0.9, 0.7, 0.3};
                s.stuff = Stuff::Gold;
            }
        }
    } else if (t == "helmet") {
        const double cy = L.hy - fh * 0.48, rx = fw * 1.12, ry = fh * 0.80;
        const double dome =
            Ellipse(x, y, hx, cy, rx, ry) * Smooth(L.hy - fh * 0.29, L.hy - fh * 0.38, y);
        const double rimBand = dome * Smooth(L.hy - fh * 0.50, L.hy - fh * 0.44, y);
        // The spike narrows upwards from 5 units at its foot to about 2.1 at 24 above it. The
        // floor of 0.5 keeps the radius above zero for points far higher up, where the formula
        // would otherwise reach zero and then turn negative.
        const double spike =
            Ellipse(x, y, hx, cy - ry - 4, std::max(0.5, 5.0 - 0.12 * (cy - ry - y)), 20, 0.8) *
            Smooth(cy - ry + 6, cy - ry - 2, y);
        // Dome and spike are joined by maximum for both cover and height, so the spike grows out
        // of the dome without a seam.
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
        // The hole for the face is a tall ellipse whose top is cut straight at openTop; the cover
        // then takes this away from the outer cloth, leaving the face and the layers below
        // visible.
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
            // Removing an ellipse only 2.5 units larger than the hole leaves the outer half of the
            // raised edge, so the gold trim stands slightly back from the face.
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
                // The cord widens the cover but is limited to the cloth's own outline, so that its
                // ends do not stick out into the air.
                s.cover = std::max(s.cover, cord * Ellipse(x, y, hx, L.hy - 4, outerW, outerH));
            }
        }
    } else if (t == "widehat") {
        const double brimY = L.hy - fh * 0.46;
        const double crown =
            Ellipse(x, y, hx, brimY - 14, fw * 0.84, 23, 1.0) * Smooth(brimY + 2, brimY, y);
        const double brim = Ellipse(x, y, hx, brimY, fw * 2.05, 8.5 + 1.0 * (grain - 0.5), 1.0);
        s.cover = std::max(crown, brim);
        // Crown and brim have separate domes, and the one with the stronger cover sets the height;
        // the extra 8 units make the crown stand in front of the brim.
        s.height = crown > brim ? Dome(x, y, hx, brimY - 10, fw * 0.86, 28, 0.9 * fw) + 8
                                : Dome(x, y, hx, brimY - 4, fw * 2.1, 14, 0.8 * fw);
        const double band =
            crown * Smooth(brimY - 9, brimY - 6, y) * Smooth(brimY - 1, brimY - 4, y);
        s.albedo = Mix(Scale(c.hatColour, 0.9 + 0.2 * grain), c.hatAccent, band);
        s.stuff = Stuff::Leather;
    } else if (t == "furhat") {
        const double ragged = 4.0 * (Noise(x / 2, y / 2, 8) - 0.5);
        const double bottom = L.hy - fh * 0.36, rim = top - 12;
        // Three ramps bound the sides, top and bottom, and the one noise value moves them by up to
        // 2 units either way, which breaks the outline into tufts.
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
        // The peak is put 6 units beyond the crown's greatest depth, so it juts forward over the
        // brow.
        s.height = peak > crown ? 0.95 * fw + 6 + Dome(x, y, hx - 3, L.hy - fh * 0.36, fw, 7, 2)
                                : Dome(x, y, hx, cy + 4, fw * 1.12, fh * 0.52, 0.95 * fw);
        s.stuff = Stuff::Leather;
    } else if (t == "tallcap") {
        const double bottom = L.hy - fh * 0.42, capTop = top - 28;
        // The cap tapers from 0.88 of the face's half width at the brim to 0.70 at the top: 35.2
        // down to 28 units for a half width of 40. The clamp stops the taper outside that range.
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
        // The lower rim takes the accent colour, blending in over 0.04 of the face's half length
        // just above the cap's edge.
        s.albedo = Mix(c.hatColour, c.hatAccent, Smooth(L.hy - fh * 0.62, L.hy - fh * 0.58, y));
    }
    // This comes after the branches because it goes by the final material: woven and leather
    // surfaces get the grain, and parts turned to gold, metal or fur keep their colour.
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
        // The shoulder is a quarter circle that starts at the height where the slope ends,
        // neckBase + 16. It begins at sw - 18 and has radius 20, so it finishes at sw + 2, the
        // same limit the cover uses for the arm.
        const double r = 20, cy = L.neckBase + 16 + r;
        const double d = std::min(ax - roundX, r);
        topY = cy - std::sqrt(std::max(0.0, r * r - d * d));
    }
    s.cover = Clamp01((y - topY) / 1.0 + 0.5) * Clamp01((sw + 2 - ax) / 1.0 + 0.5);
    // Spreading the curve 8 units past the shoulder keeps some height at the outline, so the body
    // does not flatten to nothing at its visible edge.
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
    // The scale of the folds for plain cloth. Stiffer materials lower it and metal or bare skin
    // sets it to 0.
    double foldDepth = 2.2;
    if (d == "armour") {
        const double plate = Ellipse(x, y, L.hx, L.neckBase + 80, sw * 0.56, 84, 1.0) *
                             Smooth(L.neckBase + 4, L.neckBase + 8, y);
        if (plate > 0.5) {
            s.stuff = Stuff::Metal;
            s.albedo = c.dressAccent;
            s.gloss = 1;
            foldDepth = 0;
            // The breastplate replaces the height instead of adding to it, so the shoulder and
            // chest bulges of the body do not show through the metal.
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
                // The maximum lets a pauldron stand over whatever is higher beneath it without
                // lowering it where it overlaps the breastplate.
                h = std::max(h,
                             44 + Dome(x, y, L.hx + side * (sw - 18), L.neckBase + 28, 30, 26, 12));
            }
        }
    } else if (d == "fur") {
        // The noise depends on x alone, so the mantle's hem is uneven from side to side, ending
        // somewhere between 34 and 56 units below the neck's base.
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
            // Four buttons at 22, 39, 56 and 73 units below the neck's base; they are set after
            // the lapel and so replace its colour.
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
        // The trim is the larger ellipse less the neckline, about 6 units wide. Trim is applied
        // before skin, and the two do not compete because the subtraction empties it inside the
        // neckline.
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
        // A minimum, not an assignment: silk comes down from 2.2 to 1.6, while the chest keeps the
        // 0 set above.
        foldDepth = std::min(foldDepth, 1.6);
    } else { // robe: wraps over the chest to a V, a sash across
        const double band =
            std::max(Stroke(x, y, L.hx - 30, L.neckBase - 10, L.hx + 4, L.neckBase + 36, 8),
                     Stroke(x, y, L.hx + 30, L.neckBase - 10, L.hx - 4, L.neckBase + 36, 8));
        const double sash = Clamp01((7 - std::abs((y - L.neckBase - 40) - 0.55 * dx)) / 1.2);
        h += 2.0 * band + 2.5 * sash;
        s.albedo = Mix(base, c.dressAccent, std::max(band, 0.85 * sash));
        // Adding 1.4 times the distance from the middle turns a level edge into a V: it reaches
        // about 28 units below the neck's base in the middle and is back at that base 20 units to
        // the side.
        const double vee =
            Clamp01(22 - ax) * Smooth(L.neckBase + 30, L.neckBase + 26, y + ax * 1.4);
        if (vee > 0.5) { // skin in the V
            s.stuff = Stuff::Skin;
            s.albedo = Scale(c.skin, 0.9);
            h -= 3;
            foldDepth = 0;
        }
    }
    // Epaulettes and chain are handled after the dress, so they lie over any of them, and they
    // clear the folds under themselves.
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
        // The distance to a wide arc hanging round the neck. It is lowest at neckBase + 32, where
        // the medal hangs; the sine then cuts it into links about 7 units long.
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
    // Applied last, once the dress and marks have settled foldDepth. The hollow below uses the
    // same value, so the deepest valley of plain cloth gets 0.15 and a rigid part none.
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
            // The rim is the outer ellipse less the inner one, 1.2 units wide. The glass adds no
            // cover, so the eyes painted by Head stay visible.
            const double ring =
                Ellipse(x, y, ex, ey, 9.5, 7.5) * (1.0 - Ellipse(x, y, ex, ey, 8.3, 6.3));
            // Drawn on one pass of the loop, since the bridge belongs to both lenses.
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
            // The strap spans the whole head and is tried on both passes. The strict comparison
            // keeps the second pass from laying it back over the first lens, which already has
            // full cover.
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
            // The cover is assigned, not combined, so the patch takes over from spectacles or
            // goggles at the same point. Its height starts from the face's own mass, which keeps
            // it lying against the head.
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

// The order of these lines matters, as later ones build on earlier ones: the half sizes first,
// then the centre, then the features, then the neck. The default man gets fw 40, fh 49, k 1, hy
// 124, eyeY about 121.1, tipY about 139.1, mouthY about 151.4, chinY 173 and neckBase 187.
Layout::Layout(const Character& c) {
    lightSide = c.sun < 0.5 ? -1.0 : 1.0;
    fw = 40 * c.faceWidth * (c.woman ? 0.93 : 1.0);
    fh = 49 * c.faceLength * (c.woman ? 0.95 : 1.0);
    // The scale for facial details, 1 for a face half width of 40. It follows the width alone, so
    // a longer face spreads its features apart without enlarging them.
    k = fw / 40.0;
    hy = 124 - 6 * (c.faceLength - 1);
    eyeY = hy - 0.06 * fh;
    eyeDx = 0.40 * fw;
    mouthY = hy + 0.56 * fh;
    chinY = hy + fh;
    // The nose's length follows its size but is scaled by the face's length, so the tip keeps its
    // place between eyes and mouth on a long or short face.
    tipY = eyeY + (6 + 12 * c.nose) * (fh / 49.0);
    neckW = (c.woman ? 16.5 : 20.5) * (0.8 + 0.2 * c.faceWidth);
    neckBase = chinY + 14;
    shoulderW = (c.woman ? 90 : 104) * (0.85 + 0.15 * c.faceWidth);
}

// The order is part of the picture: the neck precedes the head that overlaps it, the beard follows
// the face, and headwear follows the hair it sits on. The list is built on the first call and then
// shared by reference.
const std::vector<Layer>& Layers() {
    static const std::vector<Layer> layers = {HeadwearBack, HairBack, Neck,    Body,     Ears,
                                              Head,         Beard,    HairTop, Headwear, Worn};
    return layers;
}

// Gives callers the bare face without beard, hair or hat, as the same function that stands in the
// list above.
Layer FaceLayer() { return Head; }

} // namespace heads
