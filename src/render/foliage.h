#pragma once
// The grass tufts of the location view. Their drawing is filled in by the rendering work.

class CFoliage {
public:
    // Forces the tufts to be refilled on the next draw.
    static void Reset() { refillPending = true; }
    static inline bool refillPending = false;
};
