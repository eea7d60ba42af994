// Renders the game's bitmap fonts: "Fonts/Normal0.Fnt" (interface text, drawn at 20-24 pixels),
// "Fonts/Normal1.Fnt" (every other size), and their shared atlas "Fonts/Normal.bmp" with its alpha
// companion "Fonts/Normal_A.BMP". Both fonts come from one face and take their advances from the
// unhinted outlines, so the advances in em are identical: layout measures with the small font and
// draws with either.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "../picture_canvas.h"
#include "render/font_face.h"

namespace fs = std::filesystem;

namespace {

// Side of the square atlas in texels. Atlas coordinates are divided by it to give texture
// coordinates, and main writes the picture at the same size.
constexpr int kAtlas = 1024;
constexpr const char* kFacePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The outline's em is this fraction of the text size, leaving room for accents and descenders
// within the 0.75-size line step of wrapped text.
constexpr double kEmScale = 0.68;
// Glyph y offsets put the baseline a quarter size above the lowered pen, i.e. at the caller's y.
constexpr double kBaselineLift = 0.25;
// Symbols are rasterised into 48-texel cells but shown on quads 20 pixels wide, so the texture is
// reduced by 2.4 when drawn at that size.
constexpr int kSymbolCell = 48;
constexpr int kSymbolPixels = 20;

// Shelf packer over one byte of coverage per texel, top row first. Boxes go left to right on a
// shelf whose height grows to its tallest box, and the next shelf starts below that. The array
// starts at zero and callers write only inside their boxes, so the gutters stay transparent.
struct Atlas {
    std::vector<uint8_t> alpha = std::vector<uint8_t>(kAtlas * kAtlas, 0);
    int shelfX = 0, shelfY = 0, shelfH = 0;

    // Places a w x h box (plus a one-pixel gutter) on the current shelf; false when full.
    bool Place(int w, int h, int& x, int& y) {
        // The 2 is one gutter texel on each side. With shelfX at 1000 a box 30 wide would end at
        // 1032, past 1024, so it opens a new shelf. The width is not tested again there, so a box
        // may be at most 1022 wide.
        if (shelfX + w + 2 > kAtlas) {
            shelfY += shelfH;
            shelfX = 0;
            shelfH = 0;
        }
        if (shelfY + h + 2 > kAtlas) return false;
        // The caller gets the corner of the box itself, one texel inside the reserved area, so x -
        // 1 and y - 1 are valid gutter positions.
        x = shelfX + 1;
        y = shelfY + 1;
        shelfX += w + 2;
        shelfH = std::max(shelfH, h + 2);
        return true;
    }
    // Closes the current shelf so that boxes of another size don't share its height. On an empty
    // shelf shelfH is 0 and nothing is lost, which makes the call harmless on a fresh atlas.
    void NewShelf() {
        shelfY += shelfH;
        shelfX = 0;
        shelfH = 0;
    }
};

// Printable ASCII and the upper part of Latin-1, 191 codes in ascending order. The gap from 127 to
// 159 holds control codes, which have no picture.
std::vector<int> CharacterSet() {
    std::vector<int> codes;
    for (int c = 32; c <= 126; ++c) codes.push_back(c);
    for (int c = 160; c <= 255; ++c) codes.push_back(c);
    return codes;
}

// Rasterises the character set at one size into the shared atlas and appends a record for each
// character the face can supply. Lengths are stored as fractions of linePixels, so the records
// scale to whatever size the text is drawn at. Returns false only when the atlas runs out of room,
// and by then some glyphs have already been added.
bool RenderFace(FT_Face face, double linePixels, Atlas& atlas, std::vector<FontGlyph>& glyphs) {
    const double emPixels = linePixels * kEmScale;
    // The size is in 1/64 point, and at 72 dpi a point is a pixel. For 22 pixels the em is 14.96,
    // which is passed as 957.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72);
    atlas.NewShelf();
    for (int code : CharacterSet()) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        // Index 0 is the face's missing-glyph box. Skipping it leaves the character out of the
        // table instead of storing that box.
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);

