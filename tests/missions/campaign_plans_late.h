#pragma once
// The shared plans of the late campaign's missions (see campaign_plans.h): each played from the
// chapter command on the shipped tables, maps and layout files, with days passing as whole
// frames. A plan checks as it goes what its playthrough test asks of it on the way (a save and
// load in the middle changes nothing); the test checks the victory.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/campaign_profile.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_late.h"
#include "missions/playthrough_moves.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "ui/item_ref.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/world_map.h"

namespace missiontest {

// The towns of an owner, by cell.
inline std::vector<int> TownCellsOf(const Game& game, int owner) {
    std::vector<int> cells;
    for (const Town* t : game.towns)
        if (t->Owner == owner) cells.push_back(t->cell);
    return cells;
}

// --- mission 14: the Mongolians stirred into revolt

// Mission 14 on its shipped purse of $200,000: every loan the bank offers, then the Mongolians'
// three settlements stirred into revolt, the dearest first, crushed revolts paid for and tried
// again. A revolt is war, and a faction at war without a settlement is beaten at its next monthly
// council. The outcome of a run that saves and loads after the first revolt.
struct SinewsOutcome {
    std::string afterLoad;  // the snapshot just after loading
    std::string beforeSave; // and just before saving
    std::string end;        // the snapshot at victory
    ConquestLog log;
    int year = 0;
};

inline SinewsOutcome PlaySinews(ScriptedPlayer& p, bool saveAndLoad) {
    SinewsOutcome out;
    EXPECT_TRUE(p.Start(14));
    p.PlayDays(1);
    EXPECT_TRUE(p.Open(0));
    EXPECT_TRUE(p.Open(1)) << "the bonus is in play from the first day";
    EXPECT_EQ(TownCellsOf(*p.game, 2).size(), 3u) << "the layout's settlements";
    EXPECT_EQ(p.game->players[2]->name, "Mongolia");
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the shipped purse";
    EXPECT_GT(BorrowAll(p), 0);
    out.log = RevoltEveryTown(p, 2, 12, [&](int act) {
        if (act != 1 || !saveAndLoad) return;
        out.beforeSave = OutcomeSnapshot(p);
        EXPECT_TRUE(p.SaveAndLoad());
        out.afterLoad = OutcomeSnapshot(p);
    });
    for (int day = 0; day < 60 && !p.Won(); ++day) p.PlayDays(1);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nAfter a long and grueling fight"));
    EXPECT_TRUE(p.Done(0));
    EXPECT_TRUE(p.Done(1)) << "won in " << p.Year() << ", by 1751";
    EXPECT_EQ(MissionPercent(14), 100);
    out.end = OutcomeSnapshot(p);
    out.year = p.Year();
    return out;
}

// --- mission 16: a trade town between the eastern supply points

// A trade town on the site between two supply points: the caravan road upgrade and the plans of
// a chapel, a surgery and a watchhouse bought from the campaign's points; houses, builders'
// yards (without them wear burns the town down within three years), trade posts, warehouses and
// markets for room in its stores, then the amenities; once the posts have their caravans, each is
// sent to one of the points.
inline void OpenTradeTown(ScriptedPlayer& p, int site, const std::vector<int>& amenities,
                          CaravanDispatch& caravans) {
    while (p.BuyTech(31)) {}
    for (int amenity : {BT_Chapel, BT_Surgery, BT_GuardPost})
        if (!IsBuildingTypeUnlocked(amenity)) {
            EXPECT_TRUE(p.BuyTech(GetBuildingType(amenity)->UnlockNode)) << amenity;
        }
    ASSERT_NE(Settle(p, site), nullptr);
    p.RaiseTown(site, TownLevelTown);
    p.PlayDays(1);
    p.EnterTown(site);
    std::vector<int> plan(8, BT_House);
    plan.insert(plan.end(), {34, BT_BuildingYard, BT_BuildingYard});
    plan.insert(plan.end(), 8, BT_TradePost);
    plan.insert(plan.end(), 8, BT_Warehouse);
    plan.insert(plan.end(), 4, BT_Market);
    EXPECT_TRUE(BuildAll(p, plan));
    for (int amenity : amenities) EXPECT_TRUE(p.Build(amenity)) << amenity;
    for (int d = 0; d < 200 && p.CaravansFrom(site).size() < 8; d += 10) p.PlayDays(10);
    caravans.RouteNew();
}

// Mission 16 on its shipped purse of $200,000. The supply points stand along the route from
// west to east, so the last two, in the east, are neighbours whose prices alternate: a good dear
// at one is cheap at the other. A trade town founded between them, with houses, builders' yards
// (without them wear burns the town down within three years), warehouses and markets for room in
// its stores, and trade posts whose caravans run to both points, carries goods both ways. Every
// year its earnings go into more trade posts and houses; the caravan road upgrade is bought from
// the campaign's points, with the plans of a chapel, a surgery and a watchhouse for the people's
// content. The fortress plans are bought when the mission asks for a fortress.

inline void PlayCold(ScriptedPlayer& p) {
    ASSERT_TRUE(p.Start(16));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the shipped purse";
    const std::vector<SupplyPoint*>& points = p.Map().supplyPoints;
    ASSERT_EQ(points.size(), 5u);
    const int west = points[3]->cell, east = points[4]->cell;
    const int site = CampSiteBetween(p, west, east);
    CaravanDispatch caravans{p, site, {west, east}};
    ASSERT_NO_FATAL_FAILURE(OpenTradeTown(
        p, site, {BT_Chapel, BT_Saloon, BT_Saloon, BT_Surgery, BT_GuardPost}, caravans));
    for (int year = 0; year < 12 && !p.Won(); ++year) {
        for (int q = 0; q < 4 && !p.Won(); ++q) {
            p.PlayDays(90);
            caravans.RouteNew();
        }
        if (year == 1) {
            ASSERT_TRUE(caravans.SaveAndLoad());
        }
        p.EnterTown(site);
        if (p.Open(1) && p.Human().GetCash() > 100000.0 &&
            p.BuyTech(GetBuildingType(30)->UnlockNode)) {
            EXPECT_TRUE(p.Build(30));
        }
        // The year's earnings: trade posts while there are hands for them, houses, room in the
        // stores, and a chapel, saloon, surgery or watchhouse to keep the people content.
        const Town* town = p.TownAt(site);
        if (!town) break;
        const int amenities[4] = {BT_Saloon, BT_Chapel, BT_Surgery, BT_GuardPost};
        BuildAll(p, {BT_House, BT_House, amenities[year % 4]});
        for (int built = 0;
             built < 4 && p.Human().GetCash() > 35000.0 &&
             5 * town->CountBuildingsOfType(BT_TradePost) + 40 < int(town->ResidentCount());
             ++built)
            BuildAll(p, {BT_TradePost, BT_House});
        BuildAll(p, {BT_Market, BT_Warehouse, BT_Warehouse});
    }
}

// --- mission 17: three towns on the richest land

// The free cells with the most resource sites within two rings, each at least three cells from
// the others: one camp ordered on each, best first.
inline std::vector<int> FoundCampsOnTheRichestLand(ScriptedPlayer& p, size_t count) {
    std::vector<int> sites;
    while (sites.size() < count) {
        std::vector<std::pair<int, int>> candidates;
        for (int cell = 0; cell < p.Map().CellCount(); ++cell) {
            if (!p.Map().CanFoundTown(cell, HUMAN_PLAYER)) continue;
            bool apart = true;
            for (int s : sites) apart = apart && CellDistance(s, cell) >= 3.0f;
            if (!apart) continue;
            const auto land = CityBuilder::LandAround(p.Map(), cell);
            candidates.push_back({land.food + land.ore + land.luxuries, cell});
        }
        std::sort(candidates.rbegin(), candidates.rend());
        const auto founded = std::find_if(candidates.begin(), candidates.end(),
                                          [&](const auto& c) { return p.FoundCamp(c.second); });
        if (founded == candidates.end()) break;
        sites.push_back(founded->second);
    }
    return sites;
}

// One more building on the site good the town works least (fewest buildings per site), with a
// house for its workers: the land's goods spread over the supply points' markets, and no site is
// crowded (a site's yield falls with every building past the first).
inline bool BuildOnTheLeastWorkedSite(ScriptedPlayer& p, const Town& town) {
    int best = -1;
    float bestRatio = 0.0f;
    for (int g = 0; g < GoodCount; ++g) {
        const int sites = town.ResourceSites[size_t(g)];
        if (sites <= 0 || ResourceBuildingForGood(g) < 0) continue;
        if (!BuyPlans(p, BuildKeyResource + g)) continue;
        int worked = 0;
        for (const Building* b : town.Buildings) worked += b->SiteGood == g;
        const float ratio = float(worked) / float(sites);
        if (best < 0 || ratio < bestRatio) best = g, bestRatio = ratio;
    }
    return best >= 0 && BuildAll(p, {BuildKeyResource + best, BT_House});
}

// Mission 17 on its shipped purse of $400,000, with the upgrades a player who won every
// objective of missions 0 to 16 brings: the caravan roads, deeper supply markets (trade
// agreements), management and the governor. The map's five supply points are all known. Three
// towns on the richest land (the gold and gemstone mountains by the south-western point and the
// farmland by the north-western one) work every site they find, in turn, keep their taxes at the
// top (the wages come back) and send ten trade posts' caravans to all five points, each good
// to wherever it pays. Every year each town adds four buildings on its least worked sites, with
// warehouses for room and trade posts. The towns stop at about 500 residents each; the supply
// points' prices fall with every unit sold, so the income levels off at $100,000-150,000 a year
// (industry sales ~$100,000, trade ~$85,000, wages less taxes ~$22,000, upkeep ~$20,000 and
// rising) and the wealth reaches $5,000,000 before the bonus year. A save and load in the
// middle.
// The years' wealth and money by ledger sector are added to `figures`.
inline void PlayEvil(ScriptedPlayer& p, std::string& figures) {
    // The campaign a player brings into the mission: every earlier mission won with every
    // objective done, scored by the profile itself (the points the tech page then offers).
    p.WinEarlierMissions(17, 0, true);
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    ASSERT_EQ(int(p.Human().GetCash()), 400000) << "the shipped purse";
    const std::vector<int> points = p.KnownSupplyPoints();
    ASSERT_EQ(points.size(), 5u) << "every supply point known";
    for (int node : {24, 31, 12, 20, 9, 32, 28, 7, 10})
        while (p.BuyTech(node)) {}
    EXPECT_EQ(GetTechTree()->Level(24), TechMaxLevel) << "trade agreements";

    const std::vector<int> sites = FoundCampsOnTheRichestLand(p, 3);
    ASSERT_EQ(sites.size(), 3u);
    auto allCamped = [&] {
        for (int s : sites)
            if (!p.TownAt(s) || p.TownAt(s)->Level <= TownLevelSite) return false;
        return true;
    };
    for (int d = 0; d < 360 && !allCamped(); d += 5) p.PlayDays(5);
    ASSERT_TRUE(allCamped());
    ASSERT_TRUE(BuyPlans(p, BT_ScoutHut));
    for (int s : sites) {
        p.EnterTown(s);
        EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_ScoutHut, BT_ScoutHut}));
    }
    p.PlayDays(150); // the scouts survey the land
    for (int s : sites) p.RaiseTown(s, TownLevelTown);
    p.Days(1);
    std::vector<CaravanDispatch> caravans;
    for (int s : sites) {
        const Town* town = p.EnterTown(s);
        ASSERT_NE(town, nullptr);
        ASSERT_EQ(town->Level, TownLevelTown);
        std::vector<int> plan(14, BT_House);
        plan.insert(plan.end(), {BT_Well, BT_BuildingYard, BT_BuildingYard});
        plan.insert(plan.end(), 4, BT_Warehouse);
        plan.insert(plan.end(), 10, BT_TradePost);
        EXPECT_TRUE(BuildAll(p, plan));
        for (int round = 0; round < 3; ++round)
            for (int g = 1; g < GoodCount; ++g)
                if (town->ResourceSites[size_t(g)] > 0 && BuyPlans(p, BuildKeyResource + g))
                    BuildAll(p, {BuildKeyResource + g, BT_House});
        for (int i = 0; i < 10; ++i) p.Command(CMD_TAX_UP);
        caravans.push_back(CaravanDispatch{p, s, points});
    }

    // The years, with the wealth and the money by ledger sector for the failure message.
    const char* const labels[] = {"Industry Sell", "Trade ", "Wages", "Taxes", "Upkeep"};
    double before[5] = {};
    float wealthBefore = GetHumanWealth();
    for (int year = 0; year < 45 && !p.Won(); ++year) {
        for (int m = 0; m < 12 && !p.Won(); ++m) {
            p.PlayDays(30);
            for (CaravanDispatch& c : caravans) c.RouteNew();
        }
        figures += "\n" + std::to_string(p.Year()) + " wealth " +
                   std::to_string(int(GetHumanWealth())) + " (" +
                   std::to_string(int(GetHumanWealth() - wealthBefore)) + ")";
        wealthBefore = GetHumanWealth();
        for (int i = 0; i < 5; ++i) {
            const double now = HumanLedgerSum(labels[i]);
            figures += std::string(" | ") + labels[i] + " " + std::to_string(int(now - before[i]));
            before[i] = now;
        }
        if (year == 10) {
            const std::string beforeSave = OutcomeSnapshot(p);
            ASSERT_TRUE(p.SaveAndLoad());
            EXPECT_EQ(OutcomeSnapshot(p), beforeSave);
            for (CaravanDispatch& c : caravans) c.Reload();
        }
        for (int s : sites) {
            const Town* town = p.EnterTown(s);
            ASSERT_NE(town, nullptr) << figures;
            if (year % 2) BuildAll(p, {BT_BuildingYard});
            for (int k = 0; k < 4 && p.Human().GetCash() > 40000.0; ++k) {
                if (!BuildOnTheLeastWorkedSite(p, *town)) break;
                if (k % 2) BuildAll(p, {BT_Warehouse});
                if (k % 4 == 3) BuildAll(p, {BT_TradePost});
            }
        }
    }
}

