// Mission 17 by conquest, played by the scripted player from the chapter command through
// commands, clicks and days only, on the mission's former column: the purse of $200,000 and the
// map with two of its five supply points unknown (the shipped column now lists all five and pays
// $400,000; the run that wins on it is in levels_late_play_17_test.cpp).
//
// A faction founds another town only while it owns fewer than the player's live towns (or fewer
// resource sites), so the player holds a town and three camps for the rivals to match, and lets
// them build for sixteen years: their planners raise four towns each to $1,550,000-1,970,000 of
// buildings between them. Then barracks in the player's town and patrols sent each month against
// the weakest rival town take them one after the other within six to nine years. A captured town
// keeps its buildings (a tenth of them burn, a third fall in the fighting, a small one may be
// razed), and they count in the wealth: the two empires take the player from about $250,000 to
// $0.9-1.5M, both rivals beaten. That is far from the $5,000,000: the rivals' towns grow by about
// $100,000 a year per faction, only half to three quarters of their worth survives the taking,
// and the taken towns' wages and the troops' recovery eat the purse. Waiting longer does not
// help: left thirty years beside nine player towns, the rivals stop at five towns each (no free
// resource cell is left for a sixth) and some $3,000,000, and the longer war keeps less of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/town.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/world_map.h"

namespace {

using missiontest::ScriptedPlayer;

constexpr int kScythia = 2, kPrussia = 3;

// The rivals' towns, and any the rebels hold.
bool IsRival(const Town* t) { return t->Owner >= 1 && t->Owner <= 6; }

// The rivals' town (above a bare site) with the weakest defence: marked for attack, every other
// mark taken off, through the town's popup on the world map.
void TargetWeakestRivalTown(ScriptedPlayer& p) {
    const Town* weakest = nullptr;
    for (const Town* t : p.game->towns)
        if (IsRival(t) && t->Level > TownLevelSite &&
            (!weakest || SectorDefenceAt(t->cell) < SectorDefenceAt(weakest->cell)))
            weakest = t;
    for (const Town* t : p.game->towns) {
        const bool marked = t->targetMarks[HUMAN_PLAYER] != TARGET_NONE;
        if (!IsRival(t) || marked == (t == weakest)) continue;
        p.ClickCell(t->cell);
        p.hud->HidePopupMenu();
        p.Command(CMD_TARGET_TOWN, t == weakest ? 0 : 1); // "Attack Town" / "Stop Targeting"
    }
}

// The worth of the player's towns that it did not found.
float CapturedAssets(const ScriptedPlayer& p, const std::vector<int>& founded) {
    float value = 0.0f;
    for (const Town* t : p.game->towns)
        if (t->Owner == HUMAN_PLAYER &&
            std::find(founded.begin(), founded.end(), t->cell) == founded.end())
            value += GetTownAssetValue(t);
    return value;
}

// A player who sees the repairs fall off (the building yard burnt or worn down) builds another:
// without one the houses wear down until the town stands empty.
void KeepRepaired(ScriptedPlayer& p, int cell) {
    const Town* town = p.TownAt(cell);
    if (!town || town->Owner != HUMAN_PLAYER || town->CountBuildingsOfType(BT_BuildingYard) > 0)
        return;
    p.EnterTown(cell);
    p.Build(BT_BuildingYard);
}

class Conquest17 : public ::testing::Test {
protected:
    BuiltPackSelection pack; // the layout files come from the pack
};

TEST_F(Conquest17, EvilTheRivalsLeftToGrowThenTakenByPatrols) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(
        missiontest::MissionTechWith(17, {{"StartingCapital", "200000"}, {"Supply", ""}}));
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the former purse";

