// Missions 14 to 19 played from the chapter command to victory by the scripted player, on the
// shipped tables, maps and layout files, through commands, clicks and days only. Fortunes of
// millions take decades of play; these runs start with a larger capital in the mission's column
// so that each finishes within a few game years.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/levels_late.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/diplomacy.h"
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

TEST_F(LatePlaythrough, SinewsTheMongoliansBoughtOutAndOverthrown) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(ShippedMissionTech(14, 3000000));
    ASSERT_TRUE(p.Start(14));
    p.Days(1);
    EXPECT_TRUE(p.Open(0));
    EXPECT_TRUE(p.Open(1)) << "the bonus is in play from the first day";
    const std::vector<int> rival = TownCellsOf(*p.game, 2);
    ASSERT_EQ(rival.size(), 3u) << "the layout's settlements";
    EXPECT_EQ(p.game->players[2]->name, "Mongolia");
    // One diplomatic act every 120 days: buy settlements while the Mongolians will sell, then
    // stir the rest into revolt. A revolt is war, and a faction at war without a settlement is
    // beaten at its next monthly council.
    int purchases = 0, revolts = 0;
    for (int act = 0; act < 16 && !TownCellsOf(*p.game, 2).empty(); ++act) {
        const int cell = TownCellsOf(*p.game, 2).front();
        p.ClickCell(cell);
        p.Command(CMD_ENVOY, 2);
        const bool atWar = p.game->players[2]->relations[HUMAN_PLAYER] == RELATION_WAR;
        p.Command(atWar || purchases == 2 ? CMD_DIPLO_INCITE_REVOLT : CMD_DIPLO_PURCHASE_TOWN);
        (atWar || purchases == 2 ? revolts : purchases) += 1;
        p.ClosePanel();
        p.Days(121);
    }
    EXPECT_EQ(purchases, 2);
    EXPECT_GE(revolts, 1);
    for (int month = 0; month < 2 && !p.Won(); ++month) p.Days(30);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(0));
    EXPECT_TRUE(p.Done(1)) << "won in " << p.Year() << ", by 1751";
    EXPECT_EQ(MissionPercent(14), 100);
}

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

TEST_F(LatePlaythrough, EvilAFortuneBuiltUpWithTheMonthlyAllowance) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(ShippedMissionTech(17, 4995000));
    ASSERT_TRUE(p.Start(17));
    EXPECT_EQ(p.game->players[2]->name, "Scythia");
    EXPECT_EQ(p.game->players[3]->name, "Prussia");
    // The wealth stands just below 5,000,000: the allowance carries it over within the years.
    for (int year = 0; year < 4 && !p.Won(); ++year) p.Days(360);
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(p.CountGroups("Build a Hospital in a City"), 1);
    EXPECT_EQ(p.CountGroups("Build a Factory in a City"), 1);
    EXPECT_TRUE(p.Done(4));
    EXPECT_FALSE(p.Has(3)) << "the rivals still stand";
}

// Mission 18's four goals are never closed one by one: a loan turns the debt condition grey and
// repaying it green again, and two conditions held together bring the bonus.
TEST_F(LatePlaythrough, RecipeDebtsAndWealthShowOnTheirGoals) {
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p(ShippedMissionTech(18, 2100000));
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

// Mission 19's rivals, once met by the player's envoys, turn to war again from the tenth year.
TEST_F(LatePlaythrough, ArtRivalsMetByEnvoysTurnToWarFromTheTenthYear) {
    ASSERT_TRUE(pack.Open());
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
