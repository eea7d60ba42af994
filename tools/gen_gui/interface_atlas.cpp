// The interface atlas "GUI/RadazuVUR.BMP": nine-slice panel squares, the close cross, the panel
// frame in bronze, the hazard view's backdrop, the category tab strip, the panel emblem, the
// faction emblems and the upgrade-state discs, each at the pixel rectangle the drawing code reads.

#include <cmath>

#include "atlases.h"
#include "gui_catalogue.h"

namespace {

constexpr float kPi = 3.14159265f;

// A shape test in atlas pixels.
using PixelShape = std::function<bool(float, float)>;

// Places a unit-square shape on the atlas with its top left corner at (x0, y0). One size serves
// both axes, so circles stay round: with size 64 and x0 at 128, pixel position 160 maps to .5.
PixelShape Px(const Shape& s, float x0, float y0, float size) {
    return [=](float x, float y) { return s((x - x0) / size, (y - y0) / size); };
}

// Uses the region itself as the fill rectangle, so a shape that reaches beyond it does not run
// into the neighbouring picture. This overload takes a colour that varies by atlas position, the
// other a flat one.
void FillRegion(Canvas& c, const GuiRegion& r, const PixelShape& inside,
                const std::function<Col(float, float)>& colour) {
    c.Fill(float(r.x0), float(r.y0), float(r.x1), float(r.y1), inside, colour);
}

void FillRegion(Canvas& c, const GuiRegion& r, const PixelShape& inside, Col colour) {
    c.Fill(float(r.x0), float(r.y0), float(r.x1), float(r.y1), inside, colour);
}

// Runs from pale gold at 0 to dark brown at 1. The clamp lets callers pass a raw ratio that strays
// slightly past either end.
Col Bronze(float t) { return Mix(Hex(0xf3d48a), Hex(0x7a4a1c), Clamp01(t)); }

// A nine-slice square: a rounded plate, light sand inside a bright rim and a dark edge line. The
// game tints it, so it is painted light.
void PanelSquare(Canvas& c, const GuiRegion& r, float radius, float rim) {
    // Three layers are painted from the outside in: the dark plate, the bright rim one pixel
    // inside it, and the sand centre a further rim width in. The corner radius shrinks with the
    // inset so that the curves follow one another.
    const float x0 = float(r.x0), y0 = float(r.y0), x1 = float(r.x1), y1 = float(r.y1);
    // These rectangles are given in atlas pixels and not in the unit square, so the test needs no
    // scaling.
    auto in = [](float a0, float b0, float a1, float b1, float rad) {
        const Shape s = RoundRect(a0, b0, a1, b1, rad);
        return [s](float x, float y) { return s(x, y); };
    };
    c.Fill(x0, y0, x1, y1, in(x0, y0, x1, y1, radius), Col{0.2f, 0.12f, 0.05f, 0.95f});
    c.Fill(x0, y0, x1, y1, in(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius - 1),
           [&](float, float y) { return Mix(Hex(0xfff4d6), Hex(0xe2c48a), (y - y0) / (y1 - y0)); });
    c.Fill(x0, y0, x1, y1, in(x0 + 1 + rim, y0 + 1 + rim, x1 - 1 - rim, y1 - 1 - rim, radius - rim),
           Col{0.93f, 0.87f, 0.74f, 0.72f});
    // Blend over the rim colour: the inside becomes a translucent sand.
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const Shape inner =
                RoundRect(x0 + 1 + rim, y0 + 1 + rim, x1 - 1 - rim, y1 - 1 - rim, radius - rim);
            // Assigning through At replaces the pixel together with its alpha. Painting a
            // translucent colour over the opaque rim gradient would leave the centre nearly
            // opaque, and it has to end at .72. A pixel counts as inside when its centre is.
            if (inner(float(x) + .5f, float(y) + .5f)) c.At(x, y) = Col{0.95f, 0.89f, 0.76f, 0.72f};
        }
}

