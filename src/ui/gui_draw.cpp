/*
 * Draws the interface's frames, boxes and icons as textured quads, from positions given in screen
 * pixels. Callers' pixel coordinates pass through PixelQuad, which converts them to units, while
 * GuiUV turns atlas pixels into texture coordinates. The drawing functions bind a texture, emit
 * quads between Begin and End, and unbind it again; DrawImage instead uses the texture its caller
 * has bound, and DrawShadedRect uses none. Colour is shared state: some functions set white,
 * others tint with whatever colour is current.
 */
#include "ui/gui_draw.h"

#include <algorithm>
#include <cmath>

#include "render/font.h"
#include "render/font_face.h"
#include "render/icon_atlas.h"
#include "render/immediate_draw.h"
#include "render/textures.h"

namespace {

constexpr float kAtlas = 1024.0f;

FloatPair Units(float x, float y) { return PixelsToUnits({x, y}); }

// Without a texture handler this gives -1, the same value that Unbind uses for no texture.
int Slot(int fixedIndex) {
    Texturehandler* textures = Texturehandler::Get();
    return textures ? textures->gettextureid(fixedIndex) : -1;
}

void BindSlot(int slot) {
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, slot);
}

void Unbind() {
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
}

// A pixel-space quad with texture corners: (x0, y0) top-left takes (u0, vTop).
void PixelQuad(float x0, float y0, float x1, float y1, float u0, float vTop, float u1,
               float vBottom) {
    EmitTexturedQuad({u0, vTop}, {u1, vBottom}, Units(x0, y0), Units(x1, y1));
}

// A region drawn at a pixel rectangle, optionally mirrored left to right.
void RegionQuad(const GuiRegion& r, float x, float y, float w, float h, bool mirrored) {
    const FloatPair t0 = GuiUV(float(r.x0), float(r.y0)), t1 = GuiUV(float(r.x1), float(r.y1));
    // Mirroring swaps only the u coordinates; the pixel rectangle stays the same.
    if (mirrored)
        PixelQuad(x, y, x + w, y + h, t1.x, t0.y, t0.x, t1.y);
    else
        PixelQuad(x, y, x + w, y + h, t0.x, t0.y, t1.x, t1.y);
}

// A piece repeated at its own size along x from x0 to x1; the last one is cut, texture and all.
void TileAcross(const GuiRegion& r, float x0, float x1, float y) {
    const float pw = float(r.Width()), ph = float(r.Height());
    // A piece 64 wide laid from 0 to 150 gives lengths 64, 64 and 22. When x1 is not beyond x0
    // nothing is drawn, so a frame too narrow for its corners just loses its edge.
    for (float x = x0; x < x1; x += pw) {
        const float len = std::min(pw, x1 - x);
        const FloatPair t0 = GuiUV(float(r.x0), float(r.y0));
        const FloatPair t1 = GuiUV(float(r.x0) + len, float(r.y1));
        PixelQuad(x, y, x + len, y + ph, t0.x, t0.y, t1.x, t1.y);
    }
}

// The same down y from y0 to y1, mirrored for the right-hand side.
void TileDown(const GuiRegion& r, float y0, float y1, float x, bool mirrored) {
    const float pw = float(r.Width()), ph = float(r.Height());
    for (float y = y0; y < y1; y += ph) {
        const float len = std::min(ph, y1 - y);
        const FloatPair t0 = GuiUV(float(r.x0), float(r.y0));
        const FloatPair t1 = GuiUV(float(r.x1), float(r.y0) + len);
        if (mirrored)
            PixelQuad(x, y, x + pw, y + len, t1.x, t0.y, t0.x, t1.y);
        else
            PixelQuad(x, y, x + pw, y + len, t0.x, t0.y, t1.x, t1.y);
    }
}

// Nine quads over the columns xs and rows ys (pixels) with texture columns us and rows vs.
void NineSlice(const float xs[4], const float ys[4], const float us[4], const float vs[4]) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            PixelQuad(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1],
                      vs[row + 1]);
}

} // namespace

// Atlas rows count downwards but v grows upwards, hence the subtraction from 1. The half-pixel
// shift maps 0.5 to the very edge: (0.5, 0.5) becomes (0, 1) and (512.5, 512.5) becomes (0.5,
// 0.5).
FloatPair GuiUV(float x, float y) { return {(x - 0.5f) / kAtlas, 1.0f - (y - 0.5f) / kAtlas}; }

