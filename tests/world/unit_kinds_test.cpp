// The decisions of scouts, patrols, bandits, raiders and armies, and the bandit camps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "unit_fixture.h"

#include "world/player.h"

namespace {

using unittest::UnitWorld;

// A bandit at home, full strength, with a patrol and a caravan nearby of chosen strengths.
TEST_F(UnitWorld, BanditDecisionsAtTheThresholds) {
    Desert(20, 20);
    struct Case {
        float patrolStrength; // 0: no patrol
        float caravanStrength;
        int state;
        const char* why;
    };
    // The bandit's strength is 10: shares are s / (10 + s).
    const Case cases[] = {
        {2.6f, 0.0f, UNIT_FLEEING, "patrol share 0.206"},
        {1.0f, 0.0f, UNIT_ATTACKING_UNIT, "patrol share 0.091"},
        {1.5f, 0.0f, UNIT_ROAMING, "patrol share 0.13: neither"},
        {1.5f, 5.0f, UNIT_ATTACKING_UNIT, "a weak caravan is still fair game"},
        {0.0f, 10.0f, UNIT_ROAMING, "caravan share 0.5 is too strong"},
        {0.0f, 9.0f, UNIT_ATTACKING_UNIT, "caravan share 0.47"},
    };
    for (const Case& c : cases) {
        game.units.clear();
        Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(10, 10));
        Unit* patrol = nullptr;
        Unit* caravan = nullptr;
        if (c.patrolStrength > 0) {
            patrol = AddUnit(3, UNIT_PATROL, Centre(11, 10));
            patrol->strength = c.patrolStrength;
        }
        if (c.caravanStrength > 0) {
            caravan = AddUnit(3, UNIT_CARAVAN, Centre(10, 11));
            caravan->strength = c.caravanStrength;
        }
        bandit->Step();
        EXPECT_EQ(bandit->state, c.state) << c.why;
        if (c.state == UNIT_FLEEING) {
            EXPECT_EQ(bandit->target, patrol);
            EXPECT_EQ(bandit->delay, 5);
        } else if (c.state == UNIT_ATTACKING_UNIT) {
            EXPECT_EQ(bandit->target, patrol && c.patrolStrength < 1.2f ? patrol : caravan);
            EXPECT_EQ(bandit->delay, 2);
        }
    }
    game.units.clear();

    // Weak or disheartened bandits go home and idle there.
    Unit* tired = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(15, 15));
    tired->home = Centre(10, 10);
    tired->morale = 0.2f;
    tired->Step();
    EXPECT_EQ(tired->state, UNIT_GOING);
    EXPECT_EQ(tired->goalPoint, tired->home);
    tired->position = tired->home;
    tired->Step();
    EXPECT_EQ(tired->state, UNIT_IDLE);
}

TEST_F(UnitWorld, TributeKeepsBanditsOffTheHumansUnits) {
    Desert(20, 20);
    Camp* camp = PlaceCamp(10, 10, 0);
    Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(10, 10));
    Unit* caravan = AddUnit(0, UNIT_CARAVAN, Centre(10, 11));
    caravan->strength = 1.0f;
    camp->tributePaid = true;
    EXPECT_EQ(bandit->FactionColour(), scenario.FactionColour(8));
    bandit->Step();
    EXPECT_EQ(bandit->state, UNIT_ROAMING); // sets out, ignoring the caravan
    EXPECT_EQ(bandit->target, nullptr);
    // The human's patrols leave the camp's units alone too.
    Unit* patrol = AddUnit(0, UNIT_PATROL, Centre(10, 11));
    float share = 0;
    Unit* found = nullptr;
    patrol->ScanForPatrolTargets(&share, &found);
    EXPECT_EQ(found, nullptr);
    camp->tributePaid = false;
    patrol->ScanForPatrolTargets(&share, &found);
    EXPECT_EQ(found, bandit);
    EXPECT_FLOAT_EQ(bandit->daysSinceSeen, 0.0f); // seen by the human's patrol
}

TEST_F(UnitWorld, PatrolsLeaveAnIntruderToTheNearerPatrol) {
    Desert(30, 10);
    Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(10, 5));
    Unit* near = AddUnit(3, UNIT_PATROL, Centre(10, 5));
    Unit* far = AddUnit(3, UNIT_PATROL, Centre(10, 5));
    near->position.x += 1.0f;
    far->position.x += 2.0f; // within sight, but farther than the patrol already on it
    near->Step();
    EXPECT_EQ(near->state, UNIT_ATTACKING_UNIT);
    EXPECT_EQ(near->target, bandit);
    far->Step();
    EXPECT_NE(far->state, UNIT_ATTACKING_UNIT);
    EXPECT_EQ(far->target, nullptr);

    // Out of sight range and outside the home sector: no target.
    Unit* away = AddUnit(3, UNIT_PATROL, Centre(25, 5));
    float share = 0;
    Unit* found = nullptr;
    away->ScanForPatrolTargets(&share, &found);
    EXPECT_EQ(found, nullptr);

    // A patrol short of half its size goes home; a beaten one is back home at once.
    Unit* weak = AddUnit(3, UNIT_PATROL, Centre(20, 5));
    weak->home = Centre(25, 5);
    weak->strength = 4.0f;
    weak->Step();
    EXPECT_EQ(weak->state, UNIT_GOING);
    weak->strength = 0.0f;
    weak->Step();
    EXPECT_EQ(weak->position, weak->home);
    EXPECT_EQ(weak->state, UNIT_IDLE);
}

