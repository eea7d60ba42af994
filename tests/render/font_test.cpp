#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/font.h"
#include "render/text_hotspots.h"
#include "render/font_face.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "render/textures.h"
#include "shell/input.h"
#include "shell/ui_scale.h"
#include "render/icon_atlas.h"
#include "world/command_type.h"

namespace {

constexpr double W = 1024, H = 768;

// A fixture font: every printable ASCII character is 0.5 em wide and its texture u0 is
// code / 256 + uOffset, so a captured vertex tells which glyph and which face drew it.
std::vector<uint8_t> FixtureFontBytes(float uOffset, float wideAdvance = 0.5f) {
    std::vector<FontGlyph> glyphs;
    for (int c = 32; c < 127; ++c) {
        FontGlyph g;
        g.code = c;
        g.advance = (c == 'W') ? wideAdvance : 0.5f;
        g.x0 = 0, g.y0 = 0, g.x1 = 0.5f, g.y1 = 0.7f;
        g.u0 = c / 256.0f + uOffset, g.u1 = g.u0 + 0.001f;
        g.v0 = 0.9f, g.v1 = 0.8f;
        g.inkLeft = 0.05f, g.inkWidth = 0.4f;
        glyphs.push_back(g);
    }
    FontSymbol symbols[kFontSymbolCount];
    for (int i = 0; i < kFontSymbolCount; ++i) {
        symbols[i].x0 = -19.5f, symbols[i].x1 = 20.5f, symbols[i].y0 = 3, symbols[i].y1 = 43;
        symbols[i].u0 = 0.5f + i / 64.0f, symbols[i].u1 = symbols[i].u0 + 0.01f;
        symbols[i].v0 = 0.2f, symbols[i].v1 = 0.1f;
    }
    return CFontFace::Encode(glyphs, symbols);
}

// The immediate layer draws a quad a, b, c, d as the triangles (a, b, c) and (d, a, c).
constexpr size_t kQuadVertices = 6;

struct Vertex {
    float x, y, u, v;
    uint32_t colour;
};

std::vector<Vertex>* g_capture = nullptr;

void CaptureEnd() {
    const D3D_CTN_VERT* v = ImmediateDraw::Vertices();
    for (unsigned i = 0; i < ImmediateDraw::Count(); ++i)
        g_capture->push_back({v[i].x, v[i].y, v[i].u, v[i].v, v[i].colour});
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(face0.LoadFromBytes(FixtureFontBytes(0.0f), "normal0"));
        ASSERT_TRUE(face1.LoadFromBytes(FixtureFontBytes(0.5f), "normal1"));
        Font::ResetState();
        Font::SetFaces(&face0, &face1);
        Font::setfont(0);
        UIVirtualSize = {int(W), int(H)};
        ImmediateDraw::ResetForTests();
        ImmediateDraw::DrawingEnabled = true;
        ImmediateDraw::EndHook = &CaptureEnd;
        g_capture = &vertices;
        spots.Clear(-1000, -1000);
        Font::Hotspots = &spots;
    }
    void TearDown() override {
        ImmediateDraw::EndHook = nullptr;
        ImmediateDraw::ResetForTests();
        Font::ResetState();
        Font::SetFaces(nullptr, nullptr);
        g_capture = nullptr;
    }
    // Puts the mouse on a point given in UI units (and forgets the links drawn so far).
    void MouseAt(double ux, double uy) { spots.Clear(float(ux), float(uy)); }
    static double SnapX(double x) {
        return 2.0 * std::trunc(W / 2 + x * H / 2 + 0.5) / (H + 0.5) - W / H;
    }
    // The glyph quads drawn, by first vertex.
    std::vector<Vertex> GlyphStarts() const {
        std::vector<Vertex> out;
        for (size_t i = 0; i + 5 < vertices.size(); i += kQuadVertices) out.push_back(vertices[i]);
        return out;
    }

    CFontFace face0, face1;
    TextHotspots spots;
    std::vector<Vertex> vertices;
    const double size = 44.0 / H; // 22 pixels: the first face
};