void CloseCross(Canvas& c) {
    const GuiRegion& r = gui::kCloseCross;
    const float x0 = float(r.x0), y0 = float(r.y0);
    // The shapes are scaled to a 36-pixel square from the region's corner. The dark disc at .49
    // and the red one at .46 leave an edge line of about one pixel (.03 x 36 = 1.08).
    const PixelShape disc = Px(Circle(.5f, .5f, .46f), x0, y0, 36);
    FillRegion(c, r, Px(Circle(.5f, .5f, .49f), x0, y0, 36), Col{0.18f, 0.08f, 0.04f, 0.95f});
    FillRegion(c, r, disc,
               [&](float, float y) { return Mix(Hex(0xc0502e), Hex(0x6e1c10), (y - y0) / 36); });
    FillRegion(c, r, Px(Ring(.5f, .5f, .38f, .43f), x0, y0, 36), Col{0.95f, 0.8f, 0.5f, 0.9f});
    const Shape cross =
        Union({Capsule(.32f, .32f, .68f, .68f, .07f), Capsule(.68f, .32f, .32f, .68f, .07f)});
    // The grown dark cross must come before the pale one, which then covers all but a rim of about
    // a pixel.
    FillRegion(c, r, Px(Grow(cross, .03f), x0, y0, 36), Col{0.2f, 0.06f, 0.02f, 0.8f});
    FillRegion(c, r, Px(cross, x0, y0, 36), Hex(0xfff3d8));
}

// The bronze frame: one picture shared by the frame pieces. A vertical band at x 183-197 runs
// down the corner pieces and the side piece; horizontal bands cross it at y 15-28 (top) and
// 142-155 (bottom) and run along the edge pieces; studs repeat with each piece's own length, so
// tiled runs join without seams; a medallion marks each crossing.
void Frame(Canvas& c) {
    // All positions here are fixed atlas pixels. The later centre lines follow from the bands: x
    // 190 is the middle of 183 to 197, y 21.5 of 15 to 28, and 148.5 of 142 to 155. Moving a band
    // means moving its studs and medallions too.
    const float vx0 = 183, vx1 = 197;
    // Lays a dark rectangle one pixel larger on all sides, then the bronze. The flag says which
    // way the band runs, so that the shading goes across it and stays constant along its length,
    // as tiling requires.
    auto band = [&](float x0, float y0, float x1, float y1, bool vertical) {
        c.Fill(
            x0 - 1, y0 - 1, x1 + 1, y1 + 1,
            [&](float x, float y) {
                return x >= x0 - 1 && x < x1 + 1 && y >= y0 - 1 && y < y1 + 1;
            },
            Col{0.16f, 0.09f, 0.03f, 0.95f});
        c.Fill(
            x0, y0, x1, y1, [](float, float) { return true; },
            [&](float x, float y) {
                const float t = vertical ? (x - x0) / (x1 - x0) : (y - y0) / (y1 - y0);
                // The brightest line sits at t = .3, where the value is .15. It darkens to .42 at
                // the near edge and .78 at the far one, which makes the flat strip look rounded
                // and lit from the top or left.
                return Bronze(0.15f + 0.9f * std::fabs(t - 0.3f));
            });
    };
    // Horizontal bands (the top one also runs left past the corner, a crossbar end).
    band(64, 15, 213, 28, false);
    band(58, 142, 213, 155, false); // from before the bottom piece, so its left seam samples band
    // The upright is painted last of the three, so it covers the horizontal bands at the
    // crossings; the medallions later hide those joints.
    band(vx0, 6, vx1, 159, true);
    auto stud = [&](float x, float y, float r) {
        c.Fill(
            x - r - 1, y - r - 1, x + r + 1, y + r + 1,
            [=](float px, float py) {
                return (px - x) * (px - x) + (py - y) * (py - y) <= (r + 1) * (r + 1);
            },
            Col{0.2f, 0.1f, 0.03f, 0.9f});
        c.Fill(
            x - r, y - r, x + r, y + r,
            [=](float px, float py) { return (px - x) * (px - x) + (py - y) * (py - y) <= r * r; },
            [=](float, float py) {
                return Mix(Hex(0xfff0c0), Hex(0xa0682a), (py - (y - r)) / (2 * r));
            });
    };
    // Four studs at a pitch of 23 fill a 92-pixel run from x 66. Starting half a pitch in, at
    // 77.5, and ending half a pitch short keeps the spacing even from one tile to the next. The
    // other two edges follow the same rule with pitches of 19 and 25.
    for (int k = 0; k < 4; ++k) stud(66 + 11.5f + 23 * float(k), 21.5f, 2.6f); // top edge
    for (int k = 0; k < 5; ++k) stud(64 + 9.5f + 19 * float(k), 148.5f, 2.4f); // bottom edge
    for (int k = 0; k < 3; ++k) stud(190, 41 + 12.5f + 25 * float(k), 2.6f);   // side edge
    // Medallions at the crossings and finials at the band ends.
    for (float my : {21.5f, 148.5f}) {
        c.Fill(
            174, my - 16, 206, my + 16,
            [=](float x, float y) {
                return (x - 190) * (x - 190) + (y - my) * (y - my) <= 11.5f * 11.5f;
            },
            Col{0.16f, 0.08f, 0.03f, 0.95f});
        c.Fill(
            174, my - 16, 206, my + 16,
            [=](float x, float y) {
                return (x - 190) * (x - 190) + (y - my) * (y - my) <= 10.5f * 10.5f;
            },
            [=](float, float y) { return Mix(Hex(0xffe7a0), Hex(0x8a5420), (y - my + 10) / 20); });
        c.Fill(
            174, my - 16, 206, my + 16,
            [=](float x, float y) {
                // The sum of the two distances, held to 6, gives a square standing on its corner.
                const float d = std::fabs(x - 190) + std::fabs(y - my);
                return d <= 6.0f;
            },
            Hex(0x5a2c10));
    }
}

