#pragma once
// Debug tweak values and the profiler's counter frequency. The render context creates the tweak
// object at start-up and deletes it at exit; until tweakable values exist it holds none.
#include <cstdint>

class CDebugTweaks {
public:
    CDebugTweaks();
    ~CDebugTweaks();
    CDebugTweaks(const CDebugTweaks&) = delete;
    CDebugTweaks& operator=(const CDebugTweaks&) = delete;

    // Once per frame from the render context.
    void Update() {}
};

// The tweak object, or null before the render context exists and after it is gone.
CDebugTweaks* GetDebugTweaks();
void ClearDebugTweaks();

// Counts per second of the high-resolution counter, for profiling timers; the render context
// stores it at start-up (0 until then).
extern uint64_t ProfileCounterFrequency;