    // A town on the richest land, and camps around the map for the rivals to match.
    const int home = missiontest::RichestSite(p);
    ASSERT_NE(missiontest::Settle(p, home), nullptr);
    EXPECT_TRUE(missiontest::BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, BT_Well}));
    p.PlayDays(150);
    p.RaiseTown(home, TownLevelTown);
    p.Days(1);
    p.EnterTown(home);
    std::vector<int> plan(6, BT_House);
    plan.insert(plan.begin(), BT_BuildingYard);
    EXPECT_TRUE(missiontest::BuildAll(p, plan));
    const WorldPos size = p.Map().WorldSize();
    std::vector<int> founded{home};
    for (auto [fx, fy] : {std::pair{0.3f, 0.3f}, {0.7f, 0.3f}, {0.3f, 0.7f}, {0.7f, 0.7f}})
        if (Town* camp = p.Settle(CellId::FromWorld({size.x * fx, size.y * fy}))) {
            founded.push_back(camp->cell);
            missiontest::BuildAll(p, {BT_Tent, BT_Tent});
        }
    EXPECT_GE(founded.size(), 3u);

    // Sixteen years of peace: the rivals settle and build.
    for (int year = 0; year < 16; ++year) {
        p.PlayDays(90); // settlers walk to the rivals' new sites
        p.Days(270);
        KeepRepaired(p, home);
    }
    const float grown = GetPlayerAssetValue(kScythia) + GetPlayerAssetValue(kPrussia);
    const size_t rivalTowns =
        missiontest::TownsOf(p, kScythia).size() + missiontest::TownsOf(p, kPrussia).size();
    EXPECT_GE(rivalTowns, 6u) << "the rivals matched the player's towns";
    EXPECT_GT(grown, 1500000.0f) << "the rivals' towns after sixteen years";
    const float wealthBeforeWar = GetHumanWealth();
    EXPECT_LT(wealthBeforeWar, 400000.0f);

    // War: barracks, drill, and each month the weakest rival town marked for the patrols. A save
    // and load once two towns are taken.
    ASSERT_NE(p.EnterTown(home), nullptr);
    int drills = 0;
    for (int node : {2, 3})
        while (p.BuyTech(node)) ++drills;
    EXPECT_GT(drills, 0) << "drill";
    std::vector<int> barracks(6, BT_Baracks);
    barracks.insert(barracks.end(), 6, BT_House);
    EXPECT_TRUE(missiontest::BuildAll(p, barracks));
    p.PlayDays(90);
    bool saved = false;
    for (int month = 0; month < 120 && LivingRivalCount() > 0; ++month) {
        if (month % 12 == 0) KeepRepaired(p, home);
        // The taken towns' wages and the troops' recovery drain the purse; without money the
        // patrols do not recover their losses. A loan keeps them going.
        PlayerHuman& human = *p.game->GetHuman();
        if (human.cash < 10000.0 && human.LoanOffer() > 0)
            p.Command(CMD_LOAN_CHANGE, human.LoanOffer());
        TargetWeakestRivalTown(p);
        p.PlayDays(30);
        const size_t taken = p.game->towns.size() - rivalTowns;
        if (!saved && CapturedAssets(p, founded) > 0.0f && taken >= 2) {
            const std::string beforeSave = missiontest::OutcomeSnapshot(p);
            ASSERT_TRUE(p.SaveAndLoad());
            EXPECT_EQ(missiontest::OutcomeSnapshot(p), beforeSave);
            saved = true;
        }
    }
    EXPECT_TRUE(saved);
    std::string left;
    for (const Town* t : p.game->towns)
        if (IsRival(t))
            left += " " + t->Name + " level " + std::to_string(t->Level) + " defence " +
                    std::to_string(SectorDefenceAt(t->cell));
    ASSERT_EQ(LivingRivalCount(), 0)
        << "both rivals beaten by " << p.Year() << ";" << left << "; cash " << p.Human().GetCash();
    p.Days(30); // the month's statistics catch up with the captured towns
    EXPECT_TRUE(p.Done(3)) << "every rival defeated";

    // What the conquest brought: most of the rivals' buildings, now the player's.
    const float captured = CapturedAssets(p, founded);
    const std::string figures =
        "grown " + std::to_string(int(grown)) + ", captured " + std::to_string(int(captured)) +
        ", wealth " + std::to_string(int(wealthBeforeWar)) + " -> " +
        std::to_string(int(GetHumanWealth())) + " in " + std::to_string(p.Year());
    EXPECT_GT(captured, 0.35f * grown) << figures;
    EXPECT_GT(GetHumanWealth(), 800000.0f) << figures;
    if (GetHumanWealth() > 1100000.0f) {
        EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 1) << "the hint past $1,000,000";
    }
    EXPECT_EQ(p.CountGroups("Build a Factory in a City"), 0) << "no hint before $2,000,000";
    EXPECT_TRUE(p.Open(0)) << p.GoalLine(0) << "; " << figures;
    EXPECT_FALSE(p.Won());
}

} // namespace
