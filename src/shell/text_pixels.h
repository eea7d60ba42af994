#pragma once
// Text at a pixel of the UI virtual screen, in a packed ARGB colour, with the UI
// font height and no wrapping.

#include <cstdint>

void DrawTextAtPixelARGB(float x, float y, uint32_t argb, const char* text);
