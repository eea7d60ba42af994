// The rules of the last six missions apart from whole playthroughs: mission 16's regrowing camps,
// raider waves and supply tuning by year and position, mission 17's allowance and its notices,
// mission 18's four conditions on one day, mission 19's rivals returning to war and its win on
// manufacturing money with the campaign's end, mission 15's reveal and hints, and mission 14's
// bonus from the first day.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <map>
#include <set>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market.h"
#include "economy/markup.h"
#include "economy/population.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "mission_fixture.h"
#include "missions/levels_late.h"
#include "ui/message_stream.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

using namespace missiontest;

// Mission 16 on its own map size, so the raider bases lie on the map; random bandit camps there
// and nowhere else.
MissionCells LateCells() {
    MissionCells cells = StandardMissionCells();
    for (int m = 0; m < 21; ++m) cells["Bandits"][m] = cells["Supply"][m] = "-";
    cells["DimX"][16] = "80";
    cells["DimY"][16] = "34";
    cells["Bandits"][16] = "";
    cells["Supply"][16] = "";
    return cells;
}

class LateMissions : public MissionWorld {
protected:
    LateMissions() : MissionWorld(LateCells()) {}

    // Runs the days up to the first day of the mission's year y (the game's year counter).
    void AdvanceToYear(int y) {
        const int days = 360 * y - int(game->dayClock);
        ASSERT_GT(days, 0);
        game->AdvanceDays(days);
        ASSERT_EQ(game->lastYear, y);
    }
    Scenario& s() { return *GetCurrentScenario(); }
    // The mission's raiders; the camps' own raiding parties stand at their camps (no unit moves
    // without frames).
    std::vector<const Unit*> Raiders() const {
        std::vector<const Unit*> out;
        for (const Unit* u : game->units) {
            if (u->owner != BANDIT_OWNER || u->kind != UNIT_RAIDER) continue;
            bool atCamp = false;
            for (const CLoc* camp : game->camps) {
                const WorldPos c = CellId::Centre(camp->cell);
                atCamp = atCamp || (c.x == u->position.x && c.y == u->position.y);
            }
            if (!atCamp) out.push_back(u);
        }
        return out;
    }
    Town* FoundHumanTown(int level) {
        CWorldMap* map = GetWorldMap();
        for (int c = 0; c < map->CellCount(); ++c) {
            if (!map->CanFoundTown(c, HUMAN_PLAYER) || !map->FoundTown(c, HUMAN_PLAYER, true))
                continue;
            Town* t = map->TownAt(c);
            t->RaiseLevel(level);
            return t;
        }
        return nullptr;
    }
};

TEST_F(LateMissions, ColdCampsRegrowAndRaidersComeEveryThirdYear) {
    ASSERT_TRUE(StartMission(16, true, false));
    GameSrand(1616);
    game->AdvanceDays(0); // the first year's turn: a camp regrows, no raiders yet
    // Waves by year of the mission: (a + 1) / 2 raiders when a = year - 2 divides by 3.
    const std::map<int, int> waves = {{5, 2}, {8, 3}, {11, 5}, {14, 6}};
    for (int y = 0; y <= 15; ++y)
        EXPECT_EQ(ColdRaiderWaveSize(y), waves.count(y) ? waves.at(y) : 0) << "year " << y;

    std::set<const Unit*> seen;
    for (const Unit* u : Raiders()) seen.insert(u);
    for (int y = 1; y <= 14; ++y) {
        const size_t campsBefore = game->camps.size();
        AdvanceToYear(y);
        EXPECT_EQ(game->camps.size(), campsBefore < 6 ? campsBefore + 1 : campsBefore)
            << "year " << y << ": one camp regrows while fewer than six stand";
        std::vector<const Unit*> fresh;
        for (const Unit* u : Raiders())
            if (seen.insert(u).second) fresh.push_back(u);
        const int expected = waves.count(y) ? waves.at(y) : 0;
        ASSERT_EQ(int(fresh.size()), expected) << "year " << y;
        const int a = y - 2;
        for (const Unit* u : fresh) {
            EXPECT_GE(u->size, a / 3 + 1) << "year " << y;
            EXPECT_LE(u->size, a / 3 + 7) << "year " << y;
            // Within a few cells of one of the bases.
            float nearest = 1e9f;
            for (int base : ColdRaiderBases) {
                const WorldPos b = CellId::Centre(base);
                nearest = std::min(nearest, std::hypot(u->position.x - b.x, u->position.y - b.y));
            }
            EXPECT_LE(nearest, 7.0f) << "year " << y;
        }
    }
    EXPECT_GE(game->camps.size(), 6u);
}

