// The saved game as a whole: its layout pinned by bytes, a golden tiny game, the exact round trip
// of a game holding every kind of object, damaged files that must leave the running game as it
// was, failing writes and a save killed at random moments. (A seeded run that saves and loads on
// its way is part of the seeded replays, tests/economy/money_replay_test.cpp.)

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/random.h"
#include "core/sarc.h"
#include "core/user_path.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/listeners.h"
#include "missions/scenario.h"
#include "render/camera.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "render/render_map.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_save.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/word_library.h"
#include "world/world_map.h"
#include "world/rich_game.h"

namespace fs = std::filesystem;

namespace {

int32_t I32At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

void PutI32(std::string& bytes, size_t offset, int32_t v) { std::memcpy(&bytes[offset], &v, 4); }

using richgame::LoadBytes;
using richgame::SaveBytes;

class SaveGame : public richgame::RichGameWorld {
protected:
    void BuildRichGame() { ASSERT_NO_FATAL_FAILURE(richgame::BuildRichGame(*game)); }
};

// --- layout

TEST_F(SaveGame, HeaderAndGameFieldsSitAtTheirOffsets) {
    game->buildCursor = 12;
    game->dayClock = 400.5;
    game->lastDay = 400;
    game->lastMonth = 13;
    game->lastYear = 1;
    game->startDay = 47;
    game->currentTown = -1;
    game->selectedCell = -1;
    game->cursorRotation = 3;
    game->chapterAct = 2;
    game->yearlyRandom = 4;
    game->hoverCellX = 5;
    game->hoverCellY = 6;
    game->hoverSiteX = 7;
    game->hoverSiteY = 8;
    game->missionState = MISSION_RUNNING;
    game->playSeconds = 0x0102030405ull;
    game->idleSeconds = 1.5f;
    const std::string bytes = SaveBytes(*game, "Desc");
    // version 105, "Desc", the date of day 400 ("11/2/1697"), then the fields.
    size_t at = 0;
    EXPECT_EQ(I32At(bytes, at), 105);
    EXPECT_EQ(I32At(bytes, at + 4), 4);
    EXPECT_EQ(bytes.substr(at + 8, 4), "Desc");
    at += 12;
    const int32_t dateLength = I32At(bytes, at);
    EXPECT_EQ(bytes.substr(at + 4, size_t(dateLength)), GetDateText());
    at += 4 + size_t(dateLength);
    const struct {
        size_t offset;
        int32_t value;
        const char* field;
    } ints[] = {
        {0, VIEW_WORLDMAP, "view mode"},
        {4, -1, "current town"},
        {8, -1, "selected cell"},
        {12, 12, "cursor"},
        {16, 3, "rotation"},
        {20, 2, "chapter act"},
        {24, 0, "reserved"},
        {28, 47, "start day"},
        {40, 400, "last day"},
        {44, 13, "last month"},
        {48, 1, "last year"},
        {52, 4, "yearly random"},
        {56, 5, "hover cell x"},
        {60, 6, "hover cell y"},
        {64, 7, "hover site x"},
        {68, 8, "hover site y"},
        {72, -1, "trade good"},
        {76, 0, "mission state"},
    };
    for (const auto& f : ints) EXPECT_EQ(I32At(bytes, at + f.offset), f.value) << f.field;
    double clock = 0;
    std::memcpy(&clock, bytes.data() + at + 32, 8);
    EXPECT_EQ(clock, 400.5);
    uint64_t seconds = 0;
    std::memcpy(&seconds, bytes.data() + at + 80, 8);
    EXPECT_EQ(seconds, 0x0102030405ull);
    float idle = 0;
    std::memcpy(&idle, bytes.data() + at + 88, 4);
    EXPECT_EQ(idle, 1.5f);
    // Item 23, the diplomacy record: cooldown, pool index, the count 64 and the pool.
    at += 92;
    EXPECT_EQ(I32At(bytes, at), game->diplomacy.cooldown);
    EXPECT_EQ(I32At(bytes, at + 4), game->diplomacy.poolIndex);
    EXPECT_EQ(I32At(bytes, at + 8), 64);
    EXPECT_EQ(I32At(bytes, at + 12), game->diplomacy.pool[0]);
    EXPECT_EQ(I32At(bytes, at + 12 + 63 * 4), game->diplomacy.pool[63]);
}

TEST_F(SaveGame, BattleRecordKeepsItsFieldOrder) {
    auto unit = std::make_unique<Unit>();
    Battle b;
    b.attacker = new CombatantUnit(unit.get());
    auto* sector = new CombatantSector(nullptr, true);
    sector->strength = 2; // a raid fights at a quarter of the defence
    b.defender = sector;
    b.frameCount = 9;
    b.state = BATTLE_RESOLVED;
    b.roundTimer = 0.5f;
    b.report = "ab";
    b.attacker->losses = 3;
    auto a = SArc::ForMemorySave();
    b.Serialize(*a);
    const std::string& bytes = a->Bytes();
    // frames, state, timer, report (4 + 2), the fixed 2, attacker: type, id, losses, unit id;
    // defender: type, id, losses, sector id (0), strength, raid.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 6 + 4 + 16 + 4 + 4 + 4 + 4 + 4 + 1);
    EXPECT_EQ(I32At(bytes, 0), 9);
    EXPECT_EQ(I32At(bytes, 4), BATTLE_RESOLVED);
    EXPECT_EQ(bytes.substr(16, 2), "ab");
    EXPECT_EQ(I32At(bytes, 18), 2);
    EXPECT_EQ(I32At(bytes, 22), SAVE_COMBATANT_UNIT);
    EXPECT_EQ(I32At(bytes, 30), 3);
    EXPECT_EQ(I32At(bytes, 38), SAVE_COMBATANT_SECTOR);
    EXPECT_EQ(I32At(bytes, 50), 0);
    EXPECT_EQ(I32At(bytes, 54), 2);
    EXPECT_EQ(bytes.back(), 1);
}

// --- golden tiny game

// A hand-built game: a 4 x 3 map, one human town with a tent, no units. Its file is kept beside
// the tests (and seeds the saved-game fuzz corpus); a change of the layout shows here first.
void BuildTinyGame(Game& game) {
    GameSrand(1);
    GetMapCam() = CMapCam{};
    GetMapCam().ResetView();
    CWorldMap* map = GetWorldMap();
    map->SetSize(4, 3);
    for (int i = 0; i < map->CellCount(); ++i) {
        map->Cell(i).terrain = TERRAIN_DESERT;
        map->Cell(i).flags = CELL_EXPLORED;
    }
    map->RebuildVertexGrid();
    game.CreatePlayers();
    ASSERT_TRUE(map->FoundTown(5, HUMAN_PLAYER, true));
    map->TownAt(5)->Name = "Tiny";
    map->TownAt(5)->PlaceBuildingAuto(BT_Tent);
    game.dayClock = 31.0;
    game.lastDay = 31;
    game.lastMonth = 1;
    game.lastYear = 0;
    game.diplomacy.pool.fill(7);
    game.buildCursor = BUILD_CURSOR_NONE; // a load clears it, as every view change does
    if (WordLibrary* words = WordLibrary::Get()) words->counter = 3;
}

TEST_F(SaveGame, GoldenTinyGame) {
    GetGame()->missionIndex = 0;
    BuildTinyGame(*game);
    const std::string bytes = SaveBytes(*game, "Tiny");
    const fs::path golden = fs::path(KELV_TEST_DATA) / "tiny_game.sav";
    if (std::getenv("KELV_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << bytes;
    }
    std::ifstream in(golden, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), expected.size()) << "rewrite with KELV_WRITE_GOLDEN=1 on purpose only";
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "first difference at byte " << i;
    // The golden file loads into a fresh game and gives the same bytes again.
    game->Reset();
    ASSERT_TRUE(LoadBytes(*game, expected));
    ASSERT_EQ(game->towns.size(), 1u);
    EXPECT_EQ(game->towns[0]->Name, "Tiny");
    EXPECT_EQ(game->dayClock, 31.0);
    const std::string again = SaveBytes(*game, "Tiny");
    ASSERT_EQ(again.size(), expected.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i], expected[i]) << "first difference at byte " << i;

