// The town view of a small seeded town, drawn from the shipped pack through the real OpenGL device
// headless: lit and shadowed buildings, a scaffold, the outline of the selected building and the
// preview of a building being placed with its site squares, with the shipped effect and with the
// fixed-function path. Checks properties of the frames (buildings stand out of the land, the
// shadow pass darkens, warm colours) and picking under the pointer. The frames are written as
// PNGs beside the build on failure, or always with KELV_KEEP_FRAMES=1.

#include "town_frame_test.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/render_map.h"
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

// How much the picture changes from pixel to pixel in a block: the mean absolute difference of
// each pixel's brightness from the mean of its four neighbours.
double Crinkle(const Image& img, int x0, int y0, int x1, int y1) {
    auto light = [&](int x, int y) {
        const Rgb p = PixelRgb(img, x, y);
        return (p.r + p.g + p.b) / 3.0;
    };
    double sum = 0;
    int n = 0;
    for (int y = y0 + 1; y < y1 - 1; ++y)
        for (int x = x0 + 1; x < x1 - 1; ++x, ++n)
            sum += std::abs(
                light(x, y) -
                (light(x - 1, y) + light(x + 1, y) + light(x, y - 1) + light(x, y + 1)) / 4);
    return n ? sum / n : 0;
}

// The town as the player sees it from a low, a middle and a high camera, with the effect and
// without: the near sand reads as sand (no crinkled foil under a low camera), the skyline shows
// above the land from low down, and the town stands in every frame.
TEST_F(TownFrame, TheTownFromLowMiddleAndHighCamerasInBothForms) {
    constexpr int W = 640, H = 480;
    ASSERT_NO_FATAL_FAILURE(OpenTown(W, H));
    // A world map around the town, so the sky and the dunes' skyline are drawn behind it.
    ASSERT_NE(GetRenderMap(), nullptr);
    GetRenderMap()->SetSize(16, 16);
    BuildTown();
    game->dayClock = 100.5;
    game->lastDay = 100;
    const std::pair<const char*, float> heights[] = {
        {"low", 8.0f}, {"middle", 25.0f}, {"high", 70.0f}};
    for (const auto& [name, height] : heights) {
        CameraAtHeight(height);
        EXPECT_NEAR(GetLocCam().HeightAboveGround(nullptr), height, 3.0f) << name;
        Image lit;
        for (int i = 0; i < 3; ++i) lit = Frame(true);
        const Image plain = Frame(false);
        Keep(lit, std::string("town_camera_") + name + "_effect.png");
        Keep(plain, std::string("town_camera_") + name + "_fixed.png");
        for (const Image* img : {&std::as_const(lit), &std::as_const(plain)}) {
            const Summary s = Summarise(*img);
            const char* form = img == &lit ? "effect" : "fixed function";
            EXPECT_GT(s.brightness, 60.0) << name << " " << form;
            EXPECT_LT(s.brightness, 220.0) << name << " " << form;
        }
        // The ground nearest the camera: the bottom eighth of the frame.
        const double crinkle = Crinkle(lit, 0, H * 7 / 8, W, H);
        EXPECT_LT(crinkle, 4.0) << name << ": the near ground crinkles";
        std::printf("[ look ] %s camera: near-ground crinkle %.2f\n", name, crinkle);
    }
}

// Turns the settled location camera to look along `along` at its own tilt for a height above
// the ground, placed so the middle of the view falls on `target`.
void AimAlong(const Vec3& target, const Vec3& along, float height) {
    CameraAtHeight(height);
    CLocCam& cam = GetLocCam();
    const float lz = FrameRow(cam.targetFrame, 2).z, lh = std::sqrt(1.0f - lz * lz);
    const Vec3 f = Vec3Normalize(Vec3(along.x, along.y, 0));
    const Vec3 look(f.x * lh, f.y * lh, lz);
    Vec3 right(f.y, -f.x, 0);
    if (Vec3Cross(look, right).z < 0) right = right * -1.0f;
    const Vec3 up = Vec3Normalize(Vec3Cross(look, right));
    SetFrameRow(cam.targetFrame, 0, Vec3Cross(up, look));
    SetFrameRow(cam.targetFrame, 1, up);
    SetFrameRow(cam.targetFrame, 2, look);
    SetFrameRow(cam.targetFrame, 3, target - look * (height / std::max(-lz, 0.05f)));
    MatrixInverse(cam.targetFrame, cam.targetView);
    cam.smoothedFrame = cam.blendedFrame = cam.targetFrame;
    cam.smoothedView = cam.blendedView = cam.targetView;
    for (int i = 0; i < 40; ++i) cam.Step(0.1f);
}

