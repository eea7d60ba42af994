#include "render/scene_frame.h"

#include <gtest/gtest.h>

#include <utility>

#include "render/render_map.h"
#include "world/world_map.h"

namespace {

TEST(Sky, PicturesFromTheNeighbouringCells) {
    struct {
        int above, below, cell;
        const char* first;
        const char* second;
    } cases[] = {
        {TERRAIN_MOUNTAIN, TERRAIN_FOOTHILLS, 4, "Clouds/ml.png", "Clouds/s.BMP"},
        {TERRAIN_LAKE, TERRAIN_POOL, 5, "Clouds/ml.png", "Clouds/ms.BMP"},
        {TERRAIN_DESERT, TERRAIN_DESERT, 5, "Clouds/dl.png", "Clouds/s.BMP"},
        {TERRAIN_OASIS, TERRAIN_OASIS, 6, "Clouds/dl.png", "Clouds/ds.BMP"},
        {TERRAIN_OFF_MAP, TERRAIN_OFF_MAP_2, 3, "Clouds/dl.png", "Clouds/s.BMP"},
        {TERRAIN_MINING_SITE, TERRAIN_SWAMP, 3, "Clouds/ml.png", "Clouds/ds.BMP"},
    };
    for (const auto& c : cases) {
        const SkyChoice sky = ChooseSky(c.above, c.below, c.cell);
        EXPECT_STREQ(sky.first, c.first);
        EXPECT_STREQ(sky.second, c.second);
    }
}

TEST(Sky, CellsOffTheMapCountAsOffMap) {
    EXPECT_EQ(TerrainOrOffMap(0, 0), TERRAIN_OFF_MAP); // no map at all
    CRenderMap map;
    map.SetSize(4, 3);
    for (int i = 0; i < 12; ++i) map.Cell(i).terrain = TERRAIN_MOUNTAIN;
    EXPECT_EQ(TerrainOrOffMap(1, 1), TERRAIN_MOUNTAIN);
    // The rows above the first and below the last, and the columns beside the map.
    for (auto [x, y] : {std::pair{0, -1}, std::pair{3, 3}, std::pair{-1, 1}, std::pair{4, 1}})
        EXPECT_EQ(TerrainOrOffMap(x, y), TERRAIN_OFF_MAP) << x << "," << y;
    // Viewing a cell of the first row: the missing row above reads as Off Map.
    const SkyChoice sky = ChooseSky(TerrainOrOffMap(1, -1), TerrainOrOffMap(1, 1), 1);
    EXPECT_STREQ(sky.first, "Clouds/dl.png");
    EXPECT_STREQ(sky.second, "Clouds/s.BMP");
}

} // namespace
