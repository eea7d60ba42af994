// Missions 14 to 17 played from the chapter command by the scripted player, on the shipped
// tables, maps and layout files, through commands, clicks and days only (missions 18 and 19 in
// levels_late_play_18_19_test.cpp). Mission 14 is won on its shipped purse. Missions 16 and 17
// are played on their shipped purses as far as they go (a trade town's first years; both rivals
// beaten); the fortunes of millions they ask for are out of reach (see the notes at those tests),
// so their victories are played from a larger capital in the mission's column.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/levels_late.h"
#include "missions/levels_middle.h"
#include "missions/conquest_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/unit.h"
#include "world/player.h"
#include "world/world_map.h"

namespace {

using missiontest::ScriptedPlayer;

// The shipped "MissionTech" with one mission's starting capital replaced.
std::string ShippedMissionTech(int mission, int capital) {
    std::istringstream in(econtest::ReadGameTable("MissionTech.csv"));
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.find(",StartingCapital,") != std::string::npos) {
            std::vector<std::string> cells;
            std::stringstream fields(line);
            for (std::string f; std::getline(fields, f, ',');) cells.push_back(f);
            cells[size_t(2 + mission)] = std::to_string(capital);
            line.clear();
            for (size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i];
        }
        out += line + "\n";
    }
    return out;
}

std::vector<int> TownCellsOf(const Game& game, int owner) {
    std::vector<int> cells;
    for (const Town* t : game.towns)
        if (t->Owner == owner) cells.push_back(t->cell);
    return cells;
}

class LatePlaythrough : public ::testing::Test {
protected:
    BuiltPackSelection pack; // the layout files come from the pack
};

// Mission 14 on its shipped purse of $200,000: every loan the bank offers, then the Mongolians'
// three settlements stirred into revolt, the dearest first, crushed revolts paid for and tried
// again. A revolt is war, and a faction at war without a settlement is beaten at its next monthly
// council. The outcome of a run that saves and loads after the first revolt.
struct SinewsOutcome {
    std::string afterLoad;  // the snapshot just after loading
    std::string beforeSave; // and just before saving
    std::string end;        // the snapshot at victory
    missiontest::ConquestLog log;
    int year = 0;
};

SinewsOutcome PlaySinews(bool saveAndLoad) {
    SinewsOutcome out;
    GameSrand(1); // each run from the generator's first state, as a test starts
    ScriptedPlayer p;
    EXPECT_TRUE(p.Start(14));
    p.Days(1);
    EXPECT_TRUE(p.Open(0));
    EXPECT_TRUE(p.Open(1)) << "the bonus is in play from the first day";
    EXPECT_EQ(TownCellsOf(*p.game, 2).size(), 3u) << "the layout's settlements";
    EXPECT_EQ(p.game->players[2]->name, "Mongolia");
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the shipped purse";
    EXPECT_GT(missiontest::BorrowAll(p), 0);
    out.log = missiontest::RevoltEveryTown(p, 2, 12, [&](int act) {
        if (act != 1 || !saveAndLoad) return;
        out.beforeSave = missiontest::OutcomeSnapshot(p);
        EXPECT_TRUE(p.SaveAndLoad());
        out.afterLoad = missiontest::OutcomeSnapshot(p);
    });
    for (int day = 0; day < 60 && !p.Won(); ++day) p.Days(1);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nAfter a long and grueling fight"));
    EXPECT_TRUE(p.Done(0));
    EXPECT_TRUE(p.Done(1)) << "won in " << p.Year() << ", by 1751";
    EXPECT_EQ(MissionPercent(14), 100);
    out.end = missiontest::OutcomeSnapshot(p);
    out.year = p.Year();
    return out;
}

TEST_F(LatePlaythrough, SinewsTheMongoliansStirredIntoRevoltOnBorrowedMoney) {
    ASSERT_TRUE(pack.Open());
    const SinewsOutcome saved = PlaySinews(true);
    EXPECT_EQ(saved.afterLoad, saved.beforeSave);
    EXPECT_GE(saved.log.successes, 3)
        << "every settlement changed hands; crushed " << saved.log.crushed << "; " << saved.end;
    EXPECT_LE(saved.year, 1751);
    const SinewsOutcome straight = PlaySinews(false);
    EXPECT_EQ(straight.end, saved.end) << "the save and load changed nothing of the outcome";
}