// A street as a player builds one: two rows of buildings back to back, the edges they share laid
// as a street (the strips of the road pass). From a low, a middle and a high camera looking along
// it, with the effect and without, the street shows: most points of its middle line that are in
// view change when the strips are taken away, and it is darker than the sand it lies on.
TEST_F(TownFrame, AStreetBetweenTwoRowsOfBuildingsShowsFromEveryHeight) {
    constexpr int W = 640, H = 480;
    ASSERT_NO_FATAL_FAILURE(OpenTown(W, H));
    ASSERT_NE(GetRenderMap(), nullptr);
    GetRenderMap()->SetSize(16, 16);
    // Rows of four two-square buildings on each side of site row y, from site column x0: the
    // first place near the middle of the land where all eight fit.
    const int north[] = {BT_Apartment, 5, 7, 3}, south[] = {15, 11, BT_Apartment, 5};
    int x0 = -1, y0 = -1;
    for (int d = 0; d < 16 && x0 < 0; ++d)
        for (int y = 40 - d; y <= 40 + d && x0 < 0; ++y)
            for (int x = 36 - d; x <= 36 + d && x0 < 0; ++x) {
                bool fits = true;
                for (int i = 0; i < 4 && fits; ++i)
                    fits = town->CanPlaceAt(north[i], x + 2 * i, y - 2) &&
                           town->CanPlaceAt(south[i], x + 2 * i, y);
                if (fits) x0 = x, y0 = y;
            }
    ASSERT_GE(x0, 0) << "no room for the street";
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(town->PlaceBuilding(north[i], x0 + 2 * i, y0 - 2, true));
        ASSERT_TRUE(town->PlaceBuilding(south[i], x0 + 2 * i, y0, true));
    }
    game->dayClock = 100.5;
    game->lastDay = 100;
    Frame(true);
    // Eight strips along the street, and two between each pair of neighbours in a row.
    ASSERT_EQ(GetRoads()->Segments().size(), 8u + 2u * 2u * 3u);

    // The street's middle line on the land, from one end to the other.
    const float sy = 3.0f * float(y0), sx0 = 3.0f * float(x0);
    auto onLand = [&](float x, float y) { return Vec3(x, y, grid->HeightAt(Vec3(x, y, 0))); };
    auto pixel = [&](const Vec3& p, int& x, int& y) {
        SetSceneProjection();
        SetViewTransform(0);
        const Vec4 clip = Vec4Transform(Vec4(p.x, p.y, p.z, 1), *ImmediateDraw::ViewProjection());
        EndSceneTransforms();
        if (clip.w <= 0) return false;
        x = int((clip.x / clip.w * 0.5f + 0.5f) * W);
        y = int((0.5f - clip.y / clip.w * 0.5f) * H);
        return x >= 0 && y >= 0 && x < W && y < H;
    };
    const std::pair<const char*, float> heights[] = {
        {"low", 8.0f}, {"middle", 25.0f}, {"high", 70.0f}};
    Town empty;
    for (const auto& [name, height] : heights) {
        AimAlong(onLand(sx0 + 8.0f, sy), Vec3(1, 0, 0), height);
        for (bool shaders : {true, false}) {
            const std::string form = shaders ? "effect" : "fixed";
            GetRoads()->Build(*town);
            Image street;
            for (int i = 0; i < 3; ++i) street = Frame(shaders);
            GetRoads()->Build(empty);
            Image bare;
            for (int i = 0; i < 3; ++i) bare = Frame(shaders);
            Keep(street, std::string("town_street_") + name + "_" + form + ".png");
            int seen = 0, changed = 0;
            double roadLight = 0, sandLight = 0;
            for (int k = 1; k < 24; ++k) {
                int x = 0, y = 0;
                if (!pixel(onLand(sx0 + float(k), sy), x, y)) continue;
                // Looking along the street from above its middle line, the buildings on both
                // sides never hide that line.
                const Rgb a = PixelRgb(street, x, y), b = PixelRgb(bare, x, y);
                ++seen;
                changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 45;
                roadLight += (a.r + a.g + a.b) / 3.0;
                sandLight += (b.r + b.g + b.b) / 3.0;
            }
            ASSERT_GT(seen, 3) << name << " " << form << ": the street is out of view";
            EXPECT_GT(changed, seen * 6 / 10) << name << " " << form;
            EXPECT_LT(roadLight, sandLight * 0.85) << name << " " << form;
            std::printf("[ look ] %s %s: %d of %d street points show the road\n", name,
                        form.c_str(), changed, seen);
        }
    }
    GetRoads()->Build(*town);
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