    // The same game as versions 104 and 103 wrote it, without the land towns build on (here -1,
    // flat ground) and without the units' extras (here their count, 0), loads and saves again as
    // the newest layout.
    ASSERT_EQ(I32At(expected, expected.size() - 4), -1);
    ASSERT_EQ(I32At(expected, expected.size() - 8), 0);
    for (const auto& [version, dropped] : {std::pair{104, 4}, std::pair{103, 8}}) {
        std::string older = expected.substr(0, expected.size() - size_t(dropped));
        PutI32(older, 0, version);
        game->Reset();
        std::string why;
        ASSERT_TRUE(LoadBytes(*game, older, &why)) << version << ": " << why;
        EXPECT_EQ(SaveBytes(*game, "Tiny"), expected) << version;
    }
}

// --- round trip

TEST_F(SaveGame, SaveLoadSaveGivesTheSameBytesForAGameWithEveryKindOfObject) {
    BuildRichGame();
    ASSERT_GE(game->units.size(), size_t(UNIT_KIND_COUNT));
    ASSERT_EQ(game->battles[0].size() + game->battles[1].size(), 3u);
    // What the units' own records leave out comes back too: the route a player clicked for a
    // caravan, the days since a rival was seen, the loads of the last trades.
    struct Extras {
        std::vector<int> waypoints;
        float seen, loadOut, loadHome;
        bool operator==(const Extras&) const = default;
    };
    auto extras = [&] {
        std::vector<Extras> out;
        for (const Unit* u : game->units)
            out.push_back(
                {u->waypointCells, u->daysSinceSeen, u->loadAtDestination, u->loadAtHome});
        return out;
    };
    for (Unit* u : game->units)
        if (u->kind == UNIT_CARAVAN && u->owner == HUMAN_PLAYER) {
            u->waypointCells = {CellId::FromWorld(u->home), CellId::FromWorld(u->home) + 1};
            u->loadAtDestination = 0.75f;
        } else if (u->owner == BANDIT_OWNER) {
            u->daysSinceSeen = 12.5f;
        }
    const std::vector<Extras> extrasBefore = extras();
    const std::string first = SaveBytes(*game);
    const size_t townsBefore = game->towns.size();
    const Unit* selectedBefore = game->selectedUnit;
    std::string why;
    ASSERT_TRUE(LoadBytes(*game, first, &why)) << why;
    EXPECT_EQ(game->towns.size(), townsBefore);
    ASSERT_NE(game->selectedUnit, nullptr);
    EXPECT_NE(game->selectedUnit, selectedBefore) << "the loaded game's own unit";
    EXPECT_EQ(game->selectedUnit->kind, UNIT_SCOUT);
    EXPECT_EQ(GetHumanPlayer(), game->players[0]);
    EXPECT_EQ(game->GetHuman()->pendingUnit->kind, UNIT_ARMY);
    for (Town* t : game->towns) EXPECT_EQ(GetWorldMap()->TownAt(t->cell), t);
    EXPECT_TRUE(extras() == extrasBefore);
    const std::string second = SaveBytes(*game);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "first difference at byte " << i;
}