TEST_F(LateMissions, ColdSupplyPointsAreTunedByTheirPlaceInTheList) {
    ASSERT_TRUE(StartMission(16, true, false));
    CWorldMap* map = GetWorldMap();
    ASSERT_GE(map->supplyPoints.size(), 3u) << "the fixture map needs three supply points";
    // Put every market back to a known state, then tune it again.
    for (SupplyPoint* p : map->supplyPoints)
        for (SupplyGood& g : p->market->goods) {
            g.PriceFactor = 1.0f;
            g.SurplusSpan = g.ShortageSpan = 100.0f;
        }
    TuneColdSupplyMarkets();
    for (size_t i = 0; i < map->supplyPoints.size(); ++i)
        for (int g = 0; g < GoodCount; ++g) {
            const SupplyGood& r = map->supplyPoints[i]->market->goods[size_t(g)];
            const float span = i < 2 ? 75.0f : 300.0f;
            const float factor = i < 2 ? 1.0f : (i + size_t(g)) % 2 == 1 ? 2.5f : 0.4f;
            EXPECT_FLOAT_EQ(r.SurplusSpan, span) << i << " " << g;
            EXPECT_FLOAT_EQ(r.ShortageSpan, span) << i << " " << g;
            EXPECT_FLOAT_EQ(r.PriceFactor, factor) << i << " " << g;
        }
}

TEST_F(LateMissions, EvilAllowanceGrowsEveryFiveYearsWithANoticeFromTheTenth) {
    const std::map<int, int> allowance = {{0, 200},  {4, 200},  {5, 400},   {9, 400},   {10, 600},
                                          {15, 800}, {19, 800}, {20, 1000}, {24, 1000}, {40, 1000}};
    for (const auto& [y, a] : allowance) EXPECT_EQ(EvilAllowance(y), a) << "year " << y;

    ASSERT_TRUE(StartMission(17, true, false));
    Player* human = GetPlayer(HUMAN_PLAYER);
    for (int y = 1; y <= 21; ++y) {
        game->diplomacy.text.clear();
        const double cash = human->GetCash();
        AdvanceToYear(y);
        const bool notice = y == 10 || y == 15 || y == 20;
        const std::string text = game->diplomacy.text;
        EXPECT_EQ(text.find("ALLOWANCE INCREASED") != std::string::npos, notice) << "year " << y;
        if (notice) {
            EXPECT_NE(text.find("Your allowance has increased to $" +
                                GroupedNumberText(EvilAllowance(y)) + " per month."),
                      std::string::npos)
                << text;
            EXPECT_EQ(game->diplomacy.faction, 0);
        }
        if (y >= 2) {
            // The twelve monthly payments of the year just ended, counted at that year's rate.
            EXPECT_NEAR(human->GetCash() - cash, 12.0 * EvilAllowance(y - 1), 0.5) << "year " << y;
        }
    }
}

TEST_F(LateMissions, SinewsBonusIsAGoalFromTheFirstDayAndEveryRivalHoldsTheVictoryBack) {
    ASSERT_TRUE(StartMission(14, true, false));
    game->AdvanceDays(1);
    EXPECT_TRUE(Goals().HasGoal(1));
    EXPECT_EQ(Goals().FindGoal(1)->title, "Complete Objectives before 1751. (Bonus)");
    EXPECT_TRUE(Goals().HasGoal(0));
    EXPECT_EQ(Goals().FindGoal(0)->title, "Defeat the Mongolians");
    // The fixture has no layout file: faction 2 stands set up but without towns; the rebels rise.
    for (int f = 1; f <= 6; ++f) GetPlayer(f)->defeated = f != 1;
    game->AdvanceDays(1);
    EXPECT_TRUE(Goals().IsGoalOpen(0)) << "the rebels count as a rival";
    GetPlayer(1)->defeated = true;
    game->AdvanceDays(1);
    EXPECT_EQ(Goals().FindGoal(0)->state, GOAL_DONE);
    EXPECT_EQ(Goals().FindGoal(1)->state, GOAL_DONE) << "won in 1738, before 1751";
    EXPECT_EQ(game->missionState, MISSION_WON);
}

