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

// The manufacturing money by channel: what the human's caravans made on a good at the supply
// points and what its industry sold to the town markets.
float TradeProfit(int good) { return GetGameStats().Get(81 + good); }

// The industrial plan of mission 19 around the city builder's town, year by year, through the
// build, reserve and caravan commands only: carpet workshops from the first year (carpets are
// worth five times the ore they are made of, and the Nobles and visitors buy them as luxuries),
// warehouses by the half dozen so that the market has room above its reserves for what the
// workshops make (a market accepts a good above its reserve only while the warehouses have free
// room), trade posts whose caravans carry the surplus to the supply points and bring cheap ore
// home, markets for deeper reserves, two months of reserves instead of six (the food and goods
// reserves would fill every warehouse), and four factories once the town is a City.
class ArtIndustry {
public:
    ArtIndustry(ScriptedPlayer& player, int cell) : p(player), site(cell) {}

    // Every new caravan at home gets twenty more camels.
    void FitNewCaravans() {
        for (Unit* caravan : p.CaravansFrom(site)) {
            if (std::find(fitted.begin(), fitted.end(), caravan) != fitted.end()) continue;
            if (!caravan->AtHome() || !p.SelectUnit(caravan)) continue;
            fitted.push_back(caravan);
            p.Command(CMD_CAMELS_MORE);
            p.Command(CMD_CAMELS_MORE);
        }
    }
    // Once the factories stand, the loans are repaid out of each month's surplus: a city grown
    // to its walls spends the rest on its feasts and balls.
    void RepayLoans(const missiontest::CityBuilder& city) {
        const Town* t = city.town();
        const PlayerHuman& human = *p.game->GetHuman();
        if (!t || t->CountBuildingsOfType(BT_Factory) < 4) return;
        if (human.RepayOffer() > 0 && city.Cash() > float(human.RepayOffer()) + 20000.0f)
            p.Command(CMD_LOAN_CHANGE, -human.RepayOffer());
    }
    // The loaded game's caravans are new objects, already fitted.
    void TakeLoadedCaravans() {
        fitted.clear();
        for (Unit* caravan : p.CaravansFrom(site)) fitted.push_back(caravan);
    }

    // The year's buildings; `year` counts from the camp's first.
    void Build(int year, const missiontest::CityBuilder& city) {
        const Town* t = city.town();
        if (!t || !p.EnterTown(site)) return;
        if (!reserveCut && t->Level >= TownLevelTown) {
            for (int i = 0; i < 4; ++i) p.Command(CMD_RESERVE_MONTH_FEWER);
            reserveCut = true;
        }
        // A kind is built while the site grid has room for it (quick build would sink what finds
        // none), and each new building is looked at, so that the view sites it.
        auto keep = [&](int key, int wanted, int perYear) {
            if (!IsBuildItemAvailable(key)) missiontest::BuyPlans(p, key);
            for (int i = 0; i < perYear && t->CountBuildingsOfType(BuildKeyType(key)) < wanted;
                 ++i) {
                if (!p.RoomFor(key) || !p.Build(key)) return;
                p.LookAtTown();
            }
        };
        keep(BT_Warehouse, std::min(60, 6 * (year + 1)), 6);
        // A hundred Nobles: the palace comes first.
        if (t->Level == TownLevelTown && city.Nobles() >= 90 && city.Cash() < 150000) return;
        if (t->Level >= TownLevelCity && t->CountBuildingsOfType(BT_Factory) < 4) {
            // The four factories at once, on loans the bank offers at 7 % a year.
            PlayerHuman& human = *p.game->GetHuman();
            for (int i = 0; i < 8 && city.Cash() < 260000.0f && human.LoanOffer() > 0; ++i)
                p.Command(CMD_LOAN_CHANGE, human.LoanOffer());
            keep(BT_Factory, 4, 4);
        }
        keep(BuildKeyIndustry + GoodCarpets, 8, 1);
        keep(BT_TradePost, std::min(30, 2 + 2 * year), 2);
        if (t->Level >= TownLevelTown) keep(BT_Market, 6, 1);
    }

private:
    static constexpr int GoodCarpets = 16;
    ScriptedPlayer& p;
    int site;
    std::vector<const Unit*> fitted;
    bool reserveCut = false;
};

struct ArtYear {
    int year = 0, earned = 0, citizens = 0, factories = 0, cash = 0, debt = 0, buildings = 0;
};