TEST_F(UnitWorld, PatrolThresholdsAwayFromHome) {
    Desert(20, 10);
    struct Case {
        float morale, strength;
        int size, state;
    };
    const Case cases[] = {
        {0.25f, 5.0f, 10, UNIT_GUARDING},
        {0.24f, 10.0f, 10, UNIT_GOING},
        {1.0f, 4.0f, 9, UNIT_GUARDING},
        {1.0f, 3.9f, 9, UNIT_GOING}, // half of 9 is 4
    };
    for (const Case& c : cases) {
        Unit* p = AddUnit(3, UNIT_PATROL, Centre(2, 2));
        p->position = Centre(8, 5);
        p->state = UNIT_IDLE;
        p->morale = c.morale;
        p->strength = c.strength;
        p->size = c.size;
        p->PatrolStep();
        EXPECT_EQ(p->state, c.state) << c.morale << " " << c.strength << "/" << c.size;
    }
    // Dispatched against a location it keeps at it, heartened.
    Unit* p = AddUnit(3, UNIT_PATROL, Centre(2, 2));
    p->position = Centre(8, 5);
    p->state = UNIT_ATTACKING_LOCATION;
    p->morale = 0.1f;
    p->PatrolStep();
    EXPECT_EQ(p->state, UNIT_ATTACKING_LOCATION);
    EXPECT_FLOAT_EQ(p->morale, 1.0f);
}

TEST_F(UnitWorld, PatrolsShareTheirCircleByHomeCell) {
    Desert(10, 10);
    for (int i = 0; i < 3; ++i) AddUnit(3, UNIT_PATROL, Centre(4, 4));
    Unit* elsewhere = AddUnit(3, UNIT_PATROL, Centre(7, 7));
    elsewhere->circlePhase = 0.9f;
    SpreadPatrols(CellAt(4, 4));
    std::vector<float> phases;
    for (const Unit* u : game.units) phases.push_back(u->circlePhase);
    EXPECT_EQ(phases, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 0.9f}));
}

TEST_F(UnitWorld, RaidersGoForTheNearestForeignTownOrDisband) {
    Desert(40, 10);
    PlaceCamp(2, 5, 0);
    Town* mine = PlaceTown(0, 10, 5, "Ashwell");
    Town* theirs = PlaceTown(3, 20, 5, "Dunmere");
    Unit* raider = AddUnit(BANDIT_OWNER, UNIT_RAIDER, Centre(2, 5));
    raider->Step();
    EXPECT_EQ(raider->state, UNIT_ATTACKING_LOCATION);
    EXPECT_EQ(raider->targetPoint, map->CellCentre(mine->cell));
    // While the tribute is paid the human's towns are skipped.
    map->CampAt(CellAt(2, 5))->tributePaid = true;
    EXPECT_EQ(raider->NearestTarget(), theirs);
    // Past 80 there is no target: the state stays.
    raider->position = Centre(2, 5);
    raider->position.x -= 200.0f;
    raider->state = UNIT_GUARDING;
    raider->Step();
    EXPECT_EQ(raider->state, UNIT_GUARDING);
    // Disheartened, it returns and disbands at its camp.
    raider->morale = 0.1f;
    raider->Step();
    EXPECT_EQ(raider->state, UNIT_GOING);
    raider->position = raider->home;
    raider->Step();
    EXPECT_EQ(raider->state, UNIT_FINISHED);
}

