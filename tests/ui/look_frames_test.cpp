// The game's look as a player first meets it, through the whole frame (views, bloom and the
// interface): the world map of the tutorial at its start and after its land is explored, and the
// briefing of every mission with its speaker's portrait. Checks what the player must see: the
// unexplored land reads as mist over land (not a glare), the explored land stands out from it, the
// bloom leaves no hard-edged column beside the side bar, and every briefing shows a portrait.
// KELV_KEEP_FRAMES=1 writes the frames beside the build for looking at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/data_table.h"
#include "missions/scenario.h"
#include "missions/temp_home.h"
#include "render/map_mesh.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "ui/hud.h"
#include "ui/story.h"
#include "ui/ui_harness.h"
#include "world/game.h"
#include "world/world_map.h"

namespace {

struct Light {
    double mean = 0; // 0..255
    int n = 0;
};

// Mean brightness of a block of the frame (rows counted from the top).
Light MeanLight(const Image& img, int x0, int y0, int x1, int y1) {
    Light l;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = img.Pixel(x, y);
            sum += ((p & 255) + (p >> 8 & 255) + (p >> 16 & 255)) / 3.0;
            ++l.n;
        }
    l.mean = l.n ? sum / l.n : 0;
    return l;
}

void Keep(const Image& img, const std::string& name) {
    const char* keep = std::getenv("KELV_KEEP_FRAMES");
    if (::testing::Test::HasFailure() || (keep && *keep == '1')) UiHarness::SavePng(img, name);
}

class LookFrames : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.Frame();
    }
    void TearDown() override {
        StorySequencer::Start(nullptr);
        MissionBriefingShown = false;
        ShadersEnabled = true;
    }
    missiontest::TempHome home;
    UiHarness ui;
};

// The tutorial's world map as it opens: most of it unexplored.
TEST_F(LookFrames, TheTutorialsWorldMapIsMistOverLandAndTheExploredLandStandsOut) {
    CSLibrary tables;
    BuildMissionTable();
    GetGame()->missionIndex = 0;
    ASSERT_TRUE(StartCurrentMission());
    ui.hud->OpenMenuReturnTo(-1, 0); // past the briefing
    ui.game->viewMode = VIEW_WORLDMAP;
    FogSnap = true;
    ui.Frame(2);
    ui.Click(1, 762, 77); // the tutorial's first message read and closed
    ui.Frame(150);        // the view eases onto the land
    const Image start = ui.Capture();
    Keep(start, "look_world_map_start.png");

    // Every cell explored: the fog lifts.
    CWorldMap* map = GetRenderMap();
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags |= CELL_EXPLORED | CELL_SURVEYED;
    FogSnap = true;
    MapFogDirty = true;
    ui.Frame(20);
    const Image explored = ui.Capture();
    Keep(explored, "look_world_map_explored.png");

    const int W = start.width, H = start.height;
    // The map's middle, clear of the bars.
    const Light fogged = MeanLight(start, W / 4, H / 4, W * 3 / 4, H * 3 / 4);
    const Light clear = MeanLight(explored, W / 4, H / 4, W * 3 / 4, H * 3 / 4);
    EXPECT_LT(fogged.mean, 200.0) << "the unexplored map glares white";
    EXPECT_GT(fogged.mean, 60.0) << "the unexplored map is black";
    EXPECT_GT(clear.mean, fogged.mean * 0.8) << "explored land is no darker than fog";

    // Left of x = 128 the bloom does not reach: the two sides of that line match closely.
    for (const Image* img : {&start, &explored}) {
        const Light left = MeanLight(*img, 120, H / 6, 128, H * 5 / 6);
        const Light right = MeanLight(*img, 128, H / 6, 136, H * 5 / 6);
        EXPECT_LT(std::abs(left.mean - right.mean), 12.0) << "a hard edge at x = 128";
    }
}

// Every briefing: its portrait beside the text.
TEST_F(LookFrames, EveryBriefingShowsItsSpeaker) {
    CSLibrary tables;
    BuildMissionTable();
    ui.SetDrawing(false); // only the page looked at is drawn
    for (int m = 0; m + 1 < MissionCount(); ++m) {
        GetGame()->missionIndex = m;
        ASSERT_TRUE(StartCurrentMission()) << m;
        ui.Frame(40);
        ui.DrawnFrame();
        ASSERT_EQ(ui.hud->GetMenuPage(), MENU_STORY) << m;
        const Image page = ui.Capture();
        Keep(page, "look_briefing_" + std::to_string(m + 1) + ".png");
        // The portrait's face in the left half of the page: warm lit skin over a good part of
        // the block, where the bare backdrop is a dark brown.
        int skin = 0, n = 0;
        for (int y = page.height / 3; y < page.height / 2; y += 2)
            for (int x = page.width / 5; x < page.width * 2 / 5; x += 2, ++n) {
                const uint32_t p = page.Pixel(x, y);
                const int r = int(p >> 16 & 255), b = int(p & 255);
                skin += r > 90 && r > b + 25;
            }
        EXPECT_GT(skin, n / 10) << "mission " << m + 1;
        StorySequencer::Start(nullptr);
    }
}

} // namespace
