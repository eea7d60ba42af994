// The world-map view headless: the view's fit, zoom, clamp and pan at the screen the game lays out
// on; the pointer's ray onto the map and back to the cell under it; the hover pulse; the relief's
// vertex counts and blending, the coastal rim and the fog; the icons and lines the layers emit, read
// back through the drawing layer's end hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sarc.h"
#include "core/ui_screen.h"
#include "economy/town.h"
#include "platform/app/keys.h"
#include "render/camera.h"
#include "render/icon_atlas.h"
#include "render/immediate_draw.h"
#include "render/map_lines.h"
#include "render/map_markers.h"
#include "render/map_mesh.h"
#include "render/picking.h"
#include "render/render_map.h"
#include "render/screen_layers.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_fixture.h"

namespace ID = ImmediateDraw;

namespace {

uint32_t g_now = 0;
uint32_t FakeTimer() { return g_now; }

// One frame of ms milliseconds on the game clock.
void Tick(uint32_t ms) {
    g_now += ms;
    UpdateGameClock();
}

// Every primitive the drawing layer closes while installed: its kind and vertices.
struct Capture {
    struct Primitive {
        int kind;
        std::vector<D3D_CTN_VERT> vertices;
    };
    static inline std::vector<Primitive> primitives;
    static void Hook() {
        primitives.push_back({ID::Kind(), {ID::Vertices(), ID::Vertices() + ID::Count()}});
    }
    Capture() {
        primitives.clear();
        ID::EndHook = &Hook;
    }
    ~Capture() { ID::EndHook = nullptr; }
};

class WorldMapView : public ::testing::Test {
protected:
    void SetUp() override {
        savedSize = UIVirtualSize;
        UIVirtualSize = {1024, 768};
        ID::ResetForTests();
        ResetGameClockState();
        SetGameClockTimer(FakeTimer);
        g_now = 1000;
        Tick(0);
        HighlightPulse::Reset();
        FogSnap = false;
        FitPending = false;
        HoveredMapCell = -1;
    }
    void TearDown() override {
        UIVirtualSize = savedSize;
        ID::ResetForTests();
        SetGameClockTimer(nullptr);
        ResetGameClockState();
        HighlightPulse::Reset();
        FogSnap = false;
        FitPending = false;
        MapMeshDirty = MapFogDirty = true;
    }
    // The land bounds the map generator would leave: the extent of every land cell's corners.
    static void SetLandBounds(CWorldMap& map) {
        for (int i = 0; i < map.CellCount(); ++i) {
            if (map.Cell(i).terrain < TERRAIN_DESERT) continue;
            const WorldPos c = map.CellCentre(i);
            map.landMinX = std::min(map.landMinX, c.x - HEX_HALF_WIDTH);
            map.landMaxX = std::max(map.landMaxX, c.x + HEX_HALF_WIDTH);
            map.landMinY = std::min(map.landMinY, c.y - HEX_RADIUS);
            map.landMaxY = std::max(map.landMaxY, c.y + HEX_RADIUS);
        }
    }
    IntPair savedSize;
};

TEST_F(WorldMapView, SetSizeResetsTheViewToTheMapsMiddle) {
    CRenderMap map;
    map.ZoomLevel = 3.0f;
    map.SetSize(20, 16);
    EXPECT_FLOAT_EQ(map.ZoomLevel, 1.0f);
    EXPECT_FLOAT_EQ(map.PixelsPerUnit, 768.0f * 0.5f / 16.0f);
    const WorldPos extent = HexCentre(20, 16);
    EXPECT_FLOAT_EQ(map.PanX, -extent.x / 2.0f);
    EXPECT_FLOAT_EQ(map.PanY, -extent.y / 2.0f);
    EXPECT_TRUE(FitPending);
    EXPECT_TRUE(MapMeshDirty);
}

TEST_F(WorldMapView, ZoomStepsFollowTheScaleKept) {
    // Without land the clamp never engages: only the zoom range and the 6-pixel floor hold.
    struct Case {
        int height;
        std::vector<int> steps;
        float zoom;
        float pixelsPerUnit;
    } cases[] = {
        {20, {1}, 1.2f, 1.2f * 384.0f / 20.0f},
        {20, {1, 1}, 1.44f, 1.44f * 384.0f / 20.0f},
        {20, {-1}, 0.8f, 0.8f * 384.0f / 20.0f},
        {20, std::vector<int>(30, 1), 10.0f, 10.0f * 384.0f / 20.0f}, // stops at 10
        {20, std::vector<int>(30, -1), 6.0f * 20.0f / 384.0f, 6.0f},  // the floor before 0.1
        {90, {-1}, 6.0f * 90.0f / 384.0f, 6.0f}, // 0.8 would be 3.4 pixels: the floor again
    };
    for (const Case& c : cases) {
        CRenderMap map;
        map.SetSize(4, c.height);
        for (int s : c.steps) EXPECT_FALSE(map.Zoom(s));
        EXPECT_NEAR(map.ZoomLevel, c.zoom, 1e-4f) << c.height << " x" << c.steps.size();
        EXPECT_NEAR(map.PixelsPerUnit, c.pixelsPerUnit, 1e-3f) << c.height;
    }
}

TEST_F(WorldMapView, ZoomingOutPastTheLandHandsTheScaleToTheClamp) {
    auto map = MakeMap({"........", "........", "........", "........", "........", "........"});
    SetLandBounds(*map);
    map->SetSize(8, 6);
    // Reapply the land (SetSize emptied the cells).
    FillMap(*map, {"........", "........", "........", "........", "........", "........"});
    const float landW = map->landMaxX - map->landMinX, landH = map->landMaxY - map->landMinY;
    bool clamped = false;
    for (int i = 0; i < 12 && !clamped; ++i) clamped = map->Zoom(-1);
    ASSERT_TRUE(clamped);
    // The land fills 0.65 of the screen in its tighter direction.
    const float k = 1.0f / 384.0f;
    const float expected = std::min(0.65f * 1024.0f * k * 768.0f / (2.0f * landW),
                                    0.65f * 768.0f * k * 768.0f / (2.0f * landH));
    EXPECT_FLOAT_EQ(map->PixelsPerUnit, expected);
    EXPECT_FLOAT_EQ(map->ZoomLevel, 6.0f * map->PixelsPerUnit / 384.0f);
}

TEST_F(WorldMapView, TheClampEasesThePanAndNeverJumps) {
    auto map = MakeMap({"....", "....", "...."});
    SetLandBounds(*map);
    map->PixelsPerUnit = 10.0f; // the land is far smaller than the screen
    map->PanX = map->PanY = 0.0f;
    Tick(100);
    ASSERT_TRUE(map->ClampView());
    // The target puts the land's middle at (128 + 448, 368) in the view model.
    const float ppu = map->PixelsPerUnit;
    const float tx = (576.0f / 384.0f - 1024.0f / 768.0f) * 768.0f / (2.0f * ppu) -
                     (map->landMinX + map->landMaxX) / 2.0f;
    const float ty =
        (368.0f / 384.0f - 1.0f) * 768.0f / (2.0f * ppu) - (map->landMinY + map->landMaxY) / 2.0f;
    EXPECT_NEAR(map->PanX, 0.3f * tx, 1e-4f); // 3 x 0.1 s of the way
    EXPECT_NEAR(map->PanY, 0.3f * ty, 1e-4f);
    for (int i = 0; i < 60; ++i) {
        Tick(100);
        map->ClampView();
    }
    EXPECT_NEAR(map->PanX, tx, 1e-3f);
    EXPECT_NEAR(map->PanY, ty, 1e-3f);
    // A land larger than 0.65 of the screen is left alone.
    map->PixelsPerUnit = 400.0f;
    EXPECT_FALSE(map->ClampView());
    EXPECT_FLOAT_EQ(map->PixelsPerUnit, 400.0f);
}

TEST_F(WorldMapView, KeysPanAtFourHundredPixelsASecondWhateverTheZoom) {
    struct Case {
        std::vector<int> keys;
        float dx, dy; // UI pixels after half a second
    } cases[] = {
        {{vk::Left}, 200, 0},          {{vk::Right, 'D'}, -400, 0}, // both key sets add
        {{vk::Left, vk::Right}, 0, 0}, {{vk::Up, 'S'}, 0, 0},       {{'W'}, 0, -200},
    };
    for (const Case& c : cases)
        for (float ppu : {8.0f, 30.0f}) {
            CRenderMap map;
            map.SetSize(10, 10);
            map.PixelsPerUnit = ppu;
            const float x0 = map.PanX, y0 = map.PanY;
            for (int k : c.keys) SetKeyHeld(k, true);
            Tick(500);
            map.Update();
            for (int k : c.keys) SetKeyHeld(k, false);
            EXPECT_NEAR((map.PanX - x0) * ppu, c.dx, 1e-2f) << c.keys.size() << " " << ppu;
            EXPECT_NEAR((map.PanY - y0) * ppu, c.dy, 1e-2f) << c.keys.size() << " " << ppu;
        }
}

TEST_F(WorldMapView, AFitWithoutLandGrowsTheScaleInEveryAttempt) {
    CRenderMap map;
    map.SetSize(5, 5);
    const float start = map.PixelsPerUnit;
    map.FitView();
    EXPECT_NEAR(map.PixelsPerUnit, start * std::pow(1.1f, 36.0f), start * 1e-3f);
}

// The scene set up as a frame does, then the map drawn headless (its draws reach no device).
void DrawMapFrame(CRenderMap& map) {
    GetMapCam().SetTilt(map.ZoomLevel);
    SetSceneProjection();
    SetViewTransform(0);
    map.Render(0);
    EndSceneTransforms();
}

TEST_F(WorldMapView, ThePointersRayFindsTheCellItPointsAt) {
    auto map = MakeMap({"xxxxxxxxxx", "x........x", "x..mmm...x", "x........x", "x...f....x",
                        "x........x", "xxxxxxxxxx"});
    SetLandBounds(*map);
    FitPending = true;
    for (float zoom : {1.0f, 4.0f}) {
        map->ZoomLevel = zoom;
        DrawMapFrame(*map); // fits, and sets the projection the overlays use
        int checked = 0;
        for (int cell = 0; cell < map->CellCount(); ++cell) {
            const WorldPos c = map->CellCentre(cell);
            float px = 0, py = 0;
            ASSERT_TRUE(ProjectMapPoint(Vec3(c.x, c.y, 0), px, py));
            if (px < 0 || py < 0 || px >= 1024 || py >= 768) continue;
            MousePosition = {int(std::lround(px)), int(std::lround(py))};
            DrawMapFrame(*map);
            EXPECT_EQ(map->CellAtWorld(GetMouseMapPos()), cell) << "zoom " << zoom;
            ++checked;
        }
        EXPECT_GT(checked, map->CellCount() / 2) << "zoom " << zoom;
    }
}

TEST_F(WorldMapView, OnlyFourCellsPulseAndTheMostFadedSlotIsTaken) {
    // Hovering a cell: its scale grows to 1.1 within about a tenth of a second.
    HighlightPulse::Update(7.0f, 0.0f);
    EXPECT_FLOAT_EQ(HighlightPulse::Scale(7.0f), 1.0f); // claims a slot
    HighlightPulse::Update(7.0f, 0.05f);
    EXPECT_NEAR(HighlightPulse::Scale(7.0f), 1.06f, 1e-5f);
    HighlightPulse::Update(7.0f, 0.05f);
    EXPECT_NEAR(HighlightPulse::Scale(7.0f), 1.1f, 1e-5f);
    // Moving on to another cell, it shrinks at half that speed.
    HighlightPulse::Update(99.0f, 0.1f);
    EXPECT_NEAR(HighlightPulse::Scale(7.0f), 1.04f, 1e-5f);

    // More cells, two frames each: a new one takes the slot of the most faded one.
    for (float cell : {1.0f, 2.0f, 3.0f}) {
        for (int frame = 0; frame < 2; ++frame) {
            HighlightPulse::Update(cell, 0.02f);
            HighlightPulse::Scale(cell);
        }
    }
    const auto& slots = HighlightPulse::Slots();
    float faded = -1.0f, least = 2.0f;
    for (const auto& s : slots)
        if (s.value < least) {
            least = s.value;
            faded = s.key;
        }
    HighlightPulse::Update(4.0f, 0.02f);
    HighlightPulse::Scale(4.0f);
    std::vector<float> keys;
    for (const auto& s : slots) keys.push_back(s.key);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 4.0f), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), faded), 0) << faded;
}