TEST_F(UnitWorld, ScoutsSurveyAndWaitByTerrain) {
    Terrain({".M.f", "...."});
    Unit* scout = AddUnit(0, UNIT_SCOUT, Centre(1, 0));
    scout->goalPoint = scout->position;
    map->Cell(CellAt(1, 0)).resource = 7;
    scout->Step();
    EXPECT_TRUE(map->Cell(CellAt(1, 0)).flags & CELL_SURVEYED);
    EXPECT_EQ(scout->wait, 50 - 1); // the step frame counts the first day off at once
    EXPECT_EQ(scout->state, UNIT_IDLE);
    bool found = false;
    for (auto [event, argument] : scenario.events)
        found |= event == EVENT_RESOURCE_DISCOVERED && argument == 7;
    EXPECT_TRUE(found);
    // Its next goal: the unsurveyed land cell nearest to it and its destination.
    const WorldPos next = scout->goalPoint;
    EXPECT_LT(std::hypot(next.x - scout->position.x, next.y - scout->position.y), 2.0f);

    // Once every land cell is surveyed the map is fully explored and scouts guard.
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags |= CELL_SURVEYED;
    scout->wait = 0;
    scout->goalPoint = scout->position;
    scout->Step();
    EXPECT_TRUE(map->fullyExplored);
    scout->wait = 0;
    scout->Step();
    EXPECT_EQ(scout->state, UNIT_GUARDING);
}

TEST_F(UnitWorld, TributeAmountsAndPayment) {
    Desert(10, 10);
    Camp* camp = PlaceCamp(5, 5, 0);
    struct Case {
        float population;
        int amount;
    };
    for (const Case c : {Case{0, 10}, Case{100, 35}, Case{99, 30}, Case{1000, 260}}) {
        Human().population = c.population;
        EXPECT_EQ(camp->TributeAmount(), c.amount) << c.population;
    }
    Human().population = 100.0f;
    camp->payingTribute = true;
    Human().cash = 35.0; // not more than the amount: nothing is paid
    camp->PayTribute();
    EXPECT_FALSE(camp->tributePaid);
    EXPECT_DOUBLE_EQ(Human().cash, 35.0);
    Human().cash = 36.0;
    camp->PayTribute();
    EXPECT_TRUE(camp->tributePaid);
    EXPECT_DOUBLE_EQ(Human().cash, 1.0);
    EXPECT_FLOAT_EQ(Human().ledger.AllTimeTotal(3), -35.0f);
    bool paid = false;
    for (auto [event, argument] : scenario.events)
        paid |= event == EVENT_BANDIT_TRIBUTE_PAID && argument == 35;
    EXPECT_TRUE(paid);
    camp->payingTribute = false;
    camp->PayTribute();
    EXPECT_FALSE(camp->tributePaid);
}

TEST_F(UnitWorld, CampsSendPartiesEveryTwentyFiveMonths) {
    Desert(10, 10);
    Camp* camp = PlaceCamp(5, 5, 24);
    EXPECT_EQ(camp->Defence(), 22);
    EXPECT_EQ(camp->GetStrength(), 29);
    camp->UpdateMonthly();
    ASSERT_EQ(game.units.size(), 1u);
    const Unit* b = game.units.front();
    EXPECT_EQ(b->kind, UNIT_BANDIT);
    EXPECT_EQ(b->owner, BANDIT_OWNER);
    EXPECT_EQ(b->position, Centre(5, 5));
    EXPECT_GE(b->size, 1);
    EXPECT_LE(b->size, 7);
    EXPECT_FLOAT_EQ(b->strength, float(b->size));
    EXPECT_EQ(camp->level, 0);
    EXPECT_EQ(camp->Defence(), 10);
    EXPECT_EQ(camp->GetStrength(), 5);
    camp->level = -3;
    EXPECT_EQ(camp->GetStrength(), 5);

    // With two parties out a raider goes one cycle in four; with three, nothing.
    AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(5, 5));
    int raiders = 0;
    for (int cycle = 0; cycle < 400; ++cycle) {
        camp->level = 24;
        camp->UpdateMonthly();
        if (game.units.size() == 3) {
            EXPECT_EQ(game.units.back()->kind, UNIT_RAIDER);
            EXPECT_GE(game.units.back()->size, 2);
            EXPECT_LE(game.units.back()->size, 15);
            ++raiders;
            game.units.pop_back();
        }
    }
    EXPECT_GT(raiders, 60);
    EXPECT_LT(raiders, 140);
    AddUnit(BANDIT_OWNER, UNIT_RAIDER, Centre(5, 5));
    for (int cycle = 0; cycle < 20; ++cycle) {
        camp->level = 24;
        camp->UpdateMonthly();
    }
    EXPECT_EQ(game.units.size(), 3u);
    // Below 25 months nothing is sent.
    camp->level = 3;
    camp->UpdateMonthly();
    EXPECT_EQ(camp->level, 4);
}

TEST_F(UnitWorld, ArmiesStandByAndReturnWhenBeaten) {
    Desert(10, 10);
    Unit* army = AddUnit(0, UNIT_ARMY, Centre(2, 2));
    army->position = Centre(7, 7);
    army->state = UNIT_GOING;
    army->Step();
    EXPECT_EQ(army->state, UNIT_GOING);
    army->strength = 0.0f;
    army->Step();
    EXPECT_EQ(army->position, army->home);
    EXPECT_EQ(army->state, UNIT_IDLE);
}

} // namespace
