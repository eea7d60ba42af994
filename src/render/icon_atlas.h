#pragma once
// The icon atlas (TEX_ICONS, "GUI/Icons.PNG"): 80 icons in 64-pixel cells, 16 to a row, each drawn
// from the 61-pixel square inside its cell; icon 1 reaches a pixel into its neighbours and icons
// 53 and 55 span four cells. Positions and sizes are UI virtual pixels (y down).
#include <cstdint>

#include "core/pair_types.h"

struct IconRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // atlas pixels, y from the top
    float ua = 0, va = 0, ub = 0, vb = 0;   // texture corners: top-left and bottom-right
    float width = 0, height = 0;            // atlas pixels
    void Set(int x0, int y0, int x1, int y1);
};

inline constexpr int kIconCount = 80;

void InitIconTable();
const IconRect& Icon(int n); // icon 0 for a number outside the table
FloatPair IconSize(int n);   // in atlas pixels
void DrawIcon(int n, FloatPair position, FloatPair size);
void DrawIconQuad(FloatPair position, FloatPair size, FloatPair corner0, FloatPair corner1);
// Four texture-coordinate and vertex pairs of an axis-aligned quad inside an open IM_QUADS
// primitive: vertex corner 0 takes texture corner 0, corner 1 takes corner 1 (vertices in UI units).
void EmitTexturedQuad(FloatPair t0, FloatPair t1, FloatPair v0, FloatPair v1);
// Stage 0's texture addressing: clamped (true) or the usual wrap (false); only while drawing.
void SetTextureClamp(bool clamp);
