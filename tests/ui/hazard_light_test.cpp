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
