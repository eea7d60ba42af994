// The widget tree and the pointer's way into it: hit testing, hover flags, presses and releases,
// the fall-through to the map, text links, interface sounds and the hover item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/font.h"
#include "shell/input.h"
#include "ui/hud.h"
#include "ui/pointer_state.h"
#include "ui/ui_root.h"
#include "world/game_clock.h"
#include "world/command_type.h"

namespace {

// Feeds moves, presses, releases and updates straight into a UIRoot and checks which widget, map
// handler, text link or sound answers. Probe widgets and the map handler append to one shared list
// through g_log, so a test can compare the order in which both were reached. Sounds arrive
// separately, through the sink the fixture installs. The fixture points g_log at its own list
// before each test and clears it afterwards, so clicks and drags may be sent only in between.
std::vector<std::string>* g_log = nullptr;

// A hit-testable widget that logs its clicks and hovers.
class Probe : public UIRect {
public:
    // The sound is what a press on this probe requests; -1 makes it silent. A plain UIRect is
    // passed over by the hit test, hence the flag set in the body.
    Probe(std::string name, float px, float py, float pw, float ph, int sound = 3)
        : UIRect(px, py, pw, ph), name_(std::move(name)), sound_(sound) {
        hitTestable = true;
    }
    int GetClickSound() const override { return sound_; }
    void OnMouseButton(int button) override {
        // Logged before the possible delete, because name_ dies with the object and no member may
        // be used after it.
        g_log->push_back(name_ + " click " + std::to_string(button));
        if (deleteOnClick) delete this; // as a command that closes its own panel would
    }
    // All probes offer the same id, 100, so two of them count as different hover items only if
    // their hoverValue differs.
    void OnHover() override { SetHoverItem(HOVER_WIDGET, 100, hoverValue); }
    std::string Label() const override { return name_; }
    bool deleteOnClick = false;
    int hoverValue = 0;

private:
    std::string name_;
    int sound_;
};

class MapLog : public MapPointerHandler {
public:
    void OnMapClick(int button) override {
        g_log->push_back("map click " + std::to_string(button));
    }
    void MouseDrag(int event, int button, int, int) override {
        // Moves are left out, so the log holds just the drag events around a click: 0 at the press
        // and 1 at the release.
        if (event != Move)
            g_log->push_back("drag " + std::to_string(event) + " " + std::to_string(button));
    }
    void UpdateHoverInfo() override { ++hoverCalls; }
    int hoverCalls = 0;
};

class WidgetTree : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUIRootState();
        ResetGameClockState();
        g_log = &log;
        root = std::make_unique<UIRoot>();
        root->SetMapHandler(&map);
        root->SetSoundSink([this](int id, bool restart) {
            sounds.push_back(id);
            restarts.push_back(restart);
        });
        root->Update(); // takes the first game speed
        // Drops the sounds and hover calls of that first update, so the tests count from zero.
        sounds.clear();
        map.hoverCalls = 0;
    }
    void TearDown() override {
        // The root goes first, while the log, the map handler and the vectors its sink writes to
        // still exist.
        root.reset();
        g_log = nullptr;
        ResetUIRootState();
        ResetInputState();
        UIHidden = false;
        PointerOverUI = false;
    }
    // The parent takes ownership, so the returned pointer is good only until the probe or its
    // parent's children are deleted.
    Probe* Add(UIRect* parent, const char* name, float x, float y, float w, float h) {
        auto* p = new Probe(name, x, y, w, h);
        parent->AddChild(p);
        return p;
    }
    std::string Found(float x, float y) {
        const UIRect* w = root->FindAt(x, y);
        return w ? w->Label() : "-";
    }
    // No Update runs between or after the two calls, so a requested sound is still pending and
    // RequestedUISound() can read it.
    void Click(int button, int x0, int y0, int x1, int y1) {
        root->OnMouseDown(button, x0, y0);
        root->OnMouseUp(button, x1, y1);
    }
    // One frame of the game update as far as the interface is concerned.
    void FrameAt(int x, int y) {
        // The move comes first because Update works out the hover item and its sound from the
        // pointer's latest position.
        root->OnMouseMove(x, y);
        root->Update();
    }

    std::vector<std::string> log;
    std::vector<int> sounds;
    std::vector<bool> restarts;
    MapLog map;
    // Declared after the map handler and the vectors it refers to, so it would also be destroyed
    // before them.
    std::unique_ptr<UIRoot> root;
};