// --- the relief

TEST_F(WorldMapView, MeshVertexCountsFollowTheLand) {
    struct Case {
        std::initializer_list<const char*> rows;
        int layer[3];
        int rim, fog;
    } cases[] = {
        // One desert cell: 6 triangles split into 4 each, 72 vertices, all sand; a wall on each
        // of its six edges; no fog, as every corner touches the never-fogged off-map.
        {{"xxx", "x.x", "xxx"}, {72, 0, 0}, 36, 0},
        // Two: ten coast edges.
        {{"xxxx", "x..x", "xxxx"}, {144, 0, 0}, 60, 0},
    };
    for (const Case& c : cases) {
        auto map = MakeMap(c.rows);
        map->Mesh.BuildTerrain(*map);
        map->Mesh.BuildRim(*map);
        map->Mesh.BuildFog(*map);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(map->Mesh.builtCounts[size_t(i)], c.layer[i]) << *c.rows.begin() << " " << i;
        EXPECT_EQ(map->Mesh.builtCounts[CMapMesh::kRimChunk], c.rim);
        EXPECT_EQ(map->Mesh.builtCounts[CMapMesh::kFogChunk], c.fog);
    }
    // Mixed ground: each cell's whole fan lies in its own layer, and the layers it meets at its
    // corners draw over the border strips.
    auto map = MakeMap({"xxxxx", "x.f.x", "x.m.x", "xxxxx"});
    map->Mesh.BuildTerrain(*map);
    for (int layer = 0; layer < 3; ++layer) {
        EXPECT_GE(map->Mesh.builtCounts[size_t(layer)], 72) << layer;
        EXPECT_EQ(map->Mesh.builtCounts[size_t(layer)] % 12, 0) << layer;
    }
}

