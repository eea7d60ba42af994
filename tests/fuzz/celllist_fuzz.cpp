// Map cell lists: the bytes as each of a mission's four lists on a small generated map.
#include <string>

#include "fuzz_support.h"
#include "missions/scenario.h"
#include "world/game.h"
#include "world/map_gen.h"
#include "world/world_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game game; // a fresh world for every input
    const std::string text = fuzz::Text(data, size);
    ParseCellList(text, [](int, const std::string&) {});
    MissionParams params;
    params.Name = "Fuzz";
    params.DimX = params.DimY = 16;
    params.Seed = 1;
    params.Supply = params.Resources = params.Bandits = params.Markers = text;
    MapGenAuto generator;
    generator.Generate(params);
    return 0;
}