// The hazard view's backdrop: a dark leather plate with a bronze header; its middle rows are the
// same from top to bottom, so the plate stretches without showing where its halves meet.
void HazardBackdrop(Canvas& c) {
    const GuiRegion& r = gui::kHazardBackdrop;
    const float x0 = float(r.x0), y0 = float(r.y0), x1 = float(r.x1), y1 = float(r.y1);
    // The plate reaches 40 pixels below the region, far more than its corner radius of 14. The
    // bottom corners thus fall outside the fill, and the lower edge comes out straight.
    const Shape plate = RoundRect(x0, y0, x1, y1 + 40, 14);
    c.Fill(
        x0, y0, x1, y1, [&](float x, float y) { return plate(x, y); },
        [&](float x, float y) {
            const float edge = std::min(x - x0, x1 - x);
            // The shade changes over the first 60 rows and then holds, because the ratio is
            // clamped. That constant part is what can be stretched.
            Col base = Mix(Hex(0x3b2716), Hex(0x24170c), Clamp01((y - y0) / 60));
            // A lighter border follows the left and right sides, full up to 2 pixels in and gone
            // at 6. Only the horizontal distance counts, so the border does not vary from row to
            // row.
            base = Mix(base, Hex(0x6b4a28), 1 - SmoothStep(2, 6, edge));
            // The noise is sampled at y = 0 for all rows, which makes vertical streaks. Using the
            // real y would show as smears once the plate is stretched.
            const float grain = (TileNoise2(x, 0, 3, 64, 64, 1, 77) - 0.5f) * 0.06f;
            base.r += grain, base.g += grain, base.b += grain;
            base.a = 0.93f;
            return base;
        });
    // Header strip with rivets.
    c.Fill(
        x0 + 6, y0 + 6, x1 - 6, y0 + 30, [](float, float) { return true; },
        [&](float, float y) { return Bronze((y - y0 - 6) / 24); });
    // Eight rivets of radius 3 stand 22 pixels apart, from x0 + 18 to x0 + 172, on the middle line
    // of the 24-pixel header.
    for (int k = 0; k < 8; ++k) {
        const float cx = x0 + 18 + float(k) * 22, cy = y0 + 18;
        c.Fill(
            cx - 4, cy - 4, cx + 4, cy + 4,
            [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9; },
            Hex(0x4a2810));
    }
}

