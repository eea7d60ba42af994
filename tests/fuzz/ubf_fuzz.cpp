// Asset store text: the bytes as the file of a whole asset root.
#include <string>

#include "assets/ubf_file.h"
#include "assets/world_assets.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One root for the whole run, as in the game (reachable through its global until exit).
    CWorld* world = GetWorld() ? GetWorld() : new CWorld();
    std::string error;
    ReadUbfText(fuzz::Text(data, size), *world, &error);
    return 0;
}
