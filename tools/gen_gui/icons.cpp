// The icon atlas "GUI/Icons.PNG": pictograms in light ivory with a dark brown outline on a
// transparent ground, so that the game's colour tints them (faction colours on the map, hazard
// levels in the town panels). Each icon fills the 61-pixel square inside its 64-pixel cell; the
// cell borders stay clear, so sampling past an icon's edge finds nothing.

#include <cmath>
#include <cstdio>
#include <map>

#include "atlases.h"
#include "gui_catalogue.h"
#include "shapes.h"

namespace {

constexpr float kPi = 3.14159265f;

// Gives back a test on the unit square: u runs right, v runs down, and the result is true where
// the icon has ink. The ids are atlas cell numbers, so renumbering a case moves its picture to
// another cell. An id with no case yields an empty function, which the caller has to test before
// calling it. Id 1 has no case because IconAtlas paints that cell through PaintBacking.
Shape IconShape(int id) {
    switch (id) {
        case 0: // alert: a disc with an exclamation mark cut out
            // The mark is a hole rather than a second colour, since PaintIcon gives the whole
            // shape one gradient and could not tell a mark from the disc.
            return Minus(Circle(.5f, .5f, .44f),
                         Union({Capsule(.5f, .22f, .5f, .58f, .075f), Circle(.5f, .76f, .07f)}));
        case 3: // upgrade arrow: a broad arrow pointing up
            return Union({Poly({{.5f, .06f},
                                {.9f, .48f},
                                {.66f, .48f},
                                {.66f, .92f},
                                {.34f, .92f},
                                {.34f, .48f},
                                {.1f, .48f}}),
                          Box(.3f, .9f, .7f, .95f)});
        case 4: // camp tent
            return Union({Minus(Poly({{.5f, .1f}, {.92f, .82f}, {.08f, .82f}}),
                                Poly({{.5f, .45f}, {.64f, .82f}, {.36f, .82f}})),
                          Box(.04f, .82f, .96f, .9f), Capsule(.5f, .1f, .5f, .02f, .03f)});
        case 5: // resource pin
            return Minus(
                Union({Circle(.5f, .38f, .3f), Poly({{.22f, .5f}, {.78f, .5f}, {.5f, .95f}})}),
                Circle(.5f, .38f, .12f));
        case 6: // walker with a staff
            return Union(
                {Circle(.5f, .16f, .1f), Capsule(.5f, .3f, .48f, .58f, .09f),
                 Capsule(.48f, .58f, .34f, .92f, .06f), Capsule(.48f, .58f, .62f, .92f, .06f),
                 Capsule(.5f, .36f, .72f, .5f, .05f), Capsule(.76f, .1f, .76f, .94f, .035f)});
        case 7: // soldier's shield and spear
            return Union(
                {Capsule(.2f, .92f, .82f, .08f, .04f),
                 Poly({{.74f, .02f}, {.9f, .12f}, {.78f, .2f}}),
                 Poly({{.22f, .3f}, {.62f, .3f}, {.62f, .62f}, {.42f, .9f}, {.22f, .62f}})});
        case 8: // camel
            return Union(
                {Ellipse(.46f, .52f, .28f, .16f), Circle(.4f, .38f, .14f),
                 Capsule(.7f, .5f, .8f, .24f, .07f), Ellipse(.86f, .22f, .1f, .06f),
                 Capsule(.26f, .6f, .24f, .92f, .045f), Capsule(.36f, .62f, .36f, .92f, .045f),
                 Capsule(.58f, .62f, .58f, .92f, .045f), Capsule(.66f, .6f, .7f, .92f, .045f),
                 Capsule(.18f, .5f, .1f, .66f, .03f)});
        case 9: // selection bracket: one corner
            // Both strokes start at (.12, .12), so this is the top left corner; the other three
            // corners are not in the picture.
            return Union(
                {Capsule(.12f, .12f, .12f, .7f, .08f), Capsule(.12f, .12f, .7f, .12f, .08f)});
        case 10: // mission marker: a framed square with a dot
            return Union({Minus(RoundRect(.1f, .1f, .9f, .9f, .12f),
                                RoundRect(.22f, .22f, .78f, .78f, .06f)),
                          Circle(.5f, .5f, .14f)});
        case 11: // mouse with the right button pressed
            return Union({Minus(RoundRect(.24f, .08f, .76f, .92f, .24f),
                                Union({Box(.24f, .08f, .5f, .44f), Box(.47f, .08f, .53f, .48f),
                                       Box(.24f, .44f, .76f, .48f)})),
                          Minus(RoundRect(.24f, .08f, .76f, .92f, .24f),
                                Union({RoundRect(.29f, .13f, .71f, .87f, .2f)})),
                          Capsule(.5f, .08f, .5f, .0f, .03f)});
        case 12: // warning triangle
            return Minus(Poly({{.5f, .06f}, {.95f, .9f}, {.05f, .9f}}),
                         Union({Capsule(.5f, .34f, .5f, .62f, .06f), Circle(.5f, .76f, .06f)}));
        case 16: // housing: a house
            return Minus(
                Union({Poly({{.5f, .1f}, {.92f, .48f}, {.08f, .48f}}), Box(.18f, .46f, .82f, .9f)}),
                Union({RoundRect(.42f, .6f, .58f, .9f, .04f), Box(.25f, .56f, .36f, .68f)}));
        case 17: // administration: a hall with columns
            return Union({Poly({{.5f, .08f}, {.94f, .3f}, {.06f, .3f}}), Box(.1f, .32f, .9f, .38f),
                          Box(.16f, .4f, .26f, .82f), Box(.35f, .4f, .45f, .82f),
                          Box(.55f, .4f, .65f, .82f), Box(.74f, .4f, .84f, .82f),
                          Box(.06f, .84f, .94f, .92f)});
        // The handle runs from the lower left up to the right, and the head is an arc of the band
        // between radii .42 and .54 about (.62, .62).
        case 18: // resources: a pickaxe
            return Union(
                {Capsule(.24f, .88f, .7f, .26f, .055f),
                 Minus(Arc(.62f, .62f, .42f, .54f, -2.9f, -0.2f), Circle(.62f, .62f, .0f))});
        case 19: { // industry: a gear
            // The gear is tested in polar form about the centre: the angle picks the radius that
            // applies, and the distance is compared with it.
            Shape teeth = [](float u, float v) {
                const float a = std::atan2(v - .5f, u - .5f);
                const float d = std::sqrt((u - .5f) * (u - .5f) + (v - .5f) * (v - .5f));
                // cos(8a) peaks eight times a turn, which gives eight teeth. At a = 0 it is 1, so
                // the rim lies at .46; at a = pi/8 it is -1, so the rim drops to .36. The .2
                // threshold makes a tooth about 20 degrees wide out of a 45 degree pitch. The jump
                // of atan2 from pi to -pi leaves no seam because the cosine is equal on both
                // sides.
                const float tooth = std::cos(8 * a) > 0.2f ? .46f : .36f;
                return d <= tooth;
            };
            return Minus(teeth, Circle(.5f, .5f, .14f));
        }
        case 20: // trade: a bound crate
        case 39: // storage
            // Four windows cut from the plate leave the frame and two crossing straps, .06 wide
            // upright and .08 wide across. Both ids get the same picture, each in its own cell.
            return Minus(RoundRect(.1f, .2f, .9f, .88f, .04f),
                         Union({Box(.16f, .28f, .47f, .5f), Box(.53f, .28f, .84f, .5f),
                                Box(.16f, .58f, .47f, .8f), Box(.53f, .58f, .84f, .8f)}));
        case 21: { // visitors: an eight-pointed star
            Shape star = [](float u, float v) {
                const float a = std::atan2(v - .5f, u - .5f);
                const float d = std::sqrt((u - .5f) * (u - .5f) + (v - .5f) * (v - .5f));
                // One full step of the fraction covers pi/4, hence eight points. Adding 8.5 keeps
                // the argument between 4.5 and 12.5, because fmod of a negative number would be
                // negative and break the fold. At a = 0 the fraction is .5 and t is 0, a notch; at
                // a = pi/8 it is 0 and t is 1, a tip.
                const float t = std::fabs(std::fmod(a * 4 / kPi + 8.5f, 1.0f) - 0.5f) * 2;
                // The radius goes from .2 in the notches to .46 at the tips, so the star stays
                // inside the unit square.
                return d <= .2f + .26f * t;
            };
            return star;
        }
        case 22: // recreation: a drum with sticks
            return Union({Minus(Union({Box(.2f, .4f, .8f, .82f), Ellipse(.5f, .82f, .3f, .08f)}),
                                Ellipse(.5f, .4f, .26f, .06f)),
                          Ring(.5f, .4f, 0.0f, 0.0f), Capsule(.14f, .1f, .46f, .36f, .035f),
                          Capsule(.86f, .1f, .54f, .36f, .035f),
                          Minus(Ellipse(.5f, .4f, .3f, .09f), Ellipse(.5f, .4f, .24f, .05f))});
        case 23: // spiritual: an oil lamp with its flame
            return Union({Poly({{.5f, .06f}, {.64f, .3f}, {.6f, .44f}, {.4f, .44f}, {.36f, .3f}}),
                          Ellipse(.5f, .64f, .34f, .14f), Box(.42f, .74f, .58f, .86f),
                          Box(.3f, .86f, .7f, .92f)});
        case 24: // security: a round shield with its boss
        case 33:
            // The plate is hollowed before the boss is added. Subtracting after the union would
            // remove the boss too, as it lies within the hollow.
            return Union(
                {Minus(Poly({{.14f, .12f}, {.86f, .12f}, {.86f, .5f}, {.5f, .92f}, {.14f, .5f}}),
                       Poly({{.24f, .2f}, {.76f, .2f}, {.76f, .48f}, {.5f, .8f}, {.24f, .48f}})),
                 Circle(.5f, .42f, .12f)});
        case 25: // health: a cross in a ring
        case 43:
            return Union(
                {Ring(.5f, .5f, .36f, .45f), Box(.4f, .2f, .6f, .8f), Box(.2f, .4f, .8f, .6f)});
        case 32: // employment: a hammer
            return Union({Capsule(.28f, .9f, .62f, .36f, .06f), Poly({{.34f, .22f},
                                                                      {.66f, .06f},
                                                                      {.92f, .44f},
                                                                      {.82f, .5f},
                                                                      {.62f, .3f},
                                                                      {.46f, .42f}})});
        case 34: // repairs: a trowel
            return Union({Poly({{.2f, .88f}, {.5f, .4f}, {.64f, .54f}}),
                          Capsule(.56f, .46f, .72f, .3f, .04f),
                          Capsule(.72f, .3f, .88f, .14f, .07f)});
        case 35: // water: a drop
            return Union(
                {Circle(.5f, .62f, .28f), Poly({{.5f, .06f}, {.76f, .52f}, {.24f, .52f}})});
        case 36: // food: a loaf with scores
            // The three scores are cuts, so the outline colour shows along their edges when
            // PaintIcon grows the loaf.
            return Minus(
                Ellipse(.5f, .56f, .42f, .28f),
                Union({Capsule(.3f, .42f, .38f, .66f, .025f), Capsule(.48f, .38f, .56f, .7f, .025f),
                       Capsule(.66f, .42f, .72f, .64f, .025f)}));
        case 37: // goods: an amphora
            return Union({Ellipse(.5f, .56f, .26f, .3f), Box(.4f, .14f, .6f, .34f),
                          Box(.34f, .1f, .66f, .16f), Ring(.28f, .32f, .06f, .11f),
                          Ring(.72f, .32f, .06f, .11f),
                          Poly({{.42f, .82f}, {.58f, .82f}, {.5f, .95f}})});
        case 38: // wellbeing: a heart
            return Union({Circle(.34f, .36f, .2f), Circle(.66f, .36f, .2f),
                          Poly({{.15f, .44f}, {.85f, .44f}, {.5f, .9f}})});
        case 40: // coins: a stack
            return Union({Ellipse(.42f, .78f, .3f, .1f), Box(.12f, .62f, .72f, .78f),
                          Ellipse(.42f, .62f, .3f, .1f), Ellipse(.6f, .42f, .3f, .1f),
                          Box(.3f, .28f, .9f, .42f),
                          Minus(Ellipse(.6f, .28f, .3f, .1f), Ellipse(.6f, .28f, .16f, .04f))});
        case 41: // entertainment: a mask
            return Minus(Union({Ellipse(.5f, .5f, .38f, .42f)}),
                         Union({Ellipse(.36f, .4f, .09f, .06f), Ellipse(.64f, .4f, .09f, .06f),
                                Arc(.5f, .5f, .16f, .24f, .5f, 2.64f)}));
        case 42: // flame
            return Minus(
                Union({Circle(.5f, .66f, .26f), Poly({{.5f, .04f}, {.76f, .6f}, {.24f, .6f}}),
                       Poly({{.3f, .24f}, {.42f, .56f}, {.26f, .58f}})}),
                Union({Circle(.5f, .72f, .1f), Poly({{.5f, .46f}, {.58f, .68f}, {.42f, .68f}})}));
        case 44: // gem
            // The facet lines are thin cuts through the solid stone. At .015 they are narrower
            // than the outline that PaintIcon adds, so they appear as dark lines rather than as
            // clear gaps.
            return Minus(
                Poly({{.28f, .16f}, {.72f, .16f}, {.92f, .38f}, {.5f, .9f}, {.08f, .38f}}),
                Union({Capsule(.1f, .38f, .9f, .38f, .015f), Capsule(.38f, .38f, .5f, .86f, .015f),
                       Capsule(.62f, .38f, .5f, .86f, .015f)}));
        case 45: // chains
            // Each link is hollowed on its own before the two are joined. Otherwise the hole of
            // one link could cut into the band of the other where they cross near the centre.
            return Union({Minus(Ellipse(.34f, .4f, .24f, .16f), Ellipse(.34f, .4f, .14f, .07f)),
                          Minus(Ellipse(.66f, .6f, .24f, .16f), Ellipse(.66f, .6f, .14f, .07f))});
        case 46: // hourglass
            // One polygon makes both bulbs: its sides pinch in to a neck from .46 to .54 at mid
            // height, then widen again to the lower plate.
            return Union({Box(.2f, .08f, .8f, .16f), Box(.2f, .84f, .8f, .92f),
                          Poly({{.28f, .16f},
                                {.72f, .16f},
                                {.54f, .5f},
                                {.72f, .84f},
                                {.28f, .84f},
                                {.46f, .5f}})});
        case 47: // a shackle
            return Union({Minus(Arc(.5f, .42f, .2f, .32f, -kPi, 0), Box(0, .42f, 1, 1)),
                          Box(.18f, .4f, .3f, .64f), Box(.7f, .4f, .82f, .64f),
                          RoundRect(.12f, .6f, .88f, .78f, .05f)});
        case 48:
        case 49:
        case 50:
        case 51:
        case 52: { // level faces, awful to great
            // The five face ids must stay consecutive and in order from worst to best, since the
            // level is simply the distance from 48. Id 50 gives level 2, the straight mouth.
            const int level = id - 48;
            Shape mouth;
            if (level == 2)
                mouth = Capsule(.34f, .68f, .66f, .68f, .045f);
            else if (level < 2)
                mouth = Arc(.5f, level == 0 ? .92f : .86f, level == 0 ? .18f : .19f,
                            level == 0 ? .27f : .25f, -2.5f, -.64f);
            else
                mouth = Arc(.5f, .5f, level == 4 ? .18f : .2f, level == 4 ? .3f : .26f, .64f, 2.5f);
            // Eyes and mouth are holes in the disc. For the low levels the arc is centred below
            // the mouth and its upper part is used, a frown: level 0 spans v from .65 to .74 at
            // its top. For the high levels the lower part of an arc about the disc's centre makes
            // a smile, and level 4 is twice as thick as level 3.
            return Minus(Circle(.5f, .5f, .44f),
                         Union({Circle(.36f, .38f, .065f), Circle(.64f, .38f, .065f), mouth}));
        }
        case 53: // dial fill: a thick ring
            // The ring from .3 to .46 reaches halfway into both lines of the track in case 55 (.28
            // to .32 and .44 to .48), so a change to one picture's radii needs a matching change
            // in the other for them to line up.
            return Ring(.5f, .5f, .3f, .46f);
        case 55: // dial track: a thin double ring
            return Union({Ring(.5f, .5f, .28f, .32f), Ring(.5f, .5f, .44f, .48f)});
        case 64: // ripples
            return Union({Ring(.5f, .5f, .08f, .13f), Ring(.5f, .5f, .24f, .28f),
                          Ring(.5f, .5f, .4f, .43f)});
        case 65: // reeds
            return Union({Capsule(.3f, .9f, .26f, .2f, .03f), Capsule(.46f, .9f, .5f, .1f, .03f),
                          Capsule(.62f, .9f, .72f, .26f, .03f), Ellipse(.26f, .26f, .04f, .1f),
                          Ellipse(.5f, .16f, .04f, .1f)});
        case 66: // lily pad
            // The notch is a wedge with its point at the centre; its far corners at u = .9 lie
            // beyond the pad's edge at .86, so the cut opens fully through the rim.
            return Minus(Circle(.5f, .5f, .36f), Poly({{.5f, .5f}, {.9f, .3f}, {.9f, .5f}}));
        case 67: // stones
            return Union({Ellipse(.32f, .6f, .2f, .14f), Ellipse(.64f, .46f, .16f, .12f),
                          Ellipse(.62f, .74f, .12f, .08f)});
        case 68: // swirl
            return Union(
                {Arc(.5f, .5f, .3f, .38f, 0, 4.2f), Arc(.5f, .5f, .12f, .18f, 2.0f, 6.0f)});
        default: return nullptr;
    }
}

// The hover backing: a soft round disc, white, fading at its rim.
void PaintBacking(Canvas& c, int cx0, int cy0) {
    // The loops visit pixels 1 to 63 of the cell, whose centres run from 1.5 to 63.5, so their
    // middle is 32.5 and not 32. With 32 the disc would sit half a pixel off.
    const float cx = float(cx0) + 32.5f, cy = float(cy0) + 32.5f;
    for (int y = cy0 + 1; y < cy0 + 64; ++y)
        for (int x = cx0 + 1; x < cx0 + 64; ++x) {
            const float d = std::sqrt((float(x) + .5f - cx) * (float(x) + .5f - cx) +
                                      (float(y) + .5f - cy) * (float(y) + .5f - cy));
            // Full strength up to 18 pixels from the centre, falling to nothing at 31. Pixel 1 of
            // the middle row is exactly 31 away and gets nothing, so the disc ends inside the
            // cell.
            const float a = 1 - SmoothStep(18, 31, d);
            if (a > 0) c.Blend(x, y, Col{1, 0.98f, 0.93f, 0.85f}, a);
        }
}

} // namespace

