// Saving and loading a whole game: the sandbox's largest map (90 x 90) with its camps and supply
// points, twelve towns of the human and the computer factions with their buildings, and units of
// every town. Save builds the file's bytes in memory (what Game::Save writes through the safe
// writer); load reads them apart, resolves, checks and swaps the world in (Game::Load after the
// file is read).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "core/random.h"
#include "core/sarc.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "world/game.h"
#include "world/map_gen.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

bool OpenPack() {
    PakSetLocFolder("");
    return PakUseFile(KELV_PACK_FILE);
}

struct SavedWorld {
    bool pack = OpenPack(); // before the tables are read
    CSLibrary lib;
    std::unique_ptr<Game> game;
    bool ok = false;

    SavedWorld() {
        if (!pack) return;
        game = std::make_unique<Game>();
        MissionParams params;
        params.Name = "Sandbox";
        params.DimX = params.DimY = 90;
        params.Supply = params.Resources = params.Bandits = "";
        params.BanditCount = 25;
        params.Seed = 7;
        MapGenAuto generator;
        if (!generator.Generate(params)) return;
        game->CreatePlayers();
        GameSrand(11);
        CWorldMap* map = GetWorldMap();
        int founded = int(game->towns.size());
        for (int cell = 0; cell < map->CellCount() && founded < 12; cell += 97) {
            if (map->Cell(cell).location || map->Cell(cell).terrain < TERRAIN_DESERT) continue;
            const int owner = founded % 3 == 0 ? HUMAN_PLAYER : 2 + founded % 5;
            if (!map->FoundTown(cell, owner, true)) continue;
            Town* t = map->TownAt(cell);
            for (int i = 0; i < 6; ++i) t->PlaceBuildingAuto(BT_Tent);
            t->PlaceBuildingAuto(BT_TownHall);
            t->PlaceBuildingAuto(BT_Market);
            for (int kind = UNIT_CARAVAN; kind <= UNIT_PATROL; ++kind) {
                Unit* u = game->units.push_back(std::make_unique<Unit>());
                u->Init(t->Owner, kind, map->CellCentre(cell));
                u->size = 10;
                u->strength = 10.0f;
            }
            ++founded;
        }
        game->AdvanceDays(30);
        ok = founded >= 12;
    }
};

SavedWorld& World() {
    static SavedWorld world;
    return world;
}

void BM_SaveGame(benchmark::State& state) {
    SavedWorld& w = World();
    if (!w.ok) {
        state.SkipWithError("main.pak is missing or the world could not be built");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        auto archive = SArc::ForMemorySave();
        w.game->SaveTo(*archive, "Sandbox");
        bytes = archive->Bytes().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["towns"] = double(w.game->towns.size());
    state.counters["units"] = double(w.game->units.size());
    state.counters["camps"] = double(w.game->camps.size());
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    SavedWorld& w = World();
    if (!w.ok) {
        state.SkipWithError("main.pak is missing or the world could not be built");
        return;
    }
    auto out = SArc::ForMemorySave();
    w.game->SaveTo(*out, "Sandbox");
    const std::vector<uint8_t> bytes(out->Bytes().begin(), out->Bytes().end());
    for (auto _ : state) {
        auto archive = SArc::ForMemoryLoad(bytes);
        if (!w.game->LoadFrom(*archive)) {
            state.SkipWithError(("the saved game did not load: " + archive->ErrorText()).c_str());
            return;
        }
    }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

} // namespace
