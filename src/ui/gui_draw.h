#pragma once
// Drawing helpers of the interface, in UI virtual pixels (origin top-left, y down): the nine-slice
// panel, the textured image quad, the rounded box of scroll bars, and the pieces of the interface
// atlas (TEX_GUI, "GUI/RadazuVUR.BMP", 1024 x 1024): panel frames, the close cross, emblems.
// Everything draws in the immediate layer's current colour and leaves no texture bound.

#include <string>

#include "render/icon_atlas.h" // EmitTexturedQuad
#include "core/ui_screen.h"

// A pixel rectangle of the interface atlas, y from the top; x1 and y1 exclusive.
struct GuiRegion {
    int x0, y0, x1, y1;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// The regions the interface addresses in the atlas. The atlas generator paints exactly these.
namespace gui {
inline constexpr GuiRegion kPanelLarge{716, 38, 779, 101}; // nine-slice square, 32-pixel corners
inline constexpr GuiRegion kPanelMedium{716, 2, 748, 34};  // 16-pixel corners
inline constexpr GuiRegion kPanelSmall{751, 2, 767, 18};   // 8-pixel corners
inline constexpr GuiRegion kCloseCross{787, 0, 823, 36};
inline constexpr GuiRegion kFrameTopCorner{155, 0, 213, 89};
inline constexpr GuiRegion kFrameBottomCorner{154, 85, 213, 159};
inline constexpr GuiRegion kFrameTopEdge{66, 0, 158, 29};
inline constexpr GuiRegion kFrameBottomEdge{64, 140, 159, 159};
inline constexpr GuiRegion kFrameSideEdge{183, 41, 213, 116};
// The frame's vertical bronze band (with its dark outline) runs down the corner and side pieces
// between these atlas columns.
inline constexpr int kFrameBandX0 = 182, kFrameBandX1 = 198;
inline constexpr GuiRegion kPanelEmblem{421, 323, 489, 403};
// The hazard view's backdrop: drawn in two halves that stretch apart, joined by a seam band
// taken from rows 126 to 254.
inline constexpr GuiRegion kHazardBackdrop{218, 2, 408, 388};
// Four 38 x 152 tab-strip pieces (open | closed shapes) behind the side bar's category tabs.
inline constexpr GuiRegion kCategoryTabs{361, 416, 513, 568};
} // namespace gui

// The texture coordinate of atlas pixel (x, y): ((x - 0.5) / 1024, 1 - (y - 0.5) / 1024).
FloatPair GuiUV(float x, float y);

// Inside an open IM_QUADS primitive: the atlas pixel rectangle (ax0, ay0)-(ax1, ay1) over the
// screen pixel rectangle (x0, y0)-(x1, y1); ax0 > ax1 mirrors it left to right.
void EmitAtlasQuad(float x0, float y0, float x1, float y1, float ax0, float ay0, float ax1,
                   float ay1);

// Which of the three nine-slice squares a panel of this pixel size uses, and its corner size.
struct PanelSlice {
    GuiRegion source;
    float corner;
};
PanelSlice ChoosePanelSlice(float w, float h);
// A nine-slice panel from the interface atlas over the pixel rectangle.
void DrawPanel(float x, float y, float w, float h);

// One textured quad of the bound texture with clamped addressing: top-left (u0, v1), top-right
// (u1, v1), bottom-right (u1, v0), bottom-left (u0, v0). Unbinds the texture afterwards.
void DrawImage(FloatPair position, FloatPair size, FloatPair corner0, FloatPair corner1);

// A filled box with rounded corners of radius min(w/2, h/2, 18), from the font's frame symbol.
void DrawRoundedBox(float x, float y, float w, float h);

// A dark, untextured panel background: top edge 0.15 grey, bottom 0.1, opacity 0.9.
void DrawShadedRect(FloatPair position, FloatPair size);
// The decorated frame around a panel: its pieces span the rectangle grown by 16 pixels above and
// below and 30 pixels left and right, so that the bands running down the corner pieces stay in
// the margin beside the text (which starts 16 pixels in); the inside is not filled.
void DrawPanelFrame(float x, float y, float w, float h);
// The inner edges (pixels) of the frame's left and right bands around a panel at x of width w:
// text kept between them is never covered.
FloatPair PanelFrameInnerEdges(float x, float w);
// The close cross: 36 x 36 at the position, 44 x 44 and 4 pixels up and left when hovered.
void DrawCloseButtonFrame(FloatPair position, bool hovered);
// An atlas region at its own pixel size, centred on a point (corners as texture coordinates).
void DrawGuiRegionCentred(FloatPair centre, FloatPair corner0, FloatPair corner1);
void DrawGuiRegionCentred(FloatPair centre, const GuiRegion& region);
void DrawPanelEmblem(float x, float y);
