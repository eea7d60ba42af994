/*
 * Draws the icon layer of the world map: water decals, resource markers, units, towns and camps
 * with their dials and brackets, remains and mission markers. DrawMarkers first takes the hovered
 * cell and advances the highlight pulse, then runs the static passes inside one quad batch with
 * the icon texture bound. The passes share the immediate-mode current colour, so a pass sets its
 * colour before it emits an icon, and the shadowed icon helpers put that colour back after drawing
 * the shadow. DrawTownFactionIcons runs as a batch of its own on another texture and relies on the
 * same pulse for size and opacity.
 */
#include "render/map_markers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "economy/hazard.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/icon_atlas.h"
#include "render/icon_type.h"
#include "render/immediate_draw.h"
#include "render/map_lines.h"
#include "render/render_map.h"
#include "render/textures.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/loc.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"

namespace ID = ImmediateDraw;

namespace {

// Casts a point onto the ground along a fixed light direction: one unit of height shifts it by
// (-0.6, +0.3). A point at (10, 10, 1) lands at (9.4, 10.3). The result sits at 0.02 so that it
// lies just above the map plane.
Vec3 Flatten(const Vec3& p, float dx, float dy) {
    return Vec3(p.x - 0.6f * p.z + dx, p.y + 0.3f * p.z + dy, 0.02f);
}

void Corner(float u, float v, const Vec3& p) {
    ID::TexCoord2(u, v);
    ID::Vertex3(p.x, p.y, p.z);
}

// The four corners of a quad in drawing order with the icon's texture corners.
void EmitQuad(const std::array<Vec3, 4>& c, const IconRect& r) {
    // The first corner takes vb and the third va, so vb is the icon's bottom edge and va its top.
    Corner(r.ua, r.vb, c[0]);
    Corner(r.ub, r.vb, c[1]);
    Corner(r.ub, r.va, c[2]);
    Corner(r.ua, r.va, c[3]);
}

// The lower edge comes first and the upper edge second; EmitFlatShadow depends on this order to
// place its two colours.
std::array<Vec3, 4> QuadCorners(const Vec3& o, const Vec3& right, const Vec3& up) {
    return {o, o + right, o + right + up, o + up};
}

// Gives the lower and upper edge different colours, which makes the shadow fade along its length.
// It leaves the upper colour current, so a caller must set its own colour before it emits the icon
// itself.
void EmitFlatShadow(const std::array<Vec3, 4>& c, const IconRect& r, uint32_t lower,
                    uint32_t upper) {
    ID::ColourARGB(lower);
    Corner(r.ua, r.vb, Flatten(c[0], 0, 0));
    Corner(r.ub, r.vb, Flatten(c[1], 0, 0));
    ID::ColourARGB(upper);
    Corner(r.ub, r.va, Flatten(c[2], 0, 0));
    Corner(r.ua, r.va, Flatten(c[3], 0, 0));
}

void SetColour(const std::array<float, 4>& c) { ID::Colour4(c[0], c[1], c[2], c[3]); }

// Swings between -1 and 1, with a period of about 1.57 units of animation time. Callers add it to
// a base value, so their range is the base plus or minus their factor.
float AnimPulse() { return float(std::sin(GetAnimTime() * 4.0)); }

bool IsWet(int terrain) {
    // The range check must come first, since the terrain value is used as a table index.
    return terrain >= 0 && terrain < TERRAIN_COUNT &&
           (TerrainInfo[size_t(terrain)].flags & TERRAIN_FLAG_WET);
}

void DrawWaterDecals(const CRenderMap& map) {
    ID::ColourARGB(0xFFFFFFFFu);
    for (int i = 0; i < map.CellCount(); ++i) {
        const MapCell& cell = map.Cell(i);
        if (cell.terrain < TERRAIN_DESERT || !(cell.flags & CELL_SURVEYED) || !IsWet(cell.terrain))
            continue;
        // Wrapping 32-bit product, remainder with the dividend's sign: a fixed turn per cell.
        const int b = int32_t(uint32_t(i) * 173771u) % 512;
        // The remainder runs from -511 to 511, so the angle stays within one full turn either way.
        // It depends on the cell index alone, which keeps a decal still from frame to frame.
        const float a = float(b) * 2.0f * kPi / 512.0f;
        const float s = std::sin(a), c = std::cos(a);
        const WorldPos centre = map.CellCentre(i);
        // Two perpendicular unit axes, so the decal is a turned square of side 1. For b = 0 they
        // are (-1, 0) and (0, 1), and the first corner lies at the centre plus (0.5, -0.5).
        const float e1x = -c, e1y = s, e2x = s, e2y = c;
        const float qx = centre.x - (e1x + e2x) / 2.0f, qy = centre.y - (e1y + e2y) / 2.0f;
        // Adding 5 before the second remainder brings negative values into 0 to 4: b = -3 gives 2.
        // Without it the index could fall below the first decal.
        const IconRect& r = Icon(ICON_FIRST_DECAL + ((b % 5) + 5) % 5);
        ID::TexCoord2(r.ua, r.vb);
        ID::Vertex2(qx, qy);
        ID::TexCoord2(r.ub, r.vb);
        ID::Vertex2(qx + e1x, qy + e1y);
        ID::TexCoord2(r.ub, r.va);
        ID::Vertex2(qx + e1x + e2x, qy + e1y + e2y);
        ID::TexCoord2(r.ua, r.va);
        ID::Vertex2(qx + e2x, qy + e2y);
    }
}

void DrawResourceMarkers(const CRenderMap& map) {
    const Vec3 R = MapBillboardRight, U = MapBillboardUp;
    for (int i = 0; i < map.CellCount(); ++i) {
        const MapCell& cell = map.Cell(i);
        // A resource of 255 marks a cell with nothing to show.
        if (cell.terrain < TERRAIN_DESERT || !(cell.flags & CELL_SURVEYED) || cell.resource == 255)
            continue;
        const float k = HighlightPulse::Scale(float(i)) * 0.7f;
        const Vec3 right = R * k, up = U * k;
        const WorldPos c = map.CellCentre(i);
        // Centres the marker across the cell and around height 0.55, counting the up axis as one
        // unit high. With k = 0.7 and a level right axis the lower edge starts at 0.55 - 0.35 =
        // 0.2.
        Vec3 o(c.x - k * R.x / 2.0f, c.y - k * R.y / 2.0f, 0.55f - k * (R.z + 1.0f) / 2.0f);
        int used = 0, available = 0;
        // The call receives the height by pointer and may change it, so the shadow strength below
        // has to be worked out afterwards.
        const std::array<float, 4> colour = map.ResourceMarker(i, &o.z, &used, &available);
        // The shadow weakens as the marker rises. A height of 0.2 gives an alpha of about 204,
        // hence about 102 at the lower edge and 51 at the upper; the clamp covers heights outside
        // 0 to 1.
        const int a = std::clamp(int((1.0f - o.z) * 255.0f), 0, 255);
        const uint32_t lower = uint32_t((a & ~1) / 2) << 24, upper = uint32_t((a & ~3) / 4) << 24;
        if (used > 0 && used < available) {
            // Half used: a white marker whose lower half takes the owner's colour.
            ID::ColourARGB(0xFFFFFFFFu);
            DrawIconGradientShadow(o, ICON_RESOURCE, right, up, lower, upper);
            SetColour(colour);
            // Has to follow the full marker, because it paints over that marker's lower half in
            // the same plane.
            DrawIconLowerHalf(o, ICON_RESOURCE, right, up);
        } else {
            SetColour(colour);
            DrawIconGradientShadow(o, ICON_RESOURCE, right, up, lower, upper);
        }
    }
}

void DrawUnits(const CRenderMap& map, const Game& game) {
    const float window = UnitSightingWindow();
    for (Unit* u : game.units) {
        const WorldPos p = u->position;
        if (map.Cell(map.CellAtWorld(p)).terrain < TERRAIN_DESERT) continue;
        std::array<float, 4> colour = u->FactionColour();
        float v = 1.0f;
        if (u->owner != HUMAN_PLAYER) {
            // Units of other owners fade with the time since they were last seen: opaque up to
            // about two days, then down to 0.1 at the end of the sighting window. With a window of
            // 12 days, a unit seen 7 days ago gets 1.1 - 5/10 = 0.6.
            v = std::min(1.0f, 1.1f - (u->daysSinceSeen - 2.0f) / (window - 2.0f));
            if (!(v >= 0.1f)) continue;
        }
        colour[3] = v;
        float s = 1.0f;
        if (u == HighlightedUnit) {
            s = 1.25f;
            // Moves the opacity halfway to full, so a faded unit at 0.6 is drawn at 0.8 while
            // highlighted.
            colour[3] = (v + 1.0f) / 2.0f;
        }
        // Gets the scale by pointer and may change it, so it must run before the axes are built
        // from s.
        const int icon = u->FigureKind(&s);
        SetColour(colour);
        const WorldPos d = u->facing;
        // The icon's up axis follows the heading and its right axis is the heading after a quarter
        // turn: (0, 1) gives (-1, 0). The length of the heading also scales the icon, so it has to
        // be a unit vector for s to be the true size.
        const Vec3 right(-d.y * s, d.x * s, 0.0f), up(d.x * s, d.y * s, 0.0f);
        Vec3 o = Vec3(p.x, p.y, 0.0f) - (right + up) * 0.5f;
        o.z = 0.1f;
        DrawIconShadowed(o, icon, right, up);
    }
}

// A dial lying on the map around a cell: its shadow, the track, and the fill swept by fraction.
void DrawDial(const Vec3& centre, float half, float fraction, uint32_t rgb, int alpha) {
    const Vec3 R = MapBillboardRight;
    Vec3 n(-R.y, R.x, 0.0f); // -(R x z)
    const Vec3 ax = R * half, ay = n * half;
    const Vec3 c(centre.x, centre.y, 0.2f);
    const std::array<Vec3, 4> square = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    const IconRect& track = Icon(ICON_DIAL_TRACK);
    // The shadow has a quarter of the dial's alpha and the track half of it, so all three parts
    // fade together.
    const uint32_t shadow = uint32_t(alpha >> 2) << 24;
    EmitFlatShadow(square, track, shadow, shadow);
    ID::ColourARGB((uint32_t(alpha >> 1) << 24) | 0x666666u);
    EmitQuad(square, track);

    // The fill: the centre, the middle of the first edge, then the cut (through the corner).
    const IconRect& fill = Icon(ICON_DIAL_FILL);
    ID::ColourARGB((uint32_t(alpha) << 24) | (rgb & 0xFFFFFFu));
    // Dial coordinates run from -1 to 1 across the square, with (0, 0) at the centre; emit maps
    // the same range onto the fill icon.
    auto at = [&](float a, float b) { return c + ax * a + ay * b; };
    auto emit = [&](float a, float b) {
        const float u = fill.ua + (fill.ub - fill.ua) * (a + 1.0f) * 0.5f;
        const float v = fill.vb + (fill.va - fill.vb) * (b + 1.0f) * 0.5f;
        Corner(u, v, at(a, b));
    };
    // The fill sweeps a quarter turn only, so a full dial covers the corner of the square where
    // both coordinates are positive. Clamping here lets callers pass ratios below 0 or above 1.
    const float w = std::clamp(fraction, 0.0f, 1.0f) * kPi / 2.0f;
    const DialCut cut = DialFillCut(w);
    // First edge: a = 1 from b = 0 up to the corner (1, 1); next edge: b = 1 from a = 1 back to 0.
    if (cut.edge == 0) {
        // The batch takes quads, so a triangle is sent with the centre repeated as its fourth
        // corner. A fraction of 0 gives a triangle without area, and nothing shows.
        emit(0, 0), emit(1, 0), emit(1, cut.t), emit(0, 0);
    } else {
        // Past the corner the fill needs two triangles: the whole half up to (1, 1), then the part
        // along the next edge. At a fraction of 1 the cut reaches (0, 1).
        emit(0, 0), emit(1, 0), emit(1, 1), emit(0, 0);
        emit(0, 0), emit(1, 1), emit(1.0f - cut.t, 1), emit(0, 0);
    }
}

struct LocationIcon {
    int icon = -1;
    std::array<float, 4> colour{1, 1, 1, 1};
    Vec3 right, up;
};

std::array<float, 4> SectorOwnerColour(int cell, const CRenderMap& map) {
    return MapFactionColour(SectorOwner(map.Cell(cell).SectorIndex()));
}

// Draws what surrounds a town's icon. The warning or the shields depend on the scenario's advanced
// info setting, and count as allowed without a scenario; the dials need only an explored or own
// town. k is the highlight scale already contained in right and up.
void DrawTownStatus(const CRenderMap& map, const Game& game, const Town& town, int cell,
                    const Vec3& centre, const Vec3& right, const Vec3& up, float k) {
    const bool own = town.Owner == HUMAN_PLAYER;
    const bool shown = (map.Cell(cell).flags & CELL_EXPLORED) != 0;
    const Scenario* scenario = GetCurrentScenario();
    if (!scenario || scenario->ShowAdvancedInfo()) {
        if (own) {
            const int worst = TownWorstHazard(&town);
            const Hazard* h = town.Hazards[size_t(worst)].get();
            // An empty hazard slot counts as LevelNA instead of being dereferenced.
            const int level = h ? h->Level() : LevelNA;
            if (level < 3) {
                Vec3 o = centre - (right + up) * 0.5f + up * 1.75f;
                // Only level 0 bobs, by up to an eighth of the icon's height.
                if (level == 0) o += up * (AnimPulse() / 8.0f);
                ID::ColourARGB(LevelColour(level));
                DrawIconGradientShadow(o, ICON_WARNING, right, up, 0x22000000u, 0x11000000u);
            }
        } else if (shown) {
            SetColour(SectorOwnerColour(cell, map));
            // One shield per tier, at most three, set side by side at 1.3, 1.6 and 1.9 icon
            // widths. The colour is set once before the loop, which works because
            // DrawIconGradientShadow restores it.
            for (int i = 0; i < std::clamp(town.Tier, 0, 3); ++i) {
                const Vec3 o = centre - (right + up) * 0.5f + up * 1.5f + right * (1.3f + 0.3f * i);
                DrawIconGradientShadow(o, ICON_SHIELD, right, up, 0x22000000u, 0x11000000u);
            }
        }
    }
    if (!shown && !own) return;
    // Ties the dial's opacity to the highlight: a scale of 1 gives 128, and a scale of 1.1 reaches
    // the limit of 255.
    const int alpha = std::clamp(int((0.5f + 5.0f * (k - 1.0f)) * 256.0f), 0, 255);
    const float g = 1.4f * k;
    const float capacity = float(town.DefenceTarget);
    // A target below 1 shows an empty dial and avoids a division by zero.
    DrawDial(centre, g, capacity < 1.0f ? 0.0f : town.CurrentDefence / capacity, 0x888888u, alpha);
    if (!own) {
        const Player* owner = game.GetPlayerChecked(town.Owner);
        const float cash = owner ? owner->GetCash() : 0.0f;
        // The inner dial of another owner's town shows cash against 60000, so 15000 fills a
        // quarter of the sweep. An owner that is not found shows as empty.
        DrawDial(centre, 0.8f * g, cash / 60000.0f, 0x0088FFu, alpha);
    }
}

void DrawSelectionBrackets(const CRenderMap& map, int cell) {
    const CLoc* loc = map.Cell(cell).location;
    int mark = 0;
    if (loc)
        for (int i = 0; i < 4 && !mark; ++i) mark = loc->targetMarks[size_t(i)];
    ID::ColourARGB(0xFFFF0000u);
    const float b = HighlightPulse::Scale(float(cell)) * 0.5f;
    // Mark 2 turns the bracket frame by 45 degrees; the factor sqrt(0.5) on both parts keeps the
    // length at b.
    Vec3 q = mark == 2 ? Vec3(b * std::sqrt(0.5f), b * std::sqrt(0.5f), 0) : Vec3(0, b, 0);
    // The distance breathes between 1.5 and 2 bracket lengths.
    const float o = 1.75f + 0.25f * AnimPulse();
    const WorldPos c = map.CellCentre(cell);
    const Vec3 centre(c.x, c.y, 0.0f);
    for (int i = 0; i < 4; ++i) {
        // A clockwise quarter turn of q. Assigning it back to q after each bracket walks through
        // (0, b), (b, 0), (0, -b) and (-b, 0), which places the four brackets around the cell.
        const Vec3 p(q.y, -q.x, 0.0f);
        const Vec3 origin = centre - q * o - (q + p) * 0.5f + Vec3(0, 0, 0.2f);
        DrawIconShadowed(origin, ICON_BRACKET, p, q);
        q = p;
        ID::ColourARGB(0xFFFF0000u);
    }
}

void DrawLocations(const CRenderMap& map, const Game& game) {
    const Vec3 R = MapBillboardRight, U = MapBillboardUp;
    // Index -1 is an extra pass for the camp being placed under the pointer; the list of locations
    // starts at 0.
    for (int i = -1; i < int(map.locations.size()); ++i) {
        int cell = -1;
        float k = 1.0f;
        LocationIcon draw;
        draw.right = R;
        draw.up = U;
        const CLoc* loc = nullptr;
        if (i < 0) {
            cell = HoveredMapCell;
            if (game.orderMode != ORDER_PLACE_CAMP || cell < 0 ||
                map.Cell(cell).terrain < TERRAIN_DESERT)
                continue;
            // Grey means that the camp may stand here, dark red that the site is taken; both are
            // half transparent.
            draw.colour = IsSiteFree(cell) ? std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}
                                           : std::array<float, 4>{0.5f, 0.0f, 0.0f, 0.5f};
            draw.icon = ICON_CAMP;
        } else {
            loc = map.locations[size_t(i)];
            if (!loc) continue;
            cell = loc->cell;
            k = HighlightPulse::Scale(float(cell));
            draw.right = R * k;
            draw.up = U * k;
            const MapCell& mc = map.Cell(cell);
            const bool explored = (mc.flags & CELL_EXPLORED) != 0;
            const WorldPos cc = map.CellCentre(cell);
            const Vec3 centre(cc.x, cc.y, 0.0f);
            // The cell flags choose the type for the unchecked casts below, so a flag must always
            // match the class of the location stored for that cell.
            if (mc.flags & CELL_TOWN) {
                const Town& town = static_cast<const Town&>(*loc);
                if (town.Level == TownLevelSite) {
                    // A town still at site level shows on unexplored ground only if it is the
                    // player's own.
                    if (!explored && town.Owner != HUMAN_PLAYER) continue;
                    draw.colour = {0.5f, 0.5f, 0.5f, 0.5f};
                } else {
                    if (!explored) continue;
                    // The status gives way while a trade good is selected. It comes before the
                    // colour is chosen, since it changes the current colour.
                    if (game.tradeGood == -1)
                        DrawTownStatus(map, game, town, cell, centre, draw.right, draw.up, k);
                    draw.colour = SectorOwnerColour(cell, map);
                }
                draw.icon = town.MarkerKind();
            } else if (mc.flags & CELL_CAMP) {
                if (!explored) continue;
                const Camp& camp = static_cast<const Camp&>(*loc);
                draw.colour = MapFactionColour(camp.tributePaid ? 8 : BANDIT_OWNER);
                draw.icon = ICON_CAMP;
            } else if (mc.flags & CELL_SUPPLY_POINT) {
                if (!explored) continue;
                draw.colour = {1, 1, 1, 1};
                draw.icon = ICON_UPGRADE_ARROW;
                const Vec3 d = SupplyPointHeading(map, cell);
                // The arrow lies flat and is half as long again as it is wide. A zero heading
                // collapses it to nothing.
                draw.up = Vec3(d.x, d.y, 0.0f) * (1.5f * k);
                draw.right = Vec3(-d.y, d.x, 0.0f) * k;
            } else {
                continue;
            }
        }
        const WorldPos cc = map.CellCentre(cell);
        const Vec3 centre(cc.x, cc.y, 0.0f);
        Vec3 o = centre - (draw.right + draw.up) * 0.5f;
        SetColour(draw.colour);
        if (draw.icon == ICON_UPGRADE_ARROW) {
            o.z += 0.4f;
            DrawIconShadowed(o, draw.icon, draw.right, draw.up);
        } else {
            o -= draw.up * 0.1f;
            DrawIconGradientShadow(o, draw.icon, draw.right, draw.up, 0xBB000000u, 0x66000000u);
        }
        // The camp being placed has no location object, so it never gets brackets.
        if (loc && map.IsLocationMarked(cell)) DrawSelectionBrackets(map, cell);
    }
}

