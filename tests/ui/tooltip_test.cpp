// Tooltips: when they show, switch and hide over frames; their texts by kind; where the box goes
// near the screen's edges; and the popup menu's box, which follows the same rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/hazard.h"
#include "economy/town.h"
#include "render/render_map.h"
#include "ui/item_ref.h"
#include "missions/tech_tree.h"
#include "ui/popup_menu.h"
#include "ui/tooltip.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"

namespace {

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false); // no test of this fixture looks at pixels
        a = AddButton(400, 300, TOOLTIP_GAME_SPEED, 1);
        b = AddButton(560, 300, TOOLTIP_GAME_SPEED, 2);
        // The town view without a town: the ground under the pointer offers nothing.
        ui.game->viewMode = VIEW_LOCATION;
        ui.MoveMouse(800, 600);
        ui.Frame(2);
    }
    UIButton* AddButton(float x, float y, TooltipKind kind, int value) {
        auto* button = new UIButton("tip", CMD_VIEW_LOCATION, 0);
        button->SetRect(x, y, 150, 30);
        button->SetTooltip(kind, value);
        return ui.Root()->AddChild(button);
    }
    UiHarness ui;
    UIButton* a = nullptr;
    UIButton* b = nullptr;
};

} // namespace

TEST_F(TooltipTest, ShowsOnTheSecondUpdateSwitchesAndHidesOnTheFirst) {
    TooltipTracker& t = ui.hud->tooltip;
    ui.MoveMouse(450, 310);
    // Frame 1 finds the hover (after the tracker's update); frame 2 takes the subject; frame 3
    // has held it for a frame: shown.
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i) {
        ui.Frame();
        shown.push_back(t.shown);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(t.GetSubject(), (TooltipSubject{TOOLTIP_GAME_SPEED, 1}));
    ui.Frame(); // the text is built at the first draw of a shown subject
    EXPECT_EQ(t.text, "<#ED7>Slow Time<#>\nKeystroke: 1");

    // Onto the next button: the frame after the new hover switches, staying shown.
    ui.MoveMouse(600, 310);
    ui.Frame(2);
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(t.GetSubject(), (TooltipSubject{TOOLTIP_GAME_SPEED, 2}));

    // Off every subject: hidden at the first update that sees nothing offered.
    ui.MoveMouse(800, 600);
    ui.Frame(2);
    EXPECT_FALSE(t.shown);
    EXPECT_EQ(t.GetSubject(), TooltipSubject{});
}