TEST(FontFace, LoadingAndLookup) {
    std::vector<FontGlyph> glyphs(3);
    glyphs[0].code = 'A', glyphs[0].advance = 0.6f;
    glyphs[1].code = 'B', glyphs[1].advance = 0.7f;
    glyphs[2].code = 'A', glyphs[2].advance = 0.8f; // a later duplicate wins
    FontSymbol symbols[kFontSymbolCount];
    symbols[16].u0 = 0.25f;
    std::vector<uint8_t> bytes = CFontFace::Encode(glyphs, symbols);
    ASSERT_EQ(bytes.size(), 8u + 3 * 52 + 28 * 36);

    CFontFace face;
    ASSERT_TRUE(face.LoadFromBytes(bytes, "fixture"));
    EXPECT_FLOAT_EQ(face.GetGlyph('A').advance, 0.8f);
    EXPECT_FLOAT_EQ(face.GetGlyph('B').advance, 0.7f);
    EXPECT_FLOAT_EQ(face.Symbol(16).u0, 0.25f);
    // Absent, negative and out-of-table codes: the default glyph, invisible and 0.9 em wide.
    for (int32_t code : std::initializer_list<int32_t>{'C', -1, 0x10FFFF}) {
        const FontGlyph& g = face.GetGlyph(code);
        EXPECT_FLOAT_EQ(g.advance, 0.9f) << code;
        EXPECT_EQ(g.x0, g.x1) << code;
    }

    // Reloading discards the first load.
    std::vector<FontGlyph> other(1);
    other[0].code = 'Z';
    ASSERT_TRUE(face.LoadFromBytes(CFontFace::Encode(other, symbols), "other"));
    EXPECT_EQ(face.GlyphCount(), 1u);
    EXPECT_FLOAT_EQ(face.GetGlyph('A').advance, 0.9f);
}

TEST(FontFace, DamagedFilesLeaveTheFontEmpty) {
    std::vector<FontGlyph> glyphs(2);
    glyphs[0].code = 'A', glyphs[1].code = 'B';
    FontSymbol symbols[kFontSymbolCount];
    const std::vector<uint8_t> good = CFontFace::Encode(glyphs, symbols);

    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 6);
    std::vector<uint8_t> hugeCount = good;
    hugeCount[7] = 0x7F; // N far beyond the file
    std::vector<uint8_t> negativeCount = good;
    negativeCount[7] = 0xFF;

    for (const auto* bytes : {&truncated, &headerOnly, &hugeCount, &negativeCount}) {
        CFontFace face;
        ASSERT_TRUE(face.LoadFromBytes(good, "good"));
        EXPECT_FALSE(face.LoadFromBytes(*bytes, "bad"));
        EXPECT_EQ(face.GlyphCount(), 0u);
        EXPECT_FLOAT_EQ(face.GetGlyph('A').advance, 0.9f);
    }
}