TEST_F(LateMissions, IsolationRevealsAroundItsSitesAndHintsWaitForTheViewedGroup) {
    ASSERT_TRUE(StartMission(15, true, false));
    const CWorldMap* map = GetWorldMap();
    // The fixture's 16 x 16 map holds the first site only; the reveal skips the others.
    const WorldPos site = CellId::Centre(IsolationSites[0]);
    ASSERT_LT(IsolationSites[0], map->CellCount());
    int surveyed = 0, explored = 0;
    for (int c = 0; c < map->CellCount(); ++c) {
        const WorldPos p = CellId::Centre(c);
        const float d = std::hypot(p.x - site.x, p.y - site.y);
        const uint8_t flags = map->Cell(c).flags;
        EXPECT_EQ((flags & CELL_SURVEYED) != 0, d < 2.0f) << c << " at " << d;
        EXPECT_EQ((flags & CELL_EXPLORED) != 0, d < 5.0f) << c << " at " << d;
        surveyed += (flags & CELL_SURVEYED) != 0;
        explored += (flags & CELL_EXPLORED) != 0;
    }
    EXPECT_GT(surveyed, 0);
    EXPECT_GT(explored, surveyed);
    EXPECT_TRUE(Goals().showOnMenuClose);

    // The palace opens the popularity group; the theatre and cathedral hints wait until the
    // player has viewed it.
    game->AdvanceDays(1);
    RaiseScenarioEvent(EVENT_BUILDING_PLACED, 4);
    game->AdvanceDays(2);
    const int popularityGroup = Goals().FindGroupOfGoal(4);
    ASSERT_GE(popularityGroup, 0);
    game->AdvanceDays(40);
    EXPECT_EQ(Goals().FindGroupOfGoal(2), -1) << "not viewed: no theatre hint";
    Goals().groups[size_t(popularityGroup)]->viewed = true;
    game->AdvanceDays(1);
    const int theatre = Goals().FindGroupOfGoal(2);
    const int cathedral = Goals().FindGroupOfGoal(3);
    ASSERT_GE(theatre, 0);
    ASSERT_GE(cathedral, 0);
    EXPECT_FALSE(Goals().HasGoal(2));
    game->AdvanceDays(31);
    EXPECT_TRUE(Goals().HasGoal(2)) << "the theatre hint opens after 30 days";
    EXPECT_FALSE(Goals().HasGoal(3));
    game->AdvanceDays(30);
    EXPECT_TRUE(Goals().HasGoal(3)) << "the cathedral hint after 60";
    EXPECT_NE(Goals().groups[size_t(theatre)]->message.find(BuildingInfoLine(10)),
              std::string::npos)
        << "the theatre's information line follows the hint";
}

TEST_F(LateMissions, IsolationIncomeComesEarlyAndTheBonusWaitsForTheWealthGoal) {
    ASSERT_TRUE(StartMission(15, true, false));
    GameStats& stats = GetGameStats();
    stats.Set(77, 100001.0f);
    s().UpdateDaily();
    EXPECT_TRUE(Goals().HasGoal(5));
    EXPECT_FALSE(Goals().HasGoal(6));
    EXPECT_FALSE(Goals().HasGoal(7));
    stats.Set(78, 1100001.0f);
    s().UpdateDaily();
    EXPECT_TRUE(Goals().HasGoal(6));
    EXPECT_TRUE(Goals().HasGoal(7));
    EXPECT_EQ(Goals().FindGoal(7)->title, "Complete Objectives before 1803. (Bonus)");
}

// --- mission 18

