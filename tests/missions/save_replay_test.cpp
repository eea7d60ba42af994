// A saved game is the game that was saved: loaded, it plays on day by day exactly as the game
// that was never saved. And a game started again in the same run of the program is the game
// started the first time: nothing of an earlier game leaks into the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "core/random.h"
#include "core/user_path.h"
#include "economy/building_type.h"
#include "missions/conquest_moves.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/world_digest.h"
#include "render/land_grid.h"
#include "world/game_save.h"
#include "world/word_library.h"
#include "economy/site_ground.h"

namespace {

using namespace missiontest;

// Mission 10 on the shipped data, set going: the rival's cheapest town stirred into revolt (war),
// barracks there whose patrols march on the rival's towns, the rival's own patrols and caravans
// about. False when no revolt succeeded.
bool StartThievesWar(ScriptedPlayer& p) {
    if (!p.Start(10)) return false;
    BorrowAll(p);
    for (int act = 0; act < 2; ++act) {
        while (p.game->diplomacy.cooldown > 0) p.Days(1);
        int cheapest = -1;
        for (int cell : TownsOf(p, 2))
            if (cheapest < 0 || RevoltPrice(p.TownAt(cell)) < RevoltPrice(p.TownAt(cheapest)))
                cheapest = cell;
        if (InciteRevolt(p, cheapest).find("The Revolt is a Success!") == std::string::npos)
            continue;
        p.EnterTown(cheapest);
        BuildAll(p, {BT_Well, BT_House, BT_House, BT_Baracks, BT_Baracks});
        for (const Town* t : p.game->towns)
            if (t->Owner == 2) {
                p.ClickCell(t->cell);
                p.hud->HidePopupMenu();
                p.Command(CMD_TARGET_TOWN, 0); // "Attack Town"
                break;
            }
        return true;
    }
    return false;
}

// The world's digest at the end of each of `days` frames of one day, and the saved bytes.
struct Course {
    std::vector<std::vector<std::string>> days;
    std::vector<std::string> bytes;
};

Course PlayOn(ScriptedPlayer& p, int days) {
    Course c;
    for (int d = 0; d < days; ++d) {
        p.PlayDays(1);
        c.days.push_back(WorldDigest(*p.game));
        c.bytes.push_back(SavedBytes(*p.game));
    }
    return c;
}

// The first day two courses part, with the first line that differs; "" when they are one.
std::string Parting(const Course& a, const Course& b) {
    for (size_t d = 0; d < a.days.size() && d < b.days.size(); ++d) {
        const std::string diff = FirstDifference(a.days[d], b.days[d]);
        if (!diff.empty()) return "day " + std::to_string(d + 1) + ", " + diff;
        if (a.bytes[d] != b.bytes[d]) {
            size_t at = 0;
            while (at < a.bytes[d].size() && at < b.bytes[d].size() &&
                   a.bytes[d][at] == b.bytes[d][at])
                ++at;
            return "day " + std::to_string(d + 1) + ", the saved games part at byte " +
                   std::to_string(at) + " of " + std::to_string(a.bytes[d].size());
        }
    }
    return a.days.size() == b.days.size() ? std::string() : "the courses differ in length";
}

class SaveReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout files come from the built pack, as in the game.
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    }
};

// The slot's file as the game wrote it.
std::string SlotFile(int slot) {
    std::ifstream in(UserDataPath(SaveSlotName(slot)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Saved in the middle of a war and played on; then the file loaded and played on again, either
// into the same game (which had moved on since) or into a game just started, before any mission,
// as by a player who quits and comes back: both courses are one, day by day, down to the saved
// bytes.
TEST_F(SaveReplay, ALoadedGameReplaysTheCourseOfTheGameThatWasSaved) {
    constexpr int kDays = 90;
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "loaded into a fresh game" : "loaded into the game that played on");
        GameSrand(1);
        Course straight, loaded;
        std::string file;
        PickRayInfo pointer;
        {
            ScriptedPlayer p;
            ASSERT_TRUE(StartThievesWar(p));
            p.PlayDays(40);
            ASSERT_GT(p.game->units.size(), 3u) << "units about";
            p.Command(CMD_SAVE_SLOT, 4);
            file = SlotFile(4);
            pointer = PickRay;
            straight = PlayOn(p, kDays);
            if (!fresh) {
                p.Command(CMD_LOAD_SLOT, 4);
                p.CloseMenu();
                loaded = PlayOn(p, kDays);
            }
        }
        if (fresh) {
            // What a new run of the program starts from.
            ResetLandGrid();
            GameSrand(1);
            ScriptedPlayer q;
            q.WinEarlierMissions(10); // the campaign profile, kept beside the saves
            const std::filesystem::path path = UserDataPath(SaveSlotName(4));
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << file;
            // The menu's frames ran before the player chose the slot: the clock has its reading.
            UpdateGameClock();
            PickRay = pointer; // and the pointer rests where it did
            q.Command(CMD_LOAD_SLOT, 4);
            q.CloseMenu();
            ASSERT_EQ(CurrentMissionIndex(), 10) << "the file loaded";
            loaded = PlayOn(q, kDays);
        }
        EXPECT_EQ(Parting(straight, loaded), "");
    }
}

// The same mission started twice in one run of the program plays the same course.
TEST_F(SaveReplay, AGameStartedAgainPlaysAsTheFirst) {
    Course runs[2];
    for (Course& run : runs) {
        GameSrand(1);
        ScriptedPlayer p;
        ASSERT_TRUE(StartThievesWar(p));
        run = PlayOn(p, 60);
    }
    EXPECT_EQ(Parting(runs[0], runs[1]), "");
}

// A mission started again from the chapter page of a game that went on for a while (without
// quitting) inherits nothing of it: not the land its towns built on, the envoy's wait, the
// diplomacy's numbers nor the place the names are picked from.
TEST_F(SaveReplay, AGameStartedAgainFromTheChapterPageInheritsNothingOfTheLast) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(10));
    const auto pool = p.game->diplomacy.pool;
    const int32_t names = WordLibrary::Get()->counter;
    ASSERT_TRUE(StartThievesWar(p)); // started again: a revolt, a town viewed, names drawn
    p.PlayDays(40);
    ASSERT_GT(p.game->diplomacy.cooldown, 0);
    ASSERT_EQ(&DefaultSiteGround(), GetLandGrid()) << "the viewed town's land is the ground";
    ASSERT_TRUE(p.Start(10));
    EXPECT_EQ(p.game->diplomacy.cooldown, 0);
    EXPECT_EQ(p.game->diplomacy.poolIndex, 0);
    EXPECT_EQ(p.game->diplomacy.pool, pool);
    EXPECT_EQ(WordLibrary::Get()->counter, names);
    EXPECT_NE(&DefaultSiteGround(), GetLandGrid()) << "flat ground until a place is viewed";
}

} // namespace
