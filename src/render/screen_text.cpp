/*
 * Converts positions and sizes from UI pixels to drawing units on each call and hands the text to
 * Font, drawing nothing while the UI height is zero because no scale exists then.
 */
#include "render/screen_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "render/font.h"
#include "render/immediate_draw.h"

float PixelSizeToUnits(float pixels) {
    const int h = UIVirtualSize.y;
    // At a height of 1080, 22 pixels become 22 / 1080 * 2, about 0.041 units.
    return h > 0 ? pixels / float(h) * 2.0f : 0.0f;
}

void DrawTextAtPixel(const char* format, float x, float y, float size, float wrapWidth, ...) {
    if (!format || UIVirtualSize.y <= 0) return;
    va_list args;
    va_start(args, wrapWidth);
    // Measuring uses up an argument list, so the copy is spent on it and the original kept for the
    // real print.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(size_t(length > 0 ? length : 0) + 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    const FloatPair p = PixelsToUnits({x, y});
    Font::PrintWrapped(text.data(), p.x, p.y, PixelSizeToUnits(size), PixelSizeToUnits(wrapWidth));
}

void DrawCentredTextAtPixel(const std::string& text, float x, float y, float size) {
    if (UIVirtualSize.y <= 0) return;
    const FloatPair p = PixelsToUnits({x, y});
    Font::DrawCentred(text, p.x, p.y, PixelSizeToUnits(size));
}

void DrawRightTextAtPixel(const std::string& text, float x, float y, float size) {
    if (UIVirtualSize.y <= 0) return;
    const FloatPair p = PixelsToUnits({x, y});
    Font::DrawRight(text, p.x, p.y, PixelSizeToUnits(size));
}

void DrawTextAtPixelARGB(float x, float y, uint32_t argb, const char* text) {
    ImmediateDraw::ColourARGB(argb);
    // Passed as an argument, so a percent sign in the text is not read as a format.
    DrawTextAtPixel("%s", x, y, kUiTextPixels, 100000.0f, text ? text : "");
}
