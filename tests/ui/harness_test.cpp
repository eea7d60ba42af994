// The interface harness itself: real window events reach the widget tree through the shell, a frame
// runs the update and the render, and the observers see commands, sounds, the tree and the picture.
#include <gtest/gtest.h>

#include "render/immediate_draw.h"
#include "ui/ui_harness.h"

namespace {

// A plain square that sends a command when clicked and paints itself in one colour.
class Swatch : public UIRect {
public:
    Swatch(float px, float py, uint32_t colour) : UIRect(px, py, 100, 100), colour_(colour) {
        hitTestable = true;
    }
    void OnMouseButton(int button) override { SendUICommand({CMD_CATEGORY_HEADING, 7}, button); }
    void Draw(FloatPair p) override {
        const FloatPair a = PixelsToUnits(p), b = PixelsToUnits({p.x + w, p.y + h});
        ImmediateDraw::ColourARGB(colour_);
        ImmediateDraw::Begin(IM_QUADS);
        ImmediateDraw::Vertex2(a.x, a.y);
        ImmediateDraw::Vertex2(b.x, a.y);
        ImmediateDraw::Vertex2(b.x, b.y);
        ImmediateDraw::Vertex2(a.x, b.y);
        ImmediateDraw::End();
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    }
    const char* ClassName() const override { return "Swatch"; }
    std::string Label() const override { return "swatch"; }

private:
    uint32_t colour_;
};

class Harness : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
    }
    UiHarness ui;
};

TEST_F(Harness, ClicksTravelFromWindowEventsToCommandsAndSounds) {
    ui.Root()->AddChild(new Swatch(100, 100, 0xFFC04020u));
    ui.Frame();
    ui.ClearObservers();

    ui.Click(1, 150, 150);
    ASSERT_EQ(ui.commands.size(), 1u);
    EXPECT_EQ(ui.commands[0].command, (UICommand{CMD_CATEGORY_HEADING, 7}));
    EXPECT_EQ(ui.commands[0].button, 1);
    // The sound plays in the frame after the release: the game's command sound (4), which wins
    // over the widget's click (3).
    bool clicked = false;
    for (const auto& s : ui.sounds) clicked = clicked || (s.id == 4 && s.restart);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(ui.mapClicks.empty());

    // A press on the swatch released over the map: the map's, not the swatch's.
    ui.ClearObservers();
    ui.MoveMouse(150, 150);
    ui.Press(1);
    ui.MoveMouse(600, 600);
    ui.Release(1);
    EXPECT_TRUE(ui.commands.empty());
    EXPECT_EQ(ui.mapClicks, std::vector<int>{1});
}

TEST_F(Harness, FramesDrawTheTreeAndTheTreeIsListed) {
    auto* s = new Swatch(100, 100, 0xFFC04020u);
    ui.Root()->AddChild(s);
    ui.Frame();
    const Image img = ui.Capture();
    ASSERT_EQ(img.width, 1024);
    ASSERT_EQ(img.height, 768);
    EXPECT_EQ(img.Pixel(150, 150) & 0xFFFFFFu, 0xC04020u);
    EXPECT_NE(img.Pixel(50, 50) & 0xFFFFFFu, 0xC04020u);

    const auto tree = ui.Tree();
    const UiHarness::WidgetInfo* found = nullptr;
    for (const auto& w : tree)
        if (w.className == "Swatch") found = &w;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->x, 100);
    EXPECT_EQ(found->w, 100);
    EXPECT_TRUE(found->visible);
    EXPECT_EQ(ui.FindLabel("swatch"), s);
}

TEST_F(Harness, WheelKeysAndWindowSizeGoThroughTheShell) {
    ui.Frame();
    ui.Wheel(2); // two notches toward the user
    EXPECT_EQ(FrameWheelTotal, 2);
    ui.Frame();
    EXPECT_EQ(FrameWheelTotal, 0); // one frame's worth

    // Ctrl+Tab hides the interface; the game's key handler does it.
    ui.Key(SDL_SCANCODE_LCTRL, true);
    ui.TapKey(SDL_SCANCODE_TAB);
    ui.Key(SDL_SCANCODE_LCTRL, false);
    EXPECT_TRUE(UIHidden);

    ui.Resize(640, 480); // below 880 x 670: the interface scales up its virtual screen
    EXPECT_EQ(UIVirtualSize.y, 670);
    EXPECT_EQ(ui.Capture().width, 640);
}

} // namespace
