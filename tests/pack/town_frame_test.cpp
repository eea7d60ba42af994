// The town view of a small seeded town, drawn from the shipped pack through the real OpenGL device
// headless: lit and shadowed buildings, a scaffold, the outline of the selected building and the
// preview of a building being placed with its site squares, with the shipped effect and with the
// fixed-function path. Checks properties of the frames (buildings stand out of the land, the
// shadow pass darkens, warm colours) and picking under the pointer. The frames are written as
// PNGs beside the build on failure, or always with KELV_KEEP_FRAMES=1.

#include "town_frame_test.h"

#include <cstdlib>

#include "render/roads.h"
#include <utility>

namespace {

struct Summary {
    double brightness = 0;
    int warm = 0, pixels = 0;
};

Summary Summarise(const Image& img) {
    Summary s;
    for (int y = img.height / 3; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            const Rgb p = PixelRgb(img, x, y);
            ++s.pixels;
            s.brightness += (p.r + p.g + p.b) / 3.0;
            if (p.r >= p.b) ++s.warm;
        }
    s.brightness /= s.pixels;
    return s;
}

int DifferentPixels(const Image& a, const Image& b, int threshold) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = PixelRgb(a, x, y), q = PixelRgb(b, x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > threshold;
        }
    return n;
}

TEST_F(TownFrame, SeededTownWithSelectionAndPreviewInBothForms) {
    constexpr int W = 640, H = 480;
    ASSERT_NO_FATAL_FAILURE(OpenTown(W, H));
    const Image bare = Frame(true);
    BuildTown();
    ASSERT_GE(town->Buildings.size(), 18u);
    town->SelectedBuilding = town->Buildings[0];
    // A market being placed beside the town, the pointer off the interface.
    game->buildCursor = BT_Market;
    int x = 0, y = 0;
    ASSERT_TRUE(town->FindFreeSite(BT_Market, &x, &y));
    game->hoverSiteX = x;
    game->hoverSiteY = y;
    ASSERT_TRUE(game->IsPlacingBuilding());
    game->dayClock = 100.5; // an afternoon sun in the west: shadows fall beside the buildings
    game->lastDay = 100;    // a new day: the roads are laid again

    Image lit;
    for (int i = 0; i < 3; ++i) lit = Frame(true); // the water settles on the last frame's copy
    const Image plain = Frame(false);
    EXPECT_FALSE(GetRoads()->Segments().empty()) << "tracks between neighbouring buildings";
    Keep(lit, "town_frame_effect.png");
    Keep(plain, "town_frame_fixed.png");

    // The buildings change a good part of the view, in both forms.
    EXPECT_GT(DifferentPixels(bare, lit, 40), W * H / 20);
    for (const Image* img : {&std::as_const(lit), &std::as_const(plain)}) {
        const Summary s = Summarise(*img);
        const char* form = img == &lit ? "effect" : "fixed function";
        EXPECT_GT(s.warm, s.pixels * 8 / 10) << form << ": a warm desert town";
        EXPECT_GT(s.brightness, 70.0) << form;
        EXPECT_LT(s.brightness, 215.0) << form;
    }

    // Without the shadow map the same frame is brighter: the sun's shadows darken the town.
    GetShadowMap()->ReleaseTargets();
    Image unshadowed;
    for (int i = 0; i < 3; ++i) unshadowed = Frame(true);
    EXPECT_GT(Summarise(unshadowed).brightness, Summarise(lit).brightness + 1.0);
    Keep(unshadowed, "town_frame_unshadowed.png");
}

// The building under the pointer is found through its model (one frame late); over an empty site
// nothing is; while a building is being placed nothing is picked.
TEST_F(TownFrame, PickingTheBuildingUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(OpenTown(512, 384));
    BuildTown();
    const int target = 1;
    const Building& b = *town->Buildings[size_t(target)];
    int x = 0, y = 0;
    ASSERT_TRUE(ScreenPoint(Vec3(b.Position[0], b.Position[1], b.Position[2] + 1.0f), x, y));
    MousePosition = {x, y};
    Frame(true);
    Frame(true);
    EXPECT_EQ(HoveredBuilding, target);
    EXPECT_EQ(SiteUnderCursor(), target);

    // An empty site at the edge of the land: nothing there.
    ASSERT_TRUE(ScreenPoint(Vec3(200, 200, grid->HeightAt(Vec3(200, 200, 0))), x, y));
    MousePosition = {x, y};
    Frame(false);
    Frame(false);
    EXPECT_EQ(HoveredBuilding, -1);
    EXPECT_EQ(SiteUnderCursor(), -1);

    game->buildCursor = BT_House;
    EXPECT_EQ(SiteUnderCursor(), -1);
}

} // namespace
