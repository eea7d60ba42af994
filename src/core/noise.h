#pragma once
// A tileable value-noise field: a 64 x 64 table whose last row and column repeat the first, looked
// up with a period so that the field repeats every period units (63 cells span one period).
// The table is filled once by InitNoise (the render context does it at start-up, before any map is
// generated); InitNoise re-seeds the game generator, so it must come before seeded map generation.

inline constexpr int kNoiseSize = 64;

void InitNoise();
// True once InitNoise has filled the table.
bool NoiseInitialised();
// Entry (row, column) of the table, for tests and tools.
float NoiseTableAt(int row, int column);

// One lookup with period 64: smoothstep weights when smooth, linear otherwise.
float ValueNoise(float x, float y, bool smooth);
float SmoothNoise(float x, float y);
// Periods 128, 256, 512 weighted 2/15, 5/15, 8/15 (linear), capped at 1. Terrain heights.
float FractalNoise(float x, float y);
// Periods 192, 384, 768 weighted 2/15, 5/15, 8/15 (smooth), capped at 1. Land shaping.
float FractalNoiseSmooth(float x, float y);
// Periods 64, 32, 16, 8 weighted 8/15, 5/15, 2/15, 1/15 (smooth; 16/15 in all), capped at 1.
float DetailNoise(float x, float y);
// The lookup with any period (P > 0).
float NoiseLookup(float x, float y, float period, bool smooth);
