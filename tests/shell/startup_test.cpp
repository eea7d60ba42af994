#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup.h"

namespace {

// Records each loading call together with the state it ran in.
class RecordingSteps : public StartupSteps {
public:
    std::vector<std::string> calls;

    void CreateNameRegistry() override { Note("registry"); }
    void CreateDataLibrary() override { Note("library"); }
    void CreateSoundBank() override { Note("soundbank"); }
    void CreateRenderer() override { Note("renderer"); }
    void InstallInputHandler() override { Note("input"); }
    void LoadTextures() override { Note("textures"); }
    void SetFont() override { Note("font"); }
    void CreateUIRoot() override { Note("uiroot"); }
    void CreateMain() override { Note("main"); }

private:
    void Note(const char* what) { calls.push_back(std::to_string(AppState) + ":" + what); }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStartup(); }
    void TearDown() override { ResetStartup(); }

    // One frame: move, then the render's part.
    bool Frame(float dt) {
        const bool game = StartupFrameMove(dt, steps);
        StartupFrameRendered();
        return game;
    }

    RecordingSteps steps;
};

TEST_F(StartupTest, CreatesInOrderOneStepPerFrame) {
    const float dt = 0.05f;
    std::vector<int> states;
    int frames = 0;
    while (AppState != 7 && frames < 1000) {
        EXPECT_FALSE(Frame(dt));
        states.push_back(AppState);
        ++frames;
    }
    ASSERT_EQ(AppState, 7);
    const std::vector<std::string> expected = {"1:registry", "1:library", "1:soundbank",
                                               "1:renderer", "1:input",   "1:textures",
                                               "1:font",     "5:uiroot",  "5:main"};
    EXPECT_EQ(steps.calls, expected);
    // Frame 1 only turns state 0 into 1 (the first render).
    EXPECT_EQ(states.front(), 1);
    // Two holds of 4 s at 0.05 s a frame, plus the six steps and the first render.
    const int holdFrames = static_cast<int>(kStartupHoldSeconds / dt);
    EXPECT_GE(frames, 2 * holdFrames + 6);
    EXPECT_LE(frames, 2 * holdFrames + 10);
    // The game update runs from the next frame move on.
    EXPECT_TRUE(Frame(dt));
}

TEST_F(StartupTest, HoldsLastAtLeastFourSecondsWithoutInput) {
    Frame(0.0f); // 0 -> 1
    Frame(0.1f); // step 1 -> 2
    ASSERT_EQ(AppState, 2);
    float held = 0.0f;
    while (AppState == 2) {
        Frame(0.1f);
        held += 0.1f;
    }
    EXPECT_GE(held, kStartupHoldSeconds - 1e-3f);
    while (AppState < 6) Frame(0.1f);
    held = 0.0f;
    while (AppState == 6) {
        Frame(0.1f);
        held += 0.1f;
    }
    EXPECT_GE(held, kStartupHoldSeconds - 1e-3f);
    EXPECT_EQ(AppState, 7);
}

TEST_F(StartupTest, PressBeforeSplashEndsItInItsFirstFrame) {
    for (int pressedIn : {0, 1}) {
        ResetStartup();
        if (pressedIn == 0) MarkStartupSkipInput();
        Frame(0.01f); // 0 -> 1
        if (pressedIn == 1) MarkStartupSkipInput();
        Frame(0.01f); // the flag also cuts step 1: 1 -> 2
        ASSERT_EQ(AppState, 2);
        Frame(0.01f); // state 2 ends at once and the frame ends in 4
        EXPECT_EQ(AppState, 4) << "pressed in state " << pressedIn;
        EXPECT_FALSE(StartupSkip);
        // The title is then held normally.
        Frame(0.01f);
        Frame(0.01f);
        ASSERT_EQ(AppState, 6);
        Frame(0.01f);
        EXPECT_EQ(AppState, 6);
    }
}

TEST_F(StartupTest, PressDuringLoadingCutsTheTitleHold) {
    Frame(0.01f);
    while (AppState < 3) Frame(1.0f);
    ASSERT_EQ(AppState, 3);
    MarkStartupSkipInput();
    Frame(0.01f); // 3 -> 4
    Frame(0.01f); // 4 -> 5
    Frame(0.01f); // 5 -> 6 (creates the UI root and Main)
    ASSERT_EQ(AppState, 6);
    Frame(0.01f); // the flag is still set: no hold
    EXPECT_EQ(AppState, 7);
}

TEST_F(StartupTest, InputAfterStartIsNoSkip) {
    AppState = 7;
    MarkStartupSkipInput();
    EXPECT_FALSE(StartupSkip);
}

TEST_F(StartupTest, PicturesAndLoadingSign) {
    struct {
        int state;
        std::string image;
        int layout;
        bool sign;
    } cases[] = {
        {0, "GUI/tollbeck.BMP", 0, true},     {1, "GUI/tollbeck.BMP", 0, true},
        {2, "GUI/tollbeck.BMP", 0, false},    {3, "GUI/titleimage3.png", 6, true},
        {4, "GUI/titleimage3.png", 6, true},  {5, "GUI/titleimage3.png", 6, true},
        {6, "GUI/titleimage3.png", 6, false},
    };
    for (const auto& c : cases) {
        const StartupPicture p = StartupPictureFor(c.state);
        EXPECT_EQ(p.image, c.image) << c.state;
        EXPECT_EQ(p.layout, c.layout) << c.state;
        EXPECT_EQ(p.loadingSign, c.sign) << c.state;
    }
}

} // namespace