TEST_F(SaveGame, LoadingResetsWhatIsNotSavedAndSlowsTheClock) {
    BuildRichGame();
    const std::string bytes = SaveBytes(*game);
    game->orderMode = ORDER_PLACE_CAMP;
    game->raidSites.push_back(RaidSite{1, 2, 3});
    game->selectedCaravan = 2;
    SetGameSpeed(3);
    ASSERT_TRUE(LoadBytes(*game, bytes));
    EXPECT_EQ(game->orderMode, ORDER_NONE);
    EXPECT_TRUE(game->raidSites.empty());
    EXPECT_EQ(game->selectedCaravan, -1);
    EXPECT_EQ(GetGameSpeed(), 1);
}

// --- a mission in progress

// A mission of the test's own: a Bazaar to build, then camels to hold, a bonus objective due two
// years after the mission's start year, and a welcome group that brings the first goal.
int g_camels = 0;
int Camels() { return g_camels; }

class FixtureMission : public Scenario {
public:
    int ObjectiveCount() const override { return 4; }
    void SetupObjectives() override {
        ++setups;
        AddListener(new LBuild(0, 12, "Build a Bazaar", "Well built.", 1));
        AddListener(new LTracker(1, Camels, 3, "Hold ", " camels.", "A herd at last."));
        AddUnlockPair(1, 1);
        AddHighlight(1);
        SetBonusObjective(3, 2);
    }
    void Begin() override {
        ++begins;
        if (GoalList* goals = GetGoalList()) goals->AddGroup("Welcome.", 0);
    }
    int setups = 0;
    int begins = 0;
};