TEST_F(FontTest, MeasureCountsTabsTagsAndRuns) {
    struct Case {
        std::string text;
        double em;
    } cases[] = {
        {"AB", 1.0},
        {"A\tB", 4.5},
        {"ABCDEFGHIJ\tX", 4.5},   // a tab goes to the next stop even when the pen is past it
        {"Name\t\t<r>$100", 8.0}, // the right-aligned run adds nothing
        {"<&3>", 36.0 / H},
        {std::string("<\xA3") + "3>", 64.0 / H},
        {"a<b", 1.0}, // a lone '<' is dropped
        {"<#F00>ab<#>", 1.0},
        {"<|50>", 5.0},
        {"a\x08"
         "b",
         1.0},
        {"<!3,4>Go<!>", 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(Font::Measure(c.text), c.em, 1e-9) << c.text;
}

TEST_F(FontTest, TabsMoveToStopsFromTheLineStart) {
    const double x = -0.5, y = 0.0;
    Font::DrawString("A\tB", x, y, size, Font::kKeepColour);
    auto glyphs = GlyphStarts();
    ASSERT_EQ(glyphs.size(), 2u);
    const double left = SnapX(x);
    EXPECT_NEAR(glyphs[1].x, SnapX(left + 4 * size) - 0.5 / H, 1e-5);

    vertices.clear();
    Font::DrawString("ABCDEFGHIJ\tX", x, y, size, Font::kKeepColour);
    glyphs = GlyphStarts();
    ASSERT_EQ(glyphs.size(), 11u);
    EXPECT_NEAR(glyphs[10].x, SnapX(left + 4 * size) - 0.5 / H, 1e-5);
}

TEST_F(FontTest, RightAlignedRunEndsAtTheTabStop) {
    Font::DrawString("Name\t\t<r>$100", 0.0, 0.0, size, Font::kKeepColour);
    auto glyphs = GlyphStarts();
    ASSERT_EQ(glyphs.size(), 8u);
    // '$100' is four glyphs of 0.5 em ending at the second stop.
    const double stop = SnapX(SnapX(0.0) + 8 * size);
    const double runLeft = SnapX(stop - 2.0 * size);
    EXPECT_NEAR(glyphs[4].x, runLeft - 0.5 / H, 1e-5);
}

TEST_F(FontTest, ColourTags) {
    struct Case {
        const char* text;
        uint32_t glyphColour;
    } cases[] = {
        {"<#F00>x", 0x80FF0000u},                             // alpha kept
        {"<#8F00>x", 0x88FF0000u},  {"<#F0>x", 0x80FFFFFFu},  // wrong length: ignored
        {"<#F0000>x", 0x80FFFFFFu}, {"<#G0z>x", 0x80000000u}, // non-hex digits count as 0
    };
    for (const Case& c : cases) {
        vertices.clear();
        ImmediateDraw::ColourARGB(0x80FFFFFFu);
        Font::DrawString(c.text, 0, 0, size, Font::kKeepColour);
        ASSERT_EQ(vertices.size(), kQuadVertices) << c.text;
        EXPECT_EQ(vertices[0].colour, c.glyphColour) << c.text;
        while (Font::ColourStackSize() > 0) Font::PopColour();
    }

    vertices.clear();
    ImmediateDraw::ColourARGB(0x80FFFFFFu);
    Font::DrawString("<#F00>red<#> plain", 0, 0, size, Font::kKeepColour);
    ASSERT_EQ(vertices.size(), kQuadVertices * 9);
    EXPECT_EQ(vertices[0].colour, 0x80FF0000u);
    EXPECT_EQ(vertices[kQuadVertices * 4].colour, 0x80FFFFFFu);
}

TEST_F(FontTest, ColourStackIgnoresPushesBeyondItsDepth) {
    ImmediateDraw::ColourARGB(0xFF000001u);
    for (int i = 0; i < Font::kColourStackDepth + 5; ++i) Font::PushColour();
    EXPECT_EQ(Font::ColourStackSize(), Font::kColourStackDepth);
    for (int i = 0; i < Font::kColourStackDepth + 5; ++i) Font::PopColour();
    EXPECT_EQ(Font::ColourStackSize(), 0);
    EXPECT_EQ(ImmediateDraw::CurrentColour(), 0xFF000001u);
}

TEST_F(FontTest, FaceChosenByPixelSize) {
    struct Case {
        int pixels;
        bool firstFace;
    } cases[] = {{19, false}, {20, true}, {22, true}, {24, true}, {25, false}};
    for (const Case& c : cases) {
        vertices.clear();
        Font::DrawString("A", 0, 0, (2.0 * c.pixels + 0.5) / H, Font::kKeepColour);
        ASSERT_EQ(vertices.size(), kQuadVertices);
        const float expectedU0 = 'A' / 256.0f + (c.firstFace ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(vertices[0].u, expectedU0) << c.pixels;
    }
}

TEST_F(FontTest, NothingDrawnWithoutTheFontTexture) {
    Font::setfont(-1);
    Font::DrawString("text", 0, 0, size, 0xFFFF0000u);
    EXPECT_TRUE(vertices.empty());
}

TEST_F(FontTest, BoundsOnlyModeMeasuresWithoutDrawing) {
    float rect[4] = {0, 0, 0, 0};
    Font::BoundsRect = rect;
    Font::DrawString("AB<@3>", 0, 0, size, Font::kKeepColour);
    Font::BoundsRect = nullptr;
    EXPECT_TRUE(vertices.empty());
    EXPECT_LT(rect[0], rect[2]);
    EXPECT_LT(rect[1], rect[3]);
    // Two glyphs and a symbol one size wide.
    EXPECT_NEAR(rect[2] - SnapX(0.0), 2 * 0.5 * size + size, 1e-5);
}

TEST_F(FontTest, WrapsWordsAndCarriesColour) {
    struct Line {
        std::string text;
        double y;
    };
    auto layout = [&](const std::string& text, double width) {
        std::vector<Line> lines;
        Font::LayoutWrapped(text, 0.0, 0.0, size, width,
                            [&](const std::string& line, double, double y, double) {
                                lines.push_back({line, y});
                            });
        return lines;
    };
    const double step = std::trunc(0.75 * size * H) / H;

    // 'one two ' is 8 glyphs (4 em): room for it but not for 'three'.
    auto lines = layout("one two three", 4.2 * size);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "one two ");
    EXPECT_EQ(lines[1].text, "three");
    EXPECT_NEAR(lines[1].y, -step, 1e-9);

    lines = layout("a\rb", 10 * size);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "a");
    EXPECT_NEAR(lines[1].y, -step / 2, 1e-9);

    lines = layout("<#F00>red words that wrap", 5.2 * size);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "<#F00>red words <#>");
    EXPECT_EQ(lines[1].text, "<#F00>that wrap<#>");
    // "<#>" ends the carrying.
    lines = layout("<#F00>red<#> words that wrap", 5.2 * size);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "<#F00>red<#> words ");
    EXPECT_EQ(lines[1].text, "that wrap");
    // A negative size lays out nothing.
    Font::LayoutWrapped("text", 0, 0, -size, 1.0, [&](const std::string&, double, double, double) {
        ADD_FAILURE() << "a line at a negative size";
    });

    // A word wider than the width stays whole on its own line, with no empty lines before it.
    lines = layout("go extraordinarily far", 3.2 * size);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "go ");
    EXPECT_EQ(lines[1].text, "extraordinarily");
    EXPECT_EQ(lines[2].text, "far");

    // The last word moved down by the final character is still laid out.
    lines = layout("aaaa bbbb", 4.2 * size);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "bbbb");
}

