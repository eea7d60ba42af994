/*
 * Decides frame by frame which subject has a tooltip, then builds, places and draws its text.
 * Update compares the pair offered through SetSubject with the held one and clears the offer at
 * its end, so a hovered element has to offer again before the next Update. A change of subject
 * only sets a flag; Draw then fetches the text, prints it once to collect its bounds, lets
 * PlaceTooltip shift the padded box, and prints it again on top of the box.
 */
#include "ui/tooltip.h"

#include <algorithm>

#include "core/ui_screen.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "world/game_clock.h"

namespace {
constexpr TooltipSubject kNone{};
// Seconds: a tooltip shows once hovered this long (or held still this long), and a shown one
// switches or hides once its subject has been left this long. At ordinary frame rates that is
// the second frame of hovering, and the first frame after leaving.
constexpr float kShowHover = 0.0075f;
constexpr float kShowStill = 0.0025f;
constexpr float kHideBelow = 0.0055f;
constexpr float kSwitchBelow = 0.0065f;

// Shared by all trackers; the far-off start makes the first Update count as a pointer movement.
FloatPair g_lastPointer{-1e9f, -1e9f};
} // namespace

void TooltipTracker::SetSubject(TooltipKind kind, int value) { pending = {kind, value}; }

void TooltipTracker::TakeSubject(float x, float y, TooltipSubject s) {
    position = PixelsToUnits({x, y});
    subject = s;
    rebuild = true;
}

void TooltipTracker::Update(float x, float y) {
    const FloatPair p = PixelsToUnits({x, y});
    if (p.x != g_lastPointer.x || p.y != g_lastPointer.y) {
        g_lastPointer = p;
        stillSeconds = 0.0f;
    }
    const float dt = GetFrameSeconds();
    if (pending == subject) {
        if (!shown && !(subject == kNone)) {
            hoverSeconds += dt;
            stillSeconds += dt;
            if (hoverSeconds > kShowHover || stillSeconds > kShowStill) shown = true;
        } else if (!(subject == kNone)) {
            // Refilled while the subject is still offered, so the countdown after leaving starts
            // at 0.0075 however long the hover lasted. One frame of 1/60 s takes it to about
            // -0.009, below both limits.
            hoverSeconds = kShowHover;
        }
    } else if (!shown) {
        hoverSeconds = 0.0f;
        stillSeconds = 0.0f;
        TakeSubject(x, y, pending);
    } else {
        hoverSeconds -= dt;
        if (pending == kNone && hoverSeconds < kHideBelow) {
            TakeSubject(x, y, kNone);
            shown = false;
        } else if (!(pending == kNone) && hoverSeconds < kSwitchBelow) {
            // The tooltip stays shown here, so the new subject skips the hover delay.
            TakeSubject(x, y, pending);
        }
    }
    pending = kNone;
}

TooltipPlacement PlaceTooltip(FloatPair pointer, TooltipBox b, float W, float H) {
    const float s = 2.0f * 22.0f / H;
    const FloatPair t{pointer.x + 48.0f / H + 0.01f, pointer.y + 48.0f / H - 0.01f};
    b.x0 -= 0.01f;
    b.y0 -= 0.01f;
    b.x1 += 0.02f;
    b.y1 += 0.01f;
    TooltipPlacement out;
    // Taken before the box is shifted, so the text keeps its place relative to the top-left corner
    // wherever the box ends up.
    out.textOffset = {t.x - b.x0, t.y - b.y1};
    if (b.x1 > W / H) {
        // For text starting at T, the padded box starts at pointer.x + 48/H, so this shift puts
        // its right edge exactly on W/H.
        const float dx = W / H - (b.x1 - b.x0) - 48.0f / H - pointer.x;
        b.x0 += dx;
        b.x1 += dx;
    }
    // A box that would reach below -1 is set with its bottom on -1; otherwise it drops by one text
    // height and 0.05.
    const float dy = pointer.y - (b.y1 - b.y0) < -1.0f ? -1.0f - b.y0 : -s - 0.05f;
    b.y0 += dy;
    b.y1 += dy;
    out.box = b;
    return out;
}

void TooltipTracker::Draw() {
    if (!shown) return;
    if (rebuild) {
        rebuild = false;
        topic = nullptr;
        text = TooltipText(subject, &topic);
    }
    if (subject.kind == TOOLTIP_NONE || text.empty()) return;
    const float W = float(UIVirtualSize.x), H = float(UIVirtualSize.y);
    const float s = 2.0f * 22.0f / H;

    float bounds[4] = {0, 0, 0, 0};
    // While BoundsRect is set, printing records the text's extent; it has to be null again before
    // the final print.
    Font::BoundsRect = bounds;
    Font::PrintWrapped(text, position.x + 48.0f / H + 0.01f, position.y + 48.0f / H - 0.01f, s,
                       1.0);
    Font::BoundsRect = nullptr;
    const TooltipPlacement place =
        PlaceTooltip(position, {bounds[0], bounds[1], bounds[2], bounds[3]}, W, H);
    DrawTooltipBox(place.box, subject.kind == TOOLTIP_HAZARD_LIGHT);
    Font::PrintWrapped(text, place.box.x0 + place.textOffset.x, place.box.y1 + place.textOffset.y,
                       s, 1.0);
}

void DrawTooltipBox(TooltipBox b, bool strong) {
    const float H = float(UIVirtualSize.y);
    // The corner cut is limited to half the shorter side, so a tiny box cannot fold over itself.
    const float c = std::min(16.0f / H, 0.5f * std::min(b.x1 - b.x0, b.y1 - b.y0));
    const uint32_t A = strong ? 0xFF000000u : 0xBB000000u;
    const uint32_t B = 0xEE202020u;
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    ImmediateDraw::ColourARGB(A);
    ImmediateDraw::Vertex2(b.x1 - c, b.y0);
    ImmediateDraw::Vertex2(b.x0 + c, b.y0);
    ImmediateDraw::Vertex2(b.x0, b.y0 + c);
    ImmediateDraw::Vertex2(b.x1, b.y0 + c);

    ImmediateDraw::Vertex2(b.x1, b.y0 + c);
    ImmediateDraw::Vertex2(b.x0, b.y0 + c);
    ImmediateDraw::ColourARGB(B);
    ImmediateDraw::Vertex2(b.x0, b.y1 - c);
    ImmediateDraw::Vertex2(b.x1, b.y1 - c);

    ImmediateDraw::Vertex2(b.x1, b.y1 - c);
    ImmediateDraw::Vertex2(b.x0, b.y1 - c);
    ImmediateDraw::Vertex2(b.x0 + c, b.y1);
    ImmediateDraw::Vertex2(b.x1 - c, b.y1);
    ImmediateDraw::End();
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}
