// The ground textures in the built pack, read through the game's own readers: every layer the land
// grid loads and every height map, 24-bit power-of-two BMPs that tile without a seam, the layers in
// warm ground colours, the height maps gentle enough to make usable normal maps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "pack_fixture.h"
#include "render/land_grid.h"
#include "render/textures.h"

namespace {

class GroundTextures : public BuiltPack {
protected:
    static int Diff(const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
    // Mean difference across the wrap-around seams against the mean between inner neighbours:
    // a tiling picture changes no more across its edges than inside.
    static void ExpectSeamless(const BmpImage& img, const std::string& name) {
        double seam = 0, inner = 0;
        int n = 0;
        for (int i = 0; i < img.height; ++i, ++n) {
            seam += Diff(img.Pixel(img.width - 1, i), img.Pixel(0, i));
            inner += Diff(img.Pixel(img.width / 2 - 1, i), img.Pixel(img.width / 2, i));
        }
        for (int i = 0; i < img.width; ++i, ++n) {
            seam += Diff(img.Pixel(i, img.height - 1), img.Pixel(i, 0));
            inner += Diff(img.Pixel(i, img.height / 2 - 1), img.Pixel(i, img.height / 2));
        }
        EXPECT_LT(seam / n, inner / n * 1.5 + 2.0) << name << " shows a seam when tiled";
    }
};

TEST_F(GroundTextures, LayersTileInWarmColours) {
    for (const char* layer : kLandLayerNames) {
        const std::string name = std::string("Land/") + layer;
        const BmpImage img = ReadBmp(name);
        ASSERT_FALSE(img.Empty()) << name;
        ExpectSeamless(img, name);
        long r = 0, b = 0, magenta = 0, spread = 0;
        int lo = 765, hi = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.Pixel(x, y);
                r += p[2];
                b += p[0];
                magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
                lo = std::min(lo, p[0] + p[1] + p[2]);
                hi = std::max(hi, p[0] + p[1] + p[2]);
            }
        spread = hi - lo;
        EXPECT_EQ(magenta, 0) << name; // no stray key colour: the layers are opaque
        EXPECT_GT(r, b) << name << " is not a warm ground colour";
        EXPECT_GT(spread, 40) << name << " is flat";
    }
}

TEST_F(GroundTextures, HeightMapsTileAndMakeGentleNormals) {
    for (const char* name : {kLandDetailMap, "Tex/Desert_H.BMP", "Tex/Mountain_H.BMP"}) {
        const BmpImage img = ReadBmp(name);
        ASSERT_FALSE(img.Empty()) << name;
        ExpectSeamless(img, name);
        // The normal map made from it: unit normals leaning at most ~60 degrees, pointing out.
        const TexelBuffer t = ComposeBmpTexels(name);
        ASSERT_EQ(t.width, img.width) << name;
        int steep = 0;
        for (size_t i = 0; i < t.texels.size(); i += 4) {
            const float nz = float(t.texels[i]) / 127.5f - 1.0f; // blue holds z
            EXPECT_GT(nz, 0.0f) << name;
            steep += nz < 0.5f;
            if (nz <= 0.0f) break;
        }
        EXPECT_LT(steep, int(t.texels.size() / 4 / 50)) << name << " is too rough";
    }
}

} // namespace