void DrawRemains(const Game& game) {
    for (const RaidSite& r : game.raidSites) {
        // Fades evenly with age and is gone at 360; at 90 the opacity is 0.75. The shadow alphas
        // are fixed and do not follow it.
        ID::Colour4(1.0f, 1.0f, 1.0f, 1.0f - r.age / 360.0f);
        DrawIconGradientShadow(Vec3(r.x - 0.5f, r.y - 0.5f, 0.2f), ICON_REMAINS, MapBillboardRight,
                               MapBillboardUp, 0x22000000u, 0x11000000u);
    }
}

void DrawMissionMarkers(const CRenderMap& map, const Game& game) {
    const float p = 1.0f + 0.25f * AnimPulse();
    for (const MapMarker& m : game.markers) {
        if (!m.flag) continue;
        ID::ColourARGB(0xFFFFFFFFu);
        const WorldPos c = map.CellCentre(m.cell);
        // Half the pulsing size is taken off the corner, so the marker grows and shrinks around
        // the cell centre, between 0.75 and 1.25 wide.
        DrawIconShadowed(Vec3(c.x - p / 2.0f, c.y - p / 2.0f, 0.2f), ICON_MAP_MARKER, Vec3(p, 0, 0),
                         Vec3(0, p, 0));
    }
}

} // namespace

