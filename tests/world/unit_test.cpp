// Units: the model, the daily step frame, movement and speeds, paths, sight and the save record.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "unit_fixture.h"

#include "core/sarc.h"
#include "world/battle.h"
#include "missions/tech_tree.h"
#include "world/player.h"

namespace {

using unittest::UnitWorld;

float Dist(WorldPos a, WorldPos b) { return std::hypot(a.x - b.x, a.y - b.y); }

// RefinePath puts a midpoint between neighbouring points, so n points become 2n - 1, while
// SmoothPath moves inner points only. Paths of one or two points have no inner point to move, and
// an empty path must stay empty. The two ends must survive both calls because they are where the
// unit sets out and arrives.
TEST(UnitPaths, RefineAndSmoothKeepTheEnds) {
    std::vector<WorldPos> one{{3, 4}};
    Unit::RefinePath(one);
    Unit::SmoothPath(one);
    EXPECT_EQ(one, (std::vector<WorldPos>{{3, 4}}));

    std::vector<WorldPos> two{{0, 0}, {4, 2}};
    Unit::SmoothPath(two);
    EXPECT_EQ(two, (std::vector<WorldPos>{{0, 0}, {4, 2}}));
    Unit::RefinePath(two);
    EXPECT_EQ(two, (std::vector<WorldPos>{{0, 0}, {2, 1}, {4, 2}}));

    // Each inner point from the copy: (previous + 2 x point + next) / 4.
    std::vector<WorldPos> bend{{0, 0}, {4, 0}, {4, 4}, {8, 4}};
    // The point (4,0) becomes ((0+8+4)/4, (0+0+4)/4) = (3,1) and (4,4) becomes (5,3). Smoothing in
    // place would feed the new (3,1) into the second sum and give (4.75,3.25) instead.
    Unit::SmoothPath(bend);
    EXPECT_EQ(bend, (std::vector<WorldPos>{{0, 0}, {3, 1}, {5, 3}, {8, 4}}));

    std::vector<WorldPos> empty;
    Unit::RefinePath(empty);
    Unit::SmoothPath(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(UnitWorld, HumanPathsAreRefinedTwiceAndComputerPathsOnce) {
    Desert(12, 3);
    // The route search gives the six cell centres from (0,1) to (5,1) ending on the goal itself.
    std::vector<int> waypoints{CellAt(0, 1), CellAt(5, 1)};
    Unit human, rival;
    human.Init(0, UNIT_SCOUT, Centre(0, 1));
    rival.Init(3, UNIT_SCOUT, Centre(0, 1));
    std::vector<WorldPos> a, b;
    human.BuildPath(a, waypoints);
    rival.BuildPath(b, waypoints);
    EXPECT_EQ(b.size(), 11u); // 6 -> 11
    EXPECT_EQ(a.size(), 21u); // 6 -> 11 -> 21
    EXPECT_EQ(a.front(), Centre(0, 1));
    EXPECT_EQ(a.back(), Centre(5, 1));
    // Two legs meet on the junction twice.
    rival.BuildPath(b, {CellAt(0, 1), CellAt(3, 1), CellAt(5, 1)});
    // The first leg gives 4 points and the second 3, so 7 with the junction doubled, and one
    // refinement makes 13. The vector still held 11 points from the earlier call, so the size also
    // shows that BuildPath replaces the old contents.
    EXPECT_EQ(b.size(), 2u * 7u - 1u);
}

TEST_F(UnitWorld, SpeedByKindTerrainAndEngageTimer) {
    Terrain({".fM"});
    struct Case {
        int kind, x, state, timer;
        float speed;
    };
    // The x column picks the cell from the row above: 0 desert, 1 foothills, 2 mountain. A
    // positive timer doubles the speed of an attacking patrol, 0.15 to 0.3, but changes nothing
    // for a patrol that is merely going or for an attacking caravan. The negative timer slows the
    // fleeing bandit to three quarters, 0.2 to 0.15.
    const Case cases[] = {
        {UNIT_SCOUT, 0, UNIT_IDLE, 0, 0.1f},
        {UNIT_SCOUT, 1, UNIT_IDLE, 0, 0.2f},
        {UNIT_SCOUT, 2, UNIT_IDLE, 0, 0.2f / 3},
        {UNIT_PATROL, 0, UNIT_IDLE, 0, 0.15f},
        {UNIT_BANDIT, 0, UNIT_IDLE, 0, 0.2f},
        {UNIT_BANDIT, 1, UNIT_IDLE, 0, 0.1f},
        {UNIT_BANDIT, 2, UNIT_IDLE, 0, 0.1f},
        {UNIT_PATROL, 0, UNIT_ATTACKING_UNIT, 5, 0.3f},
        {UNIT_BANDIT, 0, UNIT_FLEEING, -3, 0.15f},
        {UNIT_PATROL, 0, UNIT_GOING, 5, 0.15f},
        {UNIT_CARAVAN, 0, UNIT_ATTACKING_UNIT, 5, 0.1f},
    };
    for (const Case& c : cases) {
        Unit u;
        u.Init(3, c.kind, Centre(c.x, 0));
        u.state = c.state;
        u.engageTimer = c.timer;
        EXPECT_NEAR(u.SpeedAt(u.position), c.speed, 1e-6) << c.kind << " on " << c.x;
    }
}

// Frames of every speed level split a day differently; a unit walking open desert must end up
// where it would with whole-day steps.
TEST_F(UnitWorld, MovementDoesNotDependOnTheSpeedLevel) {
    Desert(40, 10);
    std::vector<WorldPos> ends;
    // The frame lengths come to 1, 0.125, about 0.0417 and 0.625 days, so the same 60 days take
    // between 60 and about 1440 calls of Move.
    for (float perFrame : {1.0f, 0.25f / 60.0f * 0.5f * 60.0f, 2.5f / 60.0f, 0.625f}) {
        Unit u;
        u.Init(3, UNIT_SCOUT, Centre(2, 5));
        u.goalPoint = Centre(38, 5);
        u.state = UNIT_GOING;
        float left = 60.0f;
        // The last step is cut to what is left, so no run walks longer than 60 days. The small
        // floor stops rounding residue from adding one more step.
        while (left > 1e-6f) {
            const float d = std::min(perFrame, left);
            u.Move(d);
            left -= d;
        }
        ends.push_back(u.position);
    }
    for (const WorldPos& p : ends) {
        // A scout covers 0.1 a day on desert, so 60 days make 6. The goal is 36 columns off, so
        // the runs are compared in mid-walk, where arriving cannot hide a difference.
        EXPECT_NEAR(p.x, Centre(2, 5).x + 6.0f, 2e-3f);
        EXPECT_NEAR(p.y, Centre(2, 5).y, 1e-4f);
    }
}

TEST_F(UnitWorld, StepFrameTimersMoraleAndBattles) {
    Desert(10, 10);
    Unit* u = AddUnit(BANDIT_OWNER, UNIT_EXPLORER, Centre(5, 5));
    u->home = Centre(1, 1);
    u->engageTimer = 2;
    u->camels = 10.0f;
    u->Step();
    EXPECT_EQ(u->engageTimer, -45); // 2 -> 1 -> a slow spell at once
    // One step costs a herd of 10 about 0.0034 of a camel; the tolerance is far smaller than that,
    // so a skipped loss would fail here.
    EXPECT_NEAR(u->camels, 9.99658f, 1e-4f);

    // An attacking patrol gets its burst; a caravan never does.
    Unit* p = AddUnit(3, UNIT_PATROL, Centre(5, 5));
    // Home has to lie elsewhere: a unit standing at its home gains morale in Step, as the last
    // patrol in this test does, and the small loss checked below would not appear.
    p->home = Centre(1, 1);
    p->state = UNIT_ATTACKING_UNIT;
    p->delay = 3;
    p->target = u;
    p->Step();
    EXPECT_EQ(p->engageTimer, 10);
    EXPECT_FLOAT_EQ(p->morale, 0.9975f); // away from home

    // In battle a unit neither steps nor moves, but it is seen less and less.
    u->battleCount = 1;
    u->state = UNIT_GOING;
    u->goalPoint = Centre(8, 8);
    u->delay = 4;
    const WorldPos before = u->position;
    u->daysSinceSeen = 0.0f;
    u->Step();
    u->Move(1.0f);
    // Outside battle Step counts the delay down and Move heads for goalPoint, so both values
    // staying put show that a battleCount above zero holds the unit in both calls.
    EXPECT_EQ(u->delay, 4);
    EXPECT_EQ(u->position, before);
    EXPECT_FLOAT_EQ(u->daysSinceSeen, 1.0f);

    // At home morale recovers and the retreat ends.
    Unit* h = AddUnit(3, UNIT_PATROL, Centre(2, 2));
    h->morale = 0.5f;
    h->retreating = true;
    // Being at home ends the retreat even for a unit that enters the step with no strength.
    h->strength = 0.0f;
    h->Step();
    EXPECT_FLOAT_EQ(h->morale, 0.55f);
    EXPECT_FALSE(h->retreating);
}

TEST_F(UnitWorld, AFleeingUnitRunsAwayFromItsTargetNotTowardsTheOrigin) {
    Desert(40, 40);
    Unit* hunter = AddUnit(3, UNIT_PATROL, Centre(20, 20));
    // The bandit stands one column to the right of the hunter, so fleeing means a growing x, while
    // heading for the origin would shrink it. Only the bandit is moved, which keeps the direction
    // away from the hunter fixed for the whole loop.
    Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(21, 20));
    bandit->state = UNIT_FLEEING;
    bandit->target = hunter;
    const float start = bandit->position.x;
    for (int i = 0; i < 10; ++i) bandit->Move(1.0f);
    EXPECT_GT(bandit->position.x, start + 0.9f); // ten days at 0.1 a day, all away
    // Without a target it gives up.
    bandit->target = nullptr;
    bandit->Move(1.0f);
    EXPECT_EQ(bandit->state, UNIT_IDLE);
}

TEST_F(UnitWorld, AttackersStartBattlesOnArrival) {
    Desert(20, 10);
    Unit* patrol = AddUnit(3, UNIT_PATROL, Centre(5, 5));
    Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(5, 5));
    bandit->position.x += 0.15f;
    patrol->state = UNIT_ATTACKING_UNIT;
    patrol->target = bandit;
    // In a hundredth of a day the patrol covers at most 0.003, far less than the 0.15 gap. The
    // battle therefore starts because the target is within reach, not because the two positions
    // meet.
    patrol->Move(0.01f);
    // This must be an ASSERT, since front() on an empty list is undefined. The casts below are
    // unchecked and rely on both sides of this battle being units.
    ASSERT_EQ(game.battles[1].size(), 1u);
    EXPECT_EQ(patrol->battleCount, 1);
    EXPECT_EQ(bandit->battleCount, 1);
    const Battle* b = game.battles[1].front();
    EXPECT_EQ(static_cast<const CombatantUnit*>(b->attacker)->unit, patrol);
    EXPECT_EQ(static_cast<const CombatantUnit*>(b->defender)->unit, bandit);

    // A raider reaching a camp fights the camp at its strength.
    Camp* camp = PlaceCamp(10, 5, 12);
    Unit* raider = AddUnit(3, UNIT_RAIDER, Centre(10, 5));
    raider->home = Centre(1, 1);
    // An attack on a location carries a point instead of a target pointer; what stands on that
    // cell is looked up on arrival. Here that is the camp, which becomes the defender.
    raider->targetPoint = Centre(10, 5);
    raider->state = UNIT_ATTACKING_LOCATION;
    raider->Move(0.01f);
    ASSERT_EQ(game.battles[1].size(), 2u);
    const auto* side = static_cast<const CombatantCamp*>(game.battles[1].back()->defender);
    EXPECT_EQ(side->camp, camp);
    EXPECT_EQ(side->strength, 17);

    // A target cell with nothing on it ends the attack.
    Unit* lost = AddUnit(3, UNIT_RAIDER, Centre(15, 5));
    lost->home = Centre(1, 1);
    lost->targetPoint = Centre(15, 5);
    lost->state = UNIT_ATTACKING_LOCATION;
    lost->Move(0.01f);
    EXPECT_EQ(lost->state, UNIT_IDLE);
}

TEST_F(UnitWorld, FollowingAPathWalksToItsEndAndBack) {
    Desert(20, 5);
    Unit* u = AddUnit(3, UNIT_SETTLER, Centre(2, 2));
    u->destination = Centre(12, 2);
    // The route is planned once, from home to destination, before the state changes to following
    // it. The outbound flag alone then decides the direction in which the stored path is walked.
    u->PlanRoute(u->home, u->destination);
    u->outbound = true;
    u->state = UNIT_FOLLOWING_PATH;
    // The limit of 220 days ends the loop if the unit gets stuck, so the test fails on the
    // expectation below instead of hanging.
    for (int d = 0; d < 220 && Dist(u->position, u->destination) > 0.2f; ++d) u->Move(1.0f);
    EXPECT_LT(Dist(u->position, u->destination), 0.2f);
    u->outbound = false;
    for (int d = 0; d < 220 && !u->AtHome(); ++d) u->Move(1.0f);
    EXPECT_TRUE(u->AtHome());
}

TEST_F(UnitWorld, SightingWindowAndExploration) {
    EXPECT_FLOAT_EQ(UnitSightingWindow(), 3.0f);
    Terrain({"x..", "..."});
    // With every flag cleared first, an explored flag found later can only come from Move. The
    // moves are short enough to keep the unit within the cell being checked.
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags = 0;
    // Off the land the human's unit walks on but explores nothing.
    Unit* u = AddUnit(0, UNIT_PATROL, Centre(0, 0));
    u->state = UNIT_GOING;
    u->goalPoint = Centre(2, 0);
    u->Move(0.1f);
    EXPECT_FALSE(map->Cell(CellAt(0, 0)).flags & CELL_EXPLORED);
    u->position = Centre(1, 0);
    u->Move(0.1f);
    EXPECT_TRUE(map->Cell(CellAt(1, 0)).flags & CELL_EXPLORED);
}

// The upgrades the units read: sight (node 26), the human caravans' speed (31) and the bandits'
// reach for the human's units (22).
class UpgradedTree : public TechTree {
public:
    // Bonuses are added and factors multiplied, so nodes without an upgrade answer 0 and 1, the
    // values that change nothing.
    float LevelBonus(int node) const override { return node == 26 ? 0.5f : 0.0f; }
    float Factor(int id) const override { return id == 31 ? 1.5f : (id == 22 ? 2.0f : 1.0f); }
};

TEST_F(UnitWorld, UpgradesStretchSightSpeedAndReach) {
    Desert(20, 10);
    UpgradedTree tree;
    TechTree* before = GetTechTree();
    // The tree is a local object behind a global pointer, so the old pointer must be put back
    // before this function ends, or later tests would read a destroyed tree. The checks in between
    // are EXPECTs, which do not return early and skip that.
    SetTechTree(&tree);
    EXPECT_FLOAT_EQ(UnitSightingWindow(), 0.5f * 87.0f + 3.0f);
    Unit mine, theirs;
    mine.Init(0, UNIT_CARAVAN, Centre(5, 5));
    theirs.Init(3, UNIT_CARAVAN, Centre(5, 5));
    EXPECT_FLOAT_EQ(mine.SpeedAt(mine.position), 0.15f);
    EXPECT_FLOAT_EQ(theirs.SpeedAt(theirs.position), 0.1f);
    // A bandit sees the human's caravan 4 away (reach 5), not the computer's.
    Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(5, 5));
    Unit* human = AddUnit(0, UNIT_CARAVAN, Centre(5, 5));
    Unit* rival = AddUnit(3, UNIT_CARAVAN, Centre(5, 5));
    // The doubled reach of 5 means 2.5 without the upgrade. At 4 away on either side, the human's
    // caravan is inside the stretched reach and the computer's is outside the plain one.
    human->position.x += 4.0f;
    rival->position.x -= 4.0f;
    float share = 0;
    Unit* patrol = nullptr;
    Unit* caravan = nullptr;
    bandit->ScanForBanditTargets(&share, &patrol, &caravan);
    EXPECT_EQ(caravan, human);
    SetTechTree(before);
}

