// The interface harness itself: real window events reach the widget tree through the shell, a frame
// runs the update and the render, and the observers see commands, sounds, the tree and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/random.h"
#include "missions/scenario.h"
#include "missions/temp_home.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "ui/story.h"
#include "ui/ui_button.h"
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

// What a scripted session showed its observers: one entry per step (the page, the commands,
// sounds, map clicks and drags since the last step, the tooltip, the generators, the fades, and
// the whole widget tree), and the picture of its last frame.
struct Session {
    std::vector<std::string> steps;
    Image last;
};

// The title menu with the pointer over every button, a mission's briefing read and left, then the
// pointer swept over the running game's map and bars with clicks on the map: frames drawn or not.
Session PlaySession(bool drawing) {
    Session seen;
    ResetLandGrid();
    GameSrand(1);
    CosmeticSrand(1);
    missiontest::TempHome home;
    CSLibrary tables;
    BuildMissionTable();
    UiHarness ui;
    std::string why;
    if (!ui.Open(1024, 768, &why)) {
        ADD_FAILURE() << why;
        return seen;
    }
    ui.SetDrawing(drawing);
    auto note = [&](const std::string& step) {
        std::ostringstream o;
        o << step << ": page " << ui.hud->GetMenuPage() << "; commands";
        for (const auto& c : ui.commands)
            o << ' ' << c.command.command << '/' << c.command.value << '/' << c.button;
        o << "; sounds";
        for (const auto& s : ui.sounds) o << ' ' << s.id << (s.restart ? "!" : "");
        o << "; map clicks";
        for (int b : ui.mapClicks) o << ' ' << b;
        o << "; drags";
        for (const auto& d : ui.drags)
            o << ' ' << d.event << '/' << d.button << '@' << d.x << ',' << d.y;
        o << "; tooltip " << ui.hud->tooltip.shown << " \"" << ui.hud->tooltip.text << "\"; random "
          << GameRandState() << "; fade " << FadeInLevel << "; blank " << BlankFrameCount;
        for (const auto& w : ui.Tree())
            o << '\n'
              << w.depth << ' ' << w.className << ' ' << w.x << ',' << w.y << ' ' << w.w << 'x'
              << w.h << (w.visible ? " shown " : " hidden ") << w.label;
        seen.steps.push_back(o.str());
        ui.ClearObservers();
    };

    ui.Frame();
    ui.hud->OpenMenu(MENU_TITLE);
    ui.Frame();
    note("title");
    for (const auto& w : ui.Tree()) {
        if (!w.visible || w.label.empty()) continue;
        ui.MoveMouse(int(w.x + w.w / 2), int(w.y + w.h / 2));
        ui.Frame(2);
        note("over " + w.label);
    }

    GetGame()->missionIndex = 3;
    if (!StartCurrentMission()) ADD_FAILURE() << "the mission did not start";
    ui.Frame(40);
    note("briefing");
    if (const UIStory* story = GetUIStory(); story && story->continueButton->visible) {
        const UIRect* b = story->continueButton;
        const FloatPair p = b->AbsolutePosition();
        ui.Click(1, int(p.x + b->w / 2), int(p.y + b->h / 2));
    }
    for (int i = 0; i < 80 && ui.hud->GetMenuPage() == MENU_STORY; ++i) ui.Frame();
    ui.Frame(5);
    note("in the mission");
    for (int y = 20; y < 768; y += 240)
        for (int x = 30; x < 1024; x += 240) {
            ui.MoveMouse(x, y);
            ui.Frame(3); // long enough for a tooltip
            note("pointer at " + std::to_string(x) + "," + std::to_string(y));
        }
    ui.Click(1, 512, 400);
    ui.Click(4, 520, 380);
    ui.Frame(5);
    note("clicks on the map");

    ui.DrawnFrame();
    seen.last = ui.Capture();
    StorySequencer::Start(nullptr);
    GetGame()->missionIndex = 0;
    MissionBriefingShown = false;
    return seen;
}

TEST(FramesWithoutPixels, ObserveWhatDrawnFramesObserveAndEndOnTheSamePicture) {
    const Session drawn = PlaySession(true);
    const Session undrawn = PlaySession(false);
    ASSERT_EQ(drawn.steps.size(), undrawn.steps.size());
    ASSERT_GT(drawn.steps.size(), 20u);
    for (size_t i = 0; i < drawn.steps.size(); ++i) EXPECT_EQ(drawn.steps[i], undrawn.steps[i]);
    // The session reached what drawing lays out: hover sounds, tooltips with a text, commands.
    auto count = [&](const std::string& marker) {
        return std::count_if(drawn.steps.begin(), drawn.steps.end(), [&](const std::string& s) {
            const size_t at = s.find(marker);
            return at != std::string::npos && at + marker.size() < s.size() &&
                   s[at + marker.size()] != '"' && s[at + marker.size()] != ';';
        });
    };
    EXPECT_GT(count("; tooltip 1 \""), 0);
    EXPECT_GT(count("; sounds "), 0);
    EXPECT_GT(count("; commands "), 0);
    EXPECT_GT(count("; map clicks "), 0);

    ASSERT_EQ(drawn.last.width, 1024);
    ASSERT_EQ(undrawn.last.bgra.size(), drawn.last.bgra.size());
    int differing = 0;
    for (int y = 0; y < drawn.last.height; ++y)
        for (int x = 0; x < drawn.last.width; ++x)
            differing += drawn.last.Pixel(x, y) != undrawn.last.Pixel(x, y);
    EXPECT_EQ(differing, 0) << "the last frame, drawn in both sessions";

    // And an undrawn frame leaves nothing to capture, so no check reads a stale picture.
    UiHarness ui;
    ASSERT_TRUE(ui.Open());
    ui.SetDrawing(false);
    ui.Frame();
    EXPECT_TRUE(ui.Capture().bgra.empty());
    ui.DrawnFrame();
    EXPECT_EQ(ui.Capture().width, 1024);
}

} // namespace
