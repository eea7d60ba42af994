#pragma once
// Lines and labels of the world map: the borders of the sectors towns claim (a thin line and a
// soft band fading inward, both vanishing under fog), the outline a new camp or a growing town
// would claim, the pointer of a unit order, the routes of the player's caravans and settlers (a
// dashed line, a ribbon for the hovered one), the preview of a caravan route being edited (its
// colour tells whether the camels carry enough), and the trade overlay: every known market
// labelled with the price of one good, or the player's towns with their balance.
//
// CRenderMap::DrawLines and DrawUnitRoutes run inside the map scene; DrawTradeOverlay runs over
// the finished frame (CRenderMap::RenderOverlay, called by the HUD).

#include <array>
#include <vector>

#include "platform/gfx/math.h"
#include "world/world_types.h"

class CRenderMap;
class CWorldMap;

// The routes of the player's caravans and settlers, and the route preview; sets HighlightedUnit.
void DrawUnitRoutes(CRenderMap& map);

// A label backdrop in normalised screen units (y up): a lead-in and a body fading out to the
// right, from y - e p up to y + 38 p (p one pixel).
void DrawTextPanel(float x, float y, float p, float e);

// The claim outline of the cells marked in the map's preview plane: closed chains of points,
// each smoothed once toward its neighbours.
std::vector<std::vector<Vec3>> ClaimOutline(const CWorldMap& map);

// The trade-state line of a supply point from a good's price deviation ("<#0E0>[+] Glut!" ...).
const char* TradeStateText(float deviation);

// The scenario's colour of a faction (0-6 players, 7 bandits, 8 paid-off bandits).
std::array<float, 4> MapFactionColour(int faction);

// The position and cell centre the route preview was last computed for.
struct RoutePreviewKey {
    WorldPos unit{-1e9f, -1e9f};
    WorldPos cell{-1e9f, -1e9f};
};
extern RoutePreviewKey RoutePreviewCache;
