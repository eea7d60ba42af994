// The sky backdrop and sprite textures in the built pack, read through the game's own readers:
// 24-bit power-of-two BMPs and RGBA PNGs, bands that close around the camera, horizons that are
// opaque ground below a clear sky, and sprite alphas shaped as the draws expect.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pack_fixture.h"
#include "render/textures.h"

namespace {

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class SkyPictures : public BuiltPack {
protected:
    // Texels of a PNG, rows bottom first (texture v = 0 is the picture's bottom), bytes B G R A.
    static TexelBuffer ReadPng(const std::string& name) {
        std::vector<uint8_t> bytes;
        std::string why;
        EXPECT_TRUE(PakReadAll(name, bytes)) << name << " missing from the pack";
        // Colour type 6: RGBA.
        EXPECT_TRUE(bytes.size() > 25 && bytes[24] == 8 && bytes[25] == 6)
            << name << " is not 8-bit RGBA";
        TexelBuffer t = DecodePng(bytes.data(), bytes.size(), &why);
        EXPECT_FALSE(t.Empty()) << name << ": " << why;
        EXPECT_TRUE(PowerOfTwo(t.width) && PowerOfTwo(t.height)) << name;
        return t;
    }
    static int Diff(const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
};

TEST_F(SkyPictures, BandsCloseAroundTheCameraAndBrightenTowardsTheHorizon) {
    for (const char* name : {"Clouds/ds.BMP", "Clouds/s.BMP", "Clouds/ms.BMP"}) {
        const BmpImage img = ReadBmp(name);
        ASSERT_FALSE(img.Empty()) << name;
        int seam = 0, magenta = 0;
        for (int y = 0; y < img.height; ++y) {
            seam = std::max(seam, Diff(img.Pixel(0, y), img.Pixel(img.width - 1, y)));
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.Pixel(x, y);
                magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
            }
        }
        // u = 0 and u = 1 meet at one corner of the band.
        EXPECT_LE(seam, 24) << name;
        EXPECT_EQ(magenta, 0) << name;
        // File row 0 (v = 0) is the low end of the band, hazier and lighter than the top.
        auto brightness = [&](int row) {
            int sum = 0;
            for (int x = 0; x < img.width; ++x)
                sum += img.Pixel(x, row)[0] + img.Pixel(x, row)[1] + img.Pixel(x, row)[2];
            return sum;
        };
        EXPECT_GT(brightness(img.height / 4), brightness(img.height - 1)) << name;
    }
}

TEST_F(SkyPictures, HorizonsAreGroundBelowAClearSky) {
    for (const char* name : {"Clouds/dl.png", "Clouds/ml.png"}) {
        const TexelBuffer t = ReadPng(name);
        ASSERT_FALSE(t.Empty()) << name;
        auto alpha = [&](int x, int row) {
            return t.texels[(size_t(row) * size_t(t.width) + size_t(x)) * 4 + 3];
        };
        int bottomClear = 0, topOpaque = 0, seam = 0;
        for (int x = 0; x < t.width; ++x) {
            // The floor cap samples the bottom row; the sky shows through above the ridges.
            bottomClear += alpha(x, 0) < 255;
            topOpaque += alpha(x, t.height - 1) > 0;
        }
        for (int row = 0; row < t.height; ++row)
            seam = std::max(seam, std::abs(int(alpha(0, row)) - int(alpha(t.width - 1, row))));
        EXPECT_EQ(bottomClear, 0) << name;
        EXPECT_EQ(topOpaque, 0) << name;
        EXPECT_LE(seam, 128) << name;
        // The eye level (a quarter up the band) lies in the silhouettes for some of the way round.
        int ground = 0;
        for (int x = 0; x < t.width; ++x) ground += alpha(x, t.height / 4) >= 8;
        EXPECT_GT(ground, 0) << name;
    }
}

TEST_F(SkyPictures, SpriteAlphasFitTheirDraws) {
    // The leaf: an opaque middle that passes the star's alpha test, clear corners.
    const BmpImage leaf = ReadBmp("Tex/Leaf.BMP");
    const BmpImage leafAlpha = ReadBmp("Tex/Leaf_A.BMP");
    ASSERT_FALSE(leaf.Empty());
    ASSERT_FALSE(leafAlpha.Empty());
    EXPECT_EQ(leaf.width, leafAlpha.width);
    EXPECT_EQ(leaf.height, leafAlpha.height);
    const int w = leafAlpha.width, h = leafAlpha.height;
    int opaque = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) opaque += leafAlpha.Pixel(x, y)[0] >= 128;
    EXPECT_GT(opaque, w * h / 8);
    EXPECT_LT(opaque, w * h * 3 / 4);
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_LT(leafAlpha.Pixel(x, y)[0], 128) << x << "," << y;

    // The glow: brightest along the middle of its width (u = 0.5), fading to nothing at both edges,
    // for every row, so a beam has soft sides whichever way its texture scrolls.
    const BmpImage glow = ReadBmp("Tex/Glow.BMP");
    const BmpImage glowAlpha = ReadBmp("Tex/Glow_A.BMP");
    ASSERT_FALSE(glowAlpha.Empty());
    EXPECT_EQ(glow.width, glowAlpha.width);
    for (int y = 0; y < glowAlpha.height; ++y) {
        const int middle = glowAlpha.Pixel(glowAlpha.width / 2, y)[0];
        EXPECT_GT(middle, 128) << "row " << y;
        EXPECT_LT(glowAlpha.Pixel(0, y)[0], 16) << "row " << y;
        EXPECT_LT(glowAlpha.Pixel(glowAlpha.width - 1, y)[0], 16) << "row " << y;
    }
}

} // namespace