// Paints the dark outline first and the body over it, which leaves the grown margin visible around
// the body. The position and size are in canvas pixels and the outline width too; size is a
// divisor and must not be zero.
void PaintIcon(Canvas& c, float x0, float y0, float size, const Shape& s, float outline) {
    // Turns a unit-square test into a canvas-pixel test. The inner function holds its own copy of
    // the shape, so it does not depend on the temporary that Grow returns.
    auto local = [=](const Shape& shape) {
        return [=](float x, float y) { return shape((x - x0) / size, (y - y0) / size); };
    };
    // The outline is divided by size because Grow works in the shape's own units: 2.2 pixels on a
    // 55-pixel picture is .04. The rectangle is 3 pixels wider on all sides to leave room for it,
    // so a wider outline than that would be cut off.
    c.Fill(x0 - 3, y0 - 3, x0 + size + 3, y0 + size + 3, local(Grow(s, outline / size)),
           Col{0.16f, 0.1f, 0.05f, 0.9f});
    c.Fill(x0, y0, x0 + size, y0 + size, local(s), [=](float, float y) {
        return Mix(Hex(0xfffaf0), Hex(0xecd6a8), Clamp01((y - y0) / size));
    });
}

// Goes through the catalogue and paints one picture per entry into a clear 16 by 16 grid of
// 64-pixel cells. The position comes from the id and not from the order of the entries.
Canvas IconAtlas() {
    Canvas c(1024, 1024, {0, 0, 0, 0});
    for (const guicat::IconEntry& e : guicat::Icons()) {
        // Ids count along the rows: id 53 is column 5, row 3, so its cell starts at (320, 192).
        // The sheet has room for ids 0 to 255.
        const int cx = (e.id % 16) * 64, cy = (e.id / 16) * 64;
        if (e.id == 1) {
            PaintBacking(c, cx, cy);
            continue;
        }
        const Shape s = IconShape(e.id);
        // A catalogue entry without a shape is reported and its cell left clear; the run carries
        // on, so the sheet is still produced with the other icons.
        if (!s) {
            std::fprintf(stderr, "gen_gui: no picture for icon %d (%s)\n", e.id, e.name);
            continue;
        }
        // The picture keeps three pixels clear inside its square for the outline.
        const float size = guicat::IsDoubleIcon(e.id) ? 125.0f : 61.0f;
        // An ordinary picture is 55 pixels wide from pixel 4 of its cell, and with the 3-pixel
        // margin it covers 1 to 62. A double one is 119 wide and covers 1 to 126, so it also takes
        // the cells to the right, below and diagonally below; the catalogue must keep those free.
        PaintIcon(c, float(cx) + 4, float(cy) + 4, size - 6, s, 2.2f);
    }
    return c;
}