std::array<float, 4> MapFactionColour(int faction) {
    if (const Scenario* s = GetCurrentScenario()) return s->FactionColour(faction);
    return FactionColourOfIndex(faction);
}

void DrawIconShadowed(const Vec3& origin, int icon, const Vec3& right, const Vec3& up) {
    const IconRect& r = Icon(icon);
    const uint32_t current = ID::CurrentColour();
    const std::array<Vec3, 4> c = QuadCorners(origin, right, up);
    // Black with half the icon's alpha: 0xFFFF0000 becomes 0x7F000000. The mask removes the colour
    // bits that the shift moves along.
    ID::ColourARGB((current >> 1) & 0x7F000000u);
    std::array<Vec3, 4> flat;
    // The extra offset keeps the shadow visible beside icons lying flat on the map, whose height
    // alone would hardly move it.
    for (size_t i = 0; i < 4; ++i) flat[i] = Flatten(c[i], -0.05f, 0.1f);
    EmitQuad(flat, r);
    ID::ColourARGB(current);
    EmitQuad(c, r);
}

void DrawIconGradientShadow(const Vec3& origin, int icon, const Vec3& right, const Vec3& up,
                            uint32_t lower, uint32_t upper) {
    const IconRect& r = Icon(icon);
    // Has to be read before the shadow is emitted, which overwrites the current colour.
    const uint32_t current = ID::CurrentColour();
    const std::array<Vec3, 4> c = QuadCorners(origin, right, up);
    EmitFlatShadow(c, r, lower, upper);
    ID::ColourARGB(current);
    EmitQuad(c, r);
}

