// A fire in a town the player is not looking at takes the view there. The new view lays that
// town's scenery out afresh, so the day's pass must not be walking its building list then.
#include <gtest/gtest.h>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"

namespace {

using missiontest::ScriptedPlayer;

TEST(FireAlert, AFireElsewhereTakesTheViewThereWithoutLosingTheDaysPass) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(16)); // the player's own town in the east and camp in the west
    p.ClosePanel();
    ASSERT_TRUE(p.EnterTown(1416));
    Town* west = p.TownAt(1305);
    ASSERT_TRUE(west && west->Owner == HUMAN_PLAYER);
    // Two buildings of the camp worn past the point where they catch fire.
    int worn = 0;
    for (Building* b : west->Buildings) {
        const float cost = b->TypeRow().Cost;
        if (cost > 0.0f && worn < 2) {
            b->Damage = 0.9f * cost;
            ++worn;
        }
    }
    ASSERT_EQ(worn, 2);
    p.Days(1);
    EXPECT_EQ(p.game->GetCurrentTown(), west) << "the view went to the fire";
    EXPECT_EQ(p.game->viewMode, VIEW_LOCATION);
    int burning = 0;
    for (const Building* b : west->Buildings) burning += b->FireCounter > 0 ? 1 : 0;
    EXPECT_EQ(burning, 2) << "both fires were lit, each once";
}

} // namespace
