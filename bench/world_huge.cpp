// The cost of the whole world: a Huge sandbox (90 x 90 cells, five computer factions, plenty of
// bandits, normal trade) started from a fixed seed on the shipped tables and grown for ten game
// years, then further game days timed. The computer factions found towns only while the human
// has more, so the human founds one every half year for the first five years (camps, towns and
// cities of the standard layouts in turn, on the free resource cell nearest its first town), and
// the factions follow. Every day is one frame as the fast game speed runs it:
// units move a day's way and battles fight their rounds (Game::Tick), then the daily pass and,
// when due, the monthly and yearly ones. The counters say what the timed days carried: towns,
// units, the battles under way at the end, and the battles begun in the last grown year.
//
// The frame is the game's own minus the pointer and the autosave (a bench that writes a save to
// disk every few hundred days would time the disk). At the top game speed of 75 days a real
// second the simulation must leave the frame its time: aim for 2000 days a second or more.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "shell/options_dialogs.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/battle.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_type.h"
#include "world/player.h"
#include "world/world_map.h"

// The standard town layouts of the long tests and their per-user folder in a temporary folder
// (no test framework in either).
#include "../tests/economy/standard_towns.h"
#include "../tests/missions/temp_home.h"

namespace {

constexpr uint32_t kSeed = 4501;
constexpr int kGrowDays = 10 * 360;
constexpr int kFoundingEvery = 180;
constexpr int kHumanTowns = 10;

uint32_t FrozenClock() { return 10000; }
bool NoKeys(int) { return false; }

// One frame at the fast speed: a day of movement and battle rounds, then the passes due.
void PlayFrame(Game& game) {
    game.dayStep = 1.0f;
    game.Tick();
    game.AdvanceDays(1);
}

void Place(Town* t, int key, int count, int workers) {
    for (int i = 0; i < count; ++i)
        if (t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true))
            t->Buildings.back()->Workers = workers;
}

// The free cell with a resource nearest the anchor (the human's first town, or the map's centre
// before it), by a fixed scan; -1 when there is none.
int FoundingSite(const CWorldMap& map, WorldPos anchor) {
    int best = -1;
    float bestD = 0.0f;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (!IsGoodIndex(map.Cell(cell).resource) || !map.CanFoundTown(cell, HUMAN_PLAYER))
            continue;
        const WorldPos c = map.CellCentre(cell);
        const float d = (c.x - anchor.x) * (c.x - anchor.x) + (c.y - anchor.y) * (c.y - anchor.y);
        if (best < 0 || d < bestD) best = cell, bestD = d;
    }
    return best;
}

// The human's next town, furnished as a camp, town or city in turn.
void FoundHumanTown(CWorldMap& map, int founded, int& firstCell) {
    const WorldPos anchor = firstCell >= 0
                                ? map.CellCentre(firstCell)
                                : WorldPos{map.WorldSize().x * 0.5f, map.WorldSize().y * 0.5f};
    const int cell = FoundingSite(map, anchor);
    if (cell < 0 || !map.FoundTown(cell, HUMAN_PLAYER, true)) return;
    Town* t = map.TownAt(cell);
    if (!t) return;
    if (firstCell < 0) firstCell = cell;
    const int level = TownLevelCamp + founded % 3;
    t->RaiseLevel(level);
    econtest::FurnishStandardTown(t, level, Place);
}

int BattlesUnderWay(const Game& game) {
    int n = 0;
    for (const auto& list : game.battles) n += int(list.size());
    return n;
}

} // namespace

static void BM_HugeWorldDays(benchmark::State& state) {
    PakSetLocFolder("");
    if (!PakUseFile(KELV_PACK_FILE)) {
        state.SkipWithError("main.pak is missing: build the pack target first");
        return;
    }
    missiontest::TempHome home; // the campaign profile goes there
    CSLibrary lib;
    ResetGameClockState();
    SetGameClockTimer(&FrozenClock);
    SetGameClockKeyQuery(&NoKeys);
    InitOptionDialogs();
    CDialog& setup = GetOptionsDialogs().sandboxDialog;
    setup.SelectItemByIndex(IDC_SANDBOX_MAP_SIZE, 4); // Huge
    setup.SelectItemByIndex(IDC_SANDBOX_AI_PLAYERS, 5);
    setup.SelectItemByIndex(IDC_SANDBOX_BANDITS, 3); // Plenty
    setup.SelectItemByIndex(IDC_SANDBOX_CAPITAL, 3); // $500,000: the human's towns pay their way
    setup.SelectItemByIndex(IDC_SANDBOX_TRADE, 2);   // Normal
    FixClockSeed(kSeed);

    auto* root = new UIRoot;
    auto* game = new Game;
    game->sandboxChoicesSet = true;
    CreateGameAndHUD();
    if (!StartMission(MissionCount() - 1, true, false)) {
        state.SkipWithError("the sandbox did not start");
    } else {
        // Ten years of growth; a battle of the last year counts when it first shows in a list.
        std::set<const Battle*> before, now;
        int begun = 0, firstCell = -1;
        CWorldMap& map = *GetWorldMap();
        for (int day = 0; day < kGrowDays; ++day) {
            if (day % kFoundingEvery == 0 && day / kFoundingEvery < kHumanTowns)
                FoundHumanTown(map, day / kFoundingEvery, firstCell);
            PlayFrame(*game);
            if (day < kGrowDays - 360) continue;
            now.clear();
            for (const auto& list : game->battles)
                for (const Battle* b : list) begun += now.insert(b).second && !before.count(b);
            before.swap(now);
        }

        for (auto _ : state) PlayFrame(*game);

        state.SetItemsProcessed(state.iterations());
        state.counters["game_days_per_second"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        int humanTowns = 0;
        for (const Town* t : game->towns) humanTowns += t->Owner == HUMAN_PLAYER;
        state.counters["towns"] = double(game->towns.size());
        state.counters["human_towns"] = double(humanTowns);
        state.counters["units"] = double(game->units.size());
        state.counters["battles"] = double(BattlesUnderWay(*game));
        state.counters["battles_last_year"] = double(begun);
    }
    delete game;
    delete root;
    ClearHUD();
    ResetGameClockState();
    SetGameClockTimer(nullptr);
    SetGameClockKeyQuery(nullptr);
}
// A fixed count of days (three game years, with their monthly and yearly passes), so the world is
// grown once per run and every run times the same days.
BENCHMARK(BM_HugeWorldDays)->Unit(benchmark::kMicrosecond)->Iterations(3 * 360);