// --- mission 18: a City of 2,000 that trades with the nearest supply points

// The figures the mission judges, read on one day.
struct RecipeDay {
    int year = 0, residents = 0, popularity = 0, loan = 0;
    float wealth = 0.0f;
};

// What a mission 18 run leaves for its test: the winning day's figures, the city's cell and its
// report at the end.
struct RecipeRun {
    RecipeDay won;
    int site = -1;
    std::string cityReport;
};

// Mission 18 on its shipped purse of $450,000: a camp on the food land by a known supply point
// (settlers walk from there), its land surveyed by scouts, then grown by the city builder into a
// City that pays double wages, works every good of its land on its own sites (a luxury building
// more on each luxury site for every 250 residents), keeps its yards ahead of the wear, sends a
// caravan from every trade post (one for every 250 residents) to the two nearest supply points,
// and houses no more than 1,950 Citizens. The land has food and luxuries but no ore: the
// caravans bring the people's Goods and sell the town's surplus. The income rises from about
// $130,000 a year at 1,000 residents to $250,000 at 2,200 (taxes, the services, the land's
// goods, trade); the City holds its 2,000 residents about twenty-five years in, and its wealth
// grows by $40,000-60,000 a year to $2,000,000 some forty years in, when the four conditions
// hold on the same day and the mission is won (on a purse of $250,000 the same plan wins about
// twenty years later). A save and load once the camp is a City keeps the goals and the town.
//
// What the plan guards against, measured on runs without it: the Citizens' luxuries run out in
// a town that outgrows its luxury sites (every building more on a site yields less), and then
// up to a fifth of the Citizens leave in a month now and then; with fewer hands the yards,
// wells and watchhouses stand empty and some runs fell from 2,400 residents to a revolt within
// four years. Yards kept only above 0.7 of the wear let the damage pile up over the decades
// until the wells fell out of use (2,538 residents in 1820, 761 in 1829).
inline void PlayRecipe(ScriptedPlayer& p, RecipeRun& run) {
    ASSERT_TRUE(p.Start(18));
    p.ClosePanel();
    EXPECT_EQ(int(HumanCash(*p.game)), 450000) << "the shipped purse";
    Town* town = SurveyedCamp(p, 6.0f);
    ASSERT_NE(town, nullptr) << "the settlers made camp and the scouts walked the land";
    EXPECT_GE(town->ResourceSites[0], 2) << "food land in the camp's sector";
    const int site = town->cell;
    run.site = site;
    CityBuilder::Options plan;
    plan.sitesByGood = true;
    plan.wageRate = 200;
    plan.readOrders = true;
    plan.repairsFloor = 1.05f;
    plan.residentsPerTradePost = 250;
    plan.residentsPerLuxury = 250;
    plan.citizenBeds = 1950;
    CityBuilder city(p, site, plan);
    CaravanDispatch caravans{p, site, NearestSupplyPoints(p, site, 2)};
    ASSERT_EQ(caravans.points.size(), 2u);
    // The days pass one by one: the day the mission is won, its figures are read.
    RecipeDay& won = run.won;
    city.passDays = [&](int days) {
        for (int d = 0; d < days && !p.Won(); ++d) {
            p.PlayDays(1);
            if (!p.Won()) continue;
            const Hazard* popularity = city.town()->GetHazard(HZ_Popularity);
            won = {p.Year(), city.Residents(), popularity ? int(popularity->Ratio() * 100.0f) : 0,
                   p.game->GetHuman()->loanBalance, GetHumanWealth()};
        }
        caravans.RouteNew();
    };
    ASSERT_TRUE(city.GrowUntil([&] { return city.town()->Level >= TownLevelCity; }, 30))
        << city.Report();
    EXPECT_GE(city.Nobles(), 100) << "the palace came with a hundred Nobles";
    EXPECT_FALSE(p.Won());
    SaveAndLoadChangesNothing(p);
    caravans.Reload();

    ASSERT_TRUE(city.GrowUntil([&] { return p.Won(); }, 40)) << city.Report() << "\n"
                                                             << p.GoalLine(0) << "\n"
                                                             << p.GoalLine(1) << "\n"
                                                             << p.GoalLine(2) << "\n"
                                                             << p.GoalLine(3);
    run.cityReport = city.Report();
}

