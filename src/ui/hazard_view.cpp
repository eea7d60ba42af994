/*
 * Paints the hazard view's backdrop from the interface atlas in one batch of quads. The two halves
 * go down first, then two fading bands over their join, so the order of the quads matters. The
 * widget's own width and height play no part; only its position and the screen height do.
 */
#include "ui/hazard_view.h"

#include "render/immediate_draw.h"
#include "render/textures.h"
#include "ui/gui_draw.h"

namespace {

constexpr float kWidth = 190.0f;
constexpr float kAtlasLeft = float(gui::kHazardBackdrop.x0),
                kAtlasRight = float(gui::kHazardBackdrop.x1);
constexpr float kAtlasTop = float(gui::kHazardBackdrop.y0),
                kAtlasBottom = float(gui::kHazardBackdrop.y1);
constexpr float kAbove = 42.0f;    // the picture starts this far above the widget
constexpr float kSeamHalf = 64.0f; // the band reaches this far to either side of the join
constexpr float kSeamCentreRow = 190.0f;

void Vertex(float x, float y, float ax, float ay) {
    const FloatPair t = GuiUV(ax, ay), v = PixelsToUnits({x, y});
    ImmediateDraw::TexCoord2(t.x, t.y);
    ImmediateDraw::Vertex2(v.x, v.y);
}

// A band row from (y0, atlas row a0) to (y1, a1), opacity alpha0 along the top, alpha1 along the
// bottom.
void FadeBand(float x, float y0, float y1, float a0, float a1, float alpha0, float alpha1) {
    ImmediateDraw::Colour4(1, 1, 1, alpha0);
    Vertex(x, y0, kAtlasLeft, a0);
    Vertex(x + kWidth, y0, kAtlasRight, a0);
    ImmediateDraw::Colour4(1, 1, 1, alpha1);
    Vertex(x + kWidth, y1, kAtlasRight, a1);
    Vertex(x, y1, kAtlasLeft, a1);
}

} // namespace

void UIHazardBackground::Draw(FloatPair p) {
    const float H = float(UIVirtualSize.y);
    const float top = p.y - kAbove;
    // Each half is e pixels high and takes e atlas rows, so nothing is scaled. With 500 pixels to
    // fill, e is 250: the upper half shows rows 2 to 252 and the lower 138 to 388, which leaves a
    // jump at the join.
    const float e = (H - top) / 2;
    Texturehandler* textures = Texturehandler::Get();
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, textures ? textures->gettextureid(TEX_GUI) : -1);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    ImmediateDraw::Begin(IM_QUADS);
    EmitAtlasQuad(p.x, top, p.x + kWidth, top + e, kAtlasLeft, kAtlasTop, kAtlasRight,
                  kAtlasTop + e);
    EmitAtlasQuad(p.x, top + e, p.x + kWidth, H, kAtlasLeft, kAtlasBottom - e, kAtlasRight,
                  kAtlasBottom);
    const float m = (H + top) / 2;
    FadeBand(p.x, m - kSeamHalf, m, kSeamCentreRow - kSeamHalf, kSeamCentreRow, 0, 1);
    FadeBand(p.x, m, m + kSeamHalf, kSeamCentreRow, kSeamCentreRow + kSeamHalf, 1, 0);
    ImmediateDraw::End();
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
    // The last band leaves the current colour at zero opacity, so it is restored for later
    // drawing.
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}
