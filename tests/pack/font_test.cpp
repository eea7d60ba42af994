// The shipped fonts: both faces load, hold the same characters with the same advances (layout
// measures with the first and draws with either), and every glyph and symbol lies on the atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pack_fixture.h"
#include "render/font_face.h"
#include "render/textures.h"
#include "world/world_map.h"

namespace {

using ShippedFonts = BuiltPack;

bool InUnitSquare(float u, float v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; }

TEST_F(ShippedFonts, FacesAgreeAndCoverLatin1) {
    CFontFace normal0, normal1;
    ASSERT_TRUE(normal0.Load("Fonts/Normal0.Fnt"));
    ASSERT_TRUE(normal1.Load("Fonts/Normal1.Fnt"));
    EXPECT_EQ(normal0.GlyphCount(), normal1.GlyphCount());

    auto covered = [](int c) { return (c >= 32 && c <= 126) || (c >= 160 && c <= 255); };
    for (int c = 0; c < 256; ++c) {
        const FontGlyph& a = normal0.GetGlyph(c);
        const FontGlyph& b = normal1.GetGlyph(c);
        if (!covered(c)) continue;
        EXPECT_NE(&a, &normal0.DefaultGlyph()) << "code " << c;
        EXPECT_FLOAT_EQ(a.advance, b.advance) << "code " << c;
        EXPECT_GT(a.advance, 0.0f) << "code " << c;
        EXPECT_TRUE(InUnitSquare(a.u0, a.v0) && InUnitSquare(a.u1, a.v1)) << "code " << c;
        EXPECT_TRUE(InUnitSquare(b.u0, b.v0) && InUnitSquare(b.u1, b.v1)) << "code " << c;
        EXPECT_GE(a.v0, a.v1) << "v0 is the glyph's top edge, code " << c;
    }
    // A visible letter has a real quad.
    EXPECT_LT(normal0.GetGlyph('M').x0, normal0.GetGlyph('M').x1);
    EXPECT_LT(normal0.GetGlyph('M').y0, normal0.GetGlyph('M').y1);

    for (int i = 0; i < kFontSymbolCount; ++i) {
        const FontSymbol& s = normal0.Symbol(i);
        EXPECT_TRUE(InUnitSquare(s.u0, s.v0) && InUnitSquare(s.u1, s.v1)) << "symbol " << i;
        EXPECT_LT(s.u0, s.u1) << "symbol " << i;
        // A symbol advances the pen by x0 + x1 em: about one em, never backwards.
        EXPECT_NEAR(s.x0 + s.x1, 1.0f, 0.5f) << "symbol " << i;
    }
}

TEST_F(ShippedFonts, AtlasAndAlphaCompanion) {
    BmpImage atlas, alpha;
    ASSERT_TRUE(atlas.Load("Fonts/Normal.bmp"));
    ASSERT_TRUE(alpha.Load("Fonts/Normal_A.BMP"));
    EXPECT_EQ(atlas.width, 1024);
    EXPECT_EQ(atlas.height, 1024);
    EXPECT_EQ(alpha.width, atlas.width);
    EXPECT_EQ(alpha.height, atlas.height);
    // The frame piece (a soft disc) is opaque at its centre and clear at its corner.
    CFontFace face;
    ASSERT_TRUE(face.Load("Fonts/Normal0.Fnt"));
    const FontSymbol& frame = face.Symbol(SYM_FRAME);
    auto alphaAt = [&](float u, float v) {
        int x = static_cast<int>(u * alpha.width), y = static_cast<int>(v * alpha.height);
        return alpha.Pixel(std::min(x, alpha.width - 1), std::min(y, alpha.height - 1))[0];
    };
    EXPECT_GT(alphaAt((frame.u0 + frame.u1) / 2, (frame.v0 + frame.v1) / 2), 200);
    EXPECT_LT(alphaAt(frame.u0 + 0.001f, frame.v1 + 0.001f), 40);
}

// Texts name symbols by number ("<@N>"): the numbers they use must hold the right pictograms. Each
// use is checked twice: the name the code writes has the number the texts use, and the shipped atlas
// shows the expected shape there (points in the symbol's cell, x right and y down, that must be
// inked or clear).
TEST_F(ShippedFonts, SymbolNumbersHoldThePictogramsTheTextsName) {
    struct Point {
        float x, y;
    };
    const struct Use {
        int number; // as the texts write it
        int id;     // the name the code uses
        const char* what;
        std::vector<Point> ink, clear;
    } uses[] = {
        {12,
         SYM_MENU,
         "menu mark: three bars",
         {{0.5f, 0.3f}, {0.5f, 0.5f}, {0.5f, 0.7f}},
         {{0.5f, 0.4f}, {0.5f, 0.6f}, {0.1f, 0.5f}}},
        {1,
         SYM_POINTER,
         "pointer: a triangle pointing right",
         {{0.45f, 0.5f}, {0.36f, 0.3f}},
         {{0.7f, 0.3f}, {0.2f, 0.5f}}},
        {20,
         SYM_ORDERS,
         "orders scroll: rolled ends, written sheet",
         {{0.5f, 0.2f}, {0.5f, 0.8f}, {0.5f, 0.5f}},
         {{0.5f, 0.42f}, {0.1f, 0.5f}}},
        {25,
         SYM_GOAL_OPEN,
         "open goal: a ring",
         {{0.8f, 0.5f}, {0.5f, 0.2f}},
         {{0.5f, 0.5f}, {0.1f, 0.1f}}},
        {26,
         SYM_GOAL_DONE,
         "done goal: a tick",
         {{0.42f, 0.74f}, {0.7f, 0.4f}},
         {{0.25f, 0.25f}, {0.7f, 0.75f}}},
        {27,
         SYM_GOAL_FAILED,
         "failed goal: a cross",
         {{0.5f, 0.5f}, {0.27f, 0.27f}},
         {{0.5f, 0.2f}, {0.2f, 0.5f}}},
        {25, SYM_DETAIL, "finance detail mark", {}, {}},
        {26, SYM_DETAIL_SHOWN, "finance detail mark of the shown row", {}, {}},
        {25, SYM_OFF_MAP, "off-map terrain", {}, {}},
        {4, SYM_TERRAIN_LOW, "low land: rounded hills", {{0.35f, 0.7f}}, {{0.35f, 0.3f}}},
        {6,
         SYM_TERRAIN_HIGH,
         "high land: peaks",
         {{0.45f, 0.3f}, {0.75f, 0.7f}},
         {{0.1f, 0.3f}, {0.9f, 0.3f}}},
        {14,
         SYM_UNAVAILABLE,
         "unavailable: a barred ring",
         {{0.5f, 0.5f}, {0.18f, 0.5f}},
         {{0.5f, 0.05f}}},
    };
    CFontFace face;
    ASSERT_TRUE(face.Load("Fonts/Normal0.Fnt"));
    BmpImage alpha;
    ASSERT_TRUE(alpha.Load("Fonts/Normal_A.BMP"));
    auto alphaIn = [&](int symbol, Point p) {
        const FontSymbol& s = face.Symbol(symbol);
        const float u = s.u0 + p.x * (s.u1 - s.u0), v = s.v0 + p.y * (s.v1 - s.v0);
        const int x = std::clamp(static_cast<int>(u * alpha.width), 0, alpha.width - 1);
        const int y = std::clamp(static_cast<int>(v * alpha.height), 0, alpha.height - 1);
        return alpha.Pixel(x, y)[0];
    };
    for (const Use& use : uses) {
        EXPECT_EQ(use.id, use.number) << use.what;
        for (const Point& p : use.ink)
            EXPECT_GT(alphaIn(use.number, p), 160) << use.what << " at " << p.x << ", " << p.y;
        for (const Point& p : use.clear)
            EXPECT_LT(alphaIn(use.number, p), 60) << use.what << " at " << p.x << ", " << p.y;
    }

    // The terrain table's icon column names the terrain symbols.
    const int terrainSymbol[TERRAIN_COUNT] = {SYM_OFF_MAP,      SYM_OFF_MAP,      SYM_TERRAIN_SAND,
                                              SYM_TERRAIN_LOW,  SYM_TERRAIN_LOW,  SYM_TERRAIN_HIGH,
                                              SYM_TERRAIN_HIGH, SYM_TERRAIN_SAND, SYM_TERRAIN_LOW,
                                              SYM_TERRAIN_LOW,  SYM_TERRAIN_HIGH, SYM_TERRAIN_HIGH};
    for (int t = 0; t < TERRAIN_COUNT; ++t)
        EXPECT_EQ(TerrainInfo[size_t(t)].icon, terrainSymbol[t]) << TerrainInfo[size_t(t)].name;

    // Every slot holds a pictogram of its own: no empty cell, no two alike.
    std::vector<std::vector<uint8_t>> cells;
    for (int i = 0; i < kFontSymbolCount; ++i) {
        std::vector<uint8_t> cell;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                cell.push_back(alphaIn(i, {(x + 0.5f) / 16, (y + 0.5f) / 16}));
        EXPECT_GT(*std::max_element(cell.begin(), cell.end()), 200)
            << "symbol " << i << " is empty";
        for (size_t j = 0; j < cells.size(); ++j)
            EXPECT_NE(cells[j], cell) << "symbols " << j << " and " << i << " look the same";
        cells.push_back(std::move(cell));
    }
}

} // namespace
