// Text placed by screen pixel; kept apart from the location base so that code which never draws
// does not pull in the text renderer.

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "render/font.h"
#include "render/picking.h"
#include "world/loc.h"

// Formats in two passes, first to measure and then to fill a buffer of just that size, so no text
// is cut off. A null format draws nothing.
void DrawTextAtPixel(const char* format, float x, float y, float size, float wrapWidth, ...) {
    if (!format) return;
    va_list args;
    va_start(args, wrapWidth);
    // Measuring uses up an argument list, so it works on a copy and leaves args for the second
    // pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Three characters need four bytes; an empty text or a formatting error leaves one zero byte,
    // an empty string.
    std::vector<char> text(size_t(length > 0 ? length : 0) + 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    const ScreenUnits p = PixelToScreenUnits(x, y, ScreenSize.width, ScreenSize.height);
    // The wrap width is scaled by the screen height, as the text size is.
    Font::PrintWrapped(text.data(), p.x, p.y, PixelSizeToScreenUnits(size, ScreenSize.height),
                       PixelSizeToScreenUnits(wrapWidth, ScreenSize.height));
}

void DrawCentredTextAtPixel(const std::string& text, float x, float y, float size) {
    const ScreenUnits p = PixelToScreenUnits(x, y, ScreenSize.width, ScreenSize.height);
    Font::DrawCentred(text, p.x, p.y, PixelSizeToScreenUnits(size, ScreenSize.height));
}

void DrawRightTextAtPixel(const std::string& text, float x, float y, float size) {
    const ScreenUnits p = PixelToScreenUnits(x, y, ScreenSize.width, ScreenSize.height);
    Font::DrawRight(text, p.x, p.y, PixelSizeToScreenUnits(size, ScreenSize.height));
}