TEST_F(WorldMapView, AWholeDesertNinetyByNinetyMapOutgrowsTheOldStaging) {
    CRenderMap map;
    map.SetSize(90, 90);
    for (int i = 0; i < map.CellCount(); ++i) map.Cell(i).terrain = TERRAIN_DESERT;
    map.RebuildVertexGrid();
    map.Mesh.BuildTerrain(map);
    // 8100 cells x 72: far beyond 300,000 vertices; the staging holds them all.
    EXPECT_EQ(map.Mesh.builtCounts[0], 8100 * 72);
    EXPECT_GE(MeshStaging().size(), size_t(8100 * 72));
    // The map's own edge is a coast: a wall on every outer edge.
    map.Mesh.BuildRim(map);
    EXPECT_GT(map.Mesh.builtCounts[CMapMesh::kRimChunk], 0);
}

TEST_F(WorldMapView, CoastCornersSinkAndDarken) {
    auto map = MakeMap({"xxxx", "x..x", "xxxx"});
    map->Mesh.BuildBlend(*map);
    const auto& blend = map->Mesh.BlendVertices();
    // The top corner of cell (1, 1) touches two off-map cells and the land cell itself.
    const int R = 2 * map->Width() + 2;
    const int top = 1 * R + 2 * 1 + 1 + 1;
    const BlendVertex& v = blend[size_t(top)];
    EXPECT_FLOAT_EQ(v.weightSum, 4.0f + 4.0f + 1.0f);
    EXPECT_NEAR(v.Red(), (0.7f * 2 + 1.0f) / 9.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v.w[0], 1.0f);
    // Its height: off-map cells weigh in at 0, the desert at -0.1, halved.
    EXPECT_NEAR(map->vertexGrid[size_t(top)].z, -0.1f / 9.0f * 0.5f, 1e-6f);
    // A triangle whose three records carry no layer is drawn in none.
    BlendTriangle t;
    t.Build(BlendVertex{}, BlendVertex{}, BlendVertex{});
    EXPECT_EQ(t.mask, 0);
}

