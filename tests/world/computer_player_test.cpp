// Computer factions: the wealth's growth and what it pays for, the monthly expansion, war and
// peace with their thresholds, target marks, and the planner's budget and building order.

#include <gtest/gtest.h>

#include <algorithm>

#include "unit_fixture.h"

#include "core/random.h"
#include "economy/building.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "world/player.h"
#include "world/sector.h"

namespace {

class RivalScenario : public econtest::RecordingScenario {
public:
    bool AllowAIExpansion() const override { return expansion; }
    bool AllowWarDeclaration(int, int) const override { return war; }
    float AIIncomeFactor(int) const override { return factor; }
    bool OnFactionAttacked(int faction, int attacker) override {
        handled.emplace_back(faction, attacker);
        return handles;
    }
    bool expansion = true;
    bool war = true;
    bool handles = false;
    float factor = 1.0f;
    std::vector<std::pair<int, int>> handled;
};

class Rivals : public unittest::UnitWorld {
protected:
    Rivals() {
        Desert(24, 16);
        GetGame()->scenario = &rival;
        for (int i = 2; i <= 6; ++i) AI(i).defeated = false;
    }
    PlayerAI& AI(int i) { return *static_cast<PlayerAI*>(game.players[size_t(i)]); }
    Town* Settle(int owner, int x, int y) {
        EXPECT_TRUE(map->FoundTown(CellAt(x, y), owner, true));
        return map->TownAt(CellAt(x, y));
    }
    RivalScenario rival;
};

TEST_F(Rivals, WealthGrowsDailyByTheIncomeFactorUpTo60000) {
    rival.factor = 0.25f;
    PlayerAI& ai = AI(3);
    ai.wealth = 100;
    ai.daysSinceFounding = 5;
    ai.UpdateDaily();
    EXPECT_EQ(ai.wealth, 102); // 10 x 0.25, truncated
    EXPECT_EQ(ai.daysSinceFounding, 6);
    rival.factor = 1.0f;
    ai.wealth = 59995;
    ai.UpdateDaily();
    EXPECT_EQ(ai.wealth, 60005); // grows while below the cap
    ai.UpdateDaily();
    EXPECT_EQ(ai.wealth, 60005);
    EXPECT_EQ(ai.GetCash(), 10000.0f); // whatever the wealth
}

TEST_F(Rivals, TheWealthPaysTheTownsRecoveriesUntilItRunsOut) {
    Town* town = Settle(3, 6, 6);
    Unit* patrol = AddUnit(3, UNIT_PATROL, Centre(6, 6), 0);
    patrol->size = 180; // a man a day, at 100 a man
    patrol->strength = 0;
    AI(3).wealth = 150;
    town->RecoverUnit(patrol);
    EXPECT_EQ(patrol->strength, 1.0f);
    EXPECT_EQ(AI(3).wealth, 50);
    EXPECT_EQ(AI(3).expenseTotal, 100.0f);
    town->RecoverUnit(patrol);
    EXPECT_EQ(patrol->strength, 1.0f); // 100 is more than the 50 left
    EXPECT_EQ(AI(3).wealth, 50);
}

TEST_F(Rivals, AFactionAtWarWithTheHumanAndWithoutTownsIsBeaten) {
    Town* mine = Settle(0, 4, 4);
    mine->targetMarks[3] = TARGET_RAID;
    AI(3).relations[0] = RELATION_WAR;
    AI(3).UpdateMonthly();
    EXPECT_TRUE(AI(3).defeated);
    EXPECT_EQ(rival.events.back(), (std::pair<int, int>{EVENT_FACTION_DEFEATED, 3}));
    EXPECT_EQ(mine->targetMarks[3], TARGET_RAID); // the rest of the month's decisions skipped
}

TEST_F(Rivals, FoundingWaitsForItsTimeAndStopsAtTwelveTowns) {
    Settle(0, 3, 3);
    Settle(0, 20, 12); // the human has two live towns
    for (int x = 6; x < 18; x += 3) map->Cell(CellAt(x, 8)).resource = 2;
    PlayerAI& ai = AI(4);
    // No town yet: the first founding needs no draw, only a wait above 0 days.
    ai.daysSinceFounding = 0;
    ai.UpdateMonthly();
    EXPECT_EQ(game.CountTowns(4), 0);
    ai.daysSinceFounding = 1;
    ai.UpdateMonthly();
    ASSERT_EQ(game.CountTowns(4), 1);
    EXPECT_EQ(ai.daysSinceFounding, 0);
    const Town* first = game.towns.back();
    EXPECT_EQ(map->Cell(first->cell).resource, 2);
    // With expansion forbidden by the mission nothing is founded, however long the wait.
    rival.expansion = false;
    ai.daysSinceFounding = 100000;
    for (int m = 0; m < 30; ++m) ai.UpdateMonthly();
    EXPECT_EQ(game.CountTowns(4), 1);
    // Twelve towns: never another.
    rival.expansion = true;
    for (int i = 0; i < 11; ++i) {
        auto* t = new Town;
        t->Owner = 4;
        t->Level = TownLevelSite;
        game.towns.push_back(std::unique_ptr<Town>(t));
    }
    for (int m = 0; m < 30; ++m) ai.UpdateMonthly();
    EXPECT_EQ(game.CountTowns(4), 12);
}

TEST_F(Rivals, WarAndPeaceFollowTheWealthAndTheMission) {
    struct Case {
        int stance, wealth;
        bool allowed;
        int after;
    };
    for (const Case c : {Case{RELATION_HOSTILE, 40000, true, RELATION_HOSTILE},
                         Case{RELATION_HOSTILE, 40001, true, RELATION_WAR},
                         Case{RELATION_HOSTILE, 40001, false, RELATION_HOSTILE},
                         Case{RELATION_WAR, 0, true, RELATION_HOSTILE},
                         Case{RELATION_NEUTRAL, 50000, true, RELATION_NEUTRAL}}) {
        rival.war = c.allowed;
        AI(5).relations[6] = uint8_t(c.stance);
        AI(5).wealth = c.wealth;
        AI(5).UpdateMonthly();
        EXPECT_EQ(AI(5).relations[6], c.after) << c.stance << " " << c.wealth;
    }
}

TEST_F(Rivals, AtWarAFactionMarksTheNearestEnemyTownForRaidOrAttack) {
    Settle(2, 3, 3);
    Town* near = Settle(6, 9, 3);
    Town* strong = Settle(6, 7, 5); // nearer, but its defence counts as distance
    Town* far = Settle(6, 20, 12);
    strong->CurrentDefence = 500;
    AI(2).relations[6] = RELATION_WAR;
    AI(2).wealth = 1000;
    far->targetMarks[2] = TARGET_ATTACK; // last month's mark goes
    AI(2).UpdateMonthly();
    EXPECT_NE(near->targetMarks[2], TARGET_NONE);
    EXPECT_EQ(strong->targetMarks[2], TARGET_NONE);
    EXPECT_EQ(far->targetMarks[2], TARGET_NONE);
    EXPECT_EQ(AI(2).FindTargetTown(6), near);
    EXPECT_EQ(AI(2).FindTargetTown(5), nullptr);
}

TEST_F(Rivals, AttackedFactionsGoToWarUnlessTheMissionHandlesIt) {
    AI(3).relations[0] = RELATION_HOSTILE;
    AI(3).OnAttacked(0);
    EXPECT_EQ(AI(3).relations[0], RELATION_WAR);
    EXPECT_EQ(CountMessages("Declares War"), 0); // already hostile: no announcement
    rival.handles = true;
    AI(4).OnAttacked(0);
    EXPECT_EQ(AI(4).relations[0], RELATION_UNKNOWN);
    EXPECT_EQ(rival.handled.back(), (std::pair<int, int>{4, 0}));
}

TEST_F(Rivals, ThePlannerBuildsWithinItsBudgetAndStopsAtVacancies) {
    Town* town = Settle(3, 8, 8);
    town->DaysAtLevel = 7200; // s = 1 for a first town
    // Budget against spending: a town that already spent the whole budget builds no more.
    const size_t before = town->Buildings.size();
    town->Wealth = 354940.0f;
    AI(3).TryBuild(town, 2, 354940.0f);
    EXPECT_EQ(town->Buildings.size(), before);
    town->Wealth = 0.0f;
    AI(3).TryBuild(town, 2, 354940.0f);
    EXPECT_EQ(town->Buildings.size(), before + 1);
    EXPECT_EQ(town->Wealth, town->Buildings.back()->TypeRow().Cost);
    // A type of a higher rank than the town's level is never built.
    int cityType = -1;
    for (int t = 0; t < 38 && cityType < 0; ++t)
        if (const BuildingType* row = GetBuildingType(t); row && row->Rank > TownLevelCamp)
            cityType = t;
    if (cityType >= 0) {
        town->Wealth = 0.0f;
        AI(3).TryBuild(town, cityType, 1e9f);
        EXPECT_EQ(town->CountBuildingsOfType(cityType), 0);
    }

    // More than 20 vacancies: only the housing steps run.
    town->Wealth = 0.0f;
    town->TotalJobs = 500.0f;
    town->TotalWorkers = 0;
    GameSrand(7);
    const size_t count = town->Buildings.size();
    AI(3).PlanTown(town);
    for (size_t i = count; i < town->Buildings.size(); ++i) {
        const int type = town->Buildings[i]->Type;
        EXPECT_TRUE(type == 1 || type == 2 || type == 14) << type;
    }
    EXPECT_GT(town->Buildings.size(), count);
}

TEST_F(Rivals, ALaterTownHasAShareOfTheFirstTownsBudget) {
    Town* first = Settle(3, 4, 4);
    Settle(3, 12, 4);
    Town* third = Settle(3, 20, 4);
    for (Town* t : {first, third}) {
        t->DaysAtLevel = 7200;
        t->TotalJobs = 0.0f;
        t->TotalWorkers = 0;
        t->GetPopulation(PopSlaves)->housing = 10.0f; // housed: the unlimited step stays out
        t->GetPopulation(PopCitizens)->housing = 10.0f;
    }
    // The third town's budget is a third of the first's: 118313 < its spending, nothing built.
    first->Wealth = third->Wealth = 200000.0f;
    const size_t a = first->Buildings.size(), c = third->Buildings.size();
    GameSrand(3);
    AI(3).PlanTown(first);
    GameSrand(3);
    AI(3).PlanTown(third);
    EXPECT_GT(first->Buildings.size(), a);
    EXPECT_EQ(third->Buildings.size(), c);
}

TEST(FactionNames, TwelveNamesWithTheRebelsLast) {
    EXPECT_EQ(FactionNameIndex("Burgundy"), 0);
    EXPECT_EQ(FactionNameIndex("Scythia"), 10);
    EXPECT_EQ(FactionNameIndex("Rebels"), 11);
    EXPECT_EQ(FactionNameIndex("Bandits"), -1);
}

} // namespace
