// The cameras over flat land (no cell synthesised, so the water level at 4.5 is the ground): the
// height and reach limits, smoothing after short and very long frames, zoom steps and the tilt
// they set, the fly-in over its two seconds, the map camera's poses, and the saved record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/key_state.h"
#include "core/sarc.h"
#include "platform/gfx/quaternion.h"
#include "render/camera.h"
#include "render/land_grid.h"

namespace {

constexpr float kWater = 4.5f;
constexpr float kCentre = 126.0f;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearKeysHeld();
        cam.Reset(false);
    }
    void TearDown() override { ClearKeysHeld(); }

    // Puts the target (and the shown views) at a position, keeping the rotation.
    void PlaceAt(const Vec3& p) {
        SetFrameRow(cam.targetFrame, 3, p);
        MatrixInverse(cam.targetFrame, cam.targetView);
        cam.smoothedView = cam.targetView;
        cam.smoothedFrame = cam.targetFrame;
    }
    // Holds a key for `seconds` of frames of `dt`.
    void Hold(int key, float seconds, float dt) {
        SetKeyHeld(key, true);
        for (float t = 0; t < seconds - 1e-4f; t += dt) cam.Step(dt);
        SetKeyHeld(key, false);
    }
    static float HorizontalDistance(const Vec3& p) {
        return std::hypot(p.x - kCentre, p.y - kCentre);
    }

    CLocCam cam;
};

TEST_F(CameraTest, HeightLimitsHoldUnlessCtrlIsHeld) {
    struct Case {
        const char* what;
        float startHeight; // above the water
        bool ctrl;
        float expected;
    } cases[] = {
        {"pushed too high is pulled down to 80", 90.0f, false, 80.0f},
        {"too low is lifted to 5", 2.0f, false, 5.0f},
        {"within the limits stays", 30.0f, false, 30.0f},
        // With Ctrl the turn-and-limit step is skipped; the ground constraint still lifts.
        {"Ctrl keeps a camera above 80", 90.0f, true, 90.0f},
        {"Ctrl still lifts to 5", 2.0f, true, 5.0f},
    };
    for (const Case& c : cases) {
        cam.Reset(false);
        PlaceAt(Vec3(kCentre, kCentre - 20.0f, kWater + c.startHeight));
        SetKeyHeld(vk::Control, c.ctrl);
        cam.Step(1.0f / 60.0f);
        SetKeyHeld(vk::Control, false);
        EXPECT_NEAR(cam.Position().z - kWater, c.expected, 1e-3f) << c.what;
    }
}

TEST_F(CameraTest, PanningStopsAtTheRimAndIsLinearInFrameTime) {
    const Vec3 start = cam.Position();
    // One second of W at 60 and at 30 frames per second covers the same ground: 1.5 x 800 / 60.
    Hold('W', 1.0f, 1.0f / 60.0f);
    const float at60 = HorizontalDistance(cam.Position() - start + Vec3(kCentre, kCentre, 0));
    cam.Reset(false);
    Hold('W', 1.0f, 1.0f / 30.0f);
    const float at30 = HorizontalDistance(cam.Position() - start + Vec3(kCentre, kCentre, 0));
    EXPECT_NEAR(at60, 20.0f, 0.05f);
    EXPECT_NEAR(at30, at60, 0.05f);
    // W moves along the look direction; D to the right.
    cam.Reset(false);
    const Vec3 look = FrameRow(cam.targetFrame, 2), right = FrameRow(cam.targetFrame, 0);
    Hold('D', 0.5f, 0.05f);
    const Vec3 moved = cam.Position() - start;
    EXPECT_GT(moved.x * right.x + moved.y * right.y, 9.0f);
    EXPECT_NEAR(moved.x * look.x + moved.y * look.y, 0.0f, 0.01f);
    // Ten seconds of S never carry it past 71 from the centre.
    Hold('S', 10.0f, 0.1f);
    EXPECT_NEAR(HorizontalDistance(cam.Position()), kCamLandRadius, 1e-3f);
    EXPECT_NEAR(HorizontalDistance(cam.smoothedFrame.TranslationRow()), kCamLandRadius, 1e-3f);
}

