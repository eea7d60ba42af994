/*
 * Draws the popup by printing its text twice: the first print measures the bounds, PlacePopup
 * turns them into a box and a text position, and the second print goes on top of the drawn box.
 * Positions are in drawing units, with the screen's bottom edge at y = -1.
 */
#include "ui/popup_menu.h"

#include "render/font.h"

PopupPlacement PlacePopup(FloatPair pointer, TooltipBox r, float W, float H) {
    // The screen height spans 2 units, so 44 / H is 22 pixels and 4 / H is 2 pixels.
    const float size = 44.0f / H;
    const float pad = 4.0f / H;
    const float aspect = W / H;
    // The text keeps its offset from the box's top-left corner.
    const float dx = (pointer.x + 0.01f) - r.x0;
    const float dy = (pointer.y - 0.02f) - r.y1;

    // Clear of the pointer by 22 pixels.
    r.x0 += size;
    r.x1 += size;
    const float bh = r.y1 - r.y0;
    // The widened box's right edge stays on screen.
    if (const float over = r.x1 + pad - aspect; over > 0) {
        // Both edges move alike, so the width is kept: with aspect 1.6, pad 0.005 and x1 = 1.7,
        // the box moves left by 0.105.
        r.x0 -= over;
        r.x1 -= over;
    }
    if (pointer.y - size - 0.05f - bh < -1.0f) {
        r.y0 = -1.0f;
        r.y1 = bh - 1.0f;
    }
    PopupPlacement out;
    out.text = {dx + r.x0, dy + r.y1};
    out.box = {r.x0 - pad, r.y0 - pad, r.x1 + pad, r.y1 + pad};
    return out;
}

void UIPopupMenu::Draw(FloatPair p) {
    if (text.empty()) return;
    const float H = float(UIVirtualSize.y), W = float(UIVirtualSize.x);
    const FloatPair u = PixelsToUnits(p);
    const float size = 44.0f / H;

    float bounds[4] = {0, 0, 0, 0};
    Font::BoundsRect = bounds;
    Font::PrintWrapped(text, u.x + 0.01f, u.y - 0.01f, size, 1.0);
    // Must be reset before the second print and before returning, since bounds is a local array.
    Font::BoundsRect = nullptr;

    const PopupPlacement place = PlacePopup(u, {bounds[0], bounds[1], bounds[2], bounds[3]}, W, H);
    DrawTooltipBox(place.box, false);
    Font::PrintWrapped(text, place.text.x, place.text.y, size, 1.0);
}