TEST(UnitFaction, CanAttackByRelation) {
    Game game;
    game.CreatePlayers();
    // The two sides hold different stances on purpose: 0 is neutral towards 3 while 3 is hostile
    // to 0. A check that read only the first argument's stance would answer differently in the two
    // directions.
    game.players[0]->relations[3] = RELATION_NEUTRAL;
    game.players[3]->relations[0] = RELATION_HOSTILE;
    game.players[2]->relations[4] = RELATION_TRUCE;
    game.players[4]->relations[2] = RELATION_ALLIANCE;
    EXPECT_TRUE(CanAttackFaction(0, BANDIT_OWNER));
    EXPECT_TRUE(CanAttackFaction(0, 3)); // either side's stance counts
    EXPECT_TRUE(CanAttackFaction(3, 0));
    EXPECT_FALSE(CanAttackFaction(2, 4));
    EXPECT_FALSE(CanAttackFaction(BANDIT_OWNER, 0)); // bandits have no player
}

TEST_F(UnitWorld, RecordRoundTripsAndRefusesADamagedPath) {
    Desert(10, 10);
    Unit* target = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(3, 3));
    Unit u;
    u.Init(0, UNIT_CARAVAN, Centre(1, 1));
    u.morale = 0.5f;
    u.state = UNIT_FOLLOWING_PATH;
    u.delay = 3;
    u.engageTimer = -7;
    u.destination = Centre(6, 6);
    u.camels = 4.5f;
    u.camelsWanted = 6;
    u.size = 12;
    u.strength = 8.5f;
    u.wait = 9;
    u.outbound = true;
    u.retreating = true;
    u.reportAtHome = "home report";
    u.reportAtDestination = "far report";
    u.PlanRoute(u.home, u.destination);
    u.pathIndex = 3;
    u.target = target;
    u.age = 33.0f;
    // The target is registered before the unit that refers to it. Loading repeats the same order
    // with a dummy in its place, so the saved reference resolves to the dummy.
    const auto bytes = econtest::SaveBytes([&](SArc& a) {
        a.SerializeSelf(target);
        u.Serialize(a);
    });
    Unit loaded;
    auto in = SArc::ForMemoryLoad(bytes);
    Unit dummy;
    in->SerializeSelf(&dummy);
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    // Pointers are restored in a second pass, once the objects they may refer to have been
    // registered.
    in->SetFixUp(true);
    loaded.SerializeReferences(*in);
    EXPECT_EQ(loaded.target, &dummy);
    EXPECT_EQ(loaded.path, u.path);
    EXPECT_EQ(loaded.pathIndex, 3);
    EXPECT_EQ(loaded.camelsWanted, 6);
    EXPECT_FLOAT_EQ(loaded.camels, 4.5f);
    EXPECT_EQ(loaded.reportAtHome, "home report");
    EXPECT_EQ(loaded.engageTimer, -7);
    EXPECT_TRUE(loaded.retreating && loaded.outbound);
    EXPECT_FLOAT_EQ(loaded.age, 33.0f);
    // Saving the loaded unit again must give identical bytes, which also covers fields not
    // compared above, such as wait, size and strength.
    EXPECT_EQ(econtest::SaveBytes([&](SArc& a) {
                  a.SerializeSelf(&dummy);
                  loaded.Serialize(a);
              }),
              bytes);

    // A count beyond any path fails the load instead of allocating it.
    const size_t countAt = 4 + 4 * 7 + 8 * 5 + 4 + 16 + 1 + 4 + 4 * 7 + 1 + 4 + 11 + 4 + 10 + 4;
    std::vector<uint8_t> bad = bytes;
    // The offset comes to 159. Its terms 4 + 11 and 4 + 10 are the two report texts with their
    // lengths, so changing those strings or the fields saved before the path moves it. This is the
    // high byte of the count, so 0x7F asks for over two billion points.
    bad[countAt + 3] = 0x7F;
    Unit broken;
    auto badIn = SArc::ForMemoryLoad(bad);
    badIn->SerializeSelf(&dummy);
    broken.Serialize(*badIn);
    EXPECT_TRUE(badIn->Failed());
    // A refused path leaves the unit with no points and index -1, not with a partly filled path.
    EXPECT_TRUE(broken.path.empty());
    EXPECT_EQ(broken.pathIndex, -1);
}

} // namespace