void EmitAtlasQuad(float x0, float y0, float x1, float y1, float ax0, float ay0, float ax1,
                   float ay1) {
    const FloatPair t0 = GuiUV(ax0, ay0), t1 = GuiUV(ax1, ay1);
    PixelQuad(x0, y0, x1, y1, t0.x, t0.y, t1.x, t1.y);
}

PanelSlice ChoosePanelSlice(float w, float h) {
    // Half the shorter side decides. A panel of 100 by 60 gives 30 and takes the medium slice;
    // exactly 42 is still medium.
    const float m = std::min(w / 2, h / 2);
    if (m > 42) return {gui::kPanelLarge, 32};
    if (m > 20) return {gui::kPanelMedium, 16};
    return {gui::kPanelSmall, 8};
}

// Sets no colour, so the panel is tinted by the caller's current one.
void DrawPanel(float x, float y, float w, float h) {
    const PanelSlice slice = ChoosePanelSlice(w, h);
    const GuiRegion& s = slice.source;
    // Corners never pass the middle: at a width of 10 the small slice's 8 shrinks to 5 and the
    // centre column has no width.
    const float cx = std::min(slice.corner, w / 2), cy = std::min(slice.corner, h / 2);
    const float midX = (float(s.x0) + float(s.x1)) / 2, midY = (float(s.y0) + float(s.y1)) / 2;
    const FloatPair a = GuiUV(float(s.x0), float(s.y0)), m = GuiUV(midX, midY),
                    b = GuiUV(float(s.x1), float(s.y1));
    const float xs[4] = {x, x + cx, x + w - cx, x + w};
    const float ys[4] = {y, y + cy, y + h - cy, y + h};
    // The middle column starts and ends at the same u, so the source's centre is stretched and
    // panels of any size need no tiling.
    const float us[4] = {a.x, m.x, m.x, b.x};
    const float vs[4] = {a.y, m.y, m.y, b.y};
    BindSlot(Slot(TEX_GUI));
    ImmediateDraw::Begin(IM_QUADS);
    NineSlice(xs, ys, us, vs);
    ImmediateDraw::End();
    Unbind();
}

// Binds nothing itself: the caller binds the image first and finds it unbound afterwards.
// corner1.y goes to the top edge, so corner0 is the lower left corner of the texture.
void DrawImage(FloatPair position, FloatPair size, FloatPair corner0, FloatPair corner1) {
    SetTextureClamp(true);
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    PixelQuad(position.x, position.y, position.x + size.x, position.y + size.y, corner0.x,
              corner1.y, corner1.x, corner0.y);
    ImmediateDraw::End();
    Unbind();
    SetTextureClamp(false);
}

void DrawRoundedBox(float x, float y, float w, float h) {
    // The radius is capped at 18 pixels and at half of either side, so a box 20 high gets corners
    // of 10.
    const float r = std::min({w / 2, h / 2, 18.0f});
    const FontSymbol& s = Font::PrimaryFace().Symbol(SYM_FRAME);
    const float umid = (s.u0 + s.u1) / 2, vmid = (s.v0 + s.v1) / 2;
    const float xs[4] = {x, x + r, x + w - r, x + w};
    const float ys[4] = {y, y + r, y + h - r, y + h};
    const float us[4] = {s.u0, umid, umid, s.u1};
    const float vs[4] = {s.v0, vmid, vmid, s.v1};
    BindSlot(Font::TextureId);
    ImmediateDraw::Begin(IM_QUADS);
    NineSlice(xs, ys, us, vs);
    ImmediateDraw::End();
    Unbind();
}

void DrawShadedRect(FloatPair position, FloatPair size) {
    const FloatPair a = Units(position.x, position.y);
    const FloatPair b = Units(position.x + size.x, position.y + size.y);
    // The shade sets colours per vertex, so the caller's colour is saved here and put back at the
    // end; text drawn next keeps its colour.
    const uint32_t keep = ImmediateDraw::CurrentColour();
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    ImmediateDraw::Colour4(0.15f, 0.15f, 0.15f, 0.9f);
    ImmediateDraw::Vertex2(a.x, a.y);
    ImmediateDraw::Vertex2(b.x, a.y);
    ImmediateDraw::Colour4(0.1f, 0.1f, 0.1f, 0.9f);
    ImmediateDraw::Vertex2(b.x, b.y);
    ImmediateDraw::Vertex2(a.x, b.y);
    ImmediateDraw::End();
    ImmediateDraw::ColourARGB(keep);
}

