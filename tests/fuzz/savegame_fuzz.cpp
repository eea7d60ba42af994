// Whole saved games, loaded as the player loads one: the game's own tables, a mission running,
// the bytes read apart, references resolved, checked and swapped in (Game::LoadFrom). A file that
// loads is then played for a few days and saved again, so whatever the checks let through must
// also be safe to run. The seeds are saves the scripted player made in several missions.
#include "core/sarc.h"
#include "fuzz_support.h"
#include "world/game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& game = fuzz::MissionGame();
    auto in = SArc::ForMemoryLoad(fuzz::Bytes(data, size));
    if (!game.LoadFrom(*in)) return 0;
    game.AdvanceDays(3);
    auto out = SArc::ForMemorySave();
    game.SaveTo(*out, "fuzz");
    return 0;
}