        FontGlyph g;
        g.code = code;
        // Advance from the design outline, so both sizes agree exactly.
        g.advance =
            static_cast<float>(static_cast<double>(slot->metrics.horiAdvance) / 64.0 / linePixels);
        {
            // Unscaled advances come in font units, untouched by hinting or pixel size. In an em
            // of 2048 units an advance of 1024 gives 0.5 * 0.68 = 0.34 at both sizes. If the query
            // fails, the advance computed above from the rendered glyph stays in place.
            FT_Fixed adv = 0;
            if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &adv) == 0)
                g.advance =
                    static_cast<float>(static_cast<double>(adv) / face->units_per_EM * kEmScale);
        }
        // A glyph without ink, such as the space, takes no atlas room but must still be recorded
        // for its advance. Its ink width is set to that whole advance.
        if (w == 0 || h == 0) {
            g.inkLeft = 0;
            g.inkWidth = g.advance;
            g.spare = 0;
            glyphs.push_back(g);
            continue;
        }
        int ax = 0, ay = 0;
        if (!atlas.Place(w, h, ax, ay)) {
            std::fprintf(stderr, "gen_fonts: the atlas is full at code %d\n", code);
            return false;
        }
        // Source rows are stepped by pitch, not by w, because FreeType may pad them.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                atlas.alpha[size_t(ay + row) * kAtlas + size_t(ax + col)] =
                    bm.buffer[row * bm.pitch + col];

        // One pixel of transparent gutter on each side keeps filtering from bleeding neighbours in.
        const double left = slot->bitmap_left - 1, top = slot->bitmap_top + 1;
        // The quad covers the ink and both gutters. With bitmap_left 1, w 10 and 22 pixels, left
        // is 0 and the quad runs from 0 to 12/22 = 0.545.
        const int qw = w + 2, qh = h + 2;
        g.x0 = static_cast<float>(left / linePixels);
        g.x1 = static_cast<float>((left + qw) / linePixels);
        // Here y grows upward from the pen. With bitmap_top 11 and h 11 at 22 pixels, top is 12
        // and qh is 13, so y1 is 12/22 + 0.25 = 0.795 and y0 is -1/22 + 0.25 = 0.205.
        g.y1 = static_cast<float>(top / linePixels + kBaselineLift);
        g.y0 = static_cast<float>((top - qh) / linePixels + kBaselineLift);
        // The texture rectangle takes in the same gutter as the quad, which keeps one texel to one
        // pixel at the rendered size. Widening one without the other would stretch the glyph.
        g.u0 = static_cast<float>(ax - 1) / kAtlas;
        g.u1 = static_cast<float>(ax - 1 + qw) / kAtlas;
        // Texture v = 0 is the bottom row of the picture.
        g.v0 = 1.0f - static_cast<float>(ay - 1) / kAtlas;
        g.v1 = 1.0f - static_cast<float>(ay - 1 + qh) / kAtlas;
        // The ink box leaves the gutter out, so inkLeft lies one rendered pixel to the right of
        // x0.
        g.inkLeft = static_cast<float>(slot->bitmap_left / linePixels);
        g.inkWidth = static_cast<float>(w / linePixels);
        g.spare = 0;
        glyphs.push_back(g);
    }
    return true;
}

// ------------------------------------------------------------------------------------------
// Symbols: shapes on a unit cell (x right, y down, 0..1), drawn with 4 x 4 supersampling.

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Takes the sign of the cross product against each edge; a point is outside when both signs occur.
// The corners may therefore be listed in either direction, and a point on an edge, which gives
// zero, counts as inside.
bool InTriangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                double cy) {
    auto side = [](double x1, double y1, double x2, double y2, double x3, double y3) {
        return (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
    };
    double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy),
           d3 = side(px, py, cx, cy, ax, ay);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Projects the point on the segment's line and clamps to its ends, so comparing the result with a
// limit draws a stroke with round caps. The limit is half the stroke's width: 0.07 gives 0.14 of
// the cell. The two ends must differ, because their squared distance is the divisor.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    double t = Clamp01((wx * vx + wy * vy) / (vx * vx + vy * vy));
    double dx = ax + t * vx - px, dy = ay + t * vy - py;
    return std::sqrt(dx * dx + dy * dy);
}

// r is the middle of the band: radius 0.3 with width 0.1 covers distances from 0.25 to 0.35.
bool Ring(double x, double y, double cx, double cy, double r, double width) {
    double d = std::hypot(x - cx, y - cy);
    return std::fabs(d - r) <= width / 2;
}

