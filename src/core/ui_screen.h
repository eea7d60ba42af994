#pragma once
// The UI's virtual screen and the pointer on it. The shell writes them (the scale on every device
// reset, the pointer on every mouse move); every folder that draws or hit-tests reads them.
// The virtual screen is at least 880 x 670 in the limiting dimension, so small windows shrink the
// UI and larger ones use their own size.

#include "core/pair_types.h"

extern IntPair BackBufferSize;
extern float UIScale;         // window pixels -> UI virtual pixels
extern IntPair UIVirtualSize; // the virtual screen the UI is laid out on
extern double UIAspect;       // virtual width / virtual height

// The pointer in UI virtual pixels.
extern IntPair MousePosition;

// A point of the UI virtual screen in drawing units (height spans -1..1, y up).
FloatPair PixelsToUnits(FloatPair pixels);
// The inverse: drawing units back to UI virtual pixels.
FloatPair UnitsToPixels(FloatPair units);
