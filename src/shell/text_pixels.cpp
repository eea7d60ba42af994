/*
 * Sets the colour, then prints through a fixed "%s" format, so percent signs in the text are drawn
 * literally.
 */
#include "shell/text_pixels.h"

#include <cmath>

#include "render/immediate_draw.h"
#include "ui/ui_root.h"
#include "world/loc.h"

void DrawTextAtPixelARGB(float x, float y, uint32_t argb, const char* text) {
    ImmediateDraw::ColourARGB(argb);
    DrawTextAtPixel("%s", x, y, std::trunc(UIFontHeight), 100000.0f, text ? text : "");
}
