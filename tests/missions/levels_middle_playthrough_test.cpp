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
#include "missions/campaign_plans.h"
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

struct GoldFeverRun {
    int year = 0;
    double gold = 0.0;
};

GoldFeverRun PlayGoldFever(uint32_t seed) {
    GoldFeverRun out;
    FixClockSeed(seed);
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(6));
    EXPECT_EQ(int(p.Human().GetCash()), 100000) << "the shipped purse";
    EXPECT_FALSE(p.game->camps.empty()) << "the bandits hold their camps";
    bool saved = false;
    const PlanOutcome o = GrowGoldMines(p, {}, 52, [&](CaravanDispatch& caravans) {
        EXPECT_TRUE(p.Open(2)) << "the next gold target";
        EXPECT_TRUE(p.Has(6)) << "the tools order came with the second target";
        EXPECT_TRUE(caravans.SaveAndLoad());
        saved = true;
    });
    EXPECT_TRUE(saved) << "saved after the second target; " << o.note;
    EXPECT_TRUE(p.Won()) << p.GoalLine(3) << "; " << o.note;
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