TEST_F(TooltipTest, TextsByKind) {
    TechTree* tree = GetTechTree();
    ASSERT_NE(tree, nullptr);
    tree->resetsLeft = 2;
    struct Case {
        int kind, value;
        std::string expected;
    };
    const Case cases[] = {
        {TOOLTIP_BUILDING_CATEGORY, 0, "HOUSING"},
        {TOOLTIP_BUILDING_CATEGORY, 10, "CRIME"},
        {TOOLTIP_BUILDING_CATEGORY, 11, ""},
        {TOOLTIP_HAZARD_LEVEL, 6 + 256 * 4, "Water <#2F0>GREAT<#>"},
        {TOOLTIP_HAZARD_LEVEL, 0 + 256 * 5, "Food <#666>N/A<#>"},
        {TOOLTIP_BUILD_ITEM_LOCKED, 3, "<#888> <@14> Unavailable <#>"},
        {TOOLTIP_EXPERIENCE, 0, "Modifier to Building XP Gain\ndue to Popularity rating."},
        {TOOLTIP_GAME_SPEED, 0, "<#ED7>Pause<#>\nKeystroke: P"},
        {TOOLTIP_GAME_SPEED, 4, ""},
        {TOOLTIP_TECH_RESET, 0,
         "<#ED7>Reset Upgrades and Reclaim Points<#>\n\nN.B. Only 2 Resets Available\n\n"
         "<i1>Complete missions to Earn Resets.<i0>"},
        {TOOLTIP_NO_NOBLES_CITIZENS, 0, "Can't Attract new Nobles\nNeed more Citizens!"},
        {TOOLTIP_CLOSE_BUTTON, -1, "Close Panel\n\r<#888>(Right-Click Anywhere <&11>)<#>"},
        // Kinds about a town say nothing while no town is viewed.
        {TOOLTIP_BUILDING, 0, ""},
        {TOOLTIP_HAZARD_LIGHT, 2, ""},
        {TOOLTIP_BUILD_ITEM, 3, ""},
        {TOOLTIP_CAMELS_CONTROL, 0, ""},
        {TOOLTIP_CARAVAN_ROW, 0, ""},
        {40, 7, "I am tooltip\nnumber 40\nid 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TooltipText({TooltipKind(c.kind), c.value}), c.expected)
            << c.kind << "/" << c.value;

    tree->resetsLeft = 0;
    EXPECT_NE(TooltipText({TOOLTIP_TECH_RESET, 0}).find("<#F00>No Resets Left!<#>"),
              std::string::npos);
    tree->resetsLeft = 1;
    EXPECT_NE(TooltipText({TOOLTIP_TECH_RESET, 0}).find("Only 1 Reset Available"),
              std::string::npos);
}

TEST_F(TooltipTest, TownTextsWhileTheTownIsViewed) {
    GetRenderMap()->SetSize(6, 6);
    auto* town = new Town;
    town->Owner = 0;
    town->Name = "Qasr";
    town->EfficiencyReport = "All well";
    town->SoldierWorkers = 7;
    town->GuardsLent = 3;
    GetRenderMap()->AddLocation(town, LOC_TOWN, 8);
    ui.game->currentTown = 0;
    ui.game->selectedCell = 8;
    ASSERT_EQ(ui.game->GetViewedTown(), town);
    const Hazard* water = town->GetHazard(HZ_Water);
    ASSERT_NE(water, nullptr);
    struct Case {
        int kind, value;
        std::string expected;
    };
    const Case cases[] = {
        {TOOLTIP_HAZARD_LIGHT, HZ_Water, "Water " + water->TooltipText(*town)},
        {TOOLTIP_EFFICIENCY, 0, "<#ED7>Efficiency Status<#>\n\rAll well"},
        {TOOLTIP_CARAVAN_GUARDS, 0, "Assign Guards to this Caravan\nGuards Available: 4"},
        {TOOLTIP_BUILDING, 99, ""}, // no such building
    };
    for (const Case& c : cases)
        EXPECT_EQ(TooltipText({TooltipKind(c.kind), c.value}), c.expected)
            << c.kind << "/" << c.value;
    // A build item names itself and offers the fast build unless it is locked.
    const std::string barred = TooltipText({TOOLTIP_BUILD_ITEM_BARRED, 3});
    EXPECT_EQ(barred.rfind("<#888> <@14> Unavailable<#>\n\r", 0), 0u) << barred;
    EXPECT_NE(barred.find(ItemRef::Name(3)), std::string::npos) << barred;
    EXPECT_EQ(TooltipText({TOOLTIP_BUILD_ITEM, 3}).find("Fast-Build") == std::string::npos,
              IsBuildingLocked(3));
}

TEST_F(TooltipTest, PriceSurveyWithNoKnownMarketSaysSo) {
    // A fresh game knows no market: no "$-1".
    EXPECT_EQ(PriceSurveyRange(3), (std::pair<float, float>{-1.0f, -1.0f}));
    const std::string text = TooltipText({TOOLTIP_WORLD_BAR_GOOD, 3});
    EXPECT_EQ(text.find("$-1"), std::string::npos) << text;
    EXPECT_NE(text.find("No market known"), std::string::npos) << text;
}

TEST(TooltipPlacement, KeptOnScreenAtTheRightAndBottom) {
    const float W = 1024, H = 768, aspect = W / H;
    // Text bounds as measured at T = pointer + (48/H + 0.01, 48/H - 0.01), 0.4 wide, 0.2 high.
    auto bounds = [&](FloatPair p) {
        const float tx = p.x + 48 / H + 0.01f, ty = p.y + 48 / H - 0.01f;
        return TooltipBox{tx, ty - 0.2f, tx + 0.4f, ty};
    };
    struct Case {
        const char* what;
        FloatPair pointer;
    };
    for (const Case c : {Case{"middle", {0, 0}}, Case{"right edge", {aspect - 0.05f, 0}},
                         Case{"bottom", {0, -0.95f}}, Case{"corner", {aspect - 0.01f, -0.99f}}}) {
        const TooltipPlacement place = PlaceTooltip(c.pointer, bounds(c.pointer), W, H);
        EXPECT_LE(place.box.x1, aspect + 1e-5f) << c.what;
        EXPECT_GE(place.box.y0, -1.0f - 1e-5f) << c.what;
        EXPECT_NEAR(place.box.x1 - place.box.x0, 0.43f, 1e-5f) << c.what;
        EXPECT_NEAR(place.box.y1 - place.box.y0, 0.22f, 1e-5f) << c.what;
    }
    // In the middle the box hangs below the pointer by a line and a bit.
    const TooltipPlacement mid = PlaceTooltip({0, 0}, bounds({0, 0}), W, H);
    EXPECT_NEAR(mid.box.y1, 48 / H - 0.01f + 0.01f - 44 / H - 0.05f, 1e-5f);
    // Near the bottom its lower edge rests on the screen's edge.
    EXPECT_NEAR(PlaceTooltip({0, -0.95f}, bounds({0, -0.95f}), W, H).box.y0, -1.0f, 1e-5f);
}

TEST(PopupPlacement, TheWholeBoxStaysOnScreen) {
    const float W = 1024, H = 768, aspect = W / H, pad = 4 / H;
    auto bounds = [](FloatPair p) {
        return TooltipBox{p.x + 0.01f, p.y - 0.31f, p.x + 0.51f, p.y - 0.01f};
    };
    struct Case {
        const char* what;
        FloatPair pointer;
    };
    for (const Case c :
         {Case{"middle", {0, 0.5f}}, Case{"right edge", {aspect - 0.2f, 0.5f}},
          Case{"at the edge", {aspect - 0.001f, 0.5f}}, Case{"bottom", {0, -0.8f}}}) {
        const PopupPlacement place = PlacePopup(c.pointer, bounds(c.pointer), W, H);
        EXPECT_LE(place.box.x1, aspect + 1e-5f) << c.what;
        EXPECT_NEAR(place.box.x1 - place.box.x0, 0.5f + 2 * pad, 1e-5f) << c.what;
        // The text keeps its place inside the box.
        EXPECT_NEAR(place.text.x - place.box.x0, pad, 1e-5f) << c.what;
    }
    // In the middle the box is the text bounds moved 22 pixels right and widened by 2 pixels.
    const PopupPlacement mid = PlacePopup({0, 0.5f}, bounds({0, 0.5f}), W, H);
    EXPECT_NEAR(mid.box.x0, 0.01f + 44 / H - pad, 1e-5f);
    // Near the bottom the box sits on the bottom edge.
    EXPECT_NEAR(PlacePopup({0, -0.8f}, bounds({0, -0.8f}), W, H).box.y0 + pad, -1.0f, 1e-5f);
}
