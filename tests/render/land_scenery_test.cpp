// Land built for the viewed town scatters rocks and dead trees on the slopes east of the centre and
// replaces the scenery of the land before; land built with no town in view leaves towns alone.

#include <gtest/gtest.h>

#include <cmath>

#include "core/noise.h"
#include "economy/money_fixture.h"
#include "render/land_grid.h"
#include "world/world_map.h"

namespace {

class LandScenery : public moneytest::MoneyGame {
protected:
    static int Scenery(const Town& town) {
        int n = 0;
        for (const Building* b : town.Buildings) n += b->Type >= BT_Trunk && b->Type <= BT_RockLast;
        return n;
    }
};

TEST_F(LandScenery, RebuildReplacesTheViewedTownsScenery) {
    InitNoise();
    CLandGrid grid;
    game.currentTown = 0;
    ASSERT_EQ(game.GetCurrentTown(), town);
    game.selectedCell = town->cell + 1; // another cell: no town in view
    ASSERT_TRUE(grid.SelectCell(TERRAIN_MOUNTAIN, 900));
    EXPECT_EQ(Scenery(*town), 0);

    game.selectedCell = town->cell;
    ASSERT_TRUE(grid.SelectCell(TERRAIN_MOUNTAIN, town->cell));
    const int first = Scenery(*town);
    EXPECT_GT(first, 0);
    for (const Building* b : town->Buildings) {
        if (b->Type < BT_Trunk || b->Type > BT_RockLast) continue;
        const float x = SiteGridCentre(b->CellX), y = SiteGridCentre(b->CellY);
        EXPECT_LT(std::fabs(y - 126.0f), x - 126.0f) << "outside the eastern wedge";
        EXPECT_EQ((b->CellX + b->CellY) % 3, 0);
        EXPECT_GT(grid.HeightAt(x, y), WaterLevel);
        EXPECT_TRUE(b->IsComplete());
        // Set on this land, not on the ground of whatever was built before it.
        EXPECT_NEAR(b->Position[2], grid.HeightAt(Vec3(b->Position[0], b->Position[1], 0)), 1e-4f);
    }
    // The same cell again builds nothing and leaves the scenery as it is.
    const size_t count = town->Buildings.size();
    EXPECT_FALSE(grid.SelectCell(TERRAIN_MOUNTAIN, town->cell));
    EXPECT_EQ(town->Buildings.size(), count);
    // Other land replaces the scenery instead of adding to it.
    ASSERT_TRUE(grid.SelectCell(TERRAIN_DESERT, town->cell));
    CLandGrid fresh;
    const int before = Scenery(*town);
    ASSERT_TRUE(fresh.SelectCell(TERRAIN_DESERT, town->cell)); // the same land again, from scratch
    EXPECT_EQ(Scenery(*town), before);
    game.currentTown = -1;
}

} // namespace