// Mission 16 on its shipped purse of $200,000: a trade town founded between the first supply
// point and the third, whose markets stand 2.5 times apart, with houses, builders' yards (without
// them wear burns the town down within three years), warehouses, markets for room in its stores,
// and eight trade posts whose caravans run to both points. Goods flow both ways through the town
// and its wealth grows by about $30,000 a year; but the 1,800,000 stays out of reach: the town's
// stores take only half a reserve (a few dozen units of a dear good) per trip, the first point's
// shallow market dearer with every load, and extra camels cost more than they carry. The play
// stops after three years with a save and load in the middle.
TEST_F(LatePlaythrough, ColdATradeTownBetweenTheEasternSupplyPoints) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(16));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the shipped purse";
    const std::vector<SupplyPoint*>& points = p.Map().supplyPoints;
    ASSERT_GE(points.size(), 3u);
    const int near = points[0]->cell, far = points[2]->cell;
    const WorldPos a = CellId::Centre(near), b = CellId::Centre(far);
    const int site = p.NearestCampSite(CellId::FromWorld({(a.x + b.x) / 2, (a.y + b.y) / 2}));
    Town* hub = missiontest::Settle(p, site);
    ASSERT_NE(hub, nullptr);
    p.RaiseTown(site, TownLevelTown);
    p.Days(1);
    p.EnterTown(site);
    std::vector<int> plan(8, BT_House);
    plan.insert(plan.end(), {34, BT_BuildingYard, BT_BuildingYard});
    plan.insert(plan.end(), 8, BT_TradePost);
    plan.insert(plan.end(), 8, BT_Warehouse);
    plan.insert(plan.end(), 4, BT_Market);
    EXPECT_TRUE(missiontest::BuildAll(p, plan));
    for (int d = 0; d < 200 && p.CaravansFrom(site).size() < 8; d += 10) p.PlayDays(10);
    ASSERT_EQ(p.CaravansFrom(site).size(), 8u);
    int k = 0;
    for (Unit* caravan : p.CaravansFrom(site)) {
        EXPECT_TRUE(p.RouteCaravan(caravan, k++ % 2 ? far : near));
        p.Command(CMD_CAMELS_MORE);
        p.Command(CMD_CAMELS_MORE);
    }
    const float start = GetHumanWealth();
    p.PlayDays(540);
    const std::string beforeSave = missiontest::OutcomeSnapshot(p);
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(missiontest::OutcomeSnapshot(p), beforeSave);
    hub = p.TownAt(site); // the loaded town
    ASSERT_NE(hub, nullptr);
    p.PlayDays(540);
    const float grown = GetHumanWealth() - start;
    EXPECT_GT(grown, 60000.0f) << "three years of trade";
    EXPECT_LT(grown, 200000.0f) << "far below the pace 1,800,000 would need";
    // Both ways: gold bought at the first point sold at the third, and the stones the third
    // sells cheap carried back.
    EXPECT_GT(HumanLedgerTotal("Trade Gold Bullion"), 1000.0);
    EXPECT_GT(HumanLedgerTotal("Trade Gemstones"), 1000.0);
    EXPECT_EQ(hub->CountBuildingsOfType(BT_TradePost), 8) << "the yards keep the town standing";
    EXPECT_TRUE(p.Open(0));
    EXPECT_FALSE(p.Won());
}

// Mission 16's victory keeps a larger purse: its $1,800,000 of wealth is out of reach on the
// shipped one. The trade town played above gains about $30,000 a year; grown every year by what
// its caravans earn (32 trade posts in six years, the caravan road upgrade bought), its trade
// levels off at $60,000 a year, the first supply point's shallow market dear in every good it
// sells, and the wealth reaches $333,000 in six years.
TEST_F(LatePlaythrough, ColdTheFortressPlansBoughtAndTheRouteTownFortified) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(ShippedMissionTech(16, 2000000));
    ASSERT_TRUE(p.Start(16));
    // The prepared town in the east and camp in the west are the player's.
    const Town* east = p.TownAt(1416);
    const Town* west = p.TownAt(1305);
    ASSERT_TRUE(east && west);
    EXPECT_EQ(east->Owner, HUMAN_PLAYER);
    EXPECT_EQ(west->Owner, HUMAN_PLAYER);
    EXPECT_GE(p.Map().supplyPoints.size(), 3u);
    // The fortress plans from the upgrade page, then the fortress in the eastern town: placing it
    // completes its objective even before the hint asks for it.
    ASSERT_TRUE(p.BuyTech(GetBuildingType(30)->UnlockNode));
    ASSERT_TRUE(p.EnterTown(1416));
    ASSERT_TRUE(p.Build(30));
    EXPECT_TRUE(p.Done(1));
    p.Days(2);
    EXPECT_TRUE(p.Won()) << "a wealth of $1,800,000";
    EXPECT_TRUE(p.Done(0));
    EXPECT_TRUE(p.Done(4)) << "the bonus came with a wealth above 600,000 and was won in time";
    EXPECT_EQ(p.CountGroups("Build a Fortress to supply troops"), 0)
        << "the fortress hint never comes once the fortress stands";
    EXPECT_EQ(p.CountGroups("Build a Casino to offer great recreation"), 1);
}

