/*
 * Draws the lines and labels laid over the world map: sector borders, the outline of a claim, the
 * order pointer, unit routes and the trade overlay. Borders and claims both work on chains, runs
 * of edges in which one ends where the next begins, closed into rings when drawn. The route pass
 * also finds the highlighted unit and keeps the path to the hovered cell between frames, its key
 * in a global and its points in the map. The trade overlay differs from the rest: it projects
 * cells to the screen and mixes pixel positions for text with interface units for panels.
 */
#include "render/map_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/colour.h"
#include "core/text_format.h"
#include "core/ui_screen.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/market_town.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "render/immediate_draw.h"
#include "render/render_map.h"
#include "render/screen_text.h"
#include "world/caravan_list.h"
#include "world/game.h"
#include "world/sector.h"
#include "world/unit.h"

namespace ID = ImmediateDraw;

// Found anew by each call of DrawUnitRoutes and not owned here; null when nothing is picked.
Unit* HighlightedUnit = nullptr;
// Holds just the key, the unit's position and the target cell's centre. The path belonging to it
// lies in the map's routePreview, so the two have to change together.
RoutePreviewKey RoutePreviewCache;

namespace {

struct Rgba {
    float r, g, b, a;
};

// A vertex outside the fog list counts as fog 0, so lines are drawn at full strength when there is
// no fog data.
float FogAt(const CRenderMap& map, int vertex) {
    const std::vector<float>& fog = map.Mesh.fogAlpha;
    return vertex >= 0 && size_t(vertex) < fog.size() ? fog[size_t(vertex)] : 0.0f;
}

// An unknown vertex falls back to the origin instead of reading past the grid.
Vec3 GridPoint(const CWorldMap& map, int vertex) {
    if (vertex < 0 || size_t(vertex) >= map.vertexGrid.size()) return Vec3(0, 0, 0);
    const MapVertex& v = map.vertexGrid[size_t(vertex)];
    return Vec3(v.x, v.y, v.z);
}

void Vertex(const Vec3& p) { ID::Vertex3(p.x, p.y, p.z); }

// The chains of a border list: runs of entries, each entry's second vertex the next one's first.
template <typename Fn>
void ForEachChain(const std::vector<BorderEdge>& list, Fn fn) {
    // Calls fn with half-open ranges. The edges (1,2) (2,3) (3,1) (7,8) (8,7) give 0 to 3 and 3 to
    // 5; an empty list gives no call. The entries must already be in running order, as nothing is
    // sorted here.
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const bool last = i + 1 == list.size() || list[i + 1].first != list[i].second;
        if (last) {
            fn(start, i + 1);
            start = i + 1;
        }
    }
}

void DrawBorderList(const CRenderMap& map, const std::vector<BorderEdge>& list, Rgba colour,
                    bool site, bool ownerList) {
    if (list.empty()) return;
    // The line, then for sites and owner lists a black line under it.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !site && !ownerList) break;
        const Rgba c =
            pass == 0 ? Rgba{colour.r, colour.g, colour.b, 0.125f} : Rgba{0.0f, 0.0f, 0.0f, 0.5f};
        ID::Begin(IM_LINES);
        ForEachChain(list, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                // The last edge of a chain runs back to the chain's first vertex, which closes the
                // ring. Fog is applied at both ends, so a line fades gradually into fogged land.
                const int a = list[i].first, b = i + 1 < to ? list[i + 1].first : list[from].first;
                ID::Colour4(c.r, c.g, c.b, c.a * (1.0f - FogAt(map, a)));
                Vertex(GridPoint(map, a));
                ID::Colour4(c.r, c.g, c.b, c.a * (1.0f - FogAt(map, b)));
                Vertex(GridPoint(map, b));
            }
        });
        ID::End();
    }
    // The band: a soft strip fading inward from the border, slightly raised.
    const float a = site ? 0.5f : 0.25f;
    ID::Begin(IM_QUAD_STRIP);
    bool firstChain = true;
    ForEachChain(list, [&](size_t from, size_t to) {
        // Emits one rung of the strip: the border vertex with the band's alpha, then a vertex
        // moved along the edge's normal with alpha 0. Blending between them makes the fade.
        auto pair = [&](size_t i, float alphaScale) {
            const BorderEdge& e = list[i];
            const Vec3 p = GridPoint(map, e.first);
            ID::Colour4(colour.r, colour.g, colour.b,
                        a * (1.0f - FogAt(map, e.first)) * alphaScale);
            Vertex(p);
            ID::Colour4(colour.r, colour.g, colour.b, 0.0f);
            Vertex(p + Vec3(e.normal[0], e.normal[1], e.normal[2] + 0.3f));
        };
        // Chains share one strip, so the step between them is made of doubled points with alpha 0.
        // The resulting quads have no area, and adding vertices in twos keeps the border and inner
        // sides from swapping.
        if (!firstChain) {
            // A degenerate pair joins this chain to the last one.
            const Vec3 p = GridPoint(map, list[from].first);
            ID::Colour4(0, 0, 0, 0);
            Vertex(p);
            Vertex(p);
        }
        firstChain = false;
        for (size_t i = from; i < to; ++i) pair(i, 1.0f);
        // Repeats the first rung to close the band.
        pair(from, 1.0f);
        // Collapses the strip at the chain's starting point before the next chain; after the last
        // one there is nothing to join.
        if (to < list.size()) {
            const Vec3 p = GridPoint(map, list[from].first);
            ID::Colour4(0, 0, 0, 0);
            Vertex(p);
            Vertex(p);
        }
    });
    ID::End();
}