std::string GoalListBytes() {
    auto a = SArc::ForMemorySave();
    GetGoalList()->Serialize(*a);
    return a->Bytes();
}

// Saved in the middle of a mission and loaded while another one runs: the goals and groups come
// back as they were, the mission's listeners, pairs, highlights and bonus objective are set up
// again without a second start (no capital, no welcome), and the mission goes on from there.
TEST_F(SaveGame, AMissionSavedHalfWayGoesOnAfterLoading) {
    constexpr int kIndex = 5;
    g_camels = 0;
    auto owned = std::make_unique<FixtureMission>();
    FixtureMission* mission = owned.get();
    std::unique_ptr<Scenario> original = ReplaceMission(kIndex, std::move(owned));
    GetGame()->difficulty = 1;
    ASSERT_TRUE(StartMission(kIndex, true, true));
    ASSERT_EQ(mission->begins, 1);
    game->AdvanceDays(2); // the welcome opens with goal 0
    ASSERT_TRUE(Goals().IsGoalOpen(0));
    RaiseScenarioEvent(EVENT_BUILDING_PLACED, 12); // goal 0 done: "Well built." waits with goal 1
    ASSERT_EQ(Goals().FindGoal(0)->state, GOAL_DONE);
    ASSERT_FALSE(Goals().HasGoal(1));
    g_camels = 2;
    const std::string goalsSaved = GoalListBytes();
    const float cashSaved = GetPlayer(0)->GetCash();
    const std::string saved = SaveBytes(*game);

    // Another mission (and difficulty) in between.
    GetGame()->difficulty = 0;
    ASSERT_TRUE(StartMission(7, true, true));
    ASSERT_NE(GoalListBytes(), goalsSaved);

    std::string why;
    ASSERT_TRUE(LoadBytes(*game, saved, &why)) << why;
    EXPECT_EQ(CurrentMissionIndex(), kIndex);
    EXPECT_EQ(CurrentDifficulty(), 1);
    EXPECT_EQ(GetCurrentScenario(), mission);
    EXPECT_EQ(GoalListBytes(), goalsSaved) << "the goals and groups as they were saved";
    EXPECT_EQ(mission->begins, 1) << "a load does not start the mission again";
    EXPECT_EQ(mission->setups, 2);
    EXPECT_EQ(mission->Listeners().size(), 2u);
    EXPECT_EQ(mission->UnlockPairs().size(), 1u);
    EXPECT_EQ(mission->HighlightIds(), std::vector<int>{1});
    EXPECT_EQ(mission->bonusObjective, 3);
    EXPECT_EQ(mission->bonusDeadline, 1696 + 3 * kIndex + 2);
    EXPECT_EQ(GetPlayer(0)->GetCash(), cashSaved) << "no capital paid again";

    // The mission goes on: the waiting group opens with goal 1, whose listener counts the herd.
    game->AdvanceDays(1);
    ASSERT_TRUE(Goals().IsGoalOpen(1));
    EXPECT_EQ(Goals().FindGoal(1)->progress, "(2/3)");
    g_camels = 3;
    game->AdvanceDays(1);
    EXPECT_EQ(Goals().FindGoal(1)->state, GOAL_DONE);
    ASSERT_FALSE(Goals().groups.empty());
    EXPECT_EQ(Goals().groups.back()->message, "A herd at last.");
    // Won within the bonus year: the bonus objective is done.
    EndMission(MISSION_WON);
    ASSERT_TRUE(Goals().HasGoal(3));
    EXPECT_EQ(Goals().FindGoal(3)->state, GOAL_DONE);

    ReplaceMission(kIndex, std::move(original));
}

