#pragma once
// The UI's virtual screen: at least 880 x 670 in the limiting dimension, so small
// windows shrink the UI and larger ones use their own size.

struct IntPair {
    int x = 0;
    int y = 0;
};

struct FloatPair {
    float x = 0.0f;
    float y = 0.0f;
};

extern IntPair BackBufferSize;
extern float UIScale;         // window pixels -> UI virtual pixels
extern IntPair UIVirtualSize; // the virtual screen the UI is laid out on
extern double UIAspect;       // virtual width / virtual height

// Recomputes the scale and virtual size for a back buffer of width x height.
// A zero-size buffer (a minimised window) changes nothing and gives false.
bool UpdateUIScale(int width, int height);

// A point of the UI virtual screen in drawing units (height spans -1..1, y up).
FloatPair PixelsToUnits(FloatPair pixels);

// Back to the start values (tests).
void ResetUIScale();