bool Disc(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) <= r;
}

// One and a half sine periods across the cell, cut off near both sides. The thickness is measured
// vertically, not across the curve.
bool Wave(double x, double y, double y0, double amplitude, double width) {
    double c = y0 + amplitude * std::sin(x * 2.0 * M_PI * 1.5);
    return x > 0.12 && x < 0.88 && std::fabs(y - c) <= width / 2;
}

// A five-pointed star with one point straight up: the quarter turn added to the angle makes up,
// where y is smallest, angle zero. The edge radius runs linearly with the angle between outer at a
// point and inner at a notch.
bool Star(double x, double y, double cx, double cy, double outer, double inner) {
    double a = std::atan2(y - cy, x - cx) + M_PI / 2, d = std::hypot(x - cx, y - cy);
    // Adding 10 pi keeps the fmod argument positive and, being exactly 25 sectors, doesn't turn
    // the star. With radii 0.42 and 0.18, t = 0 gives 0.42, t = 0.25 gives 0.3 and t = 0.5 gives
    // 0.18.
    double sector = 2 * M_PI / 5,
           t = std::fmod(a + 10 * M_PI, sector) / sector; // 0..1 across one point
    double edge = inner + (outer - inner) * std::fabs(1 - 2 * t);
    return d <= edge;
}

