/*
 * Keeps short-lived texts in two lists, one placed in the town scene and one on the world map, and
 * draws them rising and fading. Update ages both lists and drops what has expired; the draw calls
 * derive height and opacity from the age alone. The free functions reach the current object
 * through a global pointer.
 */
#include "render/floating_text.h"

#include "core/ui_screen.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/location_scene.h"
#include "render/render_map.h"
#include "render/screen_text.h"

namespace {

CFloatingText* g_floatingText = nullptr;

// Interface texts are 22 pixels high.
constexpr float kLinePixels = 22.0f;

// Dropping entries past their life keeps age / life at 1 or less, so the alpha computed from it
// does not go negative.
void Age(PoolList<FloatingTextEntry>& list, float seconds) {
    for (FloatingTextEntry& entry : list) entry.age += seconds;
    list.remove_if([](const FloatingTextEntry& e) { return e.age > CFloatingText::kLifeSeconds; });
}

} // namespace

// Starts slowly and speeds up: at half the life it is 0.25, while the alpha is still 0.9375.
float FloatingTextRise(float age) {
    const float t = age / CFloatingText::kLifeSeconds;
    return t * t;
}

float FloatingTextAlpha(float age) {
    const float a = FloatingTextRise(age);
    return 1.0f - a * a;
}

CFloatingText::CFloatingText() { g_floatingText = this; }

CFloatingText::~CFloatingText() {
    // The test keeps a newer object registered when an older one is destroyed after it.
    if (g_floatingText == this) g_floatingText = nullptr;
}

void CFloatingText::Add(int list, float x, float y, float z, const std::string& text, int style,
                        int colour) {
    FloatingTextEntry e;
    e.text.assign(text.begin(), text.end());
    e.x = x;
    e.y = y;
    e.z = z;
    e.style = style;
    e.colour = colour;
    (list == 0 ? location : map).push_back(std::move(e));
}

void CFloatingText::Update(float realSeconds) {
    Age(location, realSeconds);
    Age(map, realSeconds);
}

void CFloatingText::Clear() {
    location.clear();
    map.clear();
}

void CFloatingText::DrawLocationTexts() const {
    for (const FloatingTextEntry& e : location) {
        // Only the alpha varies here; the entry's colour is used by the map texts alone.
        ImmediateDraw::Colour4(1.0f, 1.0f, 1.0f, FloatingTextAlpha(e.age));
        const Vec3 point(e.x, e.y, e.z + FloatingTextRise(e.age) / 2.0f);
        DrawWorldText(point, std::string_view(e.text.data(), e.text.size()), e.style != 0);
    }
    // Back to opaque white, so that later drawing does not inherit the last text's fade.
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void CFloatingText::DrawMapTexts() const {
    const CRenderMap* view = GetRenderMap();
    const float H = float(UIVirtualSize.y);
    if (!view || map.empty() || H <= 0.0f) return;
    // Rising texts move smoothly: no snapping to whole pixels while they draw.
    const bool snap = Font::SnapVertical;
    // A shared setting of the font, hence saved above and restored after the loop.
    Font::SnapVertical = false;
    for (const FloatingTextEntry& e : map) {
        const uint32_t alpha = uint32_t(FloatingTextAlpha(e.age) * 255.0f);
        float sx = 0.0f, sy = 0.0f;
        if (!ProjectMapPoint(Vec3(e.x, e.y, 0.0f), sx, sy)) continue;
        const float size = PixelSizeToUnits(kLinePixels);
        const auto [x, y] = PixelsToUnits({sx, sy});
        // Scales with the map zoom: at 59 pixels per unit a text ends its life 66 / H units from
        // its start.
        const float rise =
            kLinePixels * view->PixelsPerUnit / 59.0f * FloatingTextRise(e.age) * 0.5f * 6.0f / H;
        // The fade replaces the top byte of the stored colour.
        ImmediateDraw::ColourARGB(alpha << 24 | (uint32_t(e.colour) & 0x00FFFFFFu));
        Font::DrawCentred(std::string_view(e.text.data(), e.text.size()), x, y + rise, size);
    }
    Font::SnapVertical = snap;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

CFloatingText* GetFloatingText() { return g_floatingText; }

// Without a CFloatingText object the text is silently dropped.
void AddFloatingText(float x, float y, float z, const std::string& text, int style) {
    if (CFloatingText* ft = GetFloatingText()) ft->Add(0, x, y, z, text, style, -1);
}

void AddMapFloatingText(float x, float y, const std::string& text, unsigned colour) {
    if (CFloatingText* ft = GetFloatingText()) ft->Add(1, x, y, 0.0f, text, 1, int(colour));
}
