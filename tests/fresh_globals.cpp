// Linked into every test program: each test starts from a fresh copy of the game's shared state
// that outlives a test, so a program run whole behaves as each test run alone (ctest runs them
// apart).
//
// The land grid is that state: building land also makes it the ground towns place buildings on, so
// a test that showed a location view would move every later test's buildings onto its hills.
#include <gtest/gtest.h>

#include "render/land_grid.h"

namespace {

class FreshGlobals : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetLandGrid(); }
};

// gtest owns the listener once appended.
[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobals);
    return true;
}();

} // namespace