TEST_F(WidgetTree, HitTestFindsTheTopmostVisibleWidget) {
    UIRect* top = root->Root();
    Add(top, "A", 0, 0, 100, 100);
    Add(top, "B", 50, 50, 100, 100); // overlaps A and comes later: wins where both are
    Probe* panel = Add(top, "P", 300, 0, 200, 200);
    Add(panel, "child", 10, 10, 20, 20); // positions are relative to the parent
    auto* closed = new UIRect(600, 0, 100, 100);
    // The point (610, 10) lies inside "unreachable", yet finds nothing: the parent bars the search
    // from its children and is not hit-testable itself.
    closed->childrenHitTestable = false;
    top->AddChild(closed);
    Add(closed, "unreachable", 0, 0, 50, 50);
    auto* hidden = new UIRect(800, 0, 100, 100);
    // Hiding the parent is enough: the child keeps its own visible flag, but (810, 10) still finds
    // nothing.
    hidden->visible = false;
    top->AddChild(hidden);
    Add(hidden, "hidden", 0, 0, 50, 50);

    // B covers 50 up to but not including 150, so 149 hits and 150 misses. The child of P sits at
    // 300 + 10, covering 310 to 330 across, so (315, 15) finds it while (350, 150) falls through
    // to P.
    struct Case {
        float x, y;
        const char* expected;
    } cases[] = {
        {10, 10, "A"},  {75, 75, "B"},  {149, 149, "B"},    {150, 150, "-"}, // right edge open
        {99, 99, "B"},  {0, 0, "A"},    {315, 15, "child"}, {350, 150, "P"},
        {610, 10, "-"}, {810, 10, "-"}, {-1, 10, "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(WidgetTree, HoverFlagsMarkTheWidgetAndItsParents) {
    Probe* panel = Add(root->Root(), "P", 100, 100, 200, 200);
    Probe* child = Add(panel, "child", 10, 10, 20, 20);
    auto* plain = new UIRect(0, 0, 1000, 1000); // not hit-testable: never hovered by itself
    root->Root()->AddChild(plain);

    // The child covers 110 to 130 on both axes. The plain rectangle covers this point too and
    // comes later in the tree, so it would win if it were hit-testable.
    root->OnMouseMove(115, 115);
    EXPECT_TRUE(child->hovered);
    EXPECT_TRUE(panel->hovered);
    EXPECT_TRUE(root->Root()->hovered);
    EXPECT_FALSE(plain->hovered);
    EXPECT_TRUE(PointerOverUI);
    EXPECT_EQ(MousePosition.x, 115);

    root->OnMouseMove(250, 250);
    EXPECT_FALSE(child->hovered);
    EXPECT_TRUE(panel->hovered);

    // Still inside the plain rectangle, which does not count as interface under the pointer.
    root->OnMouseMove(900, 900);
    EXPECT_FALSE(panel->hovered);
    EXPECT_FALSE(PointerOverUI);

    // A subtree that hides or closes to the search loses its hover at once.
    root->OnMouseMove(115, 115);
    panel->childrenHitTestable = false;
    // The pointer has not moved; repeating the position shows that the flags are worked out again
    // from the tree's present state.
    root->OnMouseMove(115, 115);
    EXPECT_FALSE(child->hovered);
    EXPECT_TRUE(panel->hovered);
    panel->visible = false;
    root->OnMouseMove(115, 115);
    EXPECT_FALSE(panel->hovered);
}

TEST_F(WidgetTree, ReleasesActOnlyOnTheWidgetThatTookThePress) {
    UIRect* top = root->Root();
    Add(top, "A", 0, 0, 100, 100);
    Add(top, "B", 200, 0, 100, 100);
    top->AddChild(new Probe("quiet", 400, 0, 100, 100, -1));

    // A widget gets its click only when press and release both land on it. A left release reaches
    // the map only over no widget, a right release reaches it even over one, and a middle release
    // over B reaches neither. The sound is the request left after the release, so a press on A
    // still gives 3 when the release lands elsewhere.
    struct Case {
        const char* what;
        int button, x0, y0, x1, y1;
        std::vector<std::string> expected;
        int sound;
    } cases[] = {
        {"press and release on A", 1, 10, 10, 20, 20, {"drag 0 1", "A click 1", "drag 1 1"}, 3},
        {"press on A, release on B", 1, 10, 10, 210, 10, {"drag 0 1", "drag 1 1"}, 3},
        {"press on A, release on the map",
         1,
         10,
         10,
         700,
         700,
         {"drag 0 1", "map click 1", "drag 1 1"},
         3},
        {"press on the map, release on B", 1, 700, 700, 210, 10, {"drag 0 1", "drag 1 1"}, 3},
        {"middle drag from the map ending on B", 2, 700, 700, 210, 10, {"drag 0 2", "drag 1 2"}, 3},
        {"right click on B reaches the map too",
         4,
         210,
         10,
         210,
         10,
         {"drag 0 4", "B click 4", "map click 4", "drag 1 4"},
         3},
        {"right release on B after a press elsewhere",
         4,
         10,
         10,
         210,
         10,
         {"drag 0 4", "map click 4", "drag 1 4"},
         3},
        {"a silent widget", 1, 410, 10, 410, 10, {"drag 0 1", "quiet click 1", "drag 1 1"}, -1},
    };
    for (const Case& c : cases) {
        log.clear();
        // Without an Update to use it up, the request of the previous case would linger and the
        // silent widget would read 3 instead of -1.
        CancelUISound();
        Click(c.button, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(RequestedUISound(), c.sound) << c.what;
        EXPECT_EQ(root->PressedWidget(), nullptr) << c.what;
    }

    // A release with no press before it sounds the default click.
    CancelUISound();
    root->OnMouseUp(1, 700, 700);
    EXPECT_EQ(RequestedUISound(), 3);
}

TEST_F(WidgetTree, AWidgetMayDeleteItselfOnClick) {
    Probe* closer = Add(root->Root(), "closer", 0, 0, 100, 100);
    closer->deleteOnClick = true;
    Click(1, 10, 10, 10, 10); // AddressSanitizer reports any later touch
    EXPECT_TRUE(root->Root()->Children().empty());
    EXPECT_EQ(root->PressedWidget(), nullptr);

    // A pressed widget deleted before the release is forgotten.
    Probe* gone = Add(root->Root(), "gone", 0, 0, 100, 100);
    root->OnMouseDown(1, 10, 10);
    ASSERT_EQ(root->PressedWidget(), gone);
    // The root's pressed pointer must become null along with the probe, or the release below would
    // call into freed memory.
    root->Root()->DeleteChildren();
    EXPECT_EQ(root->PressedWidget(), nullptr);
    root->OnMouseUp(1, 10, 10);
}

TEST_F(WidgetTree, HiddenInterfaceSendsEverythingToTheMap) {
    Add(root->Root(), "A", 0, 0, 100, 100);
    // A global flag, so TearDown sets it back for the tests that follow.
    UIHidden = true;
    Click(1, 10, 10, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"drag 0 1", "map click 1", "drag 1 1"}));
    FrameAt(10, 10);
    EXPECT_EQ(map.hoverCalls, 1);
}

TEST_F(WidgetTree, ALeftReleaseOverATextLinkSendsOnlyTheLink) {
    std::vector<std::pair<UICommand, int>> sent;
    SetUICommandObserver([&](UICommand c, int b) { sent.push_back({c, b}); });
    Add(root->Root(), "A", 0, 0, 200, 200);
    MousePosition = {50, 50};
    root->BeginFrame(); // the link drawn this frame lies under the pointer
    ASSERT_NE(Font::Hotspots, nullptr);
    // Link rectangles are kept in units, not pixels, so the pointer is converted first; 0.1 on
    // each side then puts it in the middle of the link.
    const FloatPair p = PixelsToUnits({50, 50});
    Font::Hotspots->AddLink({{CMD_CAMELS_MORE, 3}, p.x - 0.1f, p.y - 0.1f, p.x + 0.1f, p.y + 0.1f});

    Click(1, 50, 50, 50, 50);
    EXPECT_EQ(sent, (std::vector<std::pair<UICommand, int>>{{{CMD_CAMELS_MORE, 3}, 1}}));
    EXPECT_EQ(log, std::vector<std::string>{"drag 0 1"}); // no widget, no map, no release drag

    // Other buttons ignore links.
    log.clear();
    Click(4, 50, 50, 50, 50);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"drag 0 4", "A click 4", "map click 4", "drag 1 4"}));

    // The hover prefers the link to the widget below it.
    FrameAt(50, 50);
    EXPECT_EQ(CurrentHoverItem(), (HoverItem{HOVER_LINK, CMD_CAMELS_MORE, 3}));
}