// --- mission 19: an industrial city

// The manufacturing money by channel: what the human's caravans made on a good at the supply
// points and what its industry sold to the town markets.
inline float TradeProfit(int good) { return GetGameStats().Get(81 + good); }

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
    void RepayLoans(const CityBuilder& city) {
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
    void Build(int year, const CityBuilder& city) {
        const Town* t = city.town();
        if (!t || !p.EnterTown(site)) return;
        if (!reserveCut && t->Level >= TownLevelTown) {
            for (int i = 0; i < 4; ++i) p.Command(CMD_RESERVE_MONTH_FEWER);
            reserveCut = true;
        }
        // A kind is built while the site grid has room for it (quick build would sink what finds
        // none), and each new building is looked at, so that the view sites it.
        auto keep = [&](int key, int wanted, int perYear) {
            if (!IsBuildItemAvailable(key)) BuyPlans(p, key);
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

// What a mission 19 run leaves for its test: the year's figures, the snapshots around the save
// and load, the city's cell and its report at the end.
struct ArtRun {
    std::vector<ArtYear> years;
    std::string beforeSave, afterLoad, cityReport;
    int site = -1;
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
inline void PlayArt(ScriptedPlayer& p, ArtRun& run) {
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
    Town* town = SurveyedCamp(p, 6.0f);
    ASSERT_NE(town, nullptr);
    const int site = town->cell;
    // Goods first: the carpets' plans follow the goods'.
    for (int key : {BuildKeyIndustry + 2, BuildKeyIndustry + 3, BuildKeyIndustry + 4,
                    BuildKeyIndustry + 16, int(BT_TradePost), int(BT_Warehouse)})
        ASSERT_TRUE(BuyPlans(p, key)) << key;

    CityBuilder::Options plan;
    plan.sitesByGood = true;
    plan.wageRate = 200;
    plan.readOrders = true;
    plan.rememberNoRoom = true;
    CityBuilder city(p, site, plan);
    ArtIndustry industry(p, site);
    city.passDays = [&](int n) {
        p.PlayDays(n);
        industry.FitNewCaravans();
        industry.RepayLoans(city);
    };
    run.site = site;
    std::vector<ArtYear>& years = run.years;
    std::string &beforeSave = run.beforeSave, &afterLoad = run.afterLoad;
    for (int y = 0; y < 50 && !p.Won(); ++y) {
        ASSERT_NE(city.town(), nullptr) << "year " << y;
        city.GrowUntil([&] { return p.Won(); }, 1);
        industry.Build(y, city);
        years.push_back({p.Year(), GoodsEarningsTotal(), city.Citizens(),
                         city.town()->CountBuildingsOfType(BT_Factory), int(city.Cash()),
                         p.game->GetHuman()->loanBalance, int(city.town()->Buildings.size())});
        if (beforeSave.empty() && years.back().factories == 4) {
            beforeSave = OutcomeSnapshot(p);
            ASSERT_TRUE(p.SaveAndLoad());
            afterLoad = OutcomeSnapshot(p);
            industry.TakeLoadedCaravans();
        }
    }
    run.cityReport = city.Report();
}

} // namespace missiontest