TEST_F(FontTest, TextLinksUnderTheMouse) {
    // The markup names a command by its number.
    auto Link = [](int c, int v) { return UICommand{GameCommand(c), v}; };
    struct Case {
        const char* text;
        UICommand expected;
    } cases[] = {
        {"<!12,3>Go<!>", Link(12, 3)}, {"<!5>X<!>", Link(5, 0)},
        {"</7,2>Go</>", Link(7, 2)}, // a small link closed by its own tag is clickable too
        {"</7,4>Go<!>", Link(7, 4)},   {"<!7,5>Go</>", Link(0, 0)}, // a big link ends only at "<!"
        {"<!9,9>No end", Link(0, 0)}, // no closing tag: no rectangle, never hovered
    };
    for (const Case& c : cases) {
        MouseAt(0.02, 0.01);
        Font::DrawString(c.text, 0.0, 0.0, size, Font::kKeepColour);
        EXPECT_EQ(spots.HoveredLink(), c.expected) << c.text;
    }

    MouseAt(0.9, 0.9);
    Font::DrawString("<!12,3>Go<!>", 0.0, 0.0, size, Font::kKeepColour);
    EXPECT_TRUE(spots.HoveredLink().IsNone());
    ASSERT_EQ(spots.Links().size(), 1u); // recorded all the same, with its rectangle
    EXPECT_LT(spots.Links()[0].rect.x0, 0.0f);
    EXPECT_GT(spots.Links()[0].rect.x1, 0.0f);

    // Of two overlapping links the one drawn last is the hovered one.
    MouseAt(0.02, 0.01);
    Font::DrawString("<!1,1>Go<!>", 0.0, 0.0, size, Font::kKeepColour);
    Font::DrawString("<!2,2>Go<!>", 0.0, 0.0, size, Font::kKeepColour);
    EXPECT_EQ(spots.HoveredLink(), (UICommand{CMD_WORLD_MAP, 2}));

    // Hover areas are recorded with their pair; measuring records nothing.
    MouseAt(0.02, 0.01);
    Font::DrawString("<?4,7>Tip<?> and <?5,1>far<?>", 0.0, 0.0, size, Font::kKeepColour);
    Font::Measure("<?6,6>x<?><!6,6>y<!>");
    ASSERT_EQ(spots.HoverAreas().size(), 2u);
    EXPECT_EQ(spots.HoveredAreas(),
              std::vector<TooltipSubject>{(TooltipSubject{TOOLTIP_HAZARD_LEVEL, 7})});
    EXPECT_TRUE(spots.Links().empty());
}

