// The hazard view's lights: one per town hazard, in their arcs, the Popularity bar across.

#include <gtest/gtest.h>

#include <set>

#include "economy/hazard.h"
#include "render/icon_atlas.h"
#include "ui/hazard_light.h"

namespace {

TEST(HazardLights, FifteenLightsOnePerHazard) {
    UIRect view(0, 0, 200, 160);
    CreateHazardLights(&view, 4.0f, 10.0f, 190.0f, 150.0f);
    ASSERT_EQ(view.Children().size(), 15u);
    std::set<int> hazards;
    for (const UIRect* child : view.Children()) {
        const auto* light = static_cast<const UIHazardLight*>(child);
        hazards.insert(light->hazard);
        EXPECT_TRUE(light->hitTestable);
        if (light->hazard == HZ_Popularity) {
            EXPECT_FLOAT_EQ(light->x, 21.0f);
            EXPECT_FLOAT_EQ(light->w, 148.0f);
            EXPECT_FLOAT_EQ(light->h, 14.0f);
        } else {
            EXPECT_EQ(light->icon, HazardIconId(light->hazard));
            EXPECT_FLOAT_EQ(light->w, IconSize(light->icon).x * 0.5f);
        }
    }
    EXPECT_EQ(hazards.size(), 15u);
}

} // namespace

#include <string>

#include "economy/town.h"
#include "ui/hazard_view.h"
#include "ui_harness.h"
#include "world/game.h"

namespace {

// The lights over the hazard backdrop of a viewed town, one hazard at each level, pictured.
TEST(HazardLightsFrame, LightsDrawInTheirLevelColours) {
    UiHarness ui;
    std::string why;
    ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
    Game* game = GetGame();
    ASSERT_NE(game, nullptr);
    auto* town = new Town;
    town->Owner = 0;
    town->cell = 5;
    game->towns.push_back(std::unique_ptr<Town>(town));
    game->currentTown = int(game->towns.size()) - 1;
    game->selectedCell = 5;
    game->viewMode = VIEW_LOCATION;
    for (int i = 0; i < 15; ++i) town->GetHazard(i)->SetLevel(i % 6);
    auto* backdrop = new UIHazardBackground(0, 570, 192, 198);
    ui.Root()->AddChild(backdrop);
    CreateHazardLights(backdrop, 0.0f, 12.0f, 190.0f, 150.0f);
    ui.Frame(2);
    const Image frame = ui.Capture();
    // Every light but the N/A ones draws something over the backdrop's dark picture.
    ASSERT_EQ(frame.width, 1024);
    if (std::getenv("KELV_SAVE_FRAMES")) UiHarness::SavePng(frame, "hazard_lights.png");
    int lit = 0;
    for (int y = 570; y < 768; ++y)
        for (int x = 0; x < 192; ++x) lit += (frame.Pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 1000);
}

} // namespace