// The tab strip: four 38 x 152 pieces, each the right half of one tab column and the left half of
// the next. Shapes by piece: (none | open), (open | closed), (closed | closed), (closed | none).
void CategoryTabs(Canvas& c) {
    // Each half is drawn as part of a whole tab much wider than the half, then clipped to its 19
    // pixels, so one rounded top corner shows and the side towards the neighbour is cut straight.
    const GuiRegion& r = gui::kCategoryTabs;
    enum Half { None, Open, Closed };
    const Half halves[4][2] = {{None, Open}, {Open, Closed}, {Closed, Closed}, {Closed, None}};
    for (int g = 0; g < 4; ++g) {
        const float px = float(r.x0 + 38 * g), py = float(r.y0);
        for (int side = 0; side < 2; ++side) {
            const Half half = halves[g][side];
            if (half == None) continue;
            // An open tab starts higher and runs the full 152 pixels down; a closed one starts 8
            // pixels lower and stops at 88.
            const float top = half == Open ? 2.0f : 10.0f;
            const float bottom = half == Open ? 152.0f : 88.0f;
            // The column's edge lies at the piece's middle; the far side runs on into the neighbour.
            const float a0 = side == 0 ? px - 30 : px + 20;
            // The left tab ends at 18 and the right one begins at 20, which leaves a 2-pixel gap
            // around the piece's middle at 19.
            const float a1 = side == 0 ? px + 18 : px + 68;
            // The extra 20 pixels put the lower rounded corners below the cut at the tab's bottom,
            // so the tab ends flat.
            const Shape shape = RoundRect(a0, py + top, a1, py + bottom + 20, 8);
            const float cx0 = side == 0 ? px : px + 19, cx1 = side == 0 ? px + 19 : px + 38;
            auto inside = [=](float x, float y) {
                return x >= cx0 && x < cx1 && y < py + bottom && shape(x, y);
            };
            auto inner = [=](float x, float y) {
                return x >= cx0 && x < cx1 && y < py + bottom &&
                       RoundRect(a0 + 2, py + top + 2, a1 - 2, py + bottom + 20, 6)(x, y);
            };
            c.Fill(cx0, py, cx1, py + 152, inside, Col{0.25f, 0.15f, 0.06f, 0.9f});
            c.Fill(cx0, py, cx1, py + 152, inner, [=](float, float y) {
                const float t = (y - py) / 152;
                // A closed tab ends at t = .58, so its ratio is stretched by 1.6 to reach about
                // .93 there and use nearly the whole gradient.
                Col col = half == Open ? Mix(Hex(0xf2deb0), Hex(0xd9b978), t)
                                       : Mix(Hex(0xb89464), Hex(0x7a5a34), t * 1.6f);
                // The tint thins towards the bottom and lets the dark layer beneath come through:
                // from .95 to .45 over the last 30 per cent of an open tab, and from .85 to .25
                // between t = .45 and .58 on a closed one.
                col.a = half == Open ? 0.95f - 0.5f * SmoothStep(0.7f, 1.0f, t)
                                     : 0.85f - 0.6f * SmoothStep(0.45f, 0.58f, t);
                return col;
            });
        }
    }
}

