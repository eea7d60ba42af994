// A town's levels, its daily round (construction, demolitions, hazards, milestones) and the
// building commands of the location view.

#include <algorithm>

#include "economy/building_type.h"
#include "economy/consequence.h"
#include "economy/hazard.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player_commands.h"
#include "world/sector.h"
#include "world/world_map.h"

// Moves a town up its levels, resets the land it holds and advances its sinking buildings.
// RaiseLevel never lowers a level and returns the requested one even when the town is already
// higher. Reaching TownLevelTown also restarts the day count, sets tents sinking and regrows the
// sector.
int Town::RaiseLevel(int level) {
    if (Level >= level) return level;
    Level = level;
    if (level != TownLevelTown) return level;

    DaysAtLevel = 0;
    // A trace of Sink is enough for AdvanceDemolitions to carry on; the maximum spares tents
    // already further down.
    for (Building* b : Buildings)
        if (b->Type == BT_Tent) b->Sink = std::max(b->Sink, 0.01f);
    RegrowSector();
    return level;
}

void Town::RegrowSector() {
    CWorldMap* map = GetWorldMap();
    if (!map || cell < 0 || cell >= map->CellCount()) return;
    const uint8_t sector = map->Cell(cell).sector;
    if (sector == 255) return;
    for (int i = 0; i < map->CellCount(); ++i)
        if (map->Cell(i).sector == sector) map->Cell(i).sector = 255;
    // The clearing loop wiped the town's own cell too, so it is restored before growth starts.
    map->Cell(cell).sector = sector;
    GrowSector(sector, true);
    if (Owner == HUMAN_PLAYER)
        for (Sector* s : map->sectors)
            if (s && s->index == sector) s->RevealCells();
    map->CountSectorResources();
    map->RebuildBorders();
}

void Town::AdvanceDemolitions(float days) {
    for (Building* b : Buildings)
        if (b->Sink > 0.0f) b->Sink += 0.2f * days;
}