void SetResidents(Town& t, float citizens, float nobles, float slaves) {
    t.GetPopulation(PopCitizens)->count = citizens;
    t.GetPopulation(PopNobles)->count = nobles;
    t.GetPopulation(PopSlaves)->count = slaves;
}

std::string Green(const std::string& text) { return ColourTag(0xFF00FF00u) + text + "<#>"; }
std::string Grey(const std::string& text) { return ColourTag(0xFF888888u) + text + "<#>"; }

TEST_F(LateMissions, RecipeShowsEachConditionAndAddsTheBonusOnceTwoHold) {
    ASSERT_TRUE(StartMission(18, true, false));
    game->AdvanceDays(1);
    for (int g = 0; g < 4; ++g) ASSERT_TRUE(Goals().HasGoal(g)) << "the introduction opens " << g;
    EXPECT_EQ(Goals().FindGoal(0)->title, "City of 2000 citizens.");
    EXPECT_EQ(Goals().FindGoal(3)->title, "Pay off all Debts");
    GetGame()->GetHuman()->loanBalance = 250000;
    GetGameStats().Set(78, 2500000.0f);
    s().UpdateDaily();
    EXPECT_FALSE(Goals().HasGoal(4)) << "one condition only";
    EXPECT_EQ(Goals().FindGoal(3)->progress, Grey("($250,000)"));
    EXPECT_EQ(Goals().FindGoal(2)->progress, Green("(2,500,000/2,000,000)"));
    EXPECT_EQ(Goals().FindGoal(0)->progress, Grey("(0/2,000)")) << "no city yet";
    EXPECT_EQ(Goals().FindGoal(1)->progress, Grey("(0/200)"));
    GetGame()->GetHuman()->loanBalance = 0;
    s().UpdateDaily();
    EXPECT_EQ(Goals().FindGoal(3)->progress, Green("($0)"));
    ASSERT_TRUE(Goals().HasGoal(4)) << "no debts and the wealth: the bonus shows";
    EXPECT_EQ(Goals().FindGoal(4)->title, "Complete Objectives before 1846. (Bonus)");
    EXPECT_EQ(game->missionState, MISSION_RUNNING);
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(Goals().IsGoalOpen(g)) << g;

    // Two cities: the later one in the town list is judged, even when smaller.
    Town* big = FoundHumanTown(TownLevelCity);
    Town* small = FoundHumanTown(TownLevelCity);
    ASSERT_TRUE(big && small);
    SetResidents(*big, 3000, 500, 500);
    SetResidents(*small, 900, 50, 50);
    s().UpdateDaily();
    EXPECT_EQ(Goals().FindGoal(0)->progress, Grey("(1,000/2,000)"));
}

TEST_F(LateMissions, RecipeIsWonOnlyOnADayAllFourHoldAndThenRecordsEveryObjective) {
    ASSERT_TRUE(StartMission(18, true, false));
    game->AdvanceDays(1);
    Town* city = FoundHumanTown(TownLevelCity);
    ASSERT_TRUE(city);
    PlayerHuman* human = GetGame()->GetHuman();
    struct Case {
        const char* what;
        float citizens;
        float popularity;
        float wealth;
        int loan;
        bool won;
    } cases[] = {
        {"1,999 residents", 1499, 2.0f, 2000000, 0, false},
        {"popularity 199", 1500, 1.995f, 2000000, 0, false},
        {"wealth one short", 1500, 2.0f, 1999999, 0, false},
        {"a debt of 1", 1500, 2.0f, 2000000, 1, false},
        {"all four", 1500, 2.0f, 2000000, 0, true},
    };
    for (const Case& c : cases) {
        SetResidents(*city, c.citizens, 300, 200);
        city->GetHazard(HZ_Popularity)->SetRatio(c.popularity, 1.0f);
        GetGameStats().Set(78, c.wealth);
        human->loanBalance = c.loan;
        s().UpdateDaily();
        EXPECT_EQ(game->missionState == MISSION_WON, c.won) << c.what;
        if (!c.won) {
            for (int g = 0; g < 4; ++g) EXPECT_TRUE(Goals().IsGoalOpen(g)) << c.what << " " << g;
        }
    }
    // The winning day closes the four goals with the bonus, so the campaign counts all five.
    for (int g = 0; g < 5; ++g) EXPECT_EQ(Goals().FindGoal(g)->state, GOAL_DONE) << g;
    EXPECT_EQ(Profile().ObjectivePoints(18), 10);
    EXPECT_EQ(MissionPercent(18), 100);
    EXPECT_EQ(MissionStatus(18, 1), 1) << "all objectives complete";
}

