/*
 * Loads small text layouts through Game::LoadMapLayout and checks the towns placed, the result
 * returned and the errors reported. The fixture redirects the loc folder to a temporary folder for
 * one test and restores it afterwards. Load writes the text, runs the loader with stderr captured
 * and keeps that output in messages. Repeated loads within a test share one game and one map, so
 * what an earlier load placed can affect a later one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/pak_file.h"
#include "economy/economy_fixture.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/render_map.h"
#include "world/game.h"
#include "world/player.h"
#include "world/sector.h"
#include "world_fixture.h"

namespace {

// Layout files written below a loc/ folder of their own, on a 40 x 40 map of foothills.
class MapLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before PakSetLocFolder replaces it, so that TearDown can hand the old folder back
        // to later tests.
        oldLoc = PakLocFolder();
        dir = std::filesystem::temp_directory_path() /
              ("kelv-layout-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "outlines");
        PakSetLocFolder(dir.string());
        game.CreatePlayers();
        map = GetRenderMap();
        map->SetSize(40, 40);
        for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).terrain = TERRAIN_FOOTHILLS;
        map->RebuildVertexGrid();
    }
    void TearDown() override {
        PakSetLocFolder(oldLoc);
        std::filesystem::remove_all(dir);
    }
    // Loads the text as a layout file; the stderr text comes back in messages.
    bool Load(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the loader opens it. Binary mode keeps the \r\n and \n endings as given. The name is
        // lower case here but mixed case in the load call, so the lookup has to bridge the
        // difference on a case-sensitive file system.
        std::ofstream(dir / "outlines" / "test.txt", std::ios::binary) << text;
        testing::internal::CaptureStderr();
        const bool ok = game.LoadMapLayout("Outlines/Test.txt");
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }

    econtest::Tables tables;
    Game game;
    CRenderMap* map = nullptr;
    std::filesystem::path dir;
    std::string oldLoc;
    std::string messages;
};

TEST_F(MapLayoutTest, EveryKeyword) {
    // Settlements before the Faction line go to the human; those after it go to that faction. Name
    // and Buildings apply to the settlement founded last.
    ASSERT_TRUE(
        Load("Town 1234\r\n"
             "Name Harrow  Wells of Dust\r\n"
             "Buildings 3, 3 and 7\r\n"
             "\r\n"
             "Faction 1\n"
             "Camp 300\n"
             "Name Outpost\n"
             "town 500\n"
             "Note anything else is ignored\n"))
        << messages;
    ASSERT_EQ(game.towns.size(), 2u);
    const Town* home = map->TownAt(1234);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Owner, 0);
    EXPECT_EQ(home->Level, TownLevelTown);
    EXPECT_EQ(home->Name, "Harrow  Wells of Dust"); // the rest of the line, spaces kept
    EXPECT_EQ(home->CountBuildingsOfType(3), 2);
    EXPECT_EQ(home->CountBuildingsOfType(7), 1);
    // The human's territory is explored and surveyed at once.
    EXPECT_TRUE(map->Cell(1235).flags & CELL_EXPLORED);
    EXPECT_TRUE(map->Cell(1235).flags & CELL_SURVEYED);

    const Town* rival = map->TownAt(300);
    ASSERT_NE(rival, nullptr);
    // The faction number is not the player index: Faction 1 founds for player 3.
    EXPECT_EQ(rival->Owner, 3);
    EXPECT_EQ(rival->Level, TownLevelCamp);
    EXPECT_EQ(rival->Name, "Outpost");
    EXPECT_FALSE(map->Cell(301).flags & CELL_EXPLORED);
    EXPECT_EQ(map->TownAt(500), nullptr); // keywords are case-sensitive
}

TEST_F(MapLayoutTest, BadLinesAreReportedAndSkipped) {
    const struct {
        const char* why;
        const char* line;
        const char* reported;
    } cases[] = {
        {"a name before any settlement", "Name Early", "before any settlement"},
        {"buildings before any settlement", "Buildings 1", "before any settlement"},
        {"a faction beyond the players", "Faction 5", "no computer faction"},
        {"a faction without a number", "Faction -", "no computer faction"},
        {"a cell off the map", "Town 99999", "no cell"},
        {"a number beyond any int", "Camp 99999999999999", "no cell"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Load(c.line)) << c.why;
        EXPECT_NE(messages.find(c.reported), std::string::npos) << c.why << ": " << messages;
        EXPECT_NE(messages.find("Outlines/Test.txt:1"), std::string::npos) << messages;
        EXPECT_TRUE(game.towns.empty()) << c.why;
    }

    // A building outside the table skips its whole line; a failed founding keeps the last town.
    EXPECT_FALSE(Load("Camp 100\nBuildings 1, 999\nCamp 101\nName Kept\nBuildings 1\n"));
    ASSERT_EQ(game.towns.size(), 1u);
    EXPECT_NE(messages.find(":2: no building 999"), std::string::npos) << messages;
    EXPECT_NE(messages.find(":3: cannot found"), std::string::npos) << messages;
    const Town* town = map->TownAt(100);
    EXPECT_EQ(town->Name, "Kept");
    // One and not two: the line with 999 was dropped whole, including its valid building 1. The
    // refused Camp 101 left camp 100 current, so the name and the second Buildings line went
    // there.
    EXPECT_EQ(town->CountBuildingsOfType(1), 1);

    // A missing file places nothing.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game.LoadMapLayout("Outlines/Missing.txt"));
    testing::internal::GetCapturedStderr();
}

TEST_F(MapLayoutTest, NumbersAreDecimal) {
    // A leading zero does not make the number octal: 0100 is cell 100, not 64.
    ASSERT_TRUE(Load("Camp 0100\n")) << messages;
    EXPECT_NE(map->TownAt(100), nullptr);
    EXPECT_EQ(map->TownAt(64), nullptr);
}

} // namespace