TEST_F(WidgetTree, OneInterfaceSoundPerFrameAndAlternatingHoverSounds) {
    Probe* a = Add(root->Root(), "A", 0, 0, 100, 100);
    Probe* b = Add(root->Root(), "B", 200, 0, 100, 100);
    Probe* c = Add(root->Root(), "C", 400, 0, 100, 100);
    a->hoverValue = 1, b->hoverValue = 2, c->hoverValue = 3;

    // Hovering A, B and C in turn alternates 2, 1, 2; staying plays nothing; the map plays nothing.
    FrameAt(10, 10);
    FrameAt(20, 20);
    FrameAt(210, 10);
    FrameAt(410, 10);
    FrameAt(700, 700);
    EXPECT_EQ(sounds, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(restarts, (std::vector<bool>{false, false, false}));
    // Only the last of the five frames had no widget under the pointer, so the map was asked once.
    // The current item is then empty, while the previous one still holds C's value 3.
    EXPECT_EQ(map.hoverCalls, 1);
    EXPECT_EQ(PreviousHoverItem(), (HoverItem{HOVER_WIDGET, 100, 3}));
    EXPECT_EQ(CurrentHoverItem(), HoverItem{});

    // Requests of one frame: only the highest plays, once, restarted.
    sounds.clear();
    restarts.clear();
    RequestUISound(SOUND_PRESS);
    RequestUISound(SOUND_COMMAND);
    RequestUISound(SOUND_HOVER_B);
    // The second update finds the request already used up, so the sound is not played again.
    root->Update();
    root->Update();
    EXPECT_EQ(sounds, std::vector<int>{4});
    EXPECT_EQ(restarts, std::vector<bool>{true});

    // A change of game speed sounds 7 or 8 when nothing else was asked for.
    sounds.clear();
    SetGameSpeed(2);
    root->Update();
    SetGameSpeed(1);
    root->Update();
    // This change of speed would sound too, but the requested 5 replaces it although 7 and 8 are
    // higher numbers: the speed sound does not compete by rank.
    SetGameSpeed(3);
    RequestUISound(SOUND_CLOCK);
    root->Update();
    EXPECT_EQ(sounds, (std::vector<int>{8, 7, 5}));
}

TEST_F(WidgetTree, HelpLinksAreNoHoverItemWhileThePanelIsOpen) {
    auto* hud = CreateGameAndHUD();
    SetHoverItem(HOVER_WIDGET, CMD_GOAL_GROUP, 4);
    EXPECT_EQ(CurrentHoverItem(), (HoverItem{HOVER_WIDGET, CMD_GOAL_GROUP, 4}));
    // Emptied first, so the empty item expected below does not depend on whether a refused request
    // clears the old one.
    SetHoverItem(HOVER_NONE, 0, 0);
    hud->ShowPanel(PanelPage(0));
    SetHoverItem(HOVER_WIDGET, CMD_GOAL_GROUP, 4);
    EXPECT_EQ(CurrentHoverItem(), HoverItem{});
    // Another command is still accepted with the panel open, so the refusal depends on the command
    // and not on the hover kind.
    SetHoverItem(HOVER_WIDGET, CMD_GOAL, 4);
    EXPECT_EQ(CurrentHoverItem(), (HoverItem{HOVER_WIDGET, CMD_GOAL, 4}));
    // ClearHUD follows the root's destruction, and TearDown then finds the root already null.
    root.reset(); // the root owns the HUD
    ClearHUD();
}

TEST_F(WidgetTree, FindChildByCommandAndAbsolutePositions) {
    class Row : public UIRect {
    public:
        explicit Row(UICommand c) : c_(c) {}
        // Points into the row itself, so the result is valid only while the row lives.
        const UICommand* Command() const override { return &c_; }

    private:
        UICommand c_;
    };
    auto* list = new UIRect(10, 20, 100, 100);
    root->Root()->AddChild(list);
    // A child without a command comes first, and the search has to step past it.
    list->AddChild(new UIRect());
    auto* second = new Row({GameCommand(5), 1});
    // Same command as the second row but value 0, and placed before it, so a search comparing the
    // command alone would return the wrong row.
    list->AddChild(new Row({GameCommand(5), 0}));
    list->AddChild(second);
    second->SetRect(3, 4, 10, 10);
    EXPECT_EQ(list->FindChildByCommand({GameCommand(5), 1}), second);
    EXPECT_EQ(list->FindChildByCommand({GameCommand(5), 2}), nullptr);
    // The parent's offset is added to the row's own: 10 + 3 across and 20 + 4 down.
    EXPECT_EQ(second->AbsolutePosition().x, 13);
    EXPECT_EQ(second->AbsolutePosition().y, 24);
}

} // namespace