TEST_F(LateMissions, TheCampaignReachesFullCompletionOnlyWithMission18sObjectives) {
    // Every other campaign objective was done in earlier games.
    for (int m = 0; m < CampaignMissionCount(); ++m) {
        if (m == 18) continue;
        MissionRecord* r = Profile().Record(m, true);
        r->flags |= 1;
        for (int o = 0; o < MissionObjectiveCount(m); ++o) r->MarkObjective(o);
    }
    EXPECT_EQ(CampaignCompletionText(), "96%") << "five objectives of 146 missing";
    ASSERT_TRUE(StartMission(18, true, false));
    game->AdvanceDays(1);
    Town* city = FoundHumanTown(TownLevelCity);
    ASSERT_TRUE(city);
    SetResidents(*city, 1500, 300, 200);
    city->GetHazard(HZ_Popularity)->SetRatio(2.0f, 1.0f);
    GetGameStats().Set(78, 2000000.0f);
    s().UpdateDaily();
    ASSERT_EQ(game->missionState, MISSION_WON);
    EXPECT_EQ(CampaignCompletionText(), "<#ED7>100%<#>");

    // The last mission won: closing the goals panel queues the end page before the status page.
    ASSERT_TRUE(StartMission(19, true, false));
    EndMission(MISSION_WON);
    RunEndOfMissionSequence();
    EXPECT_TRUE(CampaignEndPageQueued);
    EXPECT_EQ(GetCampaignEndPage().kind, 7);
    EXPECT_EQ(GetCampaignEndPage().image, "Story/WinCloud.BMP");
    EXPECT_EQ(GetCampaignEndPage().text, " ");
    EXPECT_EQ(CampaignCompletionText(), "<#ED7>100%<#>");
}

// --- mission 19

// Seeds the game generator so that its next draw modulo 3 is r.
void SeedForDraw(int r) {
    for (uint32_t seed = 1;; ++seed) {
        GameSrand(seed);
        if (GameRand() % 3 == r) {
            GameSrand(seed);
            return;
        }
    }
}

TEST_F(LateMissions, ArtRivalsTurnToWarEveryFifthYearFromTheTenth) {
    ASSERT_TRUE(StartMission(19, true, false));
    CMessageStream stream;
    struct Case {
        const char* what;
        int year;
        int r;
        std::array<int, 3> before; // factions 2, 3, 4 toward the human
        std::array<int, 3> after;
        int warText; // -1 no declaration
    } cases[] = {
        {"the first at 2 or more is found", 10, 0, {1, 3, 0}, {1, 1, 0}, 1},
        {"one step closer", 10, 1, {0, 0, 5}, {0, 0, 4}, -1},
        {"again five years on", 15, 2, {0, 0, 4}, {0, 0, 3}, -1},
        {"and to war from neutral", 20, 0, {0, 0, 3}, {0, 0, 1}, 2},
        {"hostile goes to war unannounced", 25, 2, {2, 0, 0}, {1, 0, 0}, -1},
        {"the draw picks the start", 10, 2, {3, 4, 3}, {3, 4, 1}, 0},
        {"not a fifth year", 12, 0, {3, 3, 3}, {3, 3, 3}, -1},
        {"not before the tenth", 5, 0, {3, 3, 3}, {3, 3, 3}, -1},
        {"nobody pacified", 30, 1, {1, 0, 1}, {1, 0, 1}, -1},
    };
    const char* const texts[3] = {"Enough of this intrusion on our lands!",
                                  "We can tolerate your presence no more!",
                                  "Flee from the might of our armies!"};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            GetPlayer(2 + i)->relations[HUMAN_PLAYER] = uint8_t(c.before[size_t(i)]);
        game->lastYear = c.year;
        game->diplomacy.text.clear();
        stream.Clear();
        SeedForDraw(c.r);
        s().OnNewYear();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GetPlayer(2 + i)->relations[HUMAN_PLAYER], c.after[size_t(i)])
                << c.what << ": faction " << 2 + i;
        if (c.warText < 0) {
            EXPECT_TRUE(game->diplomacy.text.empty()) << c.what;
            EXPECT_TRUE(stream.Lines().empty()) << c.what;
            continue;
        }
        EXPECT_NE(game->diplomacy.text.find(texts[c.warText]), std::string::npos) << c.what;
        int f = 2;
        for (int i = 0; i < 3; ++i)
            if (c.after[size_t(i)] != c.before[size_t(i)]) f = 2 + i;
        ASSERT_EQ(stream.Lines().size(), 1u) << c.what;
        EXPECT_EQ(stream.Lines()[0].text,
                  GetPlayer(f)->name + " Declares War on " + GetPlayer(0)->name + "!");
    }
}

