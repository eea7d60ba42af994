#pragma once
// Text placed by pixel of the UI virtual screen. Every label, panel text and status line of the
// interface goes through these: they convert with the UI size of the moment (UIVirtualSize, set
// at every device reset), the same conversion the widgets' quads use, so a label stays on its
// control at any window size and moves with it when the window is resized.

#include <cstdint>
#include <string>

#include "core/ui_screen.h"

// The UI text size and line height, in pixels.
inline constexpr float kUiTextPixels = 22.0f;

// A length in UI pixels as drawing units (the screen is two units high).
float PixelSizeToUnits(float pixels);

// printf-style markup text with its first line's pen at (x, y), word-wrapped at wrapWidth pixels.
void DrawTextAtPixel(const char* format, float x, float y, float size, float wrapWidth, ...)
    __attribute__((format(printf, 1, 6)));
// One line centred on x; one line ending at x.
void DrawCentredTextAtPixel(const std::string& text, float x, float y, float size);
void DrawRightTextAtPixel(const std::string& text, float x, float y, float size);
// One markup text at the UI text size in a packed ARGB colour (0xFFFFFFFF white), unwrapped.
void DrawTextAtPixelARGB(float x, float y, uint32_t argb, const char* text);