// Mission 17's victory keeps a larger purse: its $5,000,000 of wealth is out of reach on the
// shipped one. With no town the wealth rises only by the allowance, $2,400 a year at first
// ($200,200 to $212,600 in five years); the trade town of mission 16 earns some $30,000 a year.
TEST_F(LatePlaythrough, EvilAFortuneBuiltUpWithTheMonthlyAllowance) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(ShippedMissionTech(17, 4995000));
    ASSERT_TRUE(p.Start(17));
    EXPECT_EQ(p.game->players[2]->name, "Scythia");
    EXPECT_EQ(p.game->players[3]->name, "Prussia");
    // The wealth stands just below 5,000,000: the allowance carries it over within the years. A
    // save and load after the first year keeps the purse, the goals and the day.
    p.Days(360);
    const std::string beforeSave = missiontest::OutcomeSnapshot(p);
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(missiontest::OutcomeSnapshot(p), beforeSave);
    for (int year = 1; year < 4 && !p.Won(); ++year) p.Days(360);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 1);
    EXPECT_EQ(p.CountGroups("Build a Factory in a City"), 1);
    EXPECT_TRUE(p.Done(4));
    EXPECT_FALSE(p.Has(3)) << "the rivals still stand";
}

// Mission 17 on its shipped purse of $200,000: its rivals found no town before the player has
// one, so a camp comes first; then, as in mission 14, every loan the bank offers and each rival's
// first town stirred into revolt. A faction at war without a settlement is beaten at its next
// council, and the goal to defeat every rival shows done. The $5,000,000 stays out of reach: the
// allowance brings $2,400 a year at first, and the revolts cost more than half the purse. The
// loans are repaid once both rivals are beaten. A save and load after the first revolt.
TEST_F(LatePlaythrough, EvilBothRivalsStirredIntoRevoltOnTheShippedPurse) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(17));
    p.ClosePanel();
    EXPECT_EQ(int(p.game->GetHuman()->cash), 200000) << "the shipped purse";
    const WorldPos size = p.Map().WorldSize();
    const int home = p.NearestCampSite(CellId::FromWorld({size.x / 2, size.y / 2}));
    ASSERT_NE(missiontest::Settle(p, home), nullptr);
    EXPECT_TRUE(missiontest::BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, 34}));
    auto rivalTowns = [&](int f) { return missiontest::TownsOf(p, f).size(); };
    for (int m = 0; m < 24 && (rivalTowns(2) == 0 || rivalTowns(3) == 0); ++m) p.Days(30);
    ASSERT_GT(rivalTowns(2), 0u) << "Scythia settled once the player had a town";
    ASSERT_GT(rivalTowns(3), 0u) << "and Prussia";
    EXPECT_GT(missiontest::BorrowAll(p), 0);
    std::string beforeSave, afterLoad;
    const missiontest::ConquestLog first = missiontest::RevoltEveryTown(p, 2, 12, [&](int act) {
        if (act != 1) return;
        beforeSave = missiontest::OutcomeSnapshot(p);
        EXPECT_TRUE(p.SaveAndLoad());
        afterLoad = missiontest::OutcomeSnapshot(p);
    });
    EXPECT_EQ(afterLoad, beforeSave);
    const missiontest::ConquestLog second = missiontest::RevoltEveryTown(p, 3, 12);
    EXPECT_GE(first.successes + second.successes, 2);
    for (int d = 0; d < 90 && LivingRivalCount() > 0; ++d) p.Days(1);
    ASSERT_EQ(LivingRivalCount(), 0);
    p.Days(1);
    EXPECT_TRUE(p.Done(3)) << "every rival defeated";
    PlayerHuman& human = *p.game->GetHuman();
    for (int offer = human.RepayOffer(); offer > 0 && human.cash >= offer;
         offer = human.RepayOffer())
        p.Command(CMD_LOAN_CHANGE, -offer);
    EXPECT_EQ(human.loanBalance, 0) << "the loans repaid";
    EXPECT_TRUE(p.Open(0));
    EXPECT_LT(GetHumanWealth(), 200000.0f) << "the revolts cost more than the allowance brought";
    EXPECT_FALSE(p.Won());
}

// Mission 15 opens in a valley without supply points, its four sites surveyed, and the player
// settles by one of them.
TEST_F(LatePlaythrough, IsolationOpensWithItsSitesRevealedAndNoTradePartners) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(15));
    EXPECT_TRUE(p.Map().supplyPoints.empty());
    for (int site : IsolationSites) {
        EXPECT_TRUE(p.Map().Cell(site).flags & CELL_SURVEYED) << site;
        EXPECT_TRUE(p.Map().Cell(site).flags & CELL_EXPLORED) << site;
    }
    EXPECT_TRUE(p.hud->IsPanelOpen()) << "the introduction shows on the goals page";
    p.ClosePanel();
    p.Days(1);
    EXPECT_EQ(p.GoalLine(0), "100 Nobles in a Town (0/100)");
    const int camp = p.NearestCampSite(IsolationSites[0]);
    ASSERT_GE(camp, 0);
    ASSERT_TRUE(p.FoundCamp(camp));
    p.PlayDays(60);
    ASSERT_TRUE(p.TownAt(camp));
    EXPECT_GT(p.TownAt(camp)->Level, TownLevelSite) << "the settlers made camp";
    EXPECT_TRUE(p.Open(0));
    EXPECT_FALSE(p.Has(1)) << "the palace waits for the nobles";
}

} // namespace