void DrawSectorBorders(CRenderMap& map) {
    // Comes first, as both loops below read the edge lists it prepares.
    map.BuildSectorBorders();
    for (size_t b = 0; b < map.sectors.size(); ++b) {
        const Sector* sector = map.sectors[b];
        if (!sector) continue;
        const Town* town = map.TownAt(sector->homeCell);
        // A sector whose home cell has no town, or one below camp level, is drawn grey whoever
        // owns it. The null test has to stand first, since the level is read from the town.
        const bool site = !town || town->Level < TownLevelCamp;
        const int owner = SectorOwner(int(b));
        const std::array<float, 4> c = MapFactionColour(owner);
        const Rgba colour = site ? Rgba{0.5f, 0.5f, 0.5f, 1.0f} : Rgba{c[0], c[1], c[2], 1.0f};
        DrawBorderList(map, sector->borderEdges, colour, site, false);
    }
    // Drawn after the sectors and so on top of them. The position in borderLists doubles as the
    // faction number for the colour.
    for (size_t k = 0; k < map.borderLists.size(); ++k) {
        const std::array<float, 4> c = MapFactionColour(int(k));
        DrawBorderList(map, map.borderLists[k], Rgba{c[0], c[1], c[2], 1.0f}, false, true);
    }
}

void DrawOrderPointer(const Game& game) {
    const Unit* unit = game.GetSelectedUnit();
    if (game.orderMode != ORDER_UNIT_TARGET || !unit) return;
    const WorldPos m = GetMouseMapPos();
    const WorldPos u = unit->position;
    ID::ColourARGB(0xFF00FF00u);
    ID::Begin(IM_LINES);
    const float dx = m.x - u.x, dy = m.y - u.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Inside the circle there is no line to draw, and the test also keeps d from being zero in the
    // division. At d = 2 the factor is 1.5 / 2 = 0.75, so the line ends 0.5 short of the pointer.
    if (d > 0.5f) {
        // The line stops half a unit short of the pointer's circle.
        ID::Vertex3(u.x, u.y, 0.0f);
        ID::Vertex3(u.x + dx * (d - 0.5f) / d, u.y + dy * (d - 0.5f) / d, 0.0f);
    }
    for (int i = 0; i <= 32; ++i) {
        const float a0 = float(i) * 2.0f * kPi / 32.0f, a1 = float(i + 1) * 2.0f * kPi / 32.0f;
        ID::Vertex3(m.x + 0.5f * std::cos(a0), m.y + 0.5f * std::sin(a0), 0.0f);
        ID::Vertex3(m.x + 0.5f * std::cos(a1), m.y + 0.5f * std::sin(a1), 0.0f);
    }
    ID::End();
}

int CellUnder(const CWorldMap& map, WorldPos p) { return map.CellAtWorld(p); }

} // namespace