TEST_F(FontTest, ItalicsSlantTheTopEdgeAndPersist) {
    Font::DrawString("<i1>A<i0>A", 0.0, 0.0, size, Font::kKeepColour);
    ASSERT_EQ(vertices.size(), 2 * kQuadVertices);
    // Vertices b and c of a quad are its bottom-right and top-right corners.
    const double slant = (0.7 * size) / 3;
    EXPECT_NEAR(vertices[2].x - vertices[1].x, slant, 1e-5);
    EXPECT_NEAR(vertices[kQuadVertices + 2].x - vertices[kQuadVertices + 1].x, 0.0, 1e-6);
    EXPECT_FALSE(Font::Italic);

    vertices.clear();
    Font::DrawString("<i1>A", 0.0, 0.0, size, Font::kKeepColour);
    Font::DrawString("A", 0.0, 0.0, size, Font::kKeepColour); // the next string is still italic
    ASSERT_EQ(vertices.size(), 2 * kQuadVertices);
    EXPECT_NEAR(vertices[kQuadVertices + 2].x - vertices[kQuadVertices + 1].x, slant, 1e-5);
    EXPECT_TRUE(Font::Italic);
    Font::DrawString("<i>A", 0.0, 0.0, size, Font::kKeepColour); // "<i>" alone changes nothing
    EXPECT_TRUE(Font::Italic);
}

TEST_F(FontTest, LoneAngleBracketsAndBackspacesAreDropped) {
    Font::DrawString("a<b\x08", 0.0, 0.0, size, Font::kKeepColour);
    auto glyphs = GlyphStarts();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0].u, 'a' / 256.0f);
    EXPECT_FLOAT_EQ(glyphs[1].u, 'b' / 256.0f);
    EXPECT_NEAR(glyphs[1].x - glyphs[0].x, 0.5 * size, 1e-5);
}

TEST_F(FontTest, SymbolsSitOnThePenInHalfPixels) {
    const double x = -0.3;
    Font::DrawString("<@16>A", x, 0.0, size, Font::kKeepColour);
    ASSERT_EQ(vertices.size(), 2 * kQuadVertices);
    const FontSymbol& s = face0.Symbol(16);
    const double penX = SnapX(x);
    // Corner a: (X + x0/H, Y + y0/H) with the texture's bottom-left corner.
    EXPECT_NEAR(vertices[0].x, penX + 1 / H + s.x0 / H, 1e-5);
    EXPECT_FLOAT_EQ(vertices[0].u, s.u0);
    EXPECT_FLOAT_EQ(vertices[0].v, s.v1);
    EXPECT_NEAR(vertices[1].x, penX + 1 / H + s.x1 / H, 1e-5);
    // The pen moves by (x0 + x1) sizes and snaps.
    EXPECT_NEAR(vertices[kQuadVertices].x, SnapX(penX + (s.x0 + s.x1) * size) - 0.5 / H, 1e-5);
}