TEST_F(CameraTest, SmoothingEasesShortFramesAndLandsOnTheTargetAfterLongOnes) {
    struct Case {
        float dt;
        float expectedShare; // of the way from the smoothed view to the target
    } cases[] = {{1.0f / 60.0f, 1.0f / 6.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {10.0f, 1.0f}};
    for (const Case& c : cases) {
        cam.Reset(false);
        const Vec3 from = cam.smoothedView.TranslationRow();
        cam.Translate(Vec3(3.0f, -2.0f, 0.0f));
        const Vec3 to = cam.targetView.TranslationRow();
        cam.Step(c.dt);
        const Vec3 got = cam.smoothedView.TranslationRow();
        const float share = Vec3Length(got - from) / Vec3Length(to - from);
        EXPECT_NEAR(share, c.expectedShare, 1e-3f) << "dt " << c.dt;
        // Never past the target, however long the frame.
        EXPECT_LE(Vec3Length(got - from), Vec3Length(to - from) + 1e-3f) << "dt " << c.dt;
    }
}

TEST_F(CameraTest, ZoomStepsFollowTheHeightAndSetTheTilt) {
    PlaceAt(Vec3(kCentre, kCentre, kWater + 20.0f));
    cam.Zoom(1.0f); // 20 / 5 + 1 = 5 lower
    EXPECT_NEAR(cam.Position().z - kWater, 15.0f, 1e-3f);
    SetKeyHeld(vk::Shift, true);
    cam.Zoom(-1.0f); // (15 / 5 + 1) x 5 = 20 higher
    SetKeyHeld(vk::Shift, false);
    EXPECT_NEAR(cam.Position().z - kWater, 35.0f, 1e-3f);

    struct Case {
        float height;
        float lookDown; // radians below the horizontal
    } tilts[] = {{kWater + 5.0f, 0.0f}, {kWater + 80.0f, 1.1f}, {kWater + 23.75f, 0.55f}};
    for (const Case& t : tilts) {
        PlaceAt(Vec3(kCentre, kCentre, t.height));
        cam.Zoom(0.0f);
        const Vec3 look = FrameRow(cam.targetFrame, 2);
        EXPECT_NEAR(std::asin(-look.z), t.lookDown, 1e-3f) << "at " << t.height;
        // The frame stays orthonormal and without roll.
        EXPECT_NEAR(Vec3Length(FrameRow(cam.targetFrame, 1)), 1.0f, 1e-4f);
        EXPECT_NEAR(FrameRow(cam.targetFrame, 0).z, 0.0f, 1e-4f);
    }
    // The zoom caps the absolute height at 80 whatever the ground.
    PlaceAt(Vec3(kCentre, kCentre, 90.0f));
    cam.Zoom(0.0f);
    EXPECT_FLOAT_EQ(cam.Position().z, 80.0f);
}

TEST_F(CameraTest, FlyInRunsTwoSecondsAlongItsCurve) {
    cam.Reset(true);
    const Matrix start = cam.startFrame;
    EXPECT_EQ(cam.blendedFrame, start);
    // The start frame is lower and 32 further back along the home pose's look.
    EXPECT_LT(FrameRow(start, 2).z, 0.0f);
    const Vec3 home = cam.smoothedFrame.TranslationRow();
    EXPECT_GT(HorizontalDistance(home - start.TranslationRow() + Vec3(kCentre, kCentre, 0)), 20.0f);

    for (int i = 0; i < 20; ++i) cam.Step(0.05f); // one second: w = 1 - 0.5^2
    Matrix expected;
    InterpolateTransform(expected, start, cam.smoothedFrame, 0.75f, 0.75f);
    EXPECT_NEAR(Vec3Length(cam.blendedFrame.TranslationRow() - expected.TranslationRow()), 0.0f,
                1e-3f);
    for (int i = 0; i < 21; ++i) cam.Step(0.05f);
    EXPECT_EQ(cam.blendedView, cam.smoothedView);

    cam.Reset(false); // at once, no fly-in
    EXPECT_EQ(cam.blendedView, cam.smoothedView);
    EXPECT_FLOAT_EQ(cam.blendTimer, kCamFlyInSeconds);
}

TEST_F(CameraTest, RecordIs452BytesAndResumesAFlyIn) {
    cam.Reset(true);
    cam.Step(0.5f);
    auto save = SArc::ForMemorySave();
    cam.Serialize(*save);
    ASSERT_FALSE(save->Failed());
    const std::string saved = save->Bytes();
    const std::vector<uint8_t> bytes(saved.begin(), saved.end());
    ASSERT_EQ(bytes.size(), size_t(kCameraRecordBytes));
    ASSERT_EQ(kCameraRecordBytes, 452);
    // The first matrix is the target view, raw little-endian floats; the timer comes last.
    float first = 0, timer = 0;
    std::memcpy(&first, bytes.data(), 4);
    std::memcpy(&timer, bytes.data() + 448, 4);
    EXPECT_EQ(first, cam.targetView.m[0][0]);
    EXPECT_FLOAT_EQ(timer, 0.5f);

    CLocCam loaded;
    auto load = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*load);
    ASSERT_FALSE(load->Failed());
    EXPECT_EQ(loaded.startFrame, cam.startFrame);
    EXPECT_EQ(loaded.blendedFrame, cam.blendedFrame);
    cam.Step(0.25f);
    loaded.Step(0.25f);
    EXPECT_EQ(loaded.blendedView, cam.blendedView);

    // A short record leaves the rest of the camera as it was.
    CLocCam shortLoad;
    shortLoad.Reset(false);
    const Matrix before = shortLoad.startFrame;
    auto cut = SArc::ForMemoryLoad(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    shortLoad.Serialize(*cut);
    EXPECT_TRUE(cut->Failed());
    EXPECT_EQ(shortLoad.startFrame, before);
}

TEST(MapCamera, PosesFollowTheMapZoomAndStayInReach) {
    CMapCam map;
    map.ResetView();
    EXPECT_EQ(map.smoothedView, map.targetView);
    // Overview: looking 45 degrees down from 32 units back.
    EXPECT_NEAR(FrameRow(map.targetFrame, 2).z, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(Vec3Length(map.Position()), 32.0f, 1e-3f);

    struct Case {
        float zoom;
        float angle; // of the RotX frame
    } cases[] = {{0.7f, 0.31415928f - kPi}, {10.0f, 0.9424778f - kPi}};
    for (const Case& c : cases) {
        map.SetTilt(c.zoom);
        const Vec3 look = FrameRow(map.targetFrame, 2);
        EXPECT_NEAR(look.y, -std::sin(c.angle), 1e-4f) << c.zoom;
        EXPECT_NEAR(look.z, std::cos(c.angle), 1e-4f) << c.zoom;
        EXPECT_EQ(map.smoothedView, map.targetView);
    }
    // The pan keys cannot carry the map camera beyond 200 from the origin.
    ClearKeysHeld();
    SetKeyHeld('W', true);
    for (int i = 0; i < 400; ++i) map.Step(0.1f);
    SetKeyHeld('W', false);
    const Vec3 p = map.Position();
    EXPECT_LE(std::hypot(p.x, p.y), kCamMapRadius + 1e-3f);
    EXPECT_GT(std::hypot(p.x, p.y), kCamMapRadius - 1e-3f);
}

} // namespace
