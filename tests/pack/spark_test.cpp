// The comet's spark sprite in the built pack: its alpha companion makes the middle opaque and the
// border clear, and the glow is warm (red over green over blue) with nothing left at the corners.

#include <gtest/gtest.h>

#include "core/pak_file.h"
#include "render/textures.h"

TEST(SparkSprite, OpaqueWarmMiddleClearBorder) {
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
    const TexelBuffer t = ComposeBmpTexels("Particles/Spark.BMP");
    ASSERT_EQ(t.width, 64);
    ASSERT_EQ(t.height, 64);
    auto texel = [&](int x, int y) { return &t.texels[(size_t(y) * 64 + size_t(x)) * 4]; };
    const uint8_t* mid = texel(32, 32);
    EXPECT_GT(mid[3], 230) << "opaque core";
    const uint8_t* glow = texel(32 + 6, 32 + 6); // off the rays, in the glow
    EXPECT_GT(glow[3], 0);
    EXPECT_GE(glow[2], glow[1]);
    EXPECT_GT(glow[1], glow[0]);
    for (const int x : {0, 63})
        for (const int y : {0, 63}) {
            const uint8_t* c = texel(x, y);
            EXPECT_EQ(c[3], 0) << x << "," << y;
            EXPECT_EQ(c[0] + c[1] + c[2], 0) << x << "," << y;
        }
}