void DrawIconLowerHalf(const Vec3& origin, int icon, const Vec3& right, const Vec3& up) {
    const IconRect& r = Icon(icon);
    // Halving the texture range together with the up axis keeps the picture unstretched, so it
    // matches the full icon beneath it.
    const float vm = (r.va + r.vb) / 2.0f;
    Corner(r.ua, r.vb, origin);
    Corner(r.ub, r.vb, origin + right);
    Corner(r.ub, vm, origin + right + up * 0.5f);
    Corner(r.ua, vm, origin + up * 0.5f);
}

// Turns a sweep angle from 0 to a quarter turn into a point on the square's outline. An eighth of
// pi gives edge 0 at t = 0.414; three eighths give edge 1 at t = 0.586. At a quarter of pi edge 1
// starts with t = 0, the corner, so the fill does not jump there.
DialCut DialFillCut(float w) {
    const float quarter = kPi / 4.0f;
    if (w < quarter) return {0, std::tan(std::max(w, 0.0f))};
    return {1, 1.0f - std::tan(std::max(0.0f, kPi / 2.0f - w))};
}

Vec3 SupplyPointHeading(const CWorldMap& map, int cell) {
    const WorldPos c = map.CellCentre(cell);
    const WorldPos extent = HexCentre(map.Width(), map.Height());
    Vec3 v(c.x - extent.x / 2.0f, c.y - extent.y / 2.0f, 0.0f);
    const float len = Vec3Length(v);
    // Starts with half a unit pointing away from the middle of the map, which settles the heading
    // when the neighbours do not. The length test guards the exact middle.
    v = len > 0.0f ? v * (0.5f / len) : Vec3(0, 0, 0);
    const HexXY h = map.IndexToXY(cell);
    for (int d = 0; d < 6; ++d) {
        HexXY n;
        const int k = map.Neighbour(h.x, h.y, d, &n);
        // Land neighbours are skipped; those off the map or with terrain below TERRAIN_DESERT pull
        // the arrow toward them. The code then uses n even for a negative index, so Neighbour must
        // fill it in that case too.
        if (k >= 0 && map.Cell(k).terrain >= TERRAIN_DESERT) continue;
        const WorldPos nc = HexCentre(n.x, n.y);
        v += Vec3(nc.x - c.x, nc.y - c.y, 0.0f);
    }
    const float l = Vec3Length(v);
    // Opposing pulls can cancel out, so a zero vector is a possible result that callers must
    // accept.
    return l > 0.0f ? v * (1.0f / l) : Vec3(0, 0, 0);
}

