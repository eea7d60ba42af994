// Mission layout files: the bytes as a layout founded on a small map of foothills.
#include <string>

#include "core/pak_file.h"
#include "fuzz_support.h"
#include "missions/scenario.h"
#include "render/render_map.h"
#include "world/game.h"
#include "world/world_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game game; // a fresh world for every input
    game.CreatePlayers();
    CWorldMap* map = GetWorldMap();
    map->SetSize(24, 24);
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).terrain = TERRAIN_FOOTHILLS;
    map->RebuildVertexGrid();
    fuzz::WriteInput("outlines/fuzz.txt", data, size);
    PakSetLocFolder(fuzz::ScratchFolder().string());
    game.LoadMapLayout("Outlines/Fuzz.txt");
    return 0;
}
