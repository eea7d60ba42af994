/*
 * Fills a grid of random values and blends the four grid points around a position into a
 * continuous field; the fractal functions add up such lookups at several periods. The grid is
 * shared state that InitNoise writes and the lookups read without a check. Until InitNoise has run
 * they therefore return 0.
 */
#include "core/noise.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"

namespace {
float g_table[kNoiseSize][kNoiseSize];
bool g_ready = false;

// fmod keeps the sign of v, so negative results are shifted up: -0.25 becomes 0.75. A tiny
// negative value can round up to exactly 1, which the index clamp in NoiseLookup absorbs.
float Wrap01(float v) {
    float f = std::fmod(v, 1.0f);
    if (f < 0.0f) f += 1.0f;
    if (!std::isfinite(f)) f = 0.0f; // NaN or infinite coordinates must not index outside the table
    return f;
}
} // namespace

void InitNoise() {
    // A fixed seed and the fixed draw order (row by row) give the same table on every machine.
    GameSrand(7654567);
    for (int row = 0; row < kNoiseSize; ++row) {
        for (int col = 0; col < kNoiseSize; ++col) {
            // rand * 32769 / 2^30 is a hair under rand / 32767, so values stay below 1.
            g_table[row][col] = float(GameRand() * 32769) / 1073741824.0f;
        }
    }
    for (int row = 0; row < kNoiseSize; ++row) g_table[row][kNoiseSize - 1] = g_table[row][0];
    for (int col = 0; col < kNoiseSize; ++col) g_table[kNoiseSize - 1][col] = g_table[0][col];
    g_table[0][kNoiseSize - 1] = g_table[0][0];
    g_table[kNoiseSize - 1][0] = g_table[0][0];
    g_table[kNoiseSize - 1][kNoiseSize - 1] = g_table[0][0];
    g_ready = true;
}

bool NoiseInitialised() { return g_ready; }

float NoiseTableAt(int row, int column) {
    if (row < 0 || row >= kNoiseSize || column < 0 || column >= kNoiseSize) return 0.0f;
    return g_table[row][column];
}

float NoiseLookup(float x, float y, float period, bool smooth) {
    const float gx = Wrap01(x / period) * 63.0f;
    const float gy = Wrap01(y / period) * 63.0f;
    // At gx = 63 the cell stays 62 and the weight becomes 1, so ix + 1 never leaves the table.
    // With period 64, x = 96 wraps to 0.5, giving gx = 31.5, cell 31 and weight 0.5.
    const int ix = std::min(int(gx), 62);
    const int iy = std::min(int(gy), 62);
    float wx = gx - float(ix);
    float wy = gy - float(iy);
    if (smooth) {
        // The curve is flat at both ends of a cell, so neighbouring cells join without a crease; a
        // weight of 0.25 becomes 0.15625.
        wx = wx * wx * (3.0f - 2.0f * wx);
        wy = wy * wy * (3.0f - 2.0f * wy);
    }
    const float top = g_table[iy][ix + 1] * wx + g_table[iy][ix] * (1.0f - wx);
    const float bottom = g_table[iy + 1][ix + 1] * wx + g_table[iy + 1][ix] * (1.0f - wx);
    return top * (1.0f - wy) + wy * bottom;
}

float ValueNoise(float x, float y, bool smooth) { return NoiseLookup(x, y, 64.0f, smooth); }
float SmoothNoise(float x, float y) { return NoiseLookup(x, y, 64.0f, true); }

float FractalNoise(float x, float y) {
    float v = NoiseLookup(x, y, 128.0f, false) * (2.0f / 15.0f) +
              NoiseLookup(x, y, 256.0f, false) * (5.0f / 15.0f) +
              NoiseLookup(x, y, 512.0f, false) * (8.0f / 15.0f);
    return std::min(v, 1.0f);
}

float FractalNoiseSmooth(float x, float y) {
    float v = NoiseLookup(x, y, 192.0f, true) * (2.0f / 15.0f) +
              NoiseLookup(x, y, 384.0f, true) * (5.0f / 15.0f) +
              NoiseLookup(x, y, 768.0f, true) * (8.0f / 15.0f);
    return std::min(v, 1.0f);
}

float DetailNoise(float x, float y) {
    float v = NoiseLookup(x, y, 64.0f, true) * (8.0f / 15.0f) +
              NoiseLookup(x, y, 32.0f, true) * (5.0f / 15.0f) +
              NoiseLookup(x, y, 16.0f, true) * (2.0f / 15.0f) +
              NoiseLookup(x, y, 8.0f, true) * (1.0f / 15.0f);
    return std::min(v, 1.0f);
}