// Mission 19's goals from the city to the win: the manufacturing total counts before the city
// (it brings the bonus), but its goal comes only with the city; the goods' trade profits and
// industry sales add up whole dollars, good by good; the win closes the campaign with its end
// page, and with every objective done it stands at 100 %.
TEST_F(LateMissions, ArtWonOnItsManufacturingMoneyOnceACityStands) {
    for (int m = 0; m < CampaignMissionCount(); ++m) {
        if (m == 19) continue;
        MissionRecord* r = Profile().Record(m, true);
        r->flags |= 1;
        for (int o = 0; o < MissionObjectiveCount(m); ++o) r->MarkObjective(o);
    }
    ASSERT_TRUE(StartMission(19, true, false));
    game->AdvanceDays(1);
    GameStats& stats = GetGameStats();
    // The industry's sales of goods and weapons, and the caravans' profit on carpets.
    stats.Set(102 + 2, 2000000.0f);
    stats.Set(81 + 16, 400000.0f);
    stats.Set(102 + 4, 99999.5f);  // each addition drops the cents: 2,499,999 in all
    stats.Set(81 + 0, 1000000.0f); // food is no manufacture
    s().UpdateDaily();
    EXPECT_EQ(GoodsEarningsTotal(), 2499999);
    EXPECT_FALSE(Goals().HasGoal(2)) << "the manufacturing goal waits for the city";
    EXPECT_TRUE(Goals().IsGoalOpen(4)) << "past 250,000: the bonus is in play";

    Town* city = FoundHumanTown(TownLevelCity);
    ASSERT_TRUE(city);
    for (int f = 0; f < 4; ++f) ASSERT_TRUE(city->PlaceBuildingAuto(BT_Factory)) << f;
    s().UpdateDaily();
    EXPECT_EQ(Goals().FindGoal(0)->state, GOAL_DONE);
    EXPECT_EQ(Goals().FindGoal(1)->state, GOAL_DONE) << "four factories";
    Goals().Tick(); // the city's message group opens with the manufacturing goal
    ASSERT_TRUE(Goals().IsGoalOpen(2)) << "the city brings the manufacturing goal";
    s().UpdateDaily();
    EXPECT_NE(game->missionState, MISSION_WON) << "a dollar short";

    stats.Add(102 + 3, 1.0f); // a dollar of tools
    for (int i = 1; i <= 6; ++i)
        if (Player* rival = GetPlayer(i)) rival->defeated = true;
    s().UpdateDaily();
    ASSERT_EQ(game->missionState, MISSION_WON);
    EXPECT_EQ(Goals().FindGoal(2)->state, GOAL_DONE);
    EXPECT_EQ(Goals().FindGoal(3)->state, GOAL_DONE) << "no rival left";
    EXPECT_EQ(MissionPercent(19), 100);
    EXPECT_EQ(CampaignCompletionText(), "<#ED7>100%<#>");
    RunEndOfMissionSequence();
    EXPECT_TRUE(CampaignEndPageQueued) << "the closing story page follows the last win";
    EXPECT_EQ(GetCampaignEndPage().image, "Story/WinCloud.BMP");
}

} // namespace
