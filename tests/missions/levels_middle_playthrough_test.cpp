// Missions 6 and 10 played from the chapter start to victory on the game's own tables by a
// scripted player: camps ordered on the map, buildings through the build commands, whole days
// passing (scouts, caravans, bandits and patrols move between them). Each run saves and loads in
// the middle and checks that the loaded game is the one that was saved. No goal state is ever set
// here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/caravan_moves.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/world_digest.h"
#include "world/diplomacy.h"
#include "world/sector.h"

namespace {

using namespace missiontest;

constexpr int kGold = 7;
constexpr int kGoldMine = BuildKeyResource + kGold;

// Mission 6 on the shipped map and purse: "Sell $500,000 of gold bullion within fifty years". A
// camp by the gold site nearest a known supply point, scouts to survey it, then five mines on
// the site (each mine past the first still adds well over half a mine's output), tents for their
// hands, warehouses to hold the bullion and trade posts whose caravans carry it to the two
// nearest supply points, so the town's own market never fills and its price holds. Each year's
// earnings go into another mine while the treasury has a year's reserve, and a trade post for
// every caravan lost to the road or to age. The bandit camps and both rivals stay on the map.
struct GoldFeverRun {
    int year = 0;
    double gold = 0.0;
};

// The free cell next to a gold site nearest a supply point the player knows; -1 when none.
int GoldCampNearestMarket(ScriptedPlayer& p) {
    CWorldMap& map = p.Map();
    int best = -1;
    float bestD = 0.0f;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (map.Cell(cell).resource != kGold) continue;
        const HexXY xy = map.IndexToXY(cell);
        for (int d = 0; d < 6; ++d) {
            const int n = map.Neighbour(xy.x, xy.y, d);
            if (n < 0 || !map.CanFoundTown(n, HUMAN_PLAYER)) continue;
            for (int sp : p.KnownSupplyPoints())
                if (best < 0 || CellDistance(n, sp) < bestD) best = n, bestD = CellDistance(n, sp);
        }
    }
    return best;
}

GoldFeverRun PlayGoldFever(uint32_t seed) {
    GoldFeverRun out;
    FixClockSeed(seed);
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(6));
    EXPECT_EQ(int(p.Human().GetCash()), 100000) << "the shipped purse";
    EXPECT_FALSE(p.game->camps.empty()) << "the bandits hold their camps";
    const int site = GoldCampNearestMarket(p);
    Town* town = site >= 0 ? Settle(p, site) : nullptr;
    if (!town) {
        ADD_FAILURE() << "no camp by the gold";
        return out;
    }
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    for (int d = 0; d < 720 && town->ResourceSites[kGold] == 0; d += 10) p.PlayDays(10);
    if (town->ResourceSites[kGold] == 0) {
        ADD_FAILURE() << "the scouts never surveyed the gold site";
        return out;
    }
    p.EnterTown(site);
    std::vector<int> plan(5, kGoldMine);
    plan.insert(plan.end(), 8, BT_Tent);
    plan.insert(plan.end(), {BT_Warehouse, BT_Warehouse, BT_TradePost, BT_TradePost, BT_TradePost});
    EXPECT_TRUE(BuildAll(p, plan));
    CaravanDispatch caravans{p, site, NearestSupplyPoints(p, site, 2)};

    bool saved = false;
    for (int y = 0; y < 52 && !p.Won() && !p.Lost(); ++y) {
        for (int q = 0; q < 4 && !p.Won(); ++q) {
            p.PlayDays(90);
            caravans.RouteNew();
        }
        if (!saved && p.Done(1)) {
            EXPECT_TRUE(p.Open(2)) << "the next gold target";
            EXPECT_TRUE(p.Has(6)) << "the tools order came with the second target";
            EXPECT_TRUE(caravans.SaveAndLoad());
            saved = true;
        }
        town = p.EnterTown(site);
        if (!town || p.Won()) continue;
        if (p.Human().GetCash() > 40000.0 && town->CountBuildingsOfType(BT_Mine) < 8)
            BuildAll(p, {kGoldMine, BT_Tent});
        if (p.CaravansFrom(site).size() < 3) p.Build(BT_TradePost);
    }
    EXPECT_TRUE(saved) << "saved after the second target";
    EXPECT_TRUE(p.Won()) << p.GoalLine(3);
    EXPECT_TRUE(p.Done(3)) << p.GoalLine(3);
    EXPECT_TRUE(p.Done(4)) << "the mining completed in time";
    EXPECT_TRUE(
        p.LastMessageBegins("MISSION SUCCESS!\n\nCongratulations Governor - you have this "
                            "region well under control."));
    out.year = p.Year();
    out.gold = HumanIndustrySales(kGold);
    return out;
}

// Mission 10, the war ending, on the shipped $100,000 and the $150,000 the bank lends on it. The
// envoy stirs the cheapest of the rival's three towns into revolt on the first day, while the
// towns are young ($80,000; within a year their price climbs past $100,000 and the chief town's
// past $150,000): a revolt is war. The revolted town gets a well, houses and three barracks; its
// patrols attack the rival's least defended town, one town after the other, until none is left,
// and a faction at war without towns is beaten at its next monthly council.
struct ThievesOutcome {
    std::string beforeSave; // the snapshot just before saving
    std::string afterLoad;  // and just after loading
    std::string end;        // at victory
    std::string goals;      // the mission's state and every goal's, at victory
    int year = 0;
    std::vector<std::vector<std::string>> months; // the world's digest at the end of each month
};