// Gathers the edges between marked and unmarked cells, orders them into chains and rounds the
// corners. The rings come back open: the last point does not repeat the first, and the caller
// draws the closing line. With no marked cells the result is empty.
std::vector<std::vector<Vec3>> ClaimOutline(const CWorldMap& map) {
    struct Edge {
        int first, second;
    };
    std::vector<Edge> edges;
    // A negative cell, such as a neighbour off the map, counts as unmarked, so a claim at the
    // map's rim still gets an outline there.
    const auto marked = [&](int cell) {
        return cell >= 0 && map.planeA && map.planeA[cell] == SECTOR_PREVIEW;
    };
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x) {
            const int cell = map.CellIndex(x, y);
            if (!marked(cell)) continue;
            for (int d = 0; d < 6; ++d) {
                if (marked(map.Neighbour(x, y, d))) continue;
                Edge e{};
                if (map.EdgeVerticesInDirection(cell, d, e.first, e.second)) edges.push_back(e);
            }
        }
    // Brings the first later edge that starts where edge i ends into the place after it: (1,2)
    // (5,6) (2,5) becomes (1,2) (2,5) (5,6). When none fits, the order stays and the next edge
    // begins a new chain. The search is quadratic, which suits outlines of modest length.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j)
            if (edges[j].first == edges[i].second) {
                std::swap(edges[i + 1], edges[j]);
                break;
            }
    std::vector<std::vector<Vec3>> chains;
    std::vector<Vec3> chain;
    for (size_t i = 0; i < edges.size(); ++i) {
        chain.push_back(GridPoint(map, edges[i].first));
        // Storing first vertices is enough, because an edge's second vertex is the first of the
        // one after it.
        if (i + 1 == edges.size() || edges[i + 1].first != edges[i].second) {
            chains.push_back(std::move(chain));
            // A moved-from vector has no promised content, so it is emptied before the next chain
            // is collected.
            chain.clear();
        }
    }
    for (std::vector<Vec3>& c : chains) {
        // The averages need the unsmoothed neighbours, hence the copy; working in place would feed
        // a rounded point into the next one. Each point keeps half of itself and takes a quarter
        // from either side, so a 4 between two zeros becomes 2.
        const std::vector<Vec3> raw = c;
        const size_t n = raw.size();
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0, whose neighbour is the chain's last point.
        for (size_t i = 0; i < n; ++i)
            c[i] = raw[i] * 0.5f + (raw[(i + n - 1) % n] + raw[(i + 1) % n]) * 0.25f;
    }
    return chains;
}

void CRenderMap::DrawLines() {
    ID::BindTexture(IM_TEXTURE, -1);
    ID::Enable(IM_BLEND);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    DrawSectorBorders(*this);
    const Game* game = GetGame();
    if (!game) return;
    const int hovered = HoveredMapCell;
    const Town* town = TownAt(hovered);
    // Of the player's towns, those still below town level show a claim when hovered.
    const bool growing = town && town->Owner == HUMAN_PLAYER && town->Level < TownLevelTown;
    if (hovered >= 0 && (game->orderMode == ORDER_PLACE_CAMP || growing)) {
        // Has to run before ClaimOutline, which follows the cells marked SECTOR_PREVIEW. A growing
        // town passes its own sector; while a camp is being placed it is SECTOR_NONE, even over
        // such a town.
        PreviewClaim(hovered, growing && game->orderMode != ORDER_PLACE_CAMP
                                  ? Cell(hovered).SectorIndex()
                                  : SECTOR_NONE);
        ID::Colour4(0.0f, 0.0f, 0.0f, 0.3f);
        ID::Begin(IM_LINES);
        for (const std::vector<Vec3>& chain : ClaimOutline(*this))
            for (size_t i = 0; i < chain.size(); ++i) {
                Vertex(chain[i]);
                Vertex(chain[(i + 1) % chain.size()]);
            }
        ID::End();
    }
    DrawOrderPointer(*game);
    ID::ColourARGB(0xFFFFFFFFu);
}

