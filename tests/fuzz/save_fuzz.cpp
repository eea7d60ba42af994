// Saved records, each loaded as a saved game loads it (read, then the reference pass). The first
// byte picks the record: the world map with its locations, a town, the game statistics.
#include <memory>

#include "core/sarc.h"
#include "economy/town.h"
#include "fuzz_support.h"
#include "render/render_map.h"
#include "world/game_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto archive = SArc::ForMemoryLoad(fuzz::Bytes(data + 1, size - 1));
    SArc& ar = *archive;
    switch (data[0] % 3) {
        case 0: {
            CRenderMap map;
            map.Serialize(ar);
            if (ar.Failed()) break;
            ar.SetFixUp(true);
            map.SerializeReferences(ar);
            break;
        }
        case 1: {
            auto town = std::make_unique<Town>();
            town->Serialize(ar);
            if (ar.Failed()) break;
            ar.SetFixUp(true);
            town->SerializeReferences(ar);
            break;
        }
        default: {
            GameStats stats;
            stats.Serialize(ar);
            break;
        }
    }
    return 0;
}
