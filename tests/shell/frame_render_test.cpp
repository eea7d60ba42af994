#include <gtest/gtest.h>

#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/vertex_types.h"
#include "shell/frame.h"
#include "shell/startup.h"

namespace {

class TestDevice : public RecordingDevice {
public:
    explicit TestDevice(int pixelShaderMajor) { caps_.pixelShaderMajor = pixelShaderMajor; }
};

class FrameRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStartup();
        ImmediateDraw::SetDevice(&device);
        ImmediateDraw::Init();
        ShadersEnabled = true;
        BlankFrameCount = 0;
        FadeInLevel = 1.0f;
        FrameWheelTotal = 0;
    }
    void TearDown() override {
        ImmediateDraw::SetDevice(nullptr);
        ResetStartup();
        ShadersEnabled = true;
        BlankFrameCount = 0;
        FrameWheelTotal = 0;
    }

    TestDevice device{3};
};

TEST_F(FrameRenderTest, FirstStartupFrameEndsStateZero) {
    OnFrameRender(device, 0.0, 0.0f);
    EXPECT_EQ(AppState, 1);
    EXPECT_EQ(device.CountCalls(CallKind::BeginScene), 1u);
    EXPECT_EQ(device.CountCalls(CallKind::EndScene), 1u);
    EXPECT_GE(device.CountCalls(CallKind::Clear), 1u);
    EXPECT_FALSE(ImmediateDraw::DrawingEnabled); // only inside the scene
    OnFrameRender(device, 0.0, 0.0f);
    EXPECT_EQ(AppState, 1); // the render moves no further state
}

TEST_F(FrameRenderTest, BlankFramesComeBeforeTheGameFrame) {
    AppState = 7;
    BlankFrameCount = 2;
    FrameWheelTotal = 3;
    OnFrameRender(device, 0.0, 0.0f);
    OnFrameRender(device, 0.0, 0.0f);
    EXPECT_EQ(BlankFrameCount, 0);
    EXPECT_EQ(FrameWheelTotal, 3); // the game frame did not run
    OnFrameRender(device, 0.0, 0.0f);
    EXPECT_EQ(FrameWheelTotal, 0);
}

TEST_F(FrameRenderTest, OldPixelShadersTurnShadersOffEveryFrame) {
    TestDevice old(1);
    ImmediateDraw::SetDevice(&old);
    OnFrameRender(old, 0.0, 0.0f);
    EXPECT_FALSE(ShadersEnabled);
    ShadersEnabled = true; // as the options dialog would
    OnFrameRender(old, 0.0, 0.0f);
    EXPECT_FALSE(ShadersEnabled);

    ImmediateDraw::SetDevice(&device);
    OnFrameRender(device, 0.0, 0.0f);
    EXPECT_FALSE(ShadersEnabled); // a capable device does not switch them back on
}

// The fade veil comes last in the game frame, only while the fade is under way; the start-up
// pictures never get it, and a fade level set during start-up waits for the game.
TEST_F(FrameRenderTest, FadeVeilIsTheLastDrawOfAFadingGameFrame) {
    struct Case {
        int state;
        float fade;
        bool veil;
    } cases[] = {
        {7, 0.0f, true},  // the game frame
        {3, 0.0f, false}, // the title picture with its loading sign
        {2, 0.0f, false}, // the splash hold
        {3, 1.0f, false}, {7, 1.0f, false},
    };
    for (const Case& c : cases) {
        ResetStartup();
        AppState = c.state;
        FadeInLevel = c.fade;
        device.ClearLog();
        OnFrameRender(device, 0.0, 0.0f);
        const bool blackLast =
            device.DrawCount() > 0 &&
            device.Draws().back().Vertex<D3D_CTN_VERT>(0).colour == 0xFF000000u &&
            device.Draws().back().state.textures[0] == nullptr;
        EXPECT_EQ(blackLast, c.veil) << "state " << c.state << " fade " << c.fade;
        if (c.state < 7) {
            EXPECT_EQ(FadeInLevel, c.fade) << "state " << c.state;
        }
        if (c.veil) {
            // The veil overreaches the screen: wider than the aspect on both sides.
            const RecordedDraw& veil = device.Draws().back();
            EXPECT_LT(veil.Vertex<D3D_CTN_VERT>(0).x, -4.0f / 3.0f) << "state " << c.state;
        }
    }
    FadeInLevel = 1.0f;
}

// The frame's draw count is every draw that reached the device in that frame and no other: a
// start-up frame, a fading game frame with its veil, then an empty game frame (no tree, no veil).
TEST_F(FrameRenderTest, DrawCountIsTheFramesOwnDraws) {
    const struct {
        int state;
        float fade;
        bool draws;
    } frames[] = {{3, 1.0f, true}, {7, 0.0f, true}, {7, 1.0f, false}};
    for (const auto& f : frames) {
        AppState = f.state;
        FadeInLevel = f.fade;
        device.ClearLog();
        OnFrameRender(device, 0.0, 0.0f);
        EXPECT_EQ(device.DrawCount() > 0, f.draws) << "state " << f.state;
        EXPECT_EQ(CountDrawCalls(), int(device.DrawCount())) << "state " << f.state;
    }
    FadeInLevel = 1.0f;
}

} // namespace
