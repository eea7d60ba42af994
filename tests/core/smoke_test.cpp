/*
 * Passes without testing anything, so it shows only that the test program builds and starts.
 */
#include <gtest/gtest.h>

TEST(Build, TestProgramsRun) { SUCCEED(); }
