// The shipped fonts: both faces load, hold the same characters with the same advances (layout
// measures with the first and draws with either), and every glyph and symbol lies on the atlas.
#include <gtest/gtest.h>

#include "pack_fixture.h"
#include "render/font_face.h"
#include "render/textures.h"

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

} // namespace
