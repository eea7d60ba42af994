#pragma once
// The world-map view: the one CWorldMap instance, which also draws the map. Its drawing work
// (terrain mesh, fog, markers, lines) is filled in by the rendering work; construction needs no
// device, so a Game can exist headless.

#include <vector>

#include "world/world_map.h"

class CRenderMap : public CWorldMap {
public:
    CRenderMap();
    ~CRenderMap() override;

    // Sizes the map, then resets the view and asks for a fit on the next draw.
    void SetSize(int width, int height) override;
    void FitView() override {}
    void Zoom(int steps) override;
    void Update() override {}
    void Render() override {}
    void RenderOverlay() override {}

    float zoom = 1.0f; // larger is closer
    float panX = 0.0f, panY = 0.0f;
    WorldPos lastClick, previousClick;
    std::vector<WorldPos> routePreview;
    bool fitPending = false;
};

// The one map view; never null while a Game exists.
CRenderMap* GetRenderMap();

// When set, the next draw brings every cell's fog to its target at once; the draw clears it.
extern bool FogSnap;
