#pragma once
// What the draws since the last reset cost the device: the draw calls it issued, the vertices (or
// indices) they sent, how often it set up its pipeline for a draw and rebound a texture, and the
// bytes of vertices it streamed from user memory. The GL device counts; benchmarks read it per
// frame.

#include <cstdint>
#include <map>
#include <string>

struct DrawStats {
    uint32_t draws = 0;
    uint64_t vertices = 0;
    uint32_t setups = 0;
    uint32_t textureBinds = 0;
    uint64_t streamedBytes = 0;
    // Step timing (slows the frame: the device waits at every frame-step marker): the thread's
    // processor time and the draws from each marker to the next, by the step's name, and where
    // the current step began.
    bool timeSteps = false;
    struct Step {
        double ms = 0;
        uint32_t draws = 0;
    };
    std::map<std::string, Step> steps;
    const char* step = nullptr;
    double stepStartMs = 0;
    uint32_t stepStartDraws = 0;
};

DrawStats& DeviceDrawStats();