namespace {

// The slot of a fixed table index: table indices are not slots, since textures loaded before the
// table (the font, the particles) take the first slots.
int FixedSlot(int index) {
    const Texturehandler* handler = Texturehandler::Get();
    // Without a handler the result is -1, the value the drawing functions bind to release the
    // texture.
    return handler ? handler->gettextureid(index) : -1;
}

} // namespace

void CRenderMap::DrawMarkers() {
    const Game* game = GetGame();
    HoveredMapCell = game ? CellIndex(game->hoverCellX, game->hoverCellY) : -1;
    // Must run before the passes, which ask the pulse for the scale of their cells.
    HighlightPulse::Update(float(HoveredMapCell), GetFrameSeconds());
    ID::BindTexture(IM_TEXTURE, FixedSlot(TEX_ICONS));
    ID::Begin(IM_QUADS);
    DrawWaterDecals(*this);
    DrawResourceMarkers(*this);
    if (game) {
        DrawUnits(*this, *game);
        DrawLocations(*this, *game);
        DrawRemains(*game);
        DrawMissionMarkers(*this, *game);
    }
    ID::End();
    // Leaves no texture bound and the colour white, so later drawing does not inherit the state of
    // the last icon.
    ID::BindTexture(IM_TEXTURE, -1);
    ID::ColourARGB(0xFFFFFFFFu);
}