// Mission 19 won on its shipped purse of $500,000 by an industrial city. The upgrade points of
// the earlier missions go to trade agreements, smelting and caravan roads before the chapter
// starts; a camp on the best land by a known supply point (the one that pays most for goods),
// its land surveyed, and the plans of the workshops bought. The city builder grows the camp
// (double wages, the land worked good by good, the orders read): about 1,000 Citizens and 100
// Nobles in its third year, a City with the palace in its seventh. Around it the industrial
// plan above: carpets sell from the second year ($35,000 to $45,000 a year), and the year the
// town becomes a City the four factories are built at once on the bank's loans (goods, tools
// and weapons from ore, by their prices; the builder's yards and guards must not wait for them,
// or the wear and crime take the town apart). From then on the manufacturing money grows by
// $75,000 to $95,000 a year (carpets the most, then goods, weapons and tools; about a fifth of
// it caravan profit at the supply points, the rest the industry's sales to the town market,
// which its people and its caravans empty), the loans are repaid out of the surplus, and the
// $2,500,000 are made in the mission's thirtieth year or so. A save and load once the factories
// stand keeps the goals, the towns and the treasury.
TEST_F(LatePlay19, ArtAnIndustrialCityMakesTheManufacturingMillions) {
    GameSrand(1);
    ScriptedPlayer p;
    // The campaign's upgrade points, spent on the tech page before the chapter: trade agreements
    // (the supply points of the new map keep deeper stocks), smelting (more goods from the ore)
    // and caravan roads.
    p.WinEarlierMissions(19);
    for (int node : {24, 6, 31})
        while (p.BuyTech(node)) {}
    ASSERT_TRUE(p.Start(19));
    p.ClosePanel();
    ASSERT_EQ(int(HumanCash(*p.game)), 500000) << "the shipped purse";
    for (const SupplyPoint* point : p.Map().supplyPoints)
        EXPECT_EQ(point->market->goods[16].SurplusSpan, 500.0f * 1.5f * 3.0f)
            << "this mission's spans x3, the agreements' +50 %";
    Town* town = missiontest::SurveyedCamp(p, 6.0f);
    ASSERT_NE(town, nullptr);
    const int site = town->cell;
    // Goods first: the carpets' plans follow the goods'.
    for (int key : {BuildKeyIndustry + 2, BuildKeyIndustry + 3, BuildKeyIndustry + 4,
                    BuildKeyIndustry + 16, int(BT_TradePost), int(BT_Warehouse)})
        ASSERT_TRUE(missiontest::BuyPlans(p, key)) << key;

    missiontest::CityBuilder::Options plan;
    plan.sitesByGood = true;
    plan.wageRate = 200;
    plan.readOrders = true;
    plan.rememberNoRoom = true;
    missiontest::CityBuilder city(p, site, plan);
    ArtIndustry industry(p, site);
    city.passDays = [&](int n) {
        p.PlayDays(n);
        industry.FitNewCaravans();
        industry.RepayLoans(city);
    };
    std::vector<ArtYear> years;
    std::string beforeSave, afterLoad;
    for (int y = 0; y < 50 && !p.Won(); ++y) {
        ASSERT_NE(city.town(), nullptr) << "year " << y;
        city.GrowUntil([&] { return p.Won(); }, 1);
        industry.Build(y, city);
        years.push_back({p.Year(), GoodsEarningsTotal(), city.Citizens(),
                         city.town()->CountBuildingsOfType(BT_Factory), int(city.Cash()),
                         p.game->GetHuman()->loanBalance, int(city.town()->Buildings.size())});
        if (beforeSave.empty() && years.back().factories == 4) {
            beforeSave = missiontest::OutcomeSnapshot(p);
            ASSERT_TRUE(p.SaveAndLoad());
            afterLoad = missiontest::OutcomeSnapshot(p);
            industry.TakeLoadedCaravans();
        }
    }
    std::string table;
    for (const ArtYear& y : years)
        table += std::to_string(y.year) + ": $" + std::to_string(y.earned) + " " +
                 std::to_string(y.citizens) + " citizens " + std::to_string(y.factories) +
                 " factories, cash $" + std::to_string(y.cash) + " debt $" +
                 std::to_string(y.debt) + ", " + std::to_string(y.buildings) + " buildings\n";
    ASSERT_TRUE(p.Won()) << table << city.Report();
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!"));
    EXPECT_FALSE(beforeSave.empty()) << "saved once the factories stood";
    EXPECT_EQ(afterLoad, beforeSave);
    EXPECT_TRUE(p.Done(0)) << p.GoalLine(0);
    EXPECT_TRUE(p.Done(1)) << p.GoalLine(1);
    EXPECT_TRUE(p.Done(2)) << p.GoalLine(2);
    EXPECT_GE(GoodsEarningsTotal(), 2500000);
    EXPECT_EQ(city.town()->Level, TownLevelCity);
    EXPECT_EQ(city.town()->Owner, HUMAN_PLAYER) << "still the player's city";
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