// Symbols are unit-square shapes kept near the middle, because FactionEmblem sets them on a disc
// or shield of the same scale. Faction 10 has no case of its own and gets the default cross.
Shape EmblemSymbol(int f) {
    switch (f) {
        case 0: { // sun
            Shape rays = [](float u, float v) {
                const float a = std::atan2(v - .5f, u - .5f);
                const float d = std::hypot(u - .5f, v - .5f);
                // cos(12a) gives twelve rays. Cutting them back to .18 leaves a clear ring around
                // the central disc of radius .14.
                return d < .3f && std::cos(12 * a) > .3f;
            };
            return Union({Circle(.5f, .5f, .14f), Minus(rays, Circle(.5f, .5f, .18f))});
        }
        // The cutting disc is shifted up and to the right, so the crescent opens that way and is
        // thickest, about .13, at the lower left.
        case 1: return Minus(Circle(.5f, .5f, .22f), Circle(.58f, .44f, .19f)); // crescent
        case 2:                                                                 // star
            return [](float u, float v) {
                const float a = std::atan2(v - .5f, u - .5f) + kPi / 2;
                const float d = std::hypot(u - .5f, v - .5f);
                // The angle argument runs from 9.25 to 14.25; the 10.5 keeps it positive for fmod.
                // Squaring t in the next line pinches the arms, which reach from .1 in the notches
                // to .26 at the tips.
                const float t = std::fabs(std::fmod(a * 5 / (2 * kPi) + 10.5f, 1.0f) - 0.5f) * 2;
                return d <= .1f + .16f * t * t;
            };
        case 3: // palm
            return Union({Capsule(.5f, .78f, .5f, .42f, .035f), Ellipse(.38f, .36f, .14f, .05f),
                          Ellipse(.62f, .36f, .14f, .05f), Ellipse(.5f, .3f, .05f, .12f)});
        case 4: // tower
            return Union({Box(.38f, .34f, .62f, .76f), Box(.34f, .26f, .4f, .34f),
                          Box(.47f, .26f, .53f, .34f), Box(.6f, .26f, .66f, .34f)});
        case 5: // wave
            return [](float u, float v) {
                return u > .26f && u < .74f && std::fabs(v - .5f - .06f * std::sin(u * 22)) < .06f;
            };
        case 6: return Poly({{.5f, .24f}, {.74f, .5f}, {.5f, .76f}, {.26f, .5f}}); // diamond
        case 7:                                                                    // chevrons
            // The second chevron is the first moved down by .2, so an edit to one needs the same
            // edit in the other.
            return Union({Poly({{.26f, .4f},
                                {.5f, .26f},
                                {.74f, .4f},
                                {.74f, .48f},
                                {.5f, .34f},
                                {.26f, .48f}}),
                          Poly({{.26f, .6f},
                                {.5f, .46f},
                                {.74f, .6f},
                                {.74f, .68f},
                                {.5f, .54f},
                                {.26f, .68f}})});
        case 8:
            // The ellipse is hollowed before the disc goes in, as the hollow would otherwise
            // swallow the disc.
            return Union({Minus(Ellipse(.5f, .5f, .24f, .13f), Ellipse(.5f, .5f, .2f, .09f)),
                          Circle(.5f, .5f, .07f)});
        case 9:
            return Union({Ring(.38f, .5f, .06f, .11f), Box(.48f, .47f, .76f, .53f),
                          Box(.66f, .53f, .7f, .62f)});
        case 11: // crossed blades
            return Union({Capsule(.3f, .28f, .72f, .72f, .035f),
                          Capsule(.7f, .28f, .28f, .72f, .035f), Box(.26f, .6f, .38f, .64f),
                          Box(.62f, .6f, .74f, .64f)});
        default: return Union({Box(.44f, .26f, .56f, .74f), Box(.28f, .42f, .72f, .54f)}); // cross
    }
}

// Indexed by faction number, in step with EmblemSymbol. If the count grew without new entries
// here, the language would fill the rest with zero, which is black.
const uint32_t kFactionColours[guicat::kFactionEmblems] = {0xc9962c, 0xa8322a, 0x2a8a86, 0x3a4a9a,
                                                           0x6f7f2a, 0xd26a1e, 0x7a3a8a, 0xb8a57a,
                                                           0x5a6470, 0xc05a7a, 0x3a8a4a, 0x8a2a6a};