TEST_F(WorldMapView, BlendedLayersAddUpToTheWeightedMix) {
    // Three records with different layer weights: drawing the layers in order with each vertex's
    // alpha over the ones before gives back the weights.
    BlendVertex c, a, b;
    c.Accumulate(0, 1, 1, 1, 0, 1);
    a.Accumulate(0, 1, 1, 1, 0, 1);
    a.Accumulate(1, 1, 1, 1, 0, 1);
    b.Accumulate(2, 1, 1, 1, 0, 1);
    BlendTriangle t;
    t.Build(c, a, b);
    EXPECT_EQ(t.mask, 7);
    const BlendVertex* records[3] = {&c, &a, &b};
    for (int vtx = 0; vtx < 3; ++vtx) {
        float share[3] = {0, 0, 0};
        for (int layer = 0; layer < 3; ++layer) {
            const float alpha = t.alpha[layer][vtx];
            for (float& s : share) s *= 1.0f - alpha;
            share[layer] += alpha;
        }
        for (int layer = 0; layer < 3; ++layer)
            EXPECT_NEAR(share[layer], records[vtx]->w[layer], 1e-5f) << vtx << " " << layer;
    }
}

TEST_F(WorldMapView, RebuildingTheSameMapGivesTheSameMesh) {
    auto map = MakeMap({"xxxxx", "x.fmx", "xg..x", "xxxxx"});
    map->Mesh.BuildTerrain(*map);
    const std::vector<D3D_CTN_VERT> first(MeshStaging().begin(),
                                          MeshStaging().begin() + map->Mesh.builtCounts[2]);
    map->Mesh.BuildTerrain(*map);
    ASSERT_EQ(map->Mesh.builtCounts[2], int(first.size()));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(MeshStaging()[i].z, first[i].z);
        EXPECT_EQ(MeshStaging()[i].colour, first[i].colour);
    }
}