TEST_F(FontTest, IconsBreakTheBatchAndDrawAtTheirPixelSize) {
    Texturehandler handler(nullptr);
    Texturehandler::SetInstance(&handler);
    InitIconTable();
    struct Case {
        std::string text;
        int icon;
        int pixels;
        double shift; // pen shift before the icon, in UI units
        int offset;   // vertical offset in pixels
    } cases[] = {
        {"<&3>A", 3, 22, -8 / H, -5},
        {std::string("<\xA3") + "7>A", 7, 32, 0.0, 0},
    };
    const double x = 0.1, y = 0.2;
    for (const Case& c : cases) {
        vertices.clear();
        Font::DrawString(c.text, x, y, size, Font::kKeepColour);
        // The icon is a batch of its own, then the glyph's batch.
        ASSERT_EQ(vertices.size(), 2 * kQuadVertices) << c.text;
        const double penX = SnapX(SnapX(x) + c.shift);
        const double penY =
            2.0 * std::trunc(H / 2 + (y - size / 4) * H / 2 + 0.5) / (H + 0.5) - 1.0;
        const float left = float(W / 2 + (penX + 1 / H) * H / 2 + 2);
        const float top =
            float((H - 1) - (H / 2 + (penY + 1 / H) * H / 2) - c.pixels + 6 + c.offset);
        const FloatPair corner = PixelsToUnits({left, top});
        const FloatPair far = PixelsToUnits({left + c.pixels, top + c.pixels});
        EXPECT_NEAR(vertices[0].x, corner.x, 1e-5) << c.text;
        EXPECT_NEAR(vertices[0].y, corner.y, 1e-5) << c.text;
        EXPECT_NEAR(vertices[2].x, far.x, 1e-5) << c.text;
        EXPECT_NEAR(vertices[2].y, far.y, 1e-5) << c.text;
        EXPECT_FLOAT_EQ(vertices[0].u, Icon(c.icon).ua) << c.text;
        EXPECT_FLOAT_EQ(vertices[0].v, Icon(c.icon).va) << c.text;
        // The glyph after it, 2 x pixels / H further on.
        EXPECT_NEAR(vertices[kQuadVertices].x, penX + 2.0 * c.pixels / H - 0.5 / H, 1e-5) << c.text;
        EXPECT_FLOAT_EQ(vertices[kQuadVertices].u, 'A' / 256.0f) << c.text;
    }
    Texturehandler::SetInstance(nullptr);
}

TEST(IconTable, CellsOfTheAtlas) {
    InitIconTable();
    struct Case {
        int icon;
        int x0, y0, x1, y1;
    } cases[] = {
        {0, 1, 1, 62, 62},        // a 61-pixel icon inside its 64-pixel cell
        {1, 63, -1, 130, 66},     // the hover highlight reaches a pixel into its neighbours
        {17, 65, 65, 126, 126},   // second row
        {53, 321, 193, 446, 318}, // four cells
        {55, 449, 193, 574, 318}, {79, 961, 257, 1022, 318},
    };
    for (const Case& c : cases) {
        const IconRect& r = Icon(c.icon);
        EXPECT_EQ(r.x0, c.x0) << c.icon;
        EXPECT_EQ(r.y1, c.y1) << c.icon;
        EXPECT_FLOAT_EQ(r.ua, c.x0 / 1024.0f) << c.icon;
        EXPECT_FLOAT_EQ(r.va, 1.0f - c.y0 / 1024.0f) << c.icon;
        EXPECT_FLOAT_EQ(r.ub, c.x1 / 1024.0f) << c.icon;
        EXPECT_FLOAT_EQ(r.vb, 1.0f - c.y1 / 1024.0f) << c.icon;
        EXPECT_FLOAT_EQ(IconSize(c.icon).x, float(c.x1 - c.x0)) << c.icon;
        EXPECT_FLOAT_EQ(IconSize(c.icon).y, float(c.y1 - c.y0)) << c.icon;
    }
    // A number outside the table falls back to icon 0.
    EXPECT_EQ(&Icon(80), &Icon(0));
    EXPECT_EQ(&Icon(-1), &Icon(0));
}

