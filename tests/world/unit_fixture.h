#pragma once
// A game on a small hand-made map for the unit tests: the fixture tables, the seven players, a
// recording scenario, and helpers to put towns, supply points, camps and units on the map.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "economy/town_game_fixture.h"

#include "economy/supply_point.h"
#include "render/render_map.h"
#include "world/camp.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace unittest {

class UnitWorld : public econtest::TownGame {
protected:
    UnitWorld() : TownGame(econtest::BuildingsCsv(econtest::StandardBuildingRows()), 0) {
        map = GetWorldMap();
        GameSrand(4242);
        Human().cash = 100000.0;
    }

    // Rows from y = 0 upward, one character a cell: '.' desert, 'f' foothills (a water source),
    // 'M' mountain, 'o' oasis, anything else off the map. Every cell starts explored.
    void Terrain(std::initializer_list<const char*> rows) {
        const int w = int(std::string(*rows.begin()).size());
        map->SetSize(w, int(rows.size()));
        int y = 0;
        for (const char* row : rows) {
            for (int x = 0; x < w; ++x) {
                MapCell& c = map->Cell(map->CellIndex(x, y));
                c.flags = CELL_EXPLORED;
                switch (row[x]) {
                    case '.': c.terrain = TERRAIN_DESERT; break;
                    case 'f': c.terrain = TERRAIN_FOOTHILLS; break;
                    case 'M': c.terrain = TERRAIN_MOUNTAIN; break;
                    case 'o': c.terrain = TERRAIN_OASIS; break;
                    default: c.terrain = TERRAIN_OFF_MAP; break;
                }
            }
            ++y;
        }
    }
    // A plain desert map.
    void Desert(int w, int h) {
        map->SetSize(w, h);
        for (int i = 0; i < map->CellCount(); ++i) {
            map->Cell(i).terrain = TERRAIN_DESERT;
            map->Cell(i).flags = CELL_EXPLORED;
        }
    }

    int CellAt(int x, int y) const { return map->CellIndex(x, y); }
    WorldPos Centre(int x, int y) const { return map->CellCentre(CellAt(x, y)); }

    // A camp of the owner bound to the map, stores empty.
    Town* PlaceTown(int owner, int x, int y, const std::string& name) {
        auto* t = new Town;
        t->Name = name;
        t->Owner = owner;
        t->RaiseLevel(TownLevelCamp);
        for (int g = 0; g < GoodCount; ++g) t->Market->SetStock(g, 0.0f);
        map->AddLocation(t, LOC_TOWN, CellAt(x, y));
        return t;
    }
    Camp* PlaceCamp(int x, int y, int level) {
        auto* c = new Camp;
        c->level = level;
        map->AddLocation(c, LOC_CAMP, CellAt(x, y));
        return c;
    }
    Unit* AddUnit(int owner, int kind, WorldPos at, int size = 10) {
        auto* u = new Unit;
        u->Init(owner, kind, at);
        u->size = size;
        u->strength = float(size);
        game.units.push_back(std::unique_ptr<Unit>(u));
        return u;
    }
    // Days of the daily pass for the units only: the steps, then a day of movement.
    void UnitDays(int days) {
        for (int d = 0; d < days; ++d) {
            for (Unit* u : game.units) u->Step();
            game.UpdateUnits(1.0f);
        }
    }

    CWorldMap* map = nullptr;
};

} // namespace unittest
