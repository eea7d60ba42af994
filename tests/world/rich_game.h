#pragma once
// A running game on the missions' fixture tables holding every kind of object the world has:
// towns of the human at every level with buildings, a site waiting for settlers, every unit kind,
// a bandit camp, battles in progress (a raid among them), the computer factions, diplomacy,
// markers, loans. Shared by the saved-game tests and the seeded replays.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/random.h"
#include "core/sarc.h"
#include "core/user_path.h"
#include "economy/building_type.h"
#include "economy/site_ground.h"
#include "economy/town.h"
#include "missions/mission_fixture.h"
#include "missions/scenario.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace richgame {

inline std::string SaveBytes(Game& game, const std::string& description = "Test") {
    auto a = SArc::ForMemorySave();
    EXPECT_TRUE(game.SaveTo(*a, description)) << a->ErrorText();
    return a->Bytes();
}

inline bool LoadBytes(Game& game, const std::string& bytes, std::string* why = nullptr) {
    auto a = SArc::ForMemoryLoad(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const bool ok = game.LoadFrom(*a);
    if (why) *why = a->ErrorText();
    return ok;
}

// The missions' fixture world with the per-user folder in a fresh place; loading asks the views
// to rebuild, and no frame runs here to take the request, so the flags are put back afterwards.
class RichGameWorld : public missiontest::MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        terrainRebuild = TerrainRebuildRequested;
        sceneRebuild = RenderLocationSceneRebuild;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(UserDataPath("Save"), std::filesystem::perms::owner_all, ec);
        TerrainRebuildRequested = terrainRebuild;
        RenderLocationSceneRebuild = sceneRebuild;
        // A game loaded in the location view lays out its land, which towns then build on:
        // later tests get level ground again.
        SetDefaultSiteGround(nullptr);
        MissionWorld::TearDown();
    }
    bool terrainRebuild = false;
    unsigned char sceneRebuild = 0;
};

// A sandbox-like game with every kind of object the world holds, advanced a few weeks.
inline void BuildRichGame(Game& game) {
    GameSrand(2024);
    ASSERT_TRUE(StartMission(2, true, true));
    GameSrand(77);
    CWorldMap* map = GetWorldMap();
    PlayerHuman* human = game.GetHuman();
    ASSERT_NE(human, nullptr);
    human->cash = 500000;
    human->ChangeLoan(20000);
    human->ChangeLoan(45000);
    // Towns of the human at every level, with buildings.
    int founded = 0;
    for (int cell = 0; cell < map->CellCount() && founded < 3; cell += 7) {
        const MapCell& c = map->Cell(cell);
        if (c.location || c.terrain < TERRAIN_DESERT || c.terrain > TERRAIN_FERTILE_LAND) continue;
        if (!map->FoundTown(cell, HUMAN_PLAYER, true)) continue;
        Town* t = map->TownAt(cell);
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 3; ++i) t->PlaceBuildingAuto(BT_Tent);
        if (founded >= 1) {
            ASSERT_TRUE(t->PlaceBuildingAuto(BT_TownHall));
            t->PlaceBuildingAuto(BT_Market);
        }
        if (founded >= 2) {
            ASSERT_TRUE(t->PlaceBuildingAuto(BT_Palace));
        }
        ++founded;
    }
    ASSERT_EQ(founded, 3);
    // A site waiting for settlers.
    for (int cell = 3; cell < map->CellCount(); cell += 5)
        if (!map->Cell(cell).location && map->Cell(cell).terrain == TERRAIN_DESERT &&
            map->FoundTown(cell, HUMAN_PLAYER, false))
            break;
    // Every unit kind, homed at the first human town.
    Town* home = nullptr;
    for (Town* t : game.towns)
        if (t->Owner == HUMAN_PLAYER && t->Level >= TownLevelCamp) home = t;
    ASSERT_NE(home, nullptr);
    std::vector<Unit*> kinds;
    for (int kind = 0; kind < UNIT_KIND_COUNT; ++kind) {
        Unit* u = game.units.push_back(std::make_unique<Unit>());
        u->Init(kind == UNIT_BANDIT || kind == UNIT_RAIDER ? BANDIT_OWNER : HUMAN_PLAYER, kind,
                map->CellCentre(home->cell));
        u->size = 5 + kind;
        u->strength = float(u->size);
        kinds.push_back(u);
    }
    for (Town* t : game.towns) t->RecountGuardsLent(); // the army carries its guards
    game.selectedUnit = kinds[UNIT_SCOUT];
    human->pendingUnit = kinds[UNIT_ARMY];
    // Days of the running game come before the battles: the battles fight in the daily
    // pass and would be over.
    game.AdvanceDays(45);
    // A bandit camp on free land, then battles in progress: unit against camp, unit against
    // unit, a raid on a sector.
    for (int cell = 2; cell < map->CellCount(); cell += 3)
        if (!map->Cell(cell).location && map->Cell(cell).terrain == TERRAIN_DESERT &&
            map->Cell(cell).sector == SECTOR_NONE) {
            map->AddLocation(new Camp, LOC_CAMP, cell);
            break;
        }
    ASSERT_FALSE(game.camps.empty());
    auto* camp = dynamic_cast<Camp*>(game.camps[0]);
    ASSERT_NE(camp, nullptr);
    game.StartBattle(new CombatantUnit(kinds[UNIT_ARMY]), new CombatantCamp(camp));
    game.StartBattle(new CombatantUnit(kinds[UNIT_RAIDER]), new CombatantUnit(kinds[UNIT_PATROL]));
    ASSERT_FALSE(map->sectors.empty());
    Battle* raid = game.StartBattle(new CombatantUnit(kinds[UNIT_BANDIT]),
                                    new CombatantSector(map->sectors[0], true));
    raid->frameCount = 4;
    raid->state = BATTLE_RUNNING;
    raid->roundTimer = 0.75f;
    raid->report = "Raid on the first sector";
    raid->defender->losses = 2;
    game.diplomacy.cooldown = 37;
    game.diplomacy.poolIndex = 11;
    game.players[3]->relations[0] = 4;
    game.markers.push_back(MapMarker{1, 5});
    game.markers.push_back(MapMarker{0, 9});
    GetGameStats().Set(12, 34.5f);
    game.buildCursor = BUILD_CURSOR_NONE;
    game.tradeGood = -1;
    game.viewMode = VIEW_WORLDMAP;
}

} // namespace richgame
