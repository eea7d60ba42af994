/*
 * Draws a town's hazards as coloured lights and builds the set of them. Each light keeps only its
 * hazard index and icon; on every draw it finds the viewed town, reads the hazard's level and
 * takes its colours from that. Hovering also hands the hazard to the HUD's tooltip.
 */
#include "ui/hazard_light.h"

#include <algorithm>
#include <cmath>

#include "economy/hazard.h"
#include "economy/town.h"
#include "render/icon_atlas.h"
#include "render/icon_type.h"
#include "render/immediate_draw.h"
#include "ui/gui_draw.h"
#include "ui/hud.h"
#include "ui/tooltip_type.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {} // namespace

UIHazardLight::UIHazardLight(int index) : icon(HazardIconId(index)), hazard(index) {
    const FloatPair size = IconSize(icon);
    w = size.x * 0.5f;
    h = size.y * 0.5f;
    hitTestable = true;
}

void UIHazardLight::Draw(FloatPair p) {
    const Game* game = GetGame();
    const Town* town = game && game->viewMode == VIEW_LOCATION ? game->GetViewedTown() : nullptr;
    if (!town) return;
    const Hazard* h = town->GetHazard(hazard);
    const int level = h ? h->Level() : LevelNA;
    if (hovered)
        if (HUD* hud = GetHUD()) hud->tooltip.SetSubject(TOOLTIP_HAZARD_LIGHT, hazard);

    if (hazard == HZ_Popularity) {
        ImmediateDraw::ColourARGB(0x80000000u);
        DrawRoundedBox(p.x - 4.0f, p.y - 4.0f, w + 8.0f, this->h + 8.0f);
        ImmediateDraw::ColourARGB(LevelColour(level));
        const float ratio = h ? h->Ratio() : 0.0f;
        // The bar is full at a ratio of 2: a ratio of 1 covers half of w, and 3 is cut to the full
        // width.
        DrawRoundedBox(p.x, p.y, w * std::min(1.0f, ratio * 0.5f), this->h);
        return;
    }
    // The local h is the hazard, so H keeps the widget's height.
    const float H = this->h;
    if (hovered) {
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        DrawIcon(ICON_DISC, {p.x - 4.0f, p.y - 4.0f}, {w + 8.0f, H + 8.0f});
    } else {
        ImmediateDraw::ColourARGB(0x88000000u);
        DrawIcon(ICON_DISC, {p.x - 2.0f, p.y + 2.0f}, {w + 8.0f, H + 8.0f});
    }
    const int shown = hazard == HZ_Morale ? LevelIconId(level) : icon;
    ImmediateDraw::ColourARGB(LevelColour(level));
    if (hovered)
        DrawIcon(shown, {p.x - 4.0f, p.y - 4.0f}, {w + 8.0f, H + 8.0f});
    else
        DrawIcon(shown, p, {w, H});
    if (level == LevelAwful) {
        // A slow red pulse around the lights that need help now.
        const float a = 0.25f + 0.15f * static_cast<float>(std::sin(8.0 * GetAnimTime()));
        // The opacity a swings between 0.10 and 0.40 and also sets the growth: at 0.40 the disc
        // starts 1.6 pixels up and left and is 3.2 pixels larger, so it stays centred on the
        // light.
        const float rgba[4] = {1.0f, 0.0f, 0.0f, a};
        ImmediateDraw::Colour4v(rgba);
        DrawIcon(ICON_DISC, {p.x - 4.0f * a, p.y - 4.0f * a}, {w + 8.0f * a, H + 8.0f * a});
    }
}

void CreateHazardLights(UIRect* parent, float originX, float originY, float W, float H) {
    if (!parent) return;
    for (const HazardLightSpot& spot : HazardLightLayout(originX, originY, W, H)) {
        auto* light = new UIHazardLight(spot.hazard);
        // A spot size of zero or less keeps the light's default, half its icon's size.
        const float lw = spot.w > 0.0f ? spot.w : light->w;
        const float lh = spot.h > 0.0f ? spot.h : light->h;
        light->SetRect(spot.x, spot.y, lw, lh);
        parent->AddChild(light);
    }
}