// --- damaged files

TEST_F(SaveGame, DamagedFilesFailAndLeaveTheRunningGameAsItWas) {
    BuildRichGame();
    const std::string good = SaveBytes(*game);
    const size_t headerEnd = 12 + 4 + size_t(I32At(good, 12));
    const size_t diplomacyAt = headerEnd + 92;
    const size_t mapAt = diplomacyAt + 12 + 64 * 4;
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (size_t n :
         {size_t(0), size_t(3), size_t(4), size_t(13), headerEnd, headerEnd + 40, mapAt, mapAt + 5,
          good.size() / 3, good.size() / 2, good.size() - 40, good.size() - 1})
        cases.push_back({"truncated at " + std::to_string(n), good.substr(0, n)});
    auto patched = [&](const std::string& name, size_t offset, int32_t value) {
        std::string b = good;
        PutI32(b, offset, value);
        cases.push_back({name, b});
    };
    patched("version 100", 0, 100);
    patched("version 999", 0, 999);
    patched("negative description length", 4, -5);
    patched("view mode 7", headerEnd, 7);
    patched("cursor rotation 9", headerEnd + 16, 9);
    patched("yearly random 12", headerEnd + 52, 12);
    patched("mission state 5", headerEnd + 76, 5);
    patched("diplomacy pool count", diplomacyAt + 8, 65);
    patched("diplomacy pool index", diplomacyAt + 4, 64);
    patched("map width", mapAt, 100000);
    patched("map height negative", mapAt + 4, -1);
    {
        std::string nan = good;
        const uint64_t bits = 0x7ff8000000000000ull;
        std::memcpy(&nan[headerEnd + 32], &bits, 8);
        cases.push_back({"day clock NaN", nan});
    }
    // Bytes flipped all over the file: every one must either fail or load a consistent game.
    std::mt19937 flips(5);
    for (int i = 0; i < 40; ++i) {
        std::string b = good;
        const size_t at = flips() % b.size();
        b[at] = char(b[at] ^ char(1u << (flips() % 8)));
        cases.push_back({"flipped byte " + std::to_string(at), b});
    }

    const std::string before = SaveBytes(*game);
    const uint32_t randomBefore = GameRandState();
    const Town* firstTown = game->towns[0];
    for (const Case& c : cases) {
        const bool loaded = LoadBytes(*game, c.bytes);
        if (c.name.rfind("flipped", 0) == 0 && loaded) {
            // A flip in a value without a range (a stock, a name) loads; go back to the old game.
            ASSERT_TRUE(LoadBytes(*game, before));
            firstTown = game->towns[0];
            continue;
        }
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(GameRandState(), randomBefore) << c.name;
        EXPECT_EQ(game->towns[0], firstTown) << c.name;
        const std::string after = SaveBytes(*game);
        ASSERT_EQ(after, before) << c.name << ": the running game changed";
    }
}

