// Whole saved games: the bytes loaded as Game::Load loads a slot's file (read apart, references
// resolved, checked, swapped in); a file that loads is then played for a few days and saved again,
// so whatever the checks let through must also be safe to run.
#include <memory>

#include "core/sarc.h"
#include "fuzz_support.h"
#include "world/game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* game = [] {
        auto* g = new Game; // one running game for the whole run, as in play
        g->CreatePlayers();
        return g;
    }();
    auto in = SArc::ForMemoryLoad(fuzz::Bytes(data, size));
    if (!game->LoadFrom(*in)) return 0;
    game->AdvanceDays(3);
    auto out = SArc::ForMemorySave();
    game->SaveTo(*out, "fuzz");
    return 0;
}
