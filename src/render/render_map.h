#pragma once
// The world-map view: the one CWorldMap instance, which also shows the map. It keeps the view state
// (zoom, pixels per map unit, pan), fits and clamps the view to the land, pans by keys, draws the
// scene in a fixed layer order and owns the terrain and fog meshes (map_mesh.h). Markers
// (map_markers.cpp) and lines, routes and labels (map_lines.cpp) are its other layers.
//
// Two projections are in use. The view model, used by the clamp and by panning: a map point (x, y)
// lies at UI pixel (W/2 + PixelsPerUnit (x + PanX), H/2 + PixelsPerUnit (y + PanY)). The camera
// projection, used for drawing, fitting and the overlays: translate by the pan, scale by
// (-PixelsPerUnit/32, PixelsPerUnit/32, PixelsPerUnit/32) (x mirrored), then the map camera's view
// and the projection; MapClipMatrix holds that product as the last draw set it up.
//
// Everything the device holds (meshes, buffers) lives in Mesh and the application root's chunk
// list; none of it is saved. A headless game never builds it; after loading or a device reset it
// is rebuilt from the cells on the next draw.

#include <array>
#include <vector>

#include "platform/gfx/math.h"
#include "render/map_mesh.h"
#include "world/world_map.h"

class Unit;

class CRenderMap : public CWorldMap {
public:
    CRenderMap();
    ~CRenderMap() override;

    // Sizes the map, then resets the view and asks for a fit on the next draw.
    void SetSize(int width, int height) override;
    // Fits the scale and the vertical pan so the land fills the view (run through FitPending).
    void FitView() override;
    // One step per wheel notch or Page Up / Down; true when the zoom-out clamp took over.
    bool Zoom(int steps) override;
    // Once per frame in the world-map view: keyboard panning and the camera's tilt.
    void Update() override;
    // The world-map scene (pass 0 main, 1 shadow depth: nothing then).
    void Render(int pass) override;
    // Text over the finished frame, drawn by the HUD: trade labels, then floating texts.
    void RenderOverlay() override;
    // A loaded game: the relief and fog are rebuilt from the cells on the next draw.
    void CellsReplaced() override;

    // Eases the view back when the land is smaller than 0.65 of the screen; true when it did.
    bool ClampView();
    // The middle-button drag: the mouse moved by (dx, dy) UI pixels.
    void PanByMouse(float dx, float dy);
    // Fog level of a cell moved toward its target (see map_mesh.cpp).
    float CellVisibility(int cell);
    // Every grid vertex's fog alpha from the cells' fog levels.
    void UpdateFogAlpha();

    // The layers (map_markers.cpp and map_lines.cpp).
    void DrawMarkers();
    void DrawLines();
    void DrawTradeOverlay();

    WorldPos lastClick, previousClick;  // the map clicks' last two points
    std::vector<WorldPos> routePreview; // the caravan route being edited, as the pointer leads it

    float ZoomLevel = 1.0f;     // 0.1 to 10
    float PixelsPerUnit = 6.0f; // UI pixels per map unit
    float PanX = 0.0f, PanY = 0.0f;
    CMapMesh Mesh;

private:
    void DrawBackdrop();
};

// The one map view; never null while a Game exists.
CRenderMap* GetRenderMap();

// Camera eye and look from the current view, the pointer's ray into PickRay (origin and direction).
void UpdateMouseRay();

// Projects a map point with MapClipMatrix to UI pixels; false when it lies behind the camera.
bool ProjectMapPoint(const Vec3& p, float& px, float& py);

// The hover pulse of map cells: four slots, each a cell key with a value rising while hovered.
namespace HighlightPulse {
struct Slot {
    float key = -1.0f;
    float value = 0.0f;
    float rate = 0.0f;
};
// Once per frame with the hovered cell and the frame's real seconds.
void Update(float key, float dt);
// 1 to 1.1 for a pulsing cell; claims a slot for the current key.
float Scale(float key);
void Reset();
const std::array<Slot, 4>& Slots();
} // namespace HighlightPulse

extern bool FitPending;
extern Matrix MapClipMatrix;
extern Vec3 MapBillboardRight;
extern Vec3 MapBillboardUp;
extern Vec3 CameraLookDir;
extern int HoveredMapCell;
// The unit whose route is drawn as a ribbon this frame (map_lines.cpp); null for none.
extern Unit* HighlightedUnit;

// When set, the next fog build brings every cell's fog to its target at once and clears it.
extern bool FogSnap;