// Tells whether a sample point of the cell is covered by the symbol. DrawSymbols turns the share
// of covered samples into alpha, so shapes need no soft edges of their own. An id without a case
// yields an empty cell.
bool SymbolShape(int id, double x, double y) {
    switch (id) {
        case SYM_PAUSE:
            return y > 0.2 && y < 0.8 && ((x > 0.27 && x < 0.43) || (x > 0.57 && x < 0.73));
        case SYM_SPEED1: return InTriangle(x, y, 0.32, 0.2, 0.32, 0.8, 0.75, 0.5);
        case SYM_SPEED2:
            return InTriangle(x, y, 0.15, 0.22, 0.15, 0.78, 0.5, 0.5) ||
                   InTriangle(x, y, 0.5, 0.22, 0.5, 0.78, 0.85, 0.5);
        case SYM_SPEED3:
            return InTriangle(x, y, 0.05, 0.25, 0.05, 0.75, 0.35, 0.5) ||
                   InTriangle(x, y, 0.35, 0.25, 0.35, 0.75, 0.65, 0.5) ||
                   InTriangle(x, y, 0.65, 0.25, 0.65, 0.75, 0.95, 0.5);
        case SYM_MENU:
            return x > 0.2 && x < 0.8 &&
                   (std::fabs(y - 0.3) < 0.06 || std::fabs(y - 0.5) < 0.06 ||
                    std::fabs(y - 0.7) < 0.06);
        case SYM_GOAL_OPEN: return Ring(x, y, 0.5, 0.5, 0.3, 0.1);
        case SYM_GOAL_DONE:
            return SegmentDistance(x, y, 0.22, 0.52, 0.42, 0.74) < 0.07 ||
                   SegmentDistance(x, y, 0.42, 0.74, 0.8, 0.26) < 0.07;
        case SYM_GOAL_FAILED:
            return SegmentDistance(x, y, 0.25, 0.25, 0.75, 0.75) < 0.07 ||
                   SegmentDistance(x, y, 0.75, 0.25, 0.25, 0.75) < 0.07;
        case SYM_TERRAIN_SAND:
            // Adding 0.2 to x moves the lower wave's cut-offs along with its phase, so it spans 0
            // to 0.68 while the upper one spans 0.12 to 0.88.
            return Wave(x, y, 0.42, 0.08, 0.08) || Wave(x + 0.2, y, 0.66, 0.08, 0.08);
        case SYM_TERRAIN_LOW:
            return (Disc(x, y, 0.35, 0.78, 0.3) || Disc(x, y, 0.68, 0.8, 0.24)) && y < 0.78;
        case SYM_FERTILE:
            return SegmentDistance(x, y, 0.5, 0.85, 0.5, 0.35) < 0.05 ||
                   Disc(x, y, 0.36, 0.4, 0.12) || Disc(x, y, 0.64, 0.32, 0.12);
        case SYM_TERRAIN_HIGH:
            return InTriangle(x, y, 0.1, 0.8, 0.45, 0.18, 0.8, 0.8) ||
                   InTriangle(x, y, 0.45, 0.8, 0.7, 0.4, 0.95, 0.8);
        case SYM_MINING:
            // The limits on y and x keep only the upper arc of the ring.
            return SegmentDistance(x, y, 0.25, 0.8, 0.7, 0.3) < 0.05 ||
                   (Ring(x, y, 0.55, 0.55, 0.38, 0.07) && y < 0.35 && x > 0.25 && x < 0.95);
        case SYM_OASIS:
            return Disc(x, y, 0.5, 0.62, 0.2) ||
                   InTriangle(x, y, 0.5, 0.18, 0.33, 0.55, 0.67, 0.55);
        case SYM_UNAVAILABLE:
            // The bar is confined to a disc of radius 0.34, which ends inside the ring's band of
            // 0.27 to 0.37, so its caps don't stick out.
            return Ring(x, y, 0.5, 0.5, 0.32, 0.1) ||
                   (SegmentDistance(x, y, 0.28, 0.72, 0.72, 0.28) < 0.05 &&
                    Disc(x, y, 0.5, 0.5, 0.34));
        case SYM_SWAMP:
            return Wave(x, y, 0.35, 0.05, 0.06) || Wave(x, y, 0.55, 0.05, 0.06) ||
                   Wave(x, y, 0.75, 0.05, 0.06);
        case SYM_FRAME: return Disc(x, y, 0.5, 0.5, 0.48);
        case SYM_GAUGE_FILL: return x > 0.02 && x < 0.98 && y > 0.1 && y < 0.9;
        case SYM_WON: return Star(x, y, 0.5, 0.53, 0.42, 0.18);
        case SYM_WON_HARD:
            return Star(x, y, 0.5, 0.53, 0.3, 0.13) || Ring(x, y, 0.5, 0.52, 0.42, 0.07);
        case SYM_ORDERS: {
            // A parchment rolled at both ends, with two lines of writing.
            const bool rolls = SegmentDistance(x, y, 0.24, 0.2, 0.76, 0.2) < 0.08 ||
                               SegmentDistance(x, y, 0.24, 0.8, 0.76, 0.8) < 0.08;
            const bool sheet = x > 0.3 && x < 0.7 && y > 0.2 && y < 0.8;
            const bool writing =
                x > 0.37 && x < 0.63 && (std::fabs(y - 0.42) < 0.03 || std::fabs(y - 0.58) < 0.03);
            // The writing is cut out of the sheet as transparent gaps.
            return rolls || (sheet && !writing);
        }
        case SYM_RIVER: return Wave(x, y, 0.42, 0.1, 0.09) || Wave(x, y, 0.62, 0.1, 0.09);
        case SYM_LAKE: return std::pow((x - 0.5) / 0.4, 2) + std::pow((y - 0.55) / 0.25, 2) <= 1;
        case SYM_POOL: return Disc(x, y, 0.5, 0.55, 0.2);
        case SYM_ARROW_UP:
            return InTriangle(x, y, 0.5, 0.15, 0.2, 0.5, 0.8, 0.5) ||
                   (x > 0.4 && x < 0.6 && y >= 0.5 && y < 0.85);
        case SYM_ARROW_DOWN:
            return InTriangle(x, y, 0.5, 0.85, 0.2, 0.5, 0.8, 0.5) ||
                   (x > 0.4 && x < 0.6 && y <= 0.5 && y > 0.15);
        case SYM_COIN: return Disc(x, y, 0.5, 0.5, 0.36) && !Ring(x, y, 0.5, 0.5, 0.26, 0.05);
        case SYM_PERSON:
            return Disc(x, y, 0.5, 0.28, 0.13) ||
                   (std::pow((x - 0.5) / 0.26, 2) + std::pow((y - 0.78) / 0.34, 2) <= 1 &&
                    y < 0.86);
        default: return false;
    }
}

