/*
 * Keeps the scale and pan of the world map and turns them into what is seen. SetSize picks a first
 * scale and asks for a fit, which Render carries out once before drawing; after that keys, mouse
 * and zoom steps change the same few values, and ClampView may override them in a frame. Render
 * pushes scale and pan onto the view stack and saves the product in MapClipMatrix, which
 * ProjectMapPoint reads, so a projected point matches the last drawn frame. HighlightPulse stands
 * apart and keeps its own slots.
 */
#include "render/render_map.h"

#include <algorithm>
#include <cmath>

#include "core/ui_screen.h"
#include "platform/app/keys.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/map_lines.h"
#include "render/map_markers.h"
#include "render/picking.h"
#include "render/render_flags.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace ID = ImmediateDraw;

bool FogSnap = false;
bool FitPending = false;
Matrix MapClipMatrix = MatrixIdentity();
Vec3 MapBillboardRight(1.0f, 0.0f, 0.0f);
Vec3 MapBillboardUp(0.0f, 0.0f, 1.0f);
Vec3 CameraLookDir(0.0f, 0.0f, 1.0f);
int HoveredMapCell = -1;

namespace {

CRenderMap* g_renderMap = nullptr;

float ScreenW() { return float(UIVirtualSize.x); }
float ScreenH() { return float(UIVirtualSize.y); }

// The map transform on the view stack: the pan, then the mirrored scale.
void PushMapTransform(float pixelsPerUnit, float panX, float panY) {
    // The last call applies first to a point, so Translate after Scale means pan, then scale. At 8
    // pixels per unit the scale is 0.25. A push needs its PopMapTransform, and both leave the
    // world stack current.
    ID::MatrixMode(IM_VIEW);
    ID::PushMatrix();
    const float s = pixelsPerUnit / 32.0f;
    ID::Scale(-s, s, s);
    ID::Translate(panX, panY, 0.0f);
    ID::MatrixMode(IM_WORLD);
}

void PopMapTransform() {
    ID::MatrixMode(IM_VIEW);
    ID::PopMatrix();
    ID::MatrixMode(IM_WORLD);
}

} // namespace

CRenderMap::CRenderMap() {
    if (!g_renderMap) g_renderMap = this;
}

CRenderMap::~CRenderMap() {
    if (g_renderMap == this) g_renderMap = nullptr;
}

CRenderMap* GetRenderMap() { return g_renderMap; }

void CRenderMap::SetSize(int width, int height) {
    CWorldMap::SetSize(width, height);
    ZoomLevel = 1.0f;
    // Half the screen height over the map's height: 768 and 64 give 6. The pan of minus half the
    // extent then puts the middle of the map at the view's origin.
    PixelsPerUnit = height > 0 ? ScreenH() * 0.5f / float(height) : 6.0f;
    const WorldPos extent = HexCentre(width, height);
    PanX = -extent.x / 2.0f;
    PanY = -extent.y / 2.0f;
    FitPending = true;
    // A new or loaded map: its relief and fog are built from the cells on the next draw.
    MapMeshDirty = true;
    MapFogDirty = true;
}

void CRenderMap::CellsReplaced() { MapMeshDirty = MapFogDirty = true; }

// Grows the scale by a tenth per attempt until the centres of the land cells leave the middle nine
// tenths of the view. If only the lower edge sticks out, the land moves up a unit and is tried
// again; an overflow on another side takes the scale one step back and ends the search.
void CRenderMap::FitView() {
    for (int attempt = 0; attempt < 36; ++attempt) {
        PushMapTransform(PixelsPerUnit, PanX, PanY);
        const Matrix m = *ID::ViewProjection();
        PopMapTransform();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < CellCount(); ++i) {
            if (Cell(i).terrain < TERRAIN_DESERT) continue;
            const WorldPos c = CellCentre(i);
            const Vec4 p = Vec3Transform(Vec3(c.x, c.y, 0.0f), m);
            if (p.w <= 1e-9f) continue;
            x0 = std::min(x0, p.x / p.w);
            x1 = std::max(x1, p.x / p.w);
            y0 = std::min(y0, p.y / p.w);
            y1 = std::max(y1, p.y / p.w);
        }
        if (x0 >= -0.9f && x1 <= 0.9f && y0 >= -0.9f && y1 <= 0.9f) {
            PixelsPerUnit *= 1.1f;
        } else if (y0 < -0.9f && x0 >= -0.9f && x1 <= 0.9f && y1 <= 0.9f) {
            PanY += 1.0f;
        } else {
            PanY += 1.0f;
            PixelsPerUnit /= 1.1f;
            return;
        }
    }
}

bool CRenderMap::Zoom(int steps) {
    const int h = Height();
    if (h <= 0) return false;
    const float half = ScreenH() * 0.5f;
    // With a 768-pixel screen, a map height of 64 and 8 pixels per unit, z is 1.33; one step makes
    // it 1.6, or 9.6 pixels. The clamp also catches -5 steps and beyond, where the factor is zero
    // or negative.
    float z = float(h) * PixelsPerUnit / half * (1.0f + 0.2f * float(steps));
    z = std::clamp(z, 0.1f, 10.0f);
    ZoomLevel = z;
    PixelsPerUnit = std::max(6.0f, z * half / float(h));
    const bool clamped = ClampView();
    // Worked out again because the floor of 6 pixels and ClampView can both change the scale after
    // z was chosen.
    ZoomLevel = float(h) * PixelsPerUnit / half;
    return clamped;
}