TEST_F(WorldMapView, FogClearsAsCellsAreExplored) {
    auto map = MakeMap({"xxxxx", "x...x", "x.m.x", "x...x", "xxxxx"}, false);
    const int cell = map->CellIndex(1, 1);
    map->Cell(cell).shade = 255;
    EXPECT_FLOAT_EQ(map->CellVisibility(cell), 0.0f);
    map->Cell(cell).flags |= CELL_EXPLORED;
    // Each fog build it clears by shade x 0.4 / 255 until it reaches 0.75.
    EXPECT_NEAR(map->CellVisibility(cell), 0.4f, 1e-6f);
    EXPECT_NEAR(map->CellVisibility(cell), 0.75f, 1e-6f);
    EXPECT_NEAR(map->CellVisibility(cell), 0.75f, 1e-6f);
    // A level never falls.
    map->Cell(cell).flags &= ~uint32_t(CELL_EXPLORED);
    EXPECT_NEAR(map->CellVisibility(cell), 0.75f, 1e-6f);

    // Coming back from a location: every level to its target at once.
    const int mountain = map->CellIndex(2, 2);
    map->Cell(mountain).flags |= CELL_SURVEYED;
    FogSnap = true;
    map->Mesh.BuildFog(*map);
    EXPECT_FALSE(FogSnap);
    EXPECT_FLOAT_EQ(map->CellVisibility(mountain), 1.0f);
    // An unexplored mountain still shows its top through the fog.
    const int other = map->CellIndex(3, 3);
    EXPECT_FLOAT_EQ(map->CellVisibility(other), 0.0f);

    // Hidden land costs fog triangles to draw; once all of it is clear, none are left.
    map->Mesh.BuildFog(*map);
    EXPECT_GT(map->Mesh.builtCounts[CMapMesh::kFogChunk], 0);
    {
        auto clear = MakeMap({"xxxxx", "x...x", "x.m.x", "x...x", "xxxxx"});
        for (int i = 0; i < clear->CellCount(); ++i) clear->Cell(i).flags |= CELL_SURVEYED;
        FogSnap = true;
        clear->Mesh.BuildFog(*clear);
        EXPECT_EQ(clear->Mesh.builtCounts[CMapMesh::kFogChunk], 0);
    }

    // The grid's outer lines and the two vertices at each end of a line carry no fog.
    const std::vector<float>& fog = map->Mesh.fogAlpha;
    const int R = 2 * map->Width() + 2;
    for (int k = 0; k < R; ++k) EXPECT_EQ(fog[size_t(k)], 0.0f);
    for (int line = 0; line <= map->Height(); ++line) {
        EXPECT_EQ(fog[size_t(line * R)], 0.0f);
        EXPECT_EQ(fog[size_t(line * R + R - 1)], 0.0f);
    }
    // The surveyed mountain's corners are clear; its fan's centre is lowered further.
    const int R2 = R;
    const int b = 2 * R2 + 2 * 2;
    for (int v : {b, b + 1, b + 2, b + R2 + 2, b + R2 + 1, b + R2}) EXPECT_EQ(fog[size_t(v)], 0.0f);
}

