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
    ExpectNoCityYet(p);
    return out;
}

TEST_F(LatePlay19, ArtWorkshopsTurnImportedOreIntoGoodsTheTownBuys) {
    const ArtOutcome run = PlayArtWorkshops(true);
    EXPECT_EQ(run.afterLoad, run.beforeSave);
    for (int y = 1; y < 4; ++y) EXPECT_GT(run.earned[y], run.earned[y - 1] + 2000) << "year " << y;
}

// The known supply point that pays the most for goods, with its price; -1 when none is known.
int DearestGoodsMarket(const ScriptedPlayer& p, float* price) {
    int best = -1;
    *price = 0.0f;
    for (const SupplyPoint* sp : p.Map().supplyPoints) {
        if (!(p.Map().Cell(sp->cell).flags & CELL_EXPLORED)) continue;
        const float offer = sp->market->Price(GoodGoods, 1.0f, false);
        if (offer > *price) best = sp->cell, *price = offer;
    }
    return best;
}

struct TownOutcome {
    std::string beforeSave, afterLoad, end;
    int earned[8] = {};                       // the goal's total at the end of each year
    float startPrice = 0.0f, endPrice = 0.0f; // the supply point's offer for goods
    int citizens = 0, nobles = 0, level = 0;
};

// Mission 19 on its shipped purse, eight years of a manufacturing town: a camp by the known supply
// point that pays most for goods (its goods sell there at 2.67 times the base price, and it sells
// ore at a quarter of it), surveyed, then governed month by month by the city builder while
// workshops for goods and trade posts are added every year, and each new caravan is sent to that
// supply point with more camels; a save and load after the fourth year. The caravans carry the
// goods out and bring ore home, and the manufacturing money grows by $10,000 to $15,000 a year.
// It stops there: the supply point's offer for goods falls from $16 to about $7 under the town's
// own loads (its market is deep for some 1,500 goods and forgets a tenth of what it took each
// month), the town's own people use a sixtieth of a good a day each, and the stock stands at
// twice its reserve, where the market takes no more from the workshops. The town stops at about
// 400 Citizens and 40 Nobles with its treasury spent: no City, so no factories, and the
// $2,500,000 stays a hundred years of this away.
TownOutcome PlayArtManufacturingTown(bool saveAndLoad) {
    TownOutcome out;
    GameSrand(1);
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(19));
    p.ClosePanel();
    // The plans first (the town level a building needs is checked only where it is built).
    missiontest::BuyPlans(p, BuildKeyIndustry + GoodGoods);
    missiontest::BuyPlans(p, BT_TradePost);
    while (p.BuyTech(31)) {} // caravan roads
    const int market = DearestGoodsMarket(p, &out.startPrice);
    EXPECT_GE(market, 0);
    Town* town = missiontest::SurveyedCamp(p, 6.0f);
    EXPECT_NE(town, nullptr);
    if (!town || market < 0) return out;
    const int site = town->cell;
    std::vector<const Unit*> routed;
    auto routeNew = [&] {
        for (Unit* caravan : p.CaravansFrom(site)) {
            if (std::find(routed.begin(), routed.end(), caravan) != routed.end()) continue;
            if (!caravan->AtHome() || !p.RouteCaravan(caravan, market)) continue;
            routed.push_back(caravan);
            p.Command(CMD_CAMELS_MORE);
            p.Command(CMD_CAMELS_MORE);
        }
    };
    missiontest::CityBuilder city(p, site);
    city.passDays = [&](int n) {
        p.PlayDays(n);
        routeNew();
    };
    for (int y = 0; y < 8; ++y) {
        city.GrowUntil([] { return false; }, 1);
        const Town* t = city.town();
        if (!t) break;
        p.EnterTown(site);
        if (t->Level >= TownLevelTown && t->CountBuildingsOfType(BT_TradePost) < 2 + y)
            p.Build(BT_TradePost);
        if (t->CountBuildingsOfType(BT_Workshop) < 2 + y) p.Build(BuildKeyIndustry + GoodGoods);
        out.earned[y] = GoodsEarningsTotal();
        if (y == 3 && saveAndLoad) {
            out.beforeSave = missiontest::OutcomeSnapshot(p);
            EXPECT_TRUE(p.SaveAndLoad());
            out.afterLoad = missiontest::OutcomeSnapshot(p);
            routed.clear(); // the loaded caravans are new objects, already on their way
            for (Unit* caravan : p.CaravansFrom(site)) routed.push_back(caravan);
        }
    }
    float price = 0.0f;
    EXPECT_EQ(DearestGoodsMarket(p, &price), market);
    out.endPrice = price;
    out.citizens = city.Citizens();
    out.nobles = city.Nobles();
    out.level = city.town() ? city.town()->Level : -1;
    out.end = missiontest::OutcomeSnapshot(p) + " " + city.Report();
    EXPECT_GT(GetGameStats().Get(81 + GoodGoods), 5000.0f) << "goods sold at the supply point";
    ExpectNoCityYet(p);
    return out;
}

TEST_F(LatePlay19, ArtAManufacturingTownSellsItsGoodsAtTheDearestSupplyPoint) {
    const TownOutcome run = PlayArtManufacturingTown(true);
    EXPECT_EQ(run.afterLoad, run.beforeSave);
    EXPECT_GE(run.startPrice, 2.5f * GoodBasePrice(GoodGoods)) << "this map's dearest market";
    for (int y = 2; y < 8; ++y)
        EXPECT_GT(run.earned[y], run.earned[y - 1] + 8000) << "year " << y << ": " << run.end;
    EXPECT_GT(run.earned[7], 70000) << run.end;
    EXPECT_LT(run.earned[7], 250000) << "far from the goal's tenth: " << run.end;
    EXPECT_LT(run.endPrice, 0.6f * run.startPrice) << "the town's loads filled that market";
    EXPECT_EQ(run.level, TownLevelTown) << run.end;
    EXPECT_GE(run.citizens, 300) << run.end;
    EXPECT_LT(run.nobles, 100) << "no City: " << run.end;
}

} // namespace
