#pragma once
// The shell keeps the UI's virtual screen (core/ui_screen.h) in step with the back buffer.

#include "core/ui_screen.h"

// Recomputes the scale and virtual size for a back buffer of width x height.
// A zero-size buffer (a minimised window) changes nothing and gives false.
bool UpdateUIScale(int width, int height);

// Back to the start values (tests).
void ResetUIScale();