void DrawUnitRoutes(CRenderMap& map) {
    Game* game = GetGame();
    // Cleared before the early return, so no pointer from an earlier frame survives when there is
    // no game.
    HighlightedUnit = nullptr;
    if (!game) return;
    ID::BindTexture(IM_TEXTURE, -1);
    HighlightedUnit = game->FindUnitNear(GetMouseMapPos(), false);
    Unit* editing = nullptr;
    if (game->orderMode == ORDER_CARAVAN_ROUTE) {
        editing = game->GetSelectedUnit();
        HighlightedUnit = nullptr;
    }
    // A caravan row hovered in the world bar picks its caravan.
    if (game->selectedCaravan >= 0) HighlightedUnit = NthCaravan(game->selectedCaravan);
    // With one of the player's caravans highlighted, the other routes drop from alpha 0.75 to
    // 0.375.
    const bool faint = HighlightedUnit && HighlightedUnit->owner == HUMAN_PLAYER &&
                       HighlightedUnit->kind == UNIT_CARAVAN;

    ID::Begin(IM_LINES);
    for (Unit* u : game->units) {
        const bool settler = u->kind == UNIT_SETTLER;
        const int points = int(u->path.size());
        if (u->owner != HUMAN_PLAYER || (u->kind != UNIT_CARAVAN && !settler) || points < 3)
            continue;
        const bool highlighted = u == HighlightedUnit;
        // The highlighted route is a strip and the others are lines, so the running batch is ended
        // here and a new line batch is opened after the route.
        if (highlighted) {
            ID::End();
            ID::Begin(IM_QUAD_STRIP);
        }
        int t = points - 1;
        // For a settler the route is cut off one point past its current path index.
        if (settler) t = std::min(t, u->pathIndex + 1);
        // Skipping every second segment makes the dashes of a plain route; the strip needs all its
        // points in a row.
        const int step = highlighted ? 1 : 2;
        // With four segments, the way out draws 0 and 2, while the way back, counted from the
        // other end, would draw the out route's 3 and 1 and fill the gaps. Starting at 1 in one
        // direction, picked by comparing end cells, lays the dashes on top of each other. An odd
        // count matches by itself.
        int s0 = 0;
        // A route drawn out and back does not dash over itself.
        if (!settler && t % 2 == 0 &&
            CellUnder(map, u->path[0]) < CellUnder(map, u->path[size_t(t)]))
            s0 = 1;
        for (int i = s0; i < t; i += step) {
            // A settler's route fades in from its far end as the unit ages. At age 0 the sum is
            // below zero and nothing shows; at age 8 a point three quarters along gives (0.5 +
            // 0.75 - 1) x 8 x 0.75 = 1.5, held to 1, while one a quarter along is still invisible.
            float alpha = highlighted ? 1.0f : (faint ? 0.375f : 0.75f);
            if (settler)
                alpha =
                    std::clamp((u->age * 0.0625f + float(i) / float(points) - 1.0f) * 8.0f * alpha,
                               0.0f, 1.0f);
            // The old route of the caravan being edited steps back behind the preview drawn below.
            if (u == editing) alpha = 0.25f;
            ID::Colour4(0.0f, 0.0f, 0.0f, alpha);
            const WorldPos a = u->path[size_t(i)], b = u->path[size_t(i + 1)];
            if (highlighted) {
                // The segment turned by a right angle and scaled by 0.2, so the strip is 0.4 times
                // as wide as the segment is long.
                const float ox = 0.2f * (b.y - a.y), oy = -0.2f * (b.x - a.x);
                ID::Vertex2(a.x - ox, a.y - oy);
                ID::Vertex2(a.x + ox, a.y + oy);
            } else {
                ID::Vertex2(a.x, a.y);
                ID::Vertex2(b.x, b.y);
            }
        }
        if (highlighted) {
            ID::End();
            ID::Begin(IM_LINES);
        }
    }
    ID::End();

    if (!editing) return;
    const WorldPos mouse = GetMouseMapPos();
    const int c = map.CellAtWorld(mouse);
    if (c < 0 || map.Cell(c).terrain < TERRAIN_DESERT) return;
    std::vector<WorldPos>& preview = map.routePreview;
    const WorldPos centre = map.CellCentre(c);
    // The path is worked out again when the unit moves or the pointer enters another cell. An
    // empty preview does not count as cached and is tried again.
    if (!(RoutePreviewCache.unit == editing->position && RoutePreviewCache.cell == centre &&
          !preview.empty())) {
        RoutePreviewCache = {editing->position, centre};
        // The hovered cell joins the waypoints just for the path search. The pop below must stay
        // paired with it, or hovering alone would lengthen the caravan's route.
        editing->waypointCells.push_back(c);
        editing->BuildPath(preview, editing->waypointCells);
        editing->waypointCells.pop_back();
        // Writes the food and water needs into the unit itself, so hovering changes those two
        // fields even when no waypoint is added.
        editing->SupplyNeeds(preview, &editing->foodPerCamel, &editing->waterPerCamel);
    }
    // Two points make one quad, so an odd last point is dropped: 7 points give 6 and thus three
    // separate dashes. Below 2 there is no dash, and the code further on reads the first two
    // points.
    int n = int(preview.size());
    if (n % 2 == 1) --n;
    if (n < 2) return;
    const float w = 4.0f / map.PixelsPerUnit;
    const float capacity = float(editing->Capacity());
    // The free share of the load picks the colour: none is red, 20 of 100 is orange, 25 of 100 is
    // already green. A unit without capacity counts as full.
    const float r = capacity > 0.0f ? float(editing->FreeCapacity()) / capacity : 0.0f;
    const float A = map.KnownMarketAt(c) ? 1.0f : 0.5f;
    Rgba colour = r <= 0.0f   ? Rgba{1, 0, 0, 0.5f}
                  : r < 0.25f ? Rgba{1, 0.5f, 0, A}
                              : Rgba{0, 1, 0, A};
    // Overrides the load colour, judged at the last point left after the trimming.
    if (map.LacksKnownMarket(map.CellAtWorld(preview[size_t(n - 1)]))) colour = {1, 0, 0, 0.5f};

    ID::Begin(IM_QUADS);
    // The first pass lays a shadow, shifted by a quarter of w sideways and half of w down, at a
    // quarter of the colour's alpha; the second covers it with the colour.
    for (int pass = 0; pass < 2; ++pass) {
        const float sx = pass == 0 ? w / 4.0f : 0.0f, sy = pass == 0 ? -w / 2.0f : 0.0f;
        if (pass == 0)
            ID::Colour4(0.0f, 0.0f, 0.0f, 0.25f * colour.a);
        else
            ID::Colour4(colour.r, colour.g, colour.b, colour.a);
        auto emit = [&](WorldPos p, float hx, float hy, float sign) {
            ID::Vertex2(p.x + sign * hx + sx, p.y + sign * hy + sy);
        };
        // The first point has no segment behind it and takes its direction from the one ahead;
        // later points use the segment leading to them.
        const WorldPos p0 = preview[0], p1 = preview[1];
        const float h0x = w * (p1.y - p0.y), h0y = w * -(p1.x - p0.x);
        emit(p0, h0x, h0y, -1.0f);
        emit(p0, h0x, h0y, 1.0f);
        for (int i = 1; i < n; ++i) {
            const WorldPos p = preview[size_t(i)], q = preview[size_t(i - 1)];
            const float hx = w * (p.y - q.y), hy = w * -(p.x - q.x);
            // Odd points end a quad and even ones begin the next. Swapping the two sides at the
            // end makes the corners run around the quad; in equal order its edges would cross.
            if (i % 2 == 1) {
                emit(p, hx, hy, 1.0f);
                emit(p, hx, hy, -1.0f);
            } else {
                emit(p, hx, hy, -1.0f);
                emit(p, hx, hy, 1.0f);
            }
        }
    }
    ID::End();
    ID::ColourARGB(0xFFFFFFFFu);
}