TEST_F(FontTest, GaugesFillTheirTrack) {
    struct Case {
        int value;
        double fill; // filled fraction
        size_t quads;
        uint32_t leftCap;
    } cases[] = {
        {50, 0.5, 5, 0xFFFFFFFFu},
        {0, 0.0, 4, 0x66333333u},
        {250, 1.0, 5, 0xFFFFFFFFu}, // at most full
        {-40, 0.0, 4, 0x66333333u}, // never backwards
    };
    const double h = size / 2, w = 10 * h;
    for (const Case& c : cases) {
        vertices.clear();
        const std::string text = "<|" + std::to_string(c.value) + ">";
        Font::DrawString(text, 0.0, 0.0, size, Font::kKeepColour);
        ASSERT_EQ(vertices.size(), c.quads * kQuadVertices) << text;
        const double x = SnapX(0.0);
        // Left cap, track, fill, right cap, and the white cap at the end of the fill.
        EXPECT_EQ(vertices[0].colour, c.leftCap) << text;
        EXPECT_NEAR(vertices[0].x, x - h / 2, 1e-5) << text;
        EXPECT_EQ(vertices[kQuadVertices].colour, 0x66333333u) << text;
        const Vertex* fill = &vertices[2 * kQuadVertices];
        EXPECT_EQ(fill[0].colour, 0xFFFFFFFFu) << text;
        EXPECT_NEAR(fill[1].x - fill[0].x, c.fill * w, 1e-5) << text;
        EXPECT_FLOAT_EQ(fill[0].u, face0.Symbol(17).u0 + 0.01f) << text;
        if (c.quads == 5) {
            const Vertex* cap = &vertices[4 * kQuadVertices];
            EXPECT_EQ(cap[0].colour, 0xFFFFFFFFu) << text;
            EXPECT_NEAR(cap[0].x, x + c.fill * w, 1e-5) << text;
        }
        EXPECT_EQ(ImmediateDraw::CurrentColour(), 0xFFFFFFFFu) << text;
        EXPECT_NEAR(Font::Measure(text), 5.0, 1e-9) << text;
    }
}

TEST_F(FontTest, LinkFrameShowsTheHover) {
    for (bool hovered : {true, false}) {
        vertices.clear();
        ImmediateDraw::ColourARGB(0xFE123456u);
        MouseAt(hovered ? 0.02 : 0.9, hovered ? 0.01 : 0.9);
        Font::DrawString("<!1,1>Go<!>", 0.0, 0.0, size, Font::kKeepColour);
        // Three frame quads, then the two glyphs in the colour current before the link.
        ASSERT_EQ(vertices.size(), kQuadVertices * 5);
        EXPECT_EQ(vertices[0].colour, hovered ? 0x7FFFFFFFu : 0x7FAAAAAAu);
        EXPECT_EQ(vertices[kQuadVertices * 3].colour, 0xFE123456u);
    }
}

} // namespace

// Text placed by pixel lands where the widgets' quads do, at every UI size: the pen of the first
// glyph at the pixel, the glyphs 22 pixels high in that size's units.
TEST_F(FontTest, TextAtPixelFollowsTheUiSize) {
    struct Case {
        int w, h;
    } cases[] = {{1024, 768}, {1280, 1024}, {900, 640}, {1920, 1080}};
    for (const Case& c : cases) {
        UIVirtualSize = {c.w, c.h};
        const FloatPair at = PixelsToUnits({100.0f, 200.0f});
        const double units = 2.0 * 22.0 / c.h;
        auto firstGlyph = [&](auto draw) {
            vertices.clear();
            draw();
            return GlyphStarts();
        };
        const auto left = firstGlyph([] { DrawTextAtPixel("%s", 100, 200, 22, 1000, "AB"); });
        ASSERT_EQ(left.size(), 2u) << c.w;
        EXPECT_NEAR(left[0].x, at.x, 2.0 / c.h) << c.w << " x " << c.h;
        EXPECT_NEAR(left[1].x - left[0].x, 0.5 * units, 2.0 / c.h) << c.w;
        const auto right = firstGlyph([] { DrawRightTextAtPixel("AB", 100, 200, 22); });
        ASSERT_EQ(right.size(), 2u);
        EXPECT_NEAR(right[1].x + 0.5 * units, at.x, 3.0 / c.h) << c.w;
        const auto centred = firstGlyph([] { DrawCentredTextAtPixel("AB", 100, 200, 22); });
        ASSERT_EQ(centred.size(), 2u);
        EXPECT_NEAR(centred[1].x, at.x, 3.0 / c.h) << c.w;
        EXPECT_NEAR(PixelSizeToUnits(22), units, 1e-6);
    }
    UIVirtualSize = {int(W), int(H)};
}