void DrawTownFactionIcons(CRenderMap& map) {
    const Game* game = GetGame();
    if (!game) return;
    ID::BindTexture(IM_TEXTURE, FixedSlot(TEX_GUI));
    ID::Begin(IM_QUADS);
    const Vec3 R = MapBillboardRight, U = MapBillboardUp;
    for (const Town* town : game->towns) {
        if (!town) continue;
        const float e = HighlightPulse::Scale(float(town->cell));
        // The icon appears only while the town's cell is enlarged by the highlight pulse; the
        // small margin skips icons that would be almost invisible.
        if (e < 1.001f) continue;
        if (!(map.Cell(town->cell).flags & CELL_EXPLORED) || town->Level <= 0) continue;
        const Player* owner = game->GetPlayerChecked(town->Owner);
        if (!owner) continue;
        const Vec3 up = U * e, right = R * e;
        // Prefers the name index and falls back to the player index when that is negative; the
        // clamp keeps the column within the 16 that fit across the texture.
        const int column =
            std::clamp(owner->nameIndex >= 0 ? owner->nameIndex : owner->index, 0, 15);
        IconRect r;
        // Columns are a sixteenth of the width, so column 3 spans 0.1875 to 0.25.
        r.ua = float(column) * 64.0f / 1024.0f;
        r.va = 1.0f / 512.0f;
        r.ub = r.ua + 0.0625f;
        r.vb = 0.0625f;
        const WorldPos c = map.CellCentre(town->cell);
        const Vec3 o = Vec3(c.x, c.y, 0.0f) - (up + right) * 0.5f + up * 1.5f;
        const std::array<Vec3, 4> corners = QuadCorners(o, right, up);
        EmitFlatShadow(corners, r, 0x22000000u, 0x11000000u);
        // Opacity grows with the pulse: a scale of 1.05 gives 0.5 and 1.1 gives 1. It is set after
        // the shadow because EmitFlatShadow leaves its own colour current.
        ID::Colour4(1.0f, 1.0f, 1.0f, (e - 1.0f) / 0.1f);
        EmitQuad(corners, r);
    }
    ID::End();
    ID::BindTexture(IM_TEXTURE, -1);
    ID::ColourARGB(0xFFFFFFFFu);
}
