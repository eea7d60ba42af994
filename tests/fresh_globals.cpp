// Linked into every test program: each test starts from a fresh copy of the game's shared state
// that outlives a test, so a program run whole behaves as each test run alone (ctest runs each
// suite in a process of its own).
//
// The land grid is that state: building land also makes it the ground towns place buildings on, so
// a test that showed a location view would move every later test's buildings onto its hills.
//
// The generators are that state too: each test starts from their first state, and the seed the
// game would take from the clock is pinned, so a playthrough replays the same on every run.
//
// The game clock outlives a test too, and so does the smoke of the menu pages, which would drift on
// from where the last test left it. The mission being played and the statistics do not: they
// belong to the Game, which a test makes afresh.
//
// This is the one list: a fixture sets what its tests need and leaves the restoring to it, at the
// start and at the end of every test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/random.h"
#include "render/land_grid.h"
#include "ui/menu.h"
#include "world/game_clock.h"

namespace {

// KELV_TEST_SEED=n runs the tests on another pinned seed, to check that a playthrough does not
// hang on one lucky draw.
uint32_t PinnedClockSeed() {
    const char* seed = std::getenv("KELV_TEST_SEED");
    return seed && *seed ? uint32_t(std::strtoul(seed, nullptr, 10)) : 20261217u;
}

void RestoreGlobals() {
    ResetLandGrid();
    GameSrand(1);
    CosmeticSrand(1);
    FixClockSeed(PinnedClockSeed());
    ResetGameClockState();
    ForgetMenuSmoke();
}

class FreshGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { RestoreGlobals(); }
    void OnTestEnd(const ::testing::TestInfo&) override { RestoreGlobals(); }
};

// gtest owns the listener once appended.
[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
    return true;
}();

} // namespace