bool CRenderMap::ClampView() {
    const float x0 = landMinX, y0 = landMinY, x1 = landMaxX, y1 = landMaxY;
    if (!(x1 > x0) || !(y1 > y0)) return false; // no land to keep in view
    const float W = ScreenW(), H = ScreenH();
    const float dx = PixelsPerUnit * (x1 - x0), dy = PixelsPerUnit * (y1 - y0);
    // A land held at the clamp's own size counts as small: the pan goes on easing to the
    // middle instead of stopping after one frame.
    const float limit = 0.65f * (1.0f + 1e-4f);
    if (!(dx < limit * W && dy < limit * H)) return false;
    const int halfH = int(H) / 2;
    if (halfH <= 0) return false;
    const float k = 1.0f / float(halfH);
    // For an even H these reduce to 0.65 W / width and 0.65 H / height: on 1024 by 768 a land of
    // 100 by 100 gets 6.656 and 4.992, and the smaller keeps both sides inside.
    const float sx = 0.65f * W * k * H / (2.0f * (x1 - x0));
    const float sy = 0.65f * H * k * H / (2.0f * (y1 - y0));
    PixelsPerUnit = std::min(sx, sy);
    // The middle of the screen right of a 128-pixel column and above a 32-pixel strip.
    const int cx = 128 + (int(W) - 128) / 2;
    const int cy = (int(H) - 32) / 2;
    // The pan that puts the land's middle at (cx, cy): the pixel offset from the screen's centre
    // over the scale, less the land's middle. With cx 576 on a 1024-pixel width the offset is 64
    // pixels.
    const float tx = (float(cx) * k - W / H) * H / (2.0f * PixelsPerUnit) - (x0 + x1) / 2.0f;
    const float ty = (float(cy) * k - 1.0f) * H / (2.0f * PixelsPerUnit) - (y0 + y1) / 2.0f;
    // The scale jumps at once, but the pan closes a share of the gap per frame, 0.05 of it at 60
    // frames a second.
    const float e = 3.0f * GetFrameSeconds();
    PanX = PanX * (1.0f - e) + tx * e;
    PanY = PanY * (1.0f - e) + ty * e;
    return true;
}

void CRenderMap::Update() {
    float vx = 0.0f, vy = 0.0f;
    auto held = [](int key) { return IsKeyHeld(key) ? 1.0f : 0.0f; };
    vx += held(vk::Left) - held(vk::Right) + held('A') - held('D');
    vy += held(vk::Down) - held(vk::Up) + held('S') - held('W');
    // Scrolling by keys never lets days pass.
    if (std::sqrt(vx * vx + vy * vy) > 0.1f) FreezeGameTime();
    const float dt = GetFrameSeconds();
    // Dividing by the scale keeps the speed at 400 UI pixels a second whatever the zoom; at 8
    // pixels per unit that is 50 units.
    PanX += vx * 800.0f * (dt * 0.5f) / PixelsPerUnit;
    PanY += vy * 800.0f * (dt * 0.5f) / PixelsPerUnit;
    GetMapCam().SetTilt(ZoomLevel);
}

void CRenderMap::PanByMouse(float dx, float dy) {
    if (PixelsPerUnit <= 0.0f) return;
    PanX += dx / (PixelsPerUnit * 0.78125f);
    PanY += -dy / (PixelsPerUnit * 0.78125f);
}

void CRenderMap::Render(int) {
    if (ShadowPassActive) return;
    if (FitPending) {
        FitPending = false;
        FitView();
    }
    ID::UploadTransforms();
    ClampView();
    PushMapTransform(PixelsPerUnit, PanX, PanY);
    MapClipMatrix = *ID::ViewProjection();
    const Vec3 right = CameraRight(), up = CameraUp();
    MapBillboardRight = Vec3(-right.x, right.y, right.z);
    MapBillboardUp = Vec3(-up.x, up.y, up.z);
    UpdateMouseRay();
    DrawBackdrop();

    ID::SetDepth(0.0f);
    Mesh.RenderTerrain(*this);
    // With depth writes and the depth test off, the order of the calls below decides what covers
    // what.
    ID::DepthMask(false);
    ID::Disable(IM_DEPTH_TEST);
    Mesh.RenderFog(*this);
    DrawLines();
    ID::SetDepth(0.2f);
    DrawUnitRoutes(*this);
    ID::SetDepth(0.0f);
    DrawMarkers();
    DrawTownFactionIcons(*this);

    PopMapTransform();
    ID::ResetDepth();
    ID::DepthMask(true);
    ID::Enable(IM_DEPTH_TEST);
}

void CRenderMap::RenderOverlay() {
    DrawTradeOverlay();
    if (const CFloatingText* texts = GetFloatingText()) texts->DrawMapTexts();
}