TEST_F(WorldMapView, ALoadedMapIsMeshedAgainAndItsFogLevelsKept) {
    auto map = MakeMap({"xxxx", "x..x", "xxxx"});
    const int cell = map->CellIndex(1, 1);
    map->Cell(cell).flags |= CELL_EXPLORED;
    FogSnap = true;
    map->Mesh.BuildFog(*map);
    auto out = SArc::ForMemorySave();
    map->Serialize(*out);
    const std::string& text = out->Bytes();
    const std::vector<uint8_t> bytes(text.begin(), text.end());

    // The same size: no resize, yet the relief and fog are rebuilt from the loaded cells.
    auto other = MakeMap({"xxxx", "xxxx", "xxxx"});
    MapMeshDirty = MapFogDirty = false;
    auto in = SArc::ForMemoryLoad(bytes);
    other->Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_TRUE(MapMeshDirty);
    EXPECT_TRUE(MapFogDirty);
    // The fog level travels with the cell: no fading in again after loading.
    EXPECT_FLOAT_EQ(other->CellVisibility(cell), 0.75f);
}

TEST_F(WorldMapView, TheDialFillRunsAlongTheEdgesWithoutAJump) {
    const float deg = kPi / 180.0f;
    struct Case {
        float degrees;
        int edge;
        float t;
    } cases[] = {
        {0, 0, 0.0f},
        {30, 0, std::tan(30 * deg)},
        {44.9f, 0, std::tan(44.9f * deg)},
        {45.1f, 1, 1.0f - std::tan(44.9f * deg)},
        {60, 1, 1.0f - std::tan(30 * deg)},
        {90, 1, 1.0f},
    };
    for (const Case& c : cases) {
        const DialCut cut = DialFillCut(c.degrees * deg);
        EXPECT_EQ(cut.edge, c.edge) << c.degrees;
        EXPECT_NEAR(cut.t, c.t, 1e-5f) << c.degrees;
    }
    // Either side of 45 degrees the cut stands at the corner.
    EXPECT_NEAR(DialFillCut(44.99f * deg).t, 1.0f, 1e-3f);
    EXPECT_NEAR(DialFillCut(45.01f * deg).t, 0.0f, 1e-3f);
}

TEST_F(WorldMapView, TradeStatesByDeviation) {
    const std::pair<float, const char*> cases[] = {
        {-0.95f, "<#B0B>[-] Depleted!"}, {0.95f, "<#0E0>[+] Glut!"},
        {-0.6f, "<#B0B>-- Shortage"},    {0.6f, "<#0E0>++ Overstocked"},
        {-0.2f, "<#B0B>- Net Import"},   {0.2f, "<#0E0>+ Net Export"},
        {0.0f, "<#888>~ Even Trade"},
    };
    for (const auto& [v, text] : cases) EXPECT_STREQ(TradeStateText(v), text) << v;
}

TEST_F(WorldMapView, ASupplyPointOnAPeninsulaPointsOutward) {
    // The point at the tip of a spit reaching east: away from the middle and toward open water.
    auto map = MakeMap({"xxxxxxx", "x....xx", "x......", "x....xx", "xxxxxxx"});
    const Vec3 d = SupplyPointHeading(*map, map->CellIndex(6, 2));
    EXPECT_GT(d.x, 0.9f);
    EXPECT_NEAR(Vec3Length(d), 1.0f, 1e-5f);
}

