// Mission 19, the last of the campaign, played from the chapter command by the scripted player on
// the shipped tables and maps, through commands and days only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "economy/supply_point.h"
#include "economy/town_economy.h"
#include "missions/campaign_plans_late.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_late.h"
#include "missions/playthrough_moves.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "pack/pack_fixture.h"
#include "ui/item_ref.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

using missiontest::ScriptedPlayer;
using missiontest::TradeProfit;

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

// The goals of a run that stops short of the City: neither the city nor a factory, and the
// manufacturing goal not yet in play.
void ExpectNoCityYet(const ScriptedPlayer& p) {
    EXPECT_EQ(p.GoalLine(0), "Own 1 City. (0/1)");
    EXPECT_EQ(p.GoalLine(1), "Own 4 Factories (0/4)");
    EXPECT_TRUE(p.Open(0) && p.Open(1));
    EXPECT_FALSE(p.Has(2)) << "the manufacturing goal comes with the city";
    EXPECT_FALSE(p.Won());
}

struct ArtOutcome {
    std::string beforeSave, afterLoad;
    int earned[4] = {}; // the goal's total at the end of each year
};

// Mission 19 on its shipped purse: a camp by a supply point, surveyed; tents, a well and a farm,
// workshops for goods, tools and weapons, trade posts whose caravans bring ore from the supply
// points (cheap in this mission) and a warehouse; then four years, with a save and load after the
// first. The camp of 80 earns about $4,000 to $5,000 of manufacturing money a year: the
// $2,500,000 asked for needs a city whose people use goods by the thousand, caravans that carry
// the rest away and factories (the playthrough at the end of this file).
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
    ExpectNoCityYet(p);
    return out;
}

TEST_F(LatePlay19, ArtWorkshopsTurnImportedOreIntoGoodsTheTownBuys) {
    const ArtOutcome run = PlayArtWorkshops(true);
    EXPECT_EQ(run.afterLoad, run.beforeSave);
    for (int y = 1; y < 4; ++y) EXPECT_GT(run.earned[y], run.earned[y - 1] + 2000) << "year " << y;
}

// Mission 19 by its shared plan (campaign_plans_late.h): an industrial city, its factories on
// the bank's loans, makes the manufacturing millions.
TEST_F(LatePlay19, ArtAnIndustrialCityMakesTheManufacturingMillions) {
    GameSrand(1);
    ScriptedPlayer p;
    missiontest::ArtRun run;
    missiontest::PlayArt(p, run);
    const std::vector<missiontest::ArtYear>& years = run.years;
    const std::string &beforeSave = run.beforeSave, &afterLoad = run.afterLoad;
    const Town* town = p.TownAt(run.site);
    std::string table;
    for (const missiontest::ArtYear& y : years)
        table += std::to_string(y.year) + ": $" + std::to_string(y.earned) + " " +
                 std::to_string(y.citizens) + " citizens " + std::to_string(y.factories) +
                 " factories, cash $" + std::to_string(y.cash) + " debt $" +
                 std::to_string(y.debt) + ", " + std::to_string(y.buildings) + " buildings\n";
    ASSERT_TRUE(p.Won() && town) << table << run.cityReport;
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!"));
    EXPECT_FALSE(beforeSave.empty()) << "saved once the factories stood";
    EXPECT_EQ(afterLoad, beforeSave);
    EXPECT_TRUE(p.Done(0)) << p.GoalLine(0);
    EXPECT_TRUE(p.Done(1)) << p.GoalLine(1);
    EXPECT_TRUE(p.Done(2)) << p.GoalLine(2);
    EXPECT_GE(GoodsEarningsTotal(), 2500000);
    EXPECT_EQ(town->Level, TownLevelCity);
    EXPECT_EQ(town->Owner, HUMAN_PLAYER) << "still the player's city";
    EXPECT_EQ(p.game->GetHuman()->loanBalance, 0) << "the factories' loans repaid\n" << table;
    // Every channel of the goal carried its part.
    for (int good : {16, 2, 3, 4}) {
        EXPECT_GT(SoldGoods(good), 10000.0f) << "industry sales of good " << good;
        EXPECT_GT(TradeProfit(good), 1000.0f) << "caravan profit on good " << good;
    }
    EXPECT_GT(SoldGoods(16) + TradeProfit(16), 0.3f * float(GoodsEarningsTotal()))
        << "carpets are the biggest part";
    // No year after the factories stood fell below $40,000.
    for (size_t i = 1; i < years.size(); ++i) {
        if (years[i - 1].factories == 4 && years[i].year < years.back().year) {
            EXPECT_GT(years[i].earned - years[i - 1].earned, 40000) << table;
        }
    }
    // The last mission's win queues the campaign's closing story page.
    p.Command(CMD_GOAL_GROUP, int(GetGoalList()->groups.size()) - 1);
    p.Command(CMD_CLOSE_PANEL);
    EXPECT_TRUE(CampaignEndPageQueued) << "the closing story page follows the last win";
}

} // namespace
