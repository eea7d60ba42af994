/*
 * Keeps a table of atlas rectangles, built on the first lookup, and draws an icon as one textured
 * quad. DrawIcon turns a number into texture corners; DrawIconQuad converts the screen corners to
 * UI units, emits the quad, then unbinds the texture and returns the addressing to wrap. Callers
 * with their own texture corners can use DrawIconQuad directly.
 */
#include "render/icon_atlas.h"

#include "core/ui_screen.h"
#include "render/immediate_draw.h"
#include "render/textures.h"

namespace {

constexpr float kAtlasPixels = 1024.0f;
IconRect g_icons[kIconCount];
bool g_iconTableReady = false;

} // namespace

void IconRect::Set(int left, int top, int right, int bottom) {
    x0 = left, y0 = top, x1 = right, y1 = bottom;
    // Atlas pixels counted from the top; texture v = 0 is the picture's bottom row.
    ua = left / kAtlasPixels;
    va = 1.0f - top / kAtlasPixels;
    ub = right / kAtlasPixels;
    vb = 1.0f - bottom / kAtlasPixels;
    width = float(right - left);
    height = float(bottom - top);
}

void InitIconTable() {
    for (int i = 0; i < kIconCount; ++i) {
        // Icon 17 sits in column 1, row 1, so c = r = 64 and its rectangle runs from 65 to 126, 61
        // pixels. Icon 1 runs from (63, -1) to (130, 66), which puts va slightly above 1.
        const int c = (i % 16) * 64, r = (i / 16) * 64;
        if (i == 1)
            g_icons[i].Set(c - 1, r - 1, c + 66, r + 66);
        else if (i == 53 || i == 55)
            g_icons[i].Set(c + 1, r + 1, c + 126, r + 126);
        else
            g_icons[i].Set(c + 1, r + 1, c + 62, r + 62);
    }
    g_iconTableReady = true;
}

const IconRect& Icon(int n) {
    if (!g_iconTableReady) InitIconTable();
    return g_icons[(n >= 0 && n < kIconCount) ? n : 0];
}

FloatPair IconSize(int n) {
    const IconRect& r = Icon(n);
    return {r.width, r.height};
}

void DrawIcon(int n, FloatPair position, FloatPair size) {
    const IconRect& r = Icon(n);
    DrawIconQuad(position, size, {r.ua, r.va}, {r.ub, r.vb});
}

void DrawIconQuad(FloatPair position, FloatPair size, FloatPair corner0, FloatPair corner1) {
    Texturehandler* textures = Texturehandler::Get();
    if (!textures) return;
    const FloatPair p0 = PixelsToUnits(position);
    const FloatPair p2 = PixelsToUnits({position.x + size.x, position.y + size.y});
    // Clamped: the hover backing reaches a pixel past the atlas's top edge, which must not wrap
    // around to the bottom row.
    SetTextureClamp(true);
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, textures->gettextureid(TEX_ICONS));
    ImmediateDraw::Begin(IM_QUADS);
    EmitTexturedQuad(corner0, corner1, p0, p2);
    ImmediateDraw::End();
    // The quad is drawn by End, so the unbinding and the return to wrap must come after it.
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    SetTextureClamp(false);
}

void SetTextureClamp(bool clamp) {
    if (!ImmediateDraw::DrawingEnabled) return;
    Device* device = ImmediateDraw::GetDevice();
    if (!device) return;
    const TexAddress mode = clamp ? TexAddress::Clamp : TexAddress::Wrap;
    device->SetSamplerState(0, SamplerState::AddressU, uint32_t(mode));
    device->SetSamplerState(0, SamplerState::AddressV, uint32_t(mode));
}

void EmitTexturedQuad(FloatPair t0, FloatPair t1, FloatPair v0, FloatPair v1) {
    // A vertex copies the current texture coordinate, so each TexCoord2 must precede its Vertex2.
    // The corners go round the outline; a zigzag order would make the quad's two triangles
    // overlap.
    ImmediateDraw::TexCoord2(t0.x, t0.y);
    ImmediateDraw::Vertex2(v0.x, v0.y);
    ImmediateDraw::TexCoord2(t1.x, t0.y);
    ImmediateDraw::Vertex2(v1.x, v0.y);
    ImmediateDraw::TexCoord2(t1.x, t1.y);
    ImmediateDraw::Vertex2(v1.x, v1.y);
    ImmediateDraw::TexCoord2(t0.x, t1.y);
    ImmediateDraw::Vertex2(v0.x, v1.y);
}