// Records that read well one by one but do not fit together must not load: a cell whose town
// flag names a location of another kind (the map's look-ups cast by the flag), a caravan whose
// route passes a cell off the map (the route search would index past the cells).
TEST_F(SaveGame, WorldsWhosePartsDisagreeAreRefused) {
    BuildTinyGame(*game);
    Unit* caravan = game->units.push_back(std::make_unique<Unit>());
    caravan->Init(HUMAN_PLAYER, UNIT_CARAVAN, GetWorldMap()->CellCentre(5));
    const struct {
        const char* name;
        std::function<void()> spoil, mend;
        const char* why;
    } cases[] = {
        {"a camp flag on the town's cell", [] { GetWorldMap()->Cell(5).flags |= CELL_CAMP; },
         [] { GetWorldMap()->Cell(5).flags &= ~uint32_t(CELL_CAMP); }, "flags"},
        {"a waypoint off the map",
         [&] {
             caravan->waypointCells = {5, 6, 12};
         },
         [&] {
             caravan->waypointCells = {5, 6, 11};
         },
         "off the map"},
    };
    for (const auto& c : cases) {
        c.spoil();
        const std::string bad = SaveBytes(*game);
        c.mend();
        const std::string before = SaveBytes(*game);
        std::string why;
        EXPECT_FALSE(LoadBytes(*game, bad, &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(SaveBytes(*game), before) << c.name;
        caravan = game->units.empty() ? nullptr : *game->units.begin();
        ASSERT_NE(caravan, nullptr);
    }
}

// Values a file can carry but play never gives, each written into a real save of the rich game
// (the field spoilt in the running game, saved, put back): a building level that drives a
// two-billion-step loop, a unit size whose guards overflow the town's sum, floats that are not
// numbers in the arrays and records of floats, points off the map, counts no game reaches. Each
// is refused with its reason, and the running game stays as it was.
TEST_F(SaveGame, ValuesPlayNeverGivesAreRefused) {
    BuildRichGame();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Town* town = nullptr;
    for (Town* t : game->towns)
        if (!t->Buildings.empty() && t->GetPopulation(PopCitizens)) town = t;
    ASSERT_NE(town, nullptr);
    Building* building = town->Buildings[0];
    Population* citizens = town->GetPopulation(PopCitizens);
    ASSERT_FALSE(game->units.empty());
    Unit* unit = *game->units.begin();
    CWorldMap* map = GetWorldMap();
    // Each case spoils one field and answers the function that puts it back.
    struct Case {
        const char* name;
        std::function<std::function<void()>()> spoil;
        const char* why;
    };
    auto set = [](auto& field, auto value) {
        return [&field, value, old = field]() mutable {
            field = value;
            return std::function<void()>([&field, old] { field = old; });
        };
    };
    const Case cases[] = {
        {"building level 2^31-1", set(building->Level, INT32_MAX), "building level"},
        {"building level 0", set(building->Level, 0), "building level"},
        {"building workers", set(building->Workers, 2000000000), "building workers"},
        {"building age", set(building->Progress, INT32_MAX), "building age"},
        {"building position NaN", set(building->Position[1], nan), "number field"},
        {"building far off its ground", set(building->Position[0], 1e6f), "building position"},
        {"unit size 2^31-1", set(unit->size, INT32_MAX), "unit size"},
        {"unit size negative", set(unit->size, -5), "unit size"},
        {"unit off the map", set(unit->position.x, 1e6f), "off the map"},
        {"population need NaN", set(citizens->needs[3].todaySpending, nan), "number field"},
        {"population beyond any town", set(citizens->count, 5e8f), "population"},
        {"map extent NaN", set(map->landMaxY, nan), "extent"},
        {"vertex NaN", set(map->vertexGrid[7].y, nan), "number field"},
        {"vertex off the map", set(map->vertexGrid[7].x, -1e5f), "vertex"},
        {"camera NaN",
         [&] {
             // Whichever view the game shows, its camera is the one saved.
             const Matrix map = GetMapCam().targetFrame, town = GetLocCam().targetFrame;
             GetMapCam().targetFrame.m[3][1] = GetLocCam().targetFrame.m[3][1] = nan;
             return std::function<void()>([map, town] {
                 GetMapCam().targetFrame = map;
                 GetLocCam().targetFrame = town;
             });
         },
         "number field"},
        {"days at a level", set(town->DaysAtLevel, INT32_MAX), "town's count"},
        {"soldiers", set(town->SoldierWorkers, 2000000000), "town's count"},
        {"town level 9", set(town->Level, 9), "town level"},
        {"reserve days", set(town->Market->ReserveDays, INT32_MAX), "reserve days"},
    };
    const std::string before = SaveBytes(*game);
    for (const Case& c : cases) {
        const std::function<void()> mend = c.spoil();
        const std::string bad = SaveBytes(*game);
        mend();
        ASSERT_EQ(SaveBytes(*game), before) << c.name << ": not put back";
        std::string why;
        EXPECT_FALSE(LoadBytes(*game, bad, &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        ASSERT_EQ(SaveBytes(*game), before) << c.name << ": the running game changed";
    }
}

// --- slots on disk

TEST_F(SaveGame, SlotsSaveLoadAndListTheirHeaders) {
    BuildTinyGame(*game);
    ASSERT_TRUE(game->Save(4));
    EXPECT_TRUE(fs::exists(UserDataPath(SaveSlotName(4))));
    SaveHeader header;
    ASSERT_TRUE(ReadSaveHeader(4, header));
    EXPECT_EQ(header.version, 105);
    EXPECT_EQ(header.dateText, GetDateText());
    EXPECT_FALSE(ReadSaveHeader(5, header)) << "an empty slot";
    EXPECT_FALSE(ReadSaveHeader(13, header)) << "no such slot";
    EXPECT_FALSE(game->Save(-1));
    const std::string saved = SaveBytes(*game);
    game->dayClock = 99.0;
    ASSERT_TRUE(game->Load(4));
    EXPECT_EQ(game->dayClock, 31.0);
    EXPECT_FALSE(game->Load(5));
    EXPECT_EQ(game->dayClock, 31.0);
}

TEST_F(SaveGame, AFailedWriteKeepsTheOldSaveAndReportsFailure) {
    BuildTinyGame(*game);
    ASSERT_TRUE(game->Save(6));
    const fs::path file = UserDataPath(SaveSlotName(6));
    std::ifstream in(file, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), {});
    game->dayClock = 200.0;
    game->lastDay = 200;
    // Two ways for the disk to refuse: a folder without write permission (not for root, who
    // writes anyway) and a file size limit that cuts the write short (for everyone).
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(file.parent_path().c_str(), W_OK) != 0) {
        EXPECT_FALSE(game->Save(6));
    }
    fs::permissions(file.parent_path(), fs::perms::owner_all);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(game->Save(6) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), old);
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "a temporary was left behind";
}

// A process saving a large game over and over is killed at random moments: the slot then holds
// the old game or a new one, never a damaged file, and nothing else looks like a save.
TEST_F(SaveGame, ASaveKilledAtAnyMomentLeavesAWholeFile) {
    BuildRichGame();
    ASSERT_TRUE(game->Save(7));
    const fs::path file = UserDataPath(SaveSlotName(7));
    std::mt19937 rng(11);
    for (int round = 0; round < 12; ++round) {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                game->dayClock += 1.0;
                game->lastDay += 1;
                game->Save(7);
            }
        }
        usleep(useconds_t(1000 + rng() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(game->Load(7)) << "round " << round;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".sav") {
                EXPECT_EQ(name, "Game7.sav");
            }
        }
    }
}

} // namespace