// Paints outline, body, inner tint and symbol in that order, with the same colour and symbol for
// both forms. The cell is taken to be 64 pixels wide and high.
void FactionEmblem(Canvas& c, const GuiRegion& r, int f, bool panel) {
    const float x0 = float(r.x0), y0 = float(r.y0);
    const Shape body =
        panel ? Poly({{.14f, .08f}, {.86f, .08f}, {.86f, .52f}, {.5f, .94f}, {.14f, .52f}})
              : Circle(.5f, .5f, .42f);
    const Col col = Hex(kFactionColours[f]);
    FillRegion(c, r, Px(Grow(body, .04f), x0, y0, 64), Col{0.14f, 0.08f, 0.03f, 0.95f});
    FillRegion(c, r, Px(body, x0, y0, 64), [&](float, float y) {
        return Mix(Mix(col, Hex(0xffffff), 0.25f), Mix(col, Hex(0x000000), 0.35f), (y - y0) / 64);
    });
    // Growing everything outside the body by .05 and taking it away leaves the body shrunk by 3.2
    // pixels. The pale gold goes on that inner part, so a rim of plain faction colour stays around
    // it.
    FillRegion(c, r,
               Px(Minus(Grow(body, .0f), Grow(Minus(Box(0, 0, 1, 1), body), .05f)), x0, y0, 64),
               Col{0.98f, 0.86f, 0.55f, 0.35f});
    const Shape sym = EmblemSymbol(f);
    FillRegion(c, r, Px(Grow(sym, .025f), x0, y0, 64), Col{0.15f, 0.08f, 0.03f, 0.8f});
    FillRegion(c, r, Px(sym, x0, y0, 64), Hex(0xfff2cf));
}

// Upgrade states: 0 unknown, 1 open, 2-5 bought levels 1-4 (gold pips), 6 the plain frame (also a
// locked node), 7 the selected node's glowing frame.
void UpgradeState(Canvas& c, const GuiRegion& r, int n) {
    const float x0 = float(r.x0), y0 = float(r.y0);
    // States 6 and 7 are rings with a clear centre, and return before any disc is painted. Their
    // inner edge at .37 matches the coloured disc of the other states, whose dark rim ends at .4.
    if (n >= 6) {
        const Col ring = n == 7 ? Hex(0xffe27a) : Hex(0xb08850);
        FillRegion(c, r, Px(Ring(.5f, .5f, .37f, .49f), x0, y0, 64),
                   Col{0.15f, 0.08f, 0.03f, 0.95f});
        FillRegion(c, r, Px(Ring(.5f, .5f, .39f, .47f), x0, y0, 64), ring);
        if (n == 7) FillRegion(c, r, Px(Ring(.5f, .5f, .42f, .44f), x0, y0, 64), Hex(0xfffbe8));
        return;
    }
    const Col fill = n == 0 ? Hex(0x3a2a1c) : (n == 1 ? Hex(0x8a6a44) : Hex(0xd8a840));
    FillRegion(c, r, Px(Circle(.5f, .5f, .4f), x0, y0, 64), Col{0.12f, 0.07f, 0.03f, 0.95f});
    FillRegion(c, r, Px(Circle(.5f, .5f, .37f), x0, y0, 64), [&](float, float y) {
        return Mix(Mix(fill, Hex(0xffffff), 0.25f), fill, (y - y0) / 64);
    });
    if (n == 0) {
        // The hook runs from the left over the top and round to the bottom of its circle, ending
        // at v = .54, where the stem begins.
        const Shape q = Union({Arc(.5f, .4f, .08f, .14f, -kPi, kPi / 2),
                               Capsule(.5f, .54f, .5f, .6f, .03f), Circle(.5f, .7f, .035f)});
        FillRegion(c, r, Px(q, x0, y0, 64), Hex(0x9a8060));
    } else if (n == 1) {
        FillRegion(
            c, r, Px(Union({Box(.46f, .32f, .54f, .68f), Box(.32f, .46f, .68f, .54f)}), x0, y0, 64),
            Hex(0xf4e2c0));
    } else {
        // States 2 to 5 give 1 to 4 pips. Lower states have been dealt with above, so the division
        // by the number of pips never meets zero.
        const int pips = n - 1;
        for (int k = 0; k < pips; ++k) {
            // Pips are spread evenly round a circle from the top: three of them sit at -90, 30 and
            // 150 degrees. A single pip goes to the centre instead.
            const float a = -kPi / 2 + 2 * kPi * float(k) / float(pips);
            const float px = .5f + (pips == 1 ? 0 : .17f * std::cos(a)),
                        py = .5f + (pips == 1 ? 0 : .17f * std::sin(a));
            FillRegion(c, r, Px(Circle(px, py, .09f), x0, y0, 64), Hex(0x5a3410));
            FillRegion(c, r, Px(Circle(px, py, .07f), x0, y0, 64), Hex(0xfff4c8));
        }
    }
}

