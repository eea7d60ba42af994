#pragma once
#include <cstdint>

// The game's random generator. Every draw that can change play goes through GameRand, so a seeded
// map and everything drawn after it replay exactly on every machine:
//   state = state * 214013 + 2531011 (mod 2^32), result = bits 16..30 of the new state.
// Cosmetic draws (sound jitter, menu smoke, sparks, walkers, particles) use the separate cosmetic
// generator of the same kind, so that drawing a frame never changes what happens in the game.
inline constexpr int GAME_RAND_MAX = 32767;

void GameSrand(uint32_t seed);
int GameRand();
uint32_t GameRandState(); // for saving and for tests
void SetGameRandState(uint32_t state);

void CosmeticSrand(uint32_t seed);
int CosmeticRand();

// The seed for draws that should differ from game to game (the play after a mission starts, a
// sandbox map, the briefing quote, the names). It is the clock, unless FixClockSeed pinned it:
// tests pin it, so a playthrough replays the same way on every run.
uint32_t ClockSeed();
void FixClockSeed(uint32_t seed);

// GameRand() x a / 32767: a random float in 0 .. a from the game generator.
float RandFloat(float a = 1.0f);
// The same from the cosmetic generator (particles, jitter).
float CosmeticRandFloat(float a = 1.0f);
