/*
 * Two generators run the same step on separate states, both starting at 1 until seeded, and each
 * float helper scales one draw from its own generator.
 */
#include "core/random.h"

#include <ctime>
#include <optional>

namespace {

struct Lcg {
    uint32_t state = 1;
    int Next() {
        // Unsigned overflow gives the mod 2^32; from state 1 the new state is 2745024, whose bits
        // 16..30 return 41.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }
};

Lcg g_game;
Lcg g_cosmetic;
std::optional<uint32_t> g_fixedClockSeed;

} // namespace

void GameSrand(uint32_t seed) { g_game.state = seed; }
int GameRand() { return g_game.Next(); }
uint32_t GameRandState() { return g_game.state; }
void SetGameRandState(uint32_t state) { g_game.state = state; }

void CosmeticSrand(uint32_t seed) { g_cosmetic.state = seed; }
int CosmeticRand() { return g_cosmetic.Next(); }

uint32_t ClockSeed() { return g_fixedClockSeed ? *g_fixedClockSeed : uint32_t(std::time(nullptr)); }
void FixClockSeed(uint32_t seed) { g_fixedClockSeed = seed; }

float RandFloat(float a) {
    return static_cast<float>(GameRand()) * a / static_cast<float>(GAME_RAND_MAX);
}
float CosmeticRandFloat(float a) {
    return static_cast<float>(CosmeticRand()) * a / static_cast<float>(GAME_RAND_MAX);
}
