/*
 * Draws the dialogs' fills and strings through the immediate layer, turning boxes given in
 * back-buffer pixels into drawing units on the way. A string takes its size from the pixel height
 * of the dialog's font, and TextWidth and Text both get that size from FontUnits, so measured and
 * drawn widths agree.
 */
#include "shell/dialog_painter.h"

#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/screen_layers.h"
#include "shell/ui_scale.h"

namespace {
FloatPair Units(float x, float y) { return PixelsToUnits({x * UIScale, y * UIScale}); }
// Drawing units per back-buffer pixel (the screen is two units high).
float UnitsPerPixel() {
    // With a UIScale of 1 and a virtual height of 1080 a pixel is 2 / 1080, about 0.00185 units. A
    // height of zero gives 0, which TextWidth tests before it divides.
    return UIVirtualSize.y > 0 ? 2.0f * UIScale / float(UIVirtualSize.y) : 0.0f;
}
} // namespace

void ImmediateDialogPainter::Fill(float x, float y, float w, float h, uint32_t argb) {
    const FloatPair a = Units(x, y), b = Units(x + w, y + h);
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::ColourARGB(argb);
    DrawQuad(a.x, a.y, b.x, b.y, 0, 0, 1, 1);
}

float ImmediateDialogPainter::FontUnits(int font) const {
    return float(m_dialog.Font(font).height) * UnitsPerPixel();
}

void ImmediateDialogPainter::Text(int font, const std::string& text, float x, float y, float w,
                                  float h, uint32_t argb, int align) {
    if (text.empty()) return;
    const float size = FontUnits(font);
    float left = x;
    if (align != 0) {
        const float width = TextWidth(font, text);
        // Align 1 centres and other non-zero values set the text flush right: a 40-pixel string in
        // a 100-pixel box at x = 10 starts at 40 or at 70.
        left = align == 1 ? x + (w - width) / 2 : x + w - width;
    }
    // The pen sits a little below the middle of the glyphs: this centres them in the box.
    const FloatPair p = Units(left, y + h / 2);
    ImmediateDraw::Enable(IM_TEXTURE);
    Font::DrawString(text, p.x, p.y - size * 0.2f, size, argb);
}

float ImmediateDialogPainter::TextWidth(int font, const std::string& text) {
    const float perPixel = UnitsPerPixel();
    return perPixel > 0 ? float(Font::Measure(text)) * FontUnits(font) / perPixel : 0.0f;
}