// Gauge fill: brighter at the top edge, so the white fill reads as a rounded bar.
double SymbolShade(int id, double /*x*/, double y) {
    // The shade multiplies coverage, so it ends up in the alpha and not in the colour. Over the
    // fill's height, 0.1 to 0.9, it falls from 0.965 to 0.685.
    return id == SYM_GAUGE_FILL ? 1.0 - 0.35 * y : 1.0;
}

// Rasterises the symbols once, indexed by id; main then encodes the same table into both fonts.
void DrawSymbols(Atlas& atlas, FontSymbol (&symbols)[kFontSymbolCount]) {
    atlas.NewShelf();
    for (int id = 0; id < kFontSymbolCount; ++id) {
        int ax = 0, ay = 0;
        atlas.Place(kSymbolCell, kSymbolCell, ax, ay);
        for (int py = 0; py < kSymbolCell; ++py)
            for (int px = 0; px < kSymbolCell; ++px) {
                double sum = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at the centres of a 4 x 4 grid in the pixel, the first at
                        // 0.125 of a pixel, and are scaled to the unit cell.
                        double x = (px + (sx + 0.5) / 4) / kSymbolCell,
                               y = (py + (sy + 0.5) / 4) / kSymbolCell;
                        if (SymbolShape(id, x, y)) sum += SymbolShade(id, x, y);
                    }
                // Eight unshaded hits of sixteen give 127.5, stored as 128.
                atlas.alpha[size_t(ay + py) * kAtlas + size_t(ax + px)] =
                    static_cast<uint8_t>(std::lround(sum / 16 * 255));
            }
        FontSymbol& s = symbols[id];
        // Quads are in half pixels (1/H UI units). x0 + x1 = 1 makes a symbol advance the pen by one em;
        // the symbol is centred on the pen and raised to the middle of the lower-case letters.
        s.x0 = -(kSymbolPixels - 0.5f);
        s.x1 = kSymbolPixels + 0.5f;
        s.y0 = 3.0f;
        s.y1 = 3.0f + 2.0f * kSymbolPixels;
        // Unlike the glyph quads, a symbol's rectangle leaves the gutter out, since the quad maps
        // the bare cell.
        s.u0 = static_cast<float>(ax) / kAtlas;
        s.u1 = static_cast<float>(ax + kSymbolCell) / kAtlas;
        s.v0 = 1.0f - static_cast<float>(ay) / kAtlas;
        s.v1 = 1.0f - static_cast<float>(ay + kSymbolCell) / kAtlas;
    }
}

} // namespace

// Symbols are placed first, then the small and the large glyphs, all in one atlas. Files are
// written only once everything has fitted. Exit code 2 means wrong usage, 1 a failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_fonts <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFacePath, 0, &face) != 0) {
        std::fprintf(stderr, "gen_fonts: cannot open %s (Debian package fonts-dejavu-core)\n",
                     kFacePath);
        return 1;
    }

    Atlas atlas;
    FontSymbol symbols[kFontSymbolCount];
    DrawSymbols(atlas, symbols);
    std::vector<FontGlyph> small, large;
    // Rendering stops at the first failure, and the face is released before the result is tested,
    // so both outcomes free it.
    const bool ok = RenderFace(face, 22.0, atlas, small) && RenderFace(face, 44.0, atlas, large);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return 1;

    // White texels; the shape lives in the alpha companion.
    std::vector<uint8_t> surface(size_t(kAtlas) * kAtlas * 4);
    // With one colour throughout, filtering between texels changes only the alpha and glyph edges
    // get no dark fringe.
    for (size_t i = 0; i < atlas.alpha.size(); ++i) {
        surface[i * 4 + 0] = surface[i * 4 + 1] = surface[i * 4 + 2] = 255;
        surface[i * 4 + 3] = atlas.alpha[i];
    }
    // The atlas's alpha companion is "Fonts/Normal_A.BMP".
    const bool written =
        picture::WriteFile(stage, "Fonts/Normal0.Fnt", CFontFace::Encode(small, symbols)) &&
        picture::WriteFile(stage, "Fonts/Normal1.Fnt", CFontFace::Encode(large, symbols)) &&
        picture::SaveBmp(stage, "Fonts/Normal.bmp", surface, kAtlas, kAtlas, true);
    if (!written) {
        std::fprintf(stderr, "gen_fonts: cannot write the fonts into %s\n", stage.c_str());
        return 1;
    }
    return 0;
}
