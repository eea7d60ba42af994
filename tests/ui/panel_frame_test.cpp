// Interface widgets on screen through the harness: a framed panel with buttons, an icon button,
// the close cross, a scroll list with its bar and text rows, compared with a golden frame; and the
// scroll list driven by the wheel and by dragging its bar. A frame that differs is written beside
// the build (ui_panel_frame.png) for looking at; KELV_UPDATE_GOLDEN=1 rewrites the golden file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/textures.h"
#include "ui/gui_draw.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"
#include "ui/ui_kit.h"

namespace {

// A panel: the shaded background and the bronze frame around its rectangle.
class FramedPanel : public UIRect {
public:
    using UIRect::UIRect;
    void Draw(FloatPair p) override {
        DrawShadedRect(p, {w, h});
        DrawPanelFrame(p.x, p.y, w, h);
    }
    const char* ClassName() const override { return "FramedPanel"; }
};

struct PanelScene {
    FramedPanel* panel = nullptr;
    InterfaceScrollList* list = nullptr;
    InterfaceScrollBar* bar = nullptr;
    UIButton* build = nullptr;
};

PanelScene BuildScene(UIRect* root) {
    PanelScene s;
    auto* backdrop = new UIImage("GUI/Back2.BMP");
    backdrop->SetRect(0, 0, 1024, 768);
    root->AddChild(backdrop);
    s.panel = new FramedPanel(200, 150, 560, 420);
    root->AddChild(s.panel);
    auto* title = new InterfaceCentreAlignedText("<#ED7>Caravanserai<#>");
    title->SetRect(280, 36, 0, 0);
    s.panel->AddChild(title);
    s.build = new UIButton("Build", CMD_BUILD_CURSOR, 46);
    s.build->SetRect(40, 70, 160, 24);
    s.build->centred = true;
    s.panel->AddChild(s.build);
    auto* speed = new UIButton("Normal speed", CMD_GAME_SPEED, 1);
    speed->SetRect(40, 110, 160, 24);
    s.panel->AddChild(speed);
    for (int i = 0; i < 4; ++i) {
        auto* tab = new UIButton("", CMD_SIDE_BAR_PAGE, 2 * i);
        tab->SetIcon(16 + 2 * i);
        tab->SetRect(30 + 64 * float(i), 170, 56, 56);
        s.panel->AddChild(tab);
    }
    auto* close = new UICloseButton();
    close->SetRect(516, 8, 36, 36);
    s.panel->AddChild(close);
    s.list = new InterfaceScrollList();
    s.list->SetRect(290, 70, 220, 240);
    for (int i = 0; i < 14; ++i) {
        auto* row = new InterfaceLeftAlignedText(
            "Row " + std::to_string(i + 1) + "  <&" + std::to_string(36 + i % 8) + ">",
            i % 3 == 0 ? UICommand{CMD_CATEGORY_HEADING, i} : UICommand{});
        row->highlighted = i == 3;
        row->highlightColour = 0xFFEFDF70u;
        s.list->AddChild(row);
    }
    s.panel->AddChild(s.list);
    s.bar = new InterfaceScrollBar(s.list);
    s.bar->SetRect(516, 70, 16, 240);
    s.panel->AddChild(s.bar);
    auto* note = new InterfaceCornerAlignedText(
        "Caravans rest here on the long road east. <#ED7>Gauge:<#> <|60>");
    note->SetRect(40, 270, 200, 120);
    s.panel->AddChild(note);
    return s;
}

class PanelFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
    }
    UiHarness ui;
};

TEST_F(PanelFrame, APanelWithButtonsAListAndIconsMatchesItsGoldenFrame) {
    BuildScene(ui.Root());
    ui.MoveMouse(int(200 + 40 + 20), int(150 + 70 + 10)); // over the Build button
    ui.Frame(2);
    const Image frame = ui.Capture();
    ASSERT_EQ(frame.width, 1024);

    const UiHarness::GoldenResult g = UiHarness::CompareGolden(frame, "panel_golden.png");
    if (g.rewritten) GTEST_SKIP() << "golden frame rewritten";
    ASSERT_TRUE(g.found) << "no golden frame panel_golden.png of this size";
    EXPECT_LT(g.mean, 1.0);
    EXPECT_LT(g.far, frame.width * frame.height / 500);
    if (HasFailure()) UiHarness::SavePng(frame, "ui_panel_frame.png");
}

TEST_F(PanelFrame, TheWheelAndTheBarScrollTheList) {
    const PanelScene s = BuildScene(ui.Root());
    // Over a row of the list: one notch toward the user moves two rows.
    ui.MoveMouse(200 + 290 + 50, 150 + 70 + 30);
    ui.Frame();
    ui.Wheel(1);
    ui.Frame();
    EXPECT_EQ(s.list->first, 2);
    ui.Wheel(-3);
    ui.Frame();
    EXPECT_EQ(s.list->first, 0);
    // Over the bar the wheel scrolls the list too.
    ui.MoveMouse(200 + 520, 150 + 100);
    ui.Frame();
    ui.Wheel(2);
    ui.Frame();
    EXPECT_EQ(s.list->first, 4);

    // Dragging the thumb to the bottom of the bar shows the last page: 14 rows, 10 shown.
    ui.MoveMouse(200 + 520, 150 + 80);
    ui.Press(1);
    ui.MoveMouse(200 + 520, 150 + 70 + 239);
    ui.Frame();
    ui.Release(1);
    EXPECT_EQ(s.list->first, 4);
    ui.MoveMouse(200 + 520, 150 + 80);
    ui.Press(1);
    ui.MoveMouse(200 + 520, 150 + 70);
    ui.Frame();
    ui.Release(1);
    EXPECT_EQ(s.list->first, 0);
    // The text rows lay out at the list's width.
    EXPECT_EQ(s.list->Children()[0]->w, 220);
}

TEST_F(PanelFrame, ScrollingTextWrapsIntoRows) {
    auto* text = new InterfaceScrollingText();
    text->SetRect(100, 100, 200, 110);
    text->text =
        "The caravan leaves at dawn and follows the dry river bed to the oasis, where "
        "the traders of the east wait with silk and spice.";
    ui.Root()->AddChild(text);
    text->Reflow();
    ASSERT_GE(text->Children().size(), 4u);
    for (const UIRect* row : text->Children())
        EXPECT_EQ(std::string(row->ClassName()), "InterfaceLeftAlignedText");
    ui.Frame();
    EXPECT_TRUE(text->Children()[0]->visible);
    EXPECT_FALSE(text->Children().back()->visible || text->Children().size() <= 5);
}

} // namespace