void DrawTextPanel(float x, float y, float p, float e) {
    ID::BindTexture(IM_TEXTURE, -1);
    // A negative e lifts the bottom edge: -18 leaves a strip 20 pixels high for one line of text,
    // while 10 gives 48 for two. The factor p turns pixels into interface units.
    const float bottom = y - e * p, top = y + 38.0f * p;
    // Two quads meet at x, where the grey is strongest, and fade to nothing 12 pixels to the left
    // and 160 to the right.
    ID::Begin(IM_QUADS);
    ID::ColourARGB(0x00404040u);
    ID::Vertex2(x - 12.0f * p, bottom);
    ID::ColourARGB(0xDD404040u);
    ID::Vertex2(x, bottom);
    ID::Vertex2(x, top);
    ID::ColourARGB(0x00404040u);
    ID::Vertex2(x - 12.0f * p, top);

    ID::ColourARGB(0xDD404040u);
    ID::Vertex2(x, bottom);
    ID::ColourARGB(0x00404040u);
    ID::Vertex2(x + 160.0f * p, bottom);
    ID::Vertex2(x + 160.0f * p, top);
    ID::ColourARGB(0xDD404040u);
    ID::Vertex2(x, top);
    ID::End();
    ID::ColourARGB(0xFFFFFFFFu);
}

const char* TradeStateText(float v) {
    // The outer limits are tested first because the inner ones would catch them too: 0.95 is a
    // glut, while exactly 0.9 is still overstocked. The colour tag is left open for the caller to
    // close.
    if (v < -0.9f) return "<#B0B>[-] Depleted!";
    if (v > 0.9f) return "<#0E0>[+] Glut!";
    if (v < -0.5f) return "<#B0B>-- Shortage";
    if (v > 0.5f) return "<#0E0>++ Overstocked";
    if (v < -0.01f) return "<#B0B>- Net Import";
    if (v > 0.01f) return "<#0E0>+ Net Export";
    return "<#888>~ Even Trade";
}