// --- the layers' icons and lines, with a game

class WorldMapLayers : public WorldMapView {
protected:
    void SetUp() override {
        WorldMapView::SetUp();
        InitIconTable();
        game = new Game;
        map = GetRenderMap();
        FillMap(*map, {"xxxxxxxx", "x......x", "x......x", "x......x", "x......x", "xxxxxxxx"});
        MapBillboardRight = Vec3(1, 0, 0);
        MapBillboardUp = Vec3(0, 0, 1);
    }
    void TearDown() override {
        delete game;
        WorldMapView::TearDown();
    }
    Town* AddTown(int owner, int cell, int level) {
        auto* t = new Town;
        t->Owner = owner;
        t->Level = level;
        map->AddLocation(t, LOC_TOWN, cell);
        return t;
    }
    // The icons of the captured quads in order (each icon quad follows its shadow).
    static std::vector<int> IconsDrawn() {
        std::vector<int> icons;
        for (const auto& p : Capture::primitives) {
            if (p.kind != IM_QUADS) continue;
            for (size_t q = 0; q + 6 <= p.vertices.size(); q += 6) {
                const D3D_CTN_VERT& v = p.vertices[q];
                for (int n = 0; n < kIconCount; ++n)
                    if (Icon(n).ua == v.u && Icon(n).vb == v.v &&
                        (p.vertices[q + 1].u == Icon(n).ub)) {
                        if (v.z == 0.02f) break; // a shadow, flattened onto the map
                        icons.push_back(n);
                        break;
                    }
            }
        }
        return icons;
    }
    Game* game = nullptr;
    CRenderMap* map = nullptr;
};

TEST_F(WorldMapLayers, MarkersOfAResourceUnitTownAndCampInTheirOrder) {
    const int resource = map->CellIndex(2, 1), town = map->CellIndex(4, 2),
              camp = map->CellIndex(2, 4), field = map->CellIndex(5, 3);
    map->Cell(resource).resource = 3;
    map->Cell(resource).flags |= CELL_SURVEYED;
    AddTown(0, town, TownLevelCity);
    auto* bandits = new Camp;
    map->AddLocation(bandits, LOC_CAMP, camp); // the game's camp list takes it
    auto* caravan = new Unit;
    caravan->Init(0, UNIT_CARAVAN, map->CellCentre(field));
    game->units.push_back(std::unique_ptr<Unit>(caravan));
    game->tradeGood = -2; // no status symbols: only the markers themselves

    Capture capture;
    map->DrawMarkers();
    EXPECT_EQ(IconsDrawn(), (std::vector<int>{5, 8, 17, 4}));

    // Each marker stands over its cell; the unit lies flat at 0.1.
    for (const auto& p : Capture::primitives)
        for (size_t q = 0; q + 6 <= p.vertices.size(); q += 6) {
            if (p.vertices[q].z == 0.02f) continue; // shadows fall to the side
            float cx = 0, cy = 0;
            for (size_t k = 0; k < 4; ++k) { // a quad a b c d is kept as a b c d a c
                cx += p.vertices[q + k].x / 4.0f;
                cy += p.vertices[q + k].y / 4.0f;
            }
            const int cell = map->CellAtWorld({cx, cy});
            EXPECT_TRUE(cell == resource || cell == town || cell == camp || cell == field)
                << cx << "," << cy;
        }
}

TEST_F(WorldMapLayers, UnexploredRivalsAreHiddenAndThePlayersSiteIsNot) {
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags &= ~uint32_t(CELL_EXPLORED);
    AddTown(2, map->CellIndex(2, 2), TownLevelCity);
    AddTown(0, map->CellIndex(4, 3), TownLevelSite);
    Capture capture;
    map->DrawMarkers();
    EXPECT_EQ(IconsDrawn(), (std::vector<int>{4}));
}

