#include "world/map_gen.h"

void MapGen::Generate(const MissionParams& /*params*/) {}