void CRenderMap::DrawTradeOverlay() {
    const Game* game = GetGame();
    if (!game) return;
    const int mode = game->tradeGood;
    if (UIVirtualSize.y <= 0) return;
    ID::Enable(IM_BLEND);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    const float p = PixelSizeToUnits(1.0f);
    // A distance in pixels that follows the zoom: 32 at 59 pixels per map unit, 16 at half that.
    // It keeps labels clear of the cell at different zooms.
    const float K = PixelsPerUnit * 32.0f / 59.0f;
    for (int i = 0; i < CellCount(); ++i) {
        const MapCell& cell = Cell(i);
        if (!(cell.flags & CELL_EXPLORED) || !(cell.flags & (CELL_TOWN | CELL_SUPPLY_POINT)))
            continue;
        const WorldPos c = CellCentre(i);
        float sx = 0.0f, sy = 0.0f;
        if (!ProjectMapPoint(Vec3(c.x, c.y, 0.0f), sx, sy)) continue;
        // Both systems are needed below. Panels take units, where adding moves up, and text takes
        // pixels, where subtracting does, so K appears with opposite signs.
        const FloatPair e = PixelsToUnits({sx, sy});
        const float ex = e.x, ey = e.y;
        if (cell.flags & CELL_TOWN) {
            const Town* town = TownAt(i);
            if (!town) continue;
            if (town->Owner == HUMAN_PLAYER && mode == -2) {
                DrawTextPanel(ex, ey + K * p, p, -18.0f);
                const int s = town->TotalCategoryCount();
                const uint32_t colour = s < 0 ? 0xFFFF0000u : s < 1 ? 0xFF888888u : 0xFF00FF00u;
                DrawTextAtPixelARGB(sx, sy - 24.0f - K, colour, ("$" + MoneyText(s)).c_str());
            } else if (IsGoodIndex(mode)) {
                DrawTextPanel(ex, ey + K * p, p, -18.0f);
                // Prices within a tenth of the base stay plain. At a base of 50, anything above 55
                // is red and anything below 45 green.
                const float s = town->Market->Price(mode, 1.0f, true);
                const float base = GoodBasePrice(mode);
                std::string text = "$" + MoneyText(s);
                if (s > 1.1f * base)
                    text = "<#B0B>" + text + "<#>";
                else if (s < 0.9f * base)
                    text = "<#0E0>" + text + "<#>";
                // Stock is shown for the player's own towns alone.
                if (town->Owner == HUMAN_PLAYER)
                    text += " <#888>(" + MoneyText(town->Market->Stock(mode)) + ")<#>";
                DrawTextAtPixelARGB(sx, sy - 24.0f - K, 0xFFFFFFFFu, text.c_str());
            }
            // Explored towns are always named, in their owner's colour.
            const std::array<float, 4> fc = MapFactionColour(town->Owner);
            DrawTextAtPixelARGB(sx + 5.0f, sy + 5.0f + K * 0.5f,
                                PackColour(fc[0], fc[1], fc[2], 1.0f), town->Name.c_str());
        } else if (IsGoodIndex(mode)) {
            // The cast yields null for a location of another kind or none at all, and the cell is
            // then passed over.
            const auto* point = dynamic_cast<const SupplyPoint*>(cell.location);
            if (!point) continue;
            DrawTextPanel(ex, ey + K * p, p, 10.0f);
            const MarketSupply& market = *point->market;
            const std::string price = "$" + MoneyText(market.Price(mode, 1.0f, true));
            DrawTextAtPixelARGB(sx, sy - 24.0f - K,
                                market.CanSupply(mode, 10.0f, false) ? 0xFFFFFFFFu : 0xFF0080FFu,
                                price.c_str());
            // The closing tag ends the colour that TradeStateText opens. The good's index is known
            // to be valid here, as the branch is entered through IsGoodIndex.
            const std::string state =
                std::string(TradeStateText(market.goods[size_t(mode)].PriceDeviation())) + "<#>";
            DrawTextAtPixelARGB(sx, sy - K, 0xFFAAAAAAu, state.c_str());
        }
    }
    ID::ColourARGB(0xFFFFFFFFu);
}