void CRenderMap::DrawBackdrop() {
    Texturehandler* handler = Texturehandler::Get();
    if (!handler) return;
    const float W = ScreenW(), H = ScreenH();
    if (H <= 0.0f) return;
    ID::BindTexture(IM_TEXTURE, handler->gettextureid(TEX_BACK));
    if (Device* d = ID::GetDevice()) {
        d->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
        d->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));
    }
    // (1.3, 1.3, 1.3) packs modulo 256 per channel: a dim 0x4B grey.
    ID::ColourARGB(0xFF4B4B4Bu);
    // 200 map units high (and W/H times that wide) around the origin, the pattern repeating every
    // four UI pixels of width; widened by the map's own extent and five times its own size on every
    // side, so that neither a large map nor a small one eased right of the side bar's column ever
    // shows the bare clear colour past its edge.
    const float a = W / H;
    const WorldPos extent = WorldSize();
    constexpr float kReach = 600.0f;
    const float x0 = -kReach * a - extent.x, x1 = kReach * a + extent.x;
    const float y0 = -kReach - extent.y, y1 = kReach + extent.y;
    // Both come to H / 800, or 0.96 repeats per unit at a height of 768, so the pattern keeps its
    // proportions on a wide screen.
    const float perUnitU = (W / 4.0f) / (200.0f * a), perUnitV = (H / 4.0f) / 200.0f;
    ID::Begin(IM_QUADS);
    ID::TexCoord2(0.0f, 0.0f);
    ID::Vertex3(x0, y0, -1.0f);
    ID::TexCoord2((x1 - x0) * perUnitU, 0.0f);
    ID::Vertex3(x1, y0, -1.0f);
    ID::TexCoord2((x1 - x0) * perUnitU, (y1 - y0) * perUnitV);
    ID::Vertex3(x1, y1, -1.0f);
    ID::TexCoord2(0.0f, (y1 - y0) * perUnitV);
    ID::Vertex3(x0, y1, -1.0f);
    ID::End();
    ID::BindTexture(IM_TEXTURE, -1);
    ID::ColourARGB(0xFFFFFFFFu);
}

void UpdateMouseRay() {
    Matrix frame;
    // Render calls this with the map transform still pushed, so the inverse yields the eye in map
    // units. A view that cannot be inverted leaves the last eye in place.
    if (MatrixInverse(*ID::ViewTop(), frame)) {
        PickRay.eye[0] = frame.m[3][0];
        PickRay.eye[1] = frame.m[3][1];
        PickRay.eye[2] = frame.m[3][2];
    }
    CameraLookDir = CameraLook();
    Vec3 origin, direction;
    MouseRay(origin, direction);
    for (int i = 0; i < 3; ++i) {
        PickRay.origin[i] = origin[i];
        PickRay.direction[i] = direction[i];
    }
}

bool ProjectMapPoint(const Vec3& p, float& px, float& py) {
    const Vec4 c = Vec3Transform(p, MapClipMatrix);
    if (c.w <= 1e-9f) return false;
    const float W = ScreenW(), H = ScreenH();
    // Clip coordinates run from -1 to 1 with y upward, UI pixels from the top left: on 1024 by 768
    // the point (0.5, 0.5) lands at (768, 192).
    px = W * (c.x / c.w) * 0.5f + float(int(W) / 2);
    py = float(int(H) / 2) - H * (c.y / c.w) * 0.5f;
    return true;
}

// --- hover pulse

namespace HighlightPulse {
namespace {
std::array<Slot, 4> g_slots;
float g_current = -1.0f;

void Claim() {
    int best = 0;
    float least = 1e9f;
    for (int i = 0; i < 4; ++i) {
        const Slot& s = g_slots[size_t(i)];
        // Scale has found no slot with the current key, so the least risen slot is given up, which
        // keeps the visible jump small.
        if (s.key != g_current && s.value < least) {
            least = s.value;
            best = i;
        }
    }
    g_slots[size_t(best)] = Slot{g_current, 0.0f, 0.0f};
}
} // namespace

void Update(float key, float dt) {
    g_current = key;
    for (Slot& s : g_slots) {
        // A full rise takes 1/12 of a second, the fall 1/6.
        s.rate = s.key == key ? 12.0f : -6.0f;
        s.value += s.rate * dt;
        if (s.value > 1.0f) {
            s.value = 1.0f;
            s.rate = 0.0f;
        } else if (s.value < 0.0f) {
            s.value = 0.0f;
            s.rate = 0.0f;
        }
    }
}

float Scale(float key) {
    for (const Slot& s : g_slots)
        if (s.key == key) return 1.0f + 0.1f * s.value;
    // Only the hovered key may take a slot, so Update must have run with it first. The new slot
    // starts at 0, which is why this call still returns 1.
    if (key == g_current) Claim();
    return 1.0f;
}

void Reset() {
    g_slots.fill(Slot{});
    g_current = -1.0f;
}

const std::array<Slot, 4>& Slots() { return g_slots; }
} // namespace HighlightPulse
