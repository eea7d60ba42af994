// The crowd of walkers: how many walk for a town's population, who follows whom, and that at
// every game speed walkers keep to their legs and followers to their leaders.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/random.h"
#include "economy/economy_fixture.h"
#include "economy/population.h"
#include "economy/town.h"
#include "render/peep_crowd.h"
#include "world/game.h"

namespace {

class Crowd : public ::testing::Test {
protected:
    Crowd() {
        game.CreatePlayers();
        town = new Town;
        town->Owner = 0;
        town->cell = 12;
        town->RaiseLevel(TownLevelTown);
        game.towns.push_back(std::unique_ptr<Town>(town));
        game.currentTown = 0;
        game.selectedCell = 12;
        CosmeticSrand(31);
    }
    void People(int n) {
        for (int c = 0; c < 4; ++c) town->GetPopulation(c)->count = 0.0f;
        town->GetPopulation(PopCitizens)->count = float(n);
    }
    static float FromCentre(const Vec3& p) {
        const Vec3 c = CPeepCrowd::Centre();
        return std::hypot(p.x - c.x, p.y - c.y);
    }

    econtest::Tables tables;
    Game game;
    Town* town = nullptr;
    CPeepCrowd crowd;
};

TEST_F(Crowd, HalfThePopulationWalksAtMost1024) {
    const struct {
        int people, walkers;
    } cases[] = {{3000, 1024}, {7, 3}, {1, 0}, {0, 0}, {2048, 1024}, {401, 200}};
    for (const auto& c : cases) {
        People(c.people);
        crowd.Update(0.01f);
        EXPECT_EQ(crowd.Count(), c.walkers) << c.people << " people";
    }
    // Leaving the town (no town viewed) empties the crowd; Clear does too.
    People(100);
    crowd.Update(0.01f);
    EXPECT_EQ(crowd.Count(), 50);
    game.selectedCell = 13;
    crowd.Update(0.01f);
    EXPECT_EQ(crowd.Count(), 0);
    game.selectedCell = 12;
    crowd.Update(0.01f);
    crowd.Clear();
    EXPECT_EQ(crowd.Count(), 0);
}

TEST_F(Crowd, NobodyMovesWhileThePauseHolds) {
    People(400);
    crowd.Update(0.1f);
    std::vector<Vec3> before;
    for (int i = 0; i < crowd.Count(); ++i) before.push_back(crowd.At(i).position);
    for (int t = 0; t < 10; ++t) crowd.Update(0.0f);
    for (int i = 0; i < crowd.Count(); ++i) ASSERT_EQ(crowd.At(i).position, before[size_t(i)]);
}

TEST_F(Crowd, FiguresComeFromTheSevenFigureCells) {
    People(2048);
    crowd.Update(0.0f);
    EXPECT_FALSE(crowd.At(0).follower) << "the first walker leads";
    int followers = 0;
    for (int i = 0; i < crowd.Count(); ++i) {
        const Walker& w = crowd.At(i);
        followers += w.follower;
        EXPECT_FALSE(w.u == 0.75f && w.v == 0.0f) << "the shadow's cell is no figure";
        EXPECT_TRUE(w.u == 0.0f || w.u == 0.25f || w.u == 0.5f || w.u == 0.75f);
        EXPECT_TRUE(w.v == 0.0f || w.v == 0.5f);
    }
    EXPECT_GT(followers, 1024 / 5);
    EXPECT_LT(followers, 1024 / 2);
}

// Day steps per tick of the four speed levels (half a frame's game days, at most one day).
TEST_F(Crowd, EverySpeedKeepsWalkersOnTheirLegsAndFollowersBehindTheirLeaders) {
    for (const float days : {0.0042f, 0.042f, 0.625f, 1.0f}) {
        SCOPED_TRACE(days);
        crowd.Clear();
        People(400);
        const int ticks = int(60.0f / days);
        for (int t = 0; t < ticks; ++t) {
            crowd.Update(days);
            for (int i = 0; i < crowd.Count(); ++i) {
                const Walker& w = crowd.At(i);
                if (!w.follower) {
                    ASSERT_LE(FromCentre(w.target), 36.001f) << i;
                }
                ASSERT_TRUE(std::isfinite(w.position.x) && std::isfinite(w.position.y));
            }
        }
        for (int i = 1; i < crowd.Count(); ++i) {
            const Walker& w = crowd.At(i);
            if (!w.follower) {
                // Sixty days on, every leader walks inside the walking area.
                EXPECT_LE(FromCentre(w.position), 36.5f) << i;
                continue;
            }
            const Vec3 wanted = crowd.At(i - 1).position + w.target;
            EXPECT_LT(std::hypot(w.position.x - wanted.x, w.position.y - wanted.y), 1.0f)
                << "follower " << i << " keeps to its leader";
        }
    }
}

// At the highest speed a follower's easing reaches its goal in one tick and stays there: it never
// swings to the far side of its leader and back.
TEST_F(Crowd, AFollowerAtTheHighestSpeedLandsOnItsPlace) {
    People(400);
    for (int t = 0; t < 20; ++t) crowd.Update(1.0f);
    int checked = 0;
    for (int i = 1; i < crowd.Count(); ++i) {
        const Walker& w = crowd.At(i);
        if (!w.follower) continue;
        const Vec3 wanted = crowd.At(i - 1).position + w.target;
        EXPECT_NEAR(w.position.x, wanted.x, 1e-3f) << i;
        EXPECT_NEAR(w.position.y, wanted.y, 1e-3f) << i;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

} // namespace
