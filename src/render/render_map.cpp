#include "render/render_map.h"

bool FogSnap = false;

namespace {
CRenderMap* g_renderMap = nullptr;
}

CRenderMap::CRenderMap() {
    if (!g_renderMap) g_renderMap = this;
}

CRenderMap::~CRenderMap() {
    if (g_renderMap == this) g_renderMap = nullptr;
}

void CRenderMap::SetSize(int width, int height) {
    CWorldMap::SetSize(width, height);
    zoom = 1.0f;
    panX = panY = 0.0f;
    fitPending = true;
}

void CRenderMap::Zoom(int steps) {
    // One step is a tenth closer or farther; the view keeps a sane range.
    zoom *= (steps > 0) ? 1.1f : (steps < 0 ? 1.0f / 1.1f : 1.0f);
    if (zoom < 0.1f) zoom = 0.1f;
    if (zoom > 10.0f) zoom = 10.0f;
}

CRenderMap* GetRenderMap() { return g_renderMap; }