// The rival town with the weakest defence: marked for attack, every other mark taken off.
void TargetWeakestRivalTown(ScriptedPlayer& p) {
    const Town* weakest = nullptr;
    for (const Town* t : p.game->towns)
        if (t->Owner == 2 &&
            (!weakest || SectorDefenceAt(t->cell) < SectorDefenceAt(weakest->cell)))
            weakest = t;
    for (const Town* t : p.game->towns) {
        const bool marked = t->targetMarks[HUMAN_PLAYER] != TARGET_NONE;
        if (t->Owner != 2 || marked == (t == weakest)) continue;
        p.ClickCell(t->cell);
        p.hud->HidePopupMenu();
        p.Command(CMD_TARGET_TOWN, t == weakest ? 0 : 1); // "Attack Town" / "Stop Targeting"
    }
}

ThievesOutcome PlayThieves(bool saveAndLoad) {
    ThievesOutcome out;
    GameSrand(1); // each run from the generator's first state, as a test starts
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(10));
    EXPECT_EQ(int(p.game->GetHuman()->cash), 100000) << "the shipped purse";
    EXPECT_EQ(TownsOf(p, 2).size(), 3u) << "the layout's towns";
    EXPECT_EQ(BorrowAll(p), 150000);

    // The cheapest town first; a crushed revolt is paid for and tried again.
    int base = -1;
    for (int act = 0; act < 2 && base < 0; ++act) {
        while (p.game->diplomacy.cooldown > 0) p.PlayDays(1);
        int cheapest = -1;
        for (int cell : TownsOf(p, 2))
            if (cheapest < 0 || RevoltPrice(p.TownAt(cell)) < RevoltPrice(p.TownAt(cheapest)))
                cheapest = cell;
        if (InciteRevolt(p, cheapest).find("The Revolt is a Success!") != std::string::npos)
            base = cheapest;
    }
    if (base < 0) {
        ADD_FAILURE() << "no revolt succeeded";
        return out;
    }
    EXPECT_EQ(GetPlayer(2)->relations[HUMAN_PLAYER], RELATION_WAR) << "a revolt is war";
    p.EnterTown(base);
    EXPECT_TRUE(BuildAll(
        p, {BT_Well, BT_House, BT_House, BT_House, BT_House, BT_Baracks, BT_Baracks, BT_Baracks}));
    EXPECT_TRUE(p.BuyTech(2)) << "drill";

    bool saved = false;
    for (int month = 0; month < 150 && !p.Won(); ++month) {
        TargetWeakestRivalTown(p);
        p.PlayDays(30);
        out.months.push_back(WorldDigest(*p.game));
        if (saveAndLoad && !saved && TownsOf(p, 2).size() <= 1) {
            out.beforeSave = OutcomeSnapshot(p);
            EXPECT_TRUE(p.SaveAndLoad());
            out.afterLoad = OutcomeSnapshot(p);
            saved = true;
        }
    }
    EXPECT_EQ(saved, saveAndLoad) << "saved half way, with one rival town left";
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(3)) << "the rival is beaten";
    EXPECT_EQ(p.CountGroups("Brutal work Governor"), 1);
    out.end = OutcomeSnapshot(p);
    out.goals = std::to_string(p.game->missionState);
    for (const Goal* g : GetGoalList()->goals)
        out.goals += " " + std::to_string(g->id) + ":" + std::to_string(g->state);
    out.year = p.Year();
    return out;
}

class GoldFeverPlay : public ::testing::TestWithParam<uint32_t> {};

TEST_P(GoldFeverPlay, WonByMinesAndCaravansOnTheShippedMap) {
    // The layout files come from the built pack, as in the game.
    PakSetLocFolder("");
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    const GoldFeverRun run = PlayGoldFever(GetParam());
    EXPECT_GE(run.gold, double(SLevelTheGoldenApple::kGoldTargets[3]));
    EXPECT_LE(run.year, 1764) << "within the fifty years of the rights";
}

INSTANTIATE_TEST_SUITE_P(ThreeSeeds, GoldFeverPlay, ::testing::ValuesIn(kPlaythroughSeeds));

TEST(MiddlePlaythrough, ThievesTheRivalStirredToWarAndItsTownsTakenByPatrols) {
    PakSetLocFolder("");
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    const ThievesOutcome saved = PlayThieves(true);
    EXPECT_EQ(saved.afterLoad, saved.beforeSave);
    EXPECT_LE(saved.year, 1735) << "before the war offer was due";
    // The run that never saved goes the same course, month by month, to the same victory.
    const ThievesOutcome straight = PlayThieves(false);
    ASSERT_EQ(straight.months.size(), saved.months.size());
    for (size_t m = 0; m < straight.months.size(); ++m)
        ASSERT_EQ(FirstDifference(straight.months[m], saved.months[m]), "") << "month " << m + 1;
    EXPECT_EQ(straight.end, saved.end);
    EXPECT_EQ(straight.goals, saved.goals);
}

} // namespace
