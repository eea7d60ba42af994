// Missions 18 and 19, the last of the campaign, played from the chapter command by the scripted
// player on the shipped tables and maps, through commands and days only. Neither is won yet: the
// runs go as far as the town economy carries them on the shipped purse and say where it stops.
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

class LatePlay1819 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.Open()); }
    BuiltPackSelection pack; // the layout files come from the pack
};

// --- mission 18

// Mission 18's four goals are never closed one by one: a loan turns the debt condition grey and
// repaying it green again, and two conditions held together bring the bonus. (A look at the
// goals on a purse above the wealth asked for, not a playthrough.)
TEST_F(LatePlay1819, RecipeDebtsAndWealthShowOnTheirGoals) {
    ScriptedPlayer p(missiontest::MissionTechWith(18, {{"StartingCapital", "2100000"}}));
    ASSERT_TRUE(p.Start(18));
    PlayerHuman& human = *p.game->GetHuman();
    const int offer = human.LoanOffer();
    ASSERT_GT(offer, 0);
    p.Command(CMD_LOAN_CHANGE, offer);
    ASSERT_EQ(human.loanBalance, offer);
    p.Days(31);
    for (int g = 0; g < 4; ++g) ASSERT_TRUE(p.Open(g)) << g;
    EXPECT_EQ(p.FindGoal(3)->progress,
              ColourTag(0xFF888888u) + "($" + GroupedNumberText(offer) + ")<#>");
    EXPECT_FALSE(p.Has(4)) << "the wealth alone holds";
    p.Command(CMD_LOAN_CHANGE, -human.RepayOffer());
    ASSERT_EQ(human.loanBalance, 0);
    p.Days(31);
    EXPECT_EQ(p.FindGoal(3)->progress, ColourTag(0xFF00FF00u) + "($0)<#>");
    EXPECT_TRUE(p.Open(4)) << "no debts and the wealth: the bonus is in play";
    EXPECT_FALSE(p.Won());
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(p.Open(g)) << "no city yet: " << g;
}

// Mission 18 on its shipped purse of $250,000: a camp on the food land by a known supply point
// (settlers walk from there), its land surveyed by scouts, then grown by the city builder; a save
// and load once the camp has a hundred Citizens keeps the goals and the town. The town pays its
// way and grows by thirty to forty residents a year: about 870 in its twentieth year, a City (the
// palace at a hundred Nobles) in its fourth decade with about 1,100 residents, popularity near
// 200 % and a wealth of about $750,000. The megalopolis stays decades off: the Citizens' wages
// come back as taxes, so the town nets only what its spices, food, services, inn and Nobles bring
// above upkeep, wages and entertainments, $12,000 a year at 500 residents and $20,000 at 1,000.
// Played on, it reaches 2,000 residents for a year around its eightieth year and $1,500,000 by
// its ninetieth.
TEST_F(LatePlay1819, RecipeACampGrownIntoACityOnItsOwnMoney) {
    GameSrand(1);
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(18));
    p.ClosePanel();
    EXPECT_EQ(int(HumanCash(*p.game)), 250000) << "the shipped purse";
    Town* town = missiontest::SurveyedCamp(p, 6.0f);
    ASSERT_NE(town, nullptr) << "the settlers made camp and the scouts walked the land";
    EXPECT_GE(town->ResourceSites[0], 2) << "food land in the camp's sector";
    const int site = town->cell;
    missiontest::CityBuilder city(p, site);
    ASSERT_TRUE(city.GrowUntil([&] { return city.Citizens() >= 100; }, 3)) << city.Report();
    missiontest::SaveAndLoadChangesNothing(p);
    // Decade by decade the town grows and its wealth with it, on its own money.
    int residents = city.Residents();
    float wealth = GetHumanWealth();
    for (int decade = 0; decade < 3; ++decade) {
        city.GrowUntil([] { return false; }, 10);
        EXPECT_GT(city.Residents(), residents + 150)
            << "decade " << decade << ": " << city.Report();
        EXPECT_GT(GetHumanWealth(), wealth + 75000.0f) << "decade " << decade;
        residents = city.Residents();
        wealth = GetHumanWealth();
    }
    EXPECT_TRUE(city.GrowUntil([&] { return city.town()->Level >= TownLevelCity; }, 8));
    ASSERT_EQ(city.town()->Level, TownLevelCity) << city.Report();
    EXPECT_GE(city.town()->Hazards[HZ_Food]->Level(), 3) << city.Report();
    // The City is judged: its residents and popularity show on their goals; no loan was taken.
    const Goal* people = p.FindGoal(0);
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->progress.find("(0/"), std::string::npos) << people->progress;
    EXPECT_NE(p.FindGoal(1)->progress.find("/200)"), std::string::npos);
    EXPECT_EQ(p.FindGoal(3)->progress, ColourTag(0xFF00FF00u) + "($0)<#>");
    EXPECT_GT(city.Residents(), 1000) << city.Report();
    EXPECT_GT(GetHumanWealth(), 600000.0f) << city.Report();
    // Far from the megalopolis and its fortune: the four conditions never hold together.
    EXPECT_LT(city.Residents(), 2000) << city.Report();
    EXPECT_LT(GetHumanWealth(), 2000000.0f);
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(p.Open(g)) << g;
    EXPECT_FALSE(p.Won());
}

// --- mission 19

// Mission 19's rivals, once met by the player's envoys, turn to war again from the tenth year.
TEST_F(LatePlay1819, ArtRivalsMetByEnvoysTurnToWarFromTheTenthYear) {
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

TEST_F(LatePlay1819, ArtWorkshopsTurnImportedOreIntoGoodsTheTownBuys) {
    const ArtOutcome run = PlayArtWorkshops(true);
    EXPECT_EQ(run.afterLoad, run.beforeSave);
    for (int y = 1; y < 4; ++y) EXPECT_GT(run.earned[y], run.earned[y - 1] + 2000) << "year " << y;
}

} // namespace
