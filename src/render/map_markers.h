#pragma once
// The world map's icons, drawn over the terrain and fog from the icon atlas in one quad batch:
// decals on wet ground, resource markers, the parties on the move, towns, camps and supply points
// with their status symbols and dials, the remains of battles and the mission's map markers; then,
// in a second batch from the interface atlas, the emblem of the faction owning a hovered town.
//
// An icon quad is given by an origin O, a right and an up vector: corners O, O + right,
// O + right + up, O + up. Most stand up along the camera's billboard axes (MapBillboardRight and
// MapBillboardUp); units and dials lie flat on the map. Every icon casts a shadow flattened onto
// the map (a raised corner P lands at (P.x - 0.6 P.z, P.y + 0.3 P.z, 0.02)).

#include <cstdint>

#include "platform/gfx/math.h"

class CRenderMap;
class CWorldMap;

// The icon with a shadow of half the current colour's alpha, nudged down and to the side.
void DrawIconShadowed(const Vec3& origin, int icon, const Vec3& right, const Vec3& up);
// The icon over a flattened shadow fading from the lower colour (first two corners) to the upper.
void DrawIconGradientShadow(const Vec3& origin, int icon, const Vec3& right, const Vec3& up,
                            uint32_t lower, uint32_t upper);
// The icon's lower half only, no shadow.
void DrawIconLowerHalf(const Vec3& origin, int icon, const Vec3& right, const Vec3& up);

// The faction emblems over hovered towns (the second batch).
void DrawTownFactionIcons(CRenderMap& map);

// The way a supply point's arrow points: away from the map's middle and toward the open edge.
Vec3 SupplyPointHeading(const CWorldMap& map, int cell);

// Where a dial's fill stops for a swept angle w (radians, 0 to pi/2): the sweep runs from the
// middle of the square's first edge to its corner (edge 0, t = tan w) and on along the next edge
// (edge 1, t = 1 - tan(pi/2 - w)) to that edge's middle; t is the share of the half edge covered.
struct DialCut {
    int edge = 0;
    float t = 0.0f;
};
DialCut DialFillCut(float w);