TEST_F(WorldMapLayers, BordersRunAlongTheSectorsEdges) {
    // One camp's sector of seven cells around (3, 2).
    const int home = map->CellIndex(3, 2);
    auto* sector = new Sector;
    sector->index = 0;
    sector->homeCell = home;
    map->sectors.push_back(sector);
    const HexXY c = map->IndexToXY(home);
    std::vector<int> cells = {home};
    for (int d = 0; d < 6; ++d) cells.push_back(map->Neighbour(c.x, c.y, d));
    for (int cell : cells) map->Cell(cell).sector = 0;
    AddTown(0, home, TownLevelCamp);

    Capture capture;
    map->DrawLines();
    // The outline: 18 edges, drawn as the own list and the owner's list, each a line and a band.
    int lines = 0;
    for (const auto& p : Capture::primitives) {
        if (p.kind != IM_LINES) continue;
        lines += int(p.vertices.size()) / 2;
        for (const D3D_CTN_VERT& v : p.vertices) {
            bool onGrid = false;
            for (const MapVertex& g : map->vertexGrid) onGrid |= g.x == v.x && g.y == v.y;
            EXPECT_TRUE(onGrid);
        }
    }
    EXPECT_EQ(lines, 18 * 3); // own list: one line; owner's list: colour and black lines
}

TEST_F(WorldMapLayers, ACampPreviewOutlinesTheClaimAndNotAnOwnCity) {
    game->orderMode = ORDER_PLACE_CAMP;
    map->Cell(map->CellIndex(3, 2)).flags |= CELL_NEAR_SETTLED; // no mission rule refuses it
    game->hoverCellX = 3;
    game->hoverCellY = 2;
    HoveredMapCell = map->CellIndex(3, 2);
    map->PreviewClaim(HoveredMapCell, SECTOR_NONE);
    const auto chains = ClaimOutline(*map);
    ASSERT_FALSE(chains.empty());
    size_t points = 0;
    for (const auto& chain : chains) points += chain.size();
    EXPECT_GE(points, 6u);

    // Over the player's own city there is nothing to preview.
    game->orderMode = ORDER_NONE;
    AddTown(0, map->CellIndex(5, 3), TownLevelCity);
    HoveredMapCell = map->CellIndex(5, 3);
    Capture capture;
    map->DrawLines();
    for (const auto& p : Capture::primitives)
        for (const D3D_CTN_VERT& v : p.vertices) EXPECT_NE(v.colour, PackARGB(76, 0, 0, 0));
}

TEST_F(WorldMapLayers, ACaravansRouteIsDashedAndTheHoveredOneARibbon) {
    auto* caravan = new Unit;
    caravan->Init(0, UNIT_CARAVAN, map->CellCentre(map->CellIndex(1, 1)));
    for (int x = 1; x <= 6; ++x) caravan->path.push_back(map->CellCentre(map->CellIndex(x, 1)));
    game->units.push_back(std::unique_ptr<Unit>(caravan));
    PickRay.direction[2] = -1.0f;
    PickRay.origin[0] = -100.0f; // the pointer far from every unit
    {
        Capture capture;
        DrawUnitRoutes(*map);
        int segments = 0;
        for (const auto& p : Capture::primitives)
            if (p.kind == IM_LINES) segments += int(p.vertices.size()) / 2;
        // Six points, five steps: every other one, starting at 0 (t = 5 is odd).
        EXPECT_EQ(segments, 3);
    }
    // The pointer over the caravan: its route becomes a solid ribbon.
    const WorldPos at = caravan->position;
    PickRay.origin[0] = at.x;
    PickRay.origin[1] = at.y;
    PickRay.origin[2] = 0.0f;
    Capture capture;
    DrawUnitRoutes(*map);
    EXPECT_EQ(HighlightedUnit, caravan);
    int strip = 0;
    for (const auto& p : Capture::primitives)
        if (p.kind == IM_QUAD_STRIP) strip += int(p.vertices.size());
    EXPECT_EQ(strip, 5 * 2);

    // Its row hovered in the caravans list picks it too, wherever the pointer is.
    PickRay.origin[0] = -100.0f;
    game->selectedCaravan = 0;
    DrawUnitRoutes(*map);
    EXPECT_EQ(HighlightedUnit, caravan);
}

} // namespace