void PanelEmblem(Canvas& c) {
    const GuiRegion& r = gui::kPanelEmblem;
    const float x0 = float(r.x0), y0 = float(r.y0);
    // This cell is 68 by 80, so Px with its single size does not fit. The two scales stretch
    // shapes upright: a circle of .12 becomes about 8 pixels across by 10 down, measured from its
    // centre.
    auto px = [&](const Shape& s) {
        return [=](float x, float y) { return s((x - x0) / 68, (y - y0) / 80); };
    };
    const Shape shield = Poly({{.08f, .04f}, {.92f, .04f}, {.92f, .5f}, {.5f, .97f}, {.08f, .5f}});
    FillRegion(c, r, px(shield), Col{0.15f, 0.08f, 0.03f, 0.95f});
    FillRegion(c, r,
               px(Poly({{.13f, .08f}, {.87f, .08f}, {.87f, .49f}, {.5f, .91f}, {.13f, .49f}})),
               [&](float, float y) { return Mix(Hex(0xe8b85a), Hex(0x8a5420), (y - y0) / 80); });
    const Shape motif = Union({Circle(.5f, .3f, .12f), Capsule(.5f, .74f, .5f, .46f, .035f),
                               Ellipse(.38f, .45f, .13f, .04f), Ellipse(.62f, .45f, .13f, .04f),
                               Box(.24f, .74f, .76f, .78f)});
    FillRegion(c, r, px(motif), Hex(0xfff2d0));
}

} // namespace

// Starts from a clear sheet and lets each painter fill its own fixed rectangles. The regions come
// from the shared headers, so a picture is moved there and not here, except for the frame, whose
// pixel positions are written into Frame.
Canvas InterfaceAtlas() {
    Canvas c(1024, 1024, {0, 0, 0, 0});
    PanelSquare(c, gui::kPanelLarge, 18, 4);
    PanelSquare(c, gui::kPanelMedium, 9, 3);
    PanelSquare(c, gui::kPanelSmall, 4.5f, 1.5f);
    CloseCross(c);
    Frame(c);
    HazardBackdrop(c);
    CategoryTabs(c);
    PanelEmblem(c);
    // The round form goes to row 0 and the shield to row 1, in the same column for a faction.
    // Upgrade states go to row 3, with the state number as the column.
    for (int f = 0; f < guicat::kFactionEmblems; ++f) {
        FactionEmblem(c, guicat::BottomRowCell(f, 0), f, false);
        FactionEmblem(c, guicat::BottomRowCell(f, 1), f, true);
    }
    for (int n = 0; n < guicat::kUpgradeStates; ++n)
        UpgradeState(c, guicat::BottomRowCell(n, 3), n);
    return c;
}
