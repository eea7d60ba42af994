// The sky backdrop and sprite textures in the built pack, read through the game's own readers:
// 24-bit power-of-two BMPs and RGBA PNGs, bands that close around the camera, horizons that are
// opaque ground below a clear sky, and sprite alphas shaped as the draws expect.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pack_fixture.h"
#include "render/textures.h"

namespace {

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

// The skyline's height in each column (texels of cover counted up from the band's foot) runs
// smoothly: under a low town camera one texel spans several pixels, so steps of whole texels
// show as stairs. Seen from the camera the skyline's angle above the eye runs on across the
// band's box corners (u = 0, 1/4, 1/2, 3/4) without a kink.
TEST_F(SkyPictures, SkylinesAreSmoothAndBendNotAtTheBoxCorners) {
    for (const char* name : {"Clouds/dl.png", "Clouds/ml.png"}) {
        const TexelBuffer t = ReadPng(name);
        ASSERT_FALSE(t.Empty()) << name;
        const int w = t.width, h = t.height;
        std::vector<double> top(size_t(w), 0.0), slope(size_t(w), 0.0);
        for (int x = 0; x < w; ++x) {
            for (int row = 0; row < h; ++row)
                top[size_t(x)] += t.texels[(size_t(row) * size_t(w) + size_t(x)) * 4 + 3] / 255.0;
            // Rise over distance from the camera: the band spans 200 units from 50 below the eye,
            // its faces 100 units away at their middles.
            const double s = std::fmod(4.0 * (x + 0.5) / w, 1.0) * 2.0 - 1.0;
            slope[size_t(x)] = (top[size_t(x)] / h * 200.0 - 50.0) / (100.0 * std::sqrt(1 + s * s));
        }
        int fractional = 0;
        double worstStep = 0, worstKink = 0;
        for (int x = 1; x + 1 < w; ++x) {
            const double f = top[size_t(x)] - std::floor(top[size_t(x)]);
            fractional += f > 0.1 && f < 0.9;
            worstStep = std::max(worstStep, std::abs(top[size_t(x + 1)] - top[size_t(x)]));
        }
        // An anti-aliased outline: most columns end part-way through a texel.
        EXPECT_GT(fractional, w / 2) << name;
        EXPECT_LT(worstStep, h / 64.0) << name << ": a cliff in the skyline";
        for (int corner = 0; corner < 4; ++corner) {
            const int x = corner * w / 4;
            auto at = [&](int i) { return slope[size_t((i % w + w) % w)]; };
            // The bend across the corner against the bend a little way off it.
            const double across = std::abs(at(x + 4) - 2 * at(x) + at(x - 4));
            const double beside = std::abs(at(x + 12) - 2 * at(x + 8) + at(x + 4)) +
                                  std::abs(at(x - 4) - 2 * at(x - 8) + at(x - 12));
            worstKink = std::max(worstKink, across - beside);
        }
        EXPECT_LT(worstKink, 0.01) << name << ": the skyline kinks at a corner of the box";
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
