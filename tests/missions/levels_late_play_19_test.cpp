// Mission 19, the last of the campaign, played from the chapter command by the scripted player on
// the shipped tables and maps, through commands and days only.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_late.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

using missiontest::ScriptedPlayer;

class LatePlay19 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.Open()); }
    BuiltPackSelection pack; // the layout files come from the pack
};

// --- mission 19

// Mission 19's rivals, once met by the player's envoys, turn to war again from the tenth year.
TEST_F(LatePlay19, ArtRivalsMetByEnvoysTurnToWarFromTheTenthYear) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(19));
    EXPECT_EQ(p.game->players[2]->name, "Arabia");
    EXPECT_EQ(p.game->players[3]->name, "Persia");
    EXPECT_EQ(p.game->players[4]->name, "Scythia");
    for (int f = 2; f <= 4; ++f) {
        p.Command(CMD_ENVOY_NO_CELL, f);
        p.ClosePanel();
        ASSERT_EQ(p.game->players[size_t(f)]->relations[HUMAN_PLAYER], RELATION_NEUTRAL);
    }
    auto atWar = [&] {
        int n = 0;
        for (int f = 2; f <= 4; ++f)
            n += p.game->players[size_t(f)]->relations[HUMAN_PLAYER] == RELATION_WAR;
        return n;
    };
    while (p.game->lastYear < 9) p.Days(360);
    const int before = atWar();
    ASSERT_LT(before, 3);
    p.game->diplomacy.text.clear();
    p.Days(360 * 10 - int(p.game->dayClock));
    ASSERT_EQ(p.game->lastYear, 10);
    EXPECT_EQ(atWar(), before + 1) << "one rival declares war in the tenth year";
    EXPECT_NE(p.game->diplomacy.text.find("War!"), std::string::npos) << p.game->diplomacy.text;
}

// The manufacturing money mission 19 counts, as its goal reads it.
float SoldGoods(int good) { return GetGameStats().Get(102 + good); }

struct ArtOutcome {
    std::string beforeSave, afterLoad;
    int earned[4] = {}; // the goal's total at the end of each year
};

// Mission 19 on its shipped purse: a camp by a supply point, surveyed; tents, a well and a farm,
// workshops for goods, tools and weapons, trade posts whose caravans bring ore from the supply
// points (cheap in this mission) and a warehouse; then four years, with a save and load after the
// first. The camp of 80 earns about $4,000 to $5,000 of manufacturing money a year: the
// $2,500,000 asked for needs a city whose people use goods by the thousand and caravans that
// carry the rest away. On this map's food land the city builder grows a town to about 600
// residents in ten years, but its Nobles stop at 42 and it never becomes the City that factories
// and the manufacturing goal need.
ArtOutcome PlayArtWorkshops(bool saveAndLoad) {
    ArtOutcome out;
    GameSrand(1);
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(19));
    p.ClosePanel();
    Town* town = missiontest::SurveyedCamp(p, 6.0f);
    EXPECT_NE(town, nullptr);
    if (!town) return out;
    for (int key :
         {BuildKeyIndustry + 2, BuildKeyIndustry + 3, BuildKeyIndustry + 4, BuildKeyResource + 0})
        EXPECT_TRUE(missiontest::BuyPlans(p, key)) << key;
    EXPECT_TRUE(missiontest::BuildAll(
        p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Tent, 34, BuildKeyResource + 0,
            BuildKeyIndustry + 2, BuildKeyIndustry + 2, BuildKeyIndustry + 3, BuildKeyIndustry + 4,
            BT_TradePost, BT_TradePost, BT_Warehouse}));
    for (int y = 0; y < 4; ++y) {
        p.PlayDays(360);
        out.earned[y] = GoodsEarningsTotal();
        if (y == 0 && saveAndLoad) {
            out.beforeSave = missiontest::OutcomeSnapshot(p);
            EXPECT_TRUE(p.SaveAndLoad());
            out.afterLoad = missiontest::OutcomeSnapshot(p);
        }
    }
    // The goods the camp's people use keep selling: most of the money is theirs and the
    // caravans'. A day's batch of tools or weapons (six units and more) seldom fits the room
    // their small reserves leave, so those workshops stall once their stock reaches the reserve.
    EXPECT_GT(SoldGoods(2), 4.0f * (SoldGoods(3) + SoldGoods(4)));
    EXPECT_GT(GetGameStats().Get(81 + 2), 0.0f) << "caravans sold goods at the supply points";
    EXPECT_EQ(p.GoalLine(0), "Own 1 City. (0/1)");
    EXPECT_EQ(p.GoalLine(1), "Own 4 Factories (0/4)");
    EXPECT_TRUE(p.Open(0) && p.Open(1));
    EXPECT_FALSE(p.Has(2)) << "the manufacturing goal comes with the city";
    EXPECT_FALSE(p.Won());
    return out;
}

TEST_F(LatePlay19, ArtWorkshopsTurnImportedOreIntoGoodsTheTownBuys) {
    const ArtOutcome run = PlayArtWorkshops(true);
    EXPECT_EQ(run.afterLoad, run.beforeSave);
    for (int y = 1; y < 4; ++y) EXPECT_GT(run.earned[y], run.earned[y - 1] + 2000) << "year " << y;
}

} // namespace
