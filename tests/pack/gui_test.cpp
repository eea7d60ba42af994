// The interface pictures in the built pack, read through the game's own pack layer and image
// readers: present, 24-bit BMPs with power-of-two sides, RGBA PNGs, alpha companions that match.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pak_file.h"
#include "pack_fixture.h"
#include "render/textures.h"

namespace {

class GuiPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
    }
};

TEST_F(GuiPictures, BmpsAre24BitPowerOfTwoWithoutStrayMagenta) {
    struct Pic {
        const char* name;
        bool hasAlpha; // a _A companion carries the alpha, so magenta is not a key there
    };
    const Pic pictures[] = {
        {"GUI/tollbeck.BMP", false}, {"GUI/Loading.BMP", true}, {"GUI/Loading_A.BMP", false},
        {"GUI/black.BMP", false},    {"GUI/red.BMP", false},    {"GUI/tcol.BMP", false},
        {"GUI/Back2.BMP", false},
    };
    for (const Pic& p : pictures) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(PakReadAll(p.name, bytes)) << p.name << " missing from the pack";
        BmpImage img;
        std::string why;
        ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), &why)) << p.name << ": " << why;
        EXPECT_EQ(bytes[28], 24) << p.name;
        EXPECT_TRUE(PowerOfTwo(img.width) && PowerOfTwo(img.height))
            << p.name << " " << img.width << "x" << img.height;
        if (p.hasAlpha) continue;
        int magenta = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* px = img.Pixel(x, y);
                magenta += px[0] == 255 && px[1] == 0 && px[2] == 255;
            }
        EXPECT_EQ(magenta, 0) << p.name << " has pixels that would turn transparent";
    }

    // The loading sign's alpha companion matches it, so the loader uses it.
    std::vector<uint8_t> sign, alpha;
    ASSERT_TRUE(PakReadAll("GUI/Loading.BMP", sign));
    ASSERT_TRUE(PakReadAll(ChannelFileName("GUI/Loading.BMP", 'A'), alpha));
    BmpImage s, a;
    ASSERT_TRUE(s.Decode(sign.data(), sign.size()));
    ASSERT_TRUE(a.Decode(alpha.data(), alpha.size()));
    EXPECT_EQ(s.width, a.width);
    EXPECT_EQ(s.height, a.height);
    // A round sign: opaque in the middle, clear in the corners.
    EXPECT_EQ(a.Pixel(a.width / 2, a.height / 2)[0], 255);
    EXPECT_EQ(a.Pixel(0, 0)[0], 0);
}

TEST_F(GuiPictures, TitleIsAnRgbaPngOfTwoToOne) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PakReadAll("GUI/titleimage3.png", bytes));
    ASSERT_GT(bytes.size(), 33u);
    // The header chunk: 8-bit samples, colour type 6 (RGBA).
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 6);
    const TexelBuffer t = DecodePng(bytes.data(), bytes.size());
    ASSERT_FALSE(t.Empty());
    EXPECT_EQ(t.width, 2 * t.height);
    EXPECT_TRUE(PowerOfTwo(t.width) && PowerOfTwo(t.height));
}

} // namespace