namespace {
// How far the frame's pieces reach outside the panel's rectangle, across and down. The bands of
// the corner pieces lie 27-43 pixels in from their outer edge: 30 puts them at -3 to +13.
constexpr float kFrameOutX = 30, kFrameOutY = 16;
} // namespace

// Measures from the corner piece's outer edge, 30 pixels outside the panel. A band ending 43
// pixels in gives x + 13 on the left and x + w - 13 on the right.
FloatPair PanelFrameInnerEdges(float x, float w) {
    const float in = float(gui::kFrameBandX1 - gui::kFrameTopCorner.x0);
    return {x - kFrameOutX + in, x + w + kFrameOutX - in};
}

void DrawPanelFrame(float x, float y, float w, float h) {
    using namespace gui;
    const float X0 = x - kFrameOutX, Y0 = y - kFrameOutY, X1 = x + w + kFrameOutX,
                Y1 = y + h + kFrameOutY;
    const float tcw = float(kFrameTopCorner.Width()), tch = float(kFrameTopCorner.Height());
    const float bcw = float(kFrameBottomCorner.Width()), bch = float(kFrameBottomCorner.Height());
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    BindSlot(Slot(TEX_GUI));
    ImmediateDraw::Begin(IM_QUADS);
    // The edges fill just the stretch between the corner pieces, whose widths differ at top and
    // bottom.
    TileAcross(kFrameTopEdge, X0 + tcw, X1 - tcw, Y0);
    TileAcross(kFrameBottomEdge, X0 + bcw, X1 - bcw, Y1 - float(kFrameBottomEdge.Height()));
    // The side pieces continue the corners' vertical band, which lies 28 pixels in from the
    // corner piece's outer edge (the atlas draws the corner and side pieces as one picture).
    const float sideInset = float(kFrameSideEdge.x0 - kFrameTopCorner.x0);
    const float sw = float(kFrameSideEdge.Width());
    TileDown(kFrameSideEdge, Y0 + tch, Y1 - bch, X0 + sideInset, false);
    // The mirrored piece is placed by its left edge, so its own width comes off along with the
    // inset.
    TileDown(kFrameSideEdge, Y0 + tch, Y1 - bch, X1 - sideInset - sw, true);
    RegionQuad(kFrameTopCorner, X0, Y0, tcw, tch, false);
    RegionQuad(kFrameTopCorner, X1 - tcw, Y0, tcw, tch, true);
    RegionQuad(kFrameBottomCorner, X0, Y1 - bch, bcw, bch, false);
    RegionQuad(kFrameBottomCorner, X1 - bcw, Y1 - bch, bcw, bch, true);
    ImmediateDraw::End();
    Unbind();
}

void DrawCloseButtonFrame(FloatPair position, bool hovered) {
    // Hovering adds 4 pixels on each side, 36 becoming 44, while the offset position keeps the
    // cross centred.
    const float grow = hovered ? 4.0f : 0.0f;
    const float size = 36 + 2 * grow;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    BindSlot(Slot(TEX_GUI));
    ImmediateDraw::Begin(IM_QUADS);
    RegionQuad(gui::kCloseCross, position.x - grow, position.y - grow, size, size, false);
    ImmediateDraw::End();
    Unbind();
}

void DrawGuiRegionCentred(FloatPair centre, FloatPair corner0, FloatPair corner1) {
    // The size follows from the texture corners at one screen pixel per atlas pixel: a u span of
    // 0.0625 is 64 pixels. corner0 must be the upper left, with the larger v, or the height turns
    // negative.
    const float w = (corner1.x - corner0.x) * kAtlas, h = (corner0.y - corner1.y) * kAtlas;
    BindSlot(Slot(TEX_GUI));
    ImmediateDraw::Begin(IM_QUADS);
    PixelQuad(centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2, corner0.x,
              corner0.y, corner1.x, corner1.y);
    ImmediateDraw::End();
    Unbind();
}

// The half-pixel shift in GuiUV cancels out in the subtraction, so the region keeps its exact
// size.
void DrawGuiRegionCentred(FloatPair centre, const GuiRegion& r) {
    DrawGuiRegionCentred(centre, GuiUV(float(r.x0), float(r.y0)), GuiUV(float(r.x1), float(r.y1)));
}

void DrawPanelEmblem(float x, float y) { DrawGuiRegionCentred({x, y}, gui::kPanelEmblem); }
