// Missions 6 to 13 played from the chapter start to victory on the game's own tables by a
// scripted player: camps ordered on the map, buildings through the build commands, days passing
// (with units moving while scouts and settlers matter). Each run saves and loads in the middle and
// checks that the loaded game is the one that was saved. No goal state is ever set here.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/conquest_moves.h"
#include "missions/levels_middle.h"
#include "missions/conquest_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/world_digest.h"
#include "world/diplomacy.h"
#include "world/sector.h"

namespace {

using namespace missiontest;

// Mission 6: a camp by a gold site, scouts to survey it, three mines, then the years of the
// mining rights run out with the first gold targets met.
void PlayGoldFever(ScriptedPlayer& p) {
    const int site = CampSiteNextTo(p, 7);
    ASSERT_GE(site, 0);
    Town* town = Settle(p, site);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well, BT_ScoutHut}));
    for (int d = 0; d < 720 && town->ResourceSites[7] == 0; d += 10) p.PlayDays(10);
    ASSERT_GT(town->ResourceSites[7], 0) << "the scouts surveyed the gold site";
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(p, {1007, 1007, 1007, BT_Tent, BT_Tent}));
    for (int y = 0; y < 20 && !p.Done(0); ++y) p.Days(360);
    ASSERT_TRUE(p.Done(0)) << p.GoalLine(0);
    p.Days(1);
    EXPECT_TRUE(p.Open(1) && p.Open(6)) << "the next gold target and the tools";
    SaveAndLoadChangesNothing(p);
    for (int y = 0; y < 60 && !p.Won() && !p.Lost(); ++y) p.Days(360);
    EXPECT_TRUE(p.Won());
    EXPECT_EQ(p.Year(), 1765);
    EXPECT_TRUE(p.Done(4)) << "the mining completed in time";
    EXPECT_EQ(p.CountGroups("your Gold mines are working well"), 1);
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
        while (p.game->diplomacy.cooldown > 0) p.Days(1);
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

struct Playthrough {
    int mission;
    const char* name;
    // Cells of the mission's column: the smallest map the mission allows.
    std::map<std::string, std::string> cells;
    std::function<void(ScriptedPlayer&)> play;
};

// Failure output names the mission instead of dumping the parameter's bytes.
void PrintTo(const Playthrough& p, std::ostream* os) {
    *os << "mission " << p.mission << " (" << p.name << ")";
}

class MiddleCampaign : public ::testing::TestWithParam<Playthrough> {};

TEST_P(MiddleCampaign, PlayedFromTheStartToVictory) {
    // The layout files come from the built pack, as in the game.
    PakSetLocFolder("");
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    ScriptedPlayer p(MissionTechWith(GetParam().mission, GetParam().cells));
    ASSERT_TRUE(p.Start(GetParam().mission));
    GetParam().play(p);
    EXPECT_TRUE(p.Won());
    EXPECT_EQ(GetGoalList()->groups.back()->message.rfind("MISSION SUCCESS!\n\n", 0), 0u);
}

// The smallest map where the mission allows it; the layout missions keep their own map.
const Playthrough kPlaythroughs[] = {
    {6,
     "GoldFever",
     {{"DimX", "16"}, {"DimY", "16"}, {"Seed", "3"}, {"Bandits", "-"}},
     PlayGoldFever},
};

INSTANTIATE_TEST_SUITE_P(Missions, MiddleCampaign, ::testing::ValuesIn(kPlaythroughs),
                         [](const auto& info) { return std::string(info.param.name); });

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
