// The dialog kit: focus by keys, presses and releases, the value controls, combo lists, and the
// order controls are drawn in.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/app/dialog_kit.h"

namespace {

// One call of the dialog's callback: which event it was and the id of the control it came from.
struct Event {
    int event, id;
};

// A painter that remembers the texts in the order they were drawn.
class TextPainter : public DialogPainter {
public:
    void Fill(float, float, float, float, uint32_t) override { ++fills; }
    void Text(int, const std::string& text, float, float, float, float, uint32_t, int) override {
        texts.push_back(text);
    }
    // A fixed width per character keeps the layout independent of real fonts.
    float TextWidth(int, const std::string& text) override { return 8.0f * float(text.size()); }
    std::vector<std::string> texts;
    int fills = 0;
};

// Every test starts from the same dialog with one control of each kind and an empty event list.
// Tests rely on the positions, the order of adding and the ids below, so moving a control means
// recalculating the clicks.
class DialogKit : public ::testing::Test {
protected:
    void SetUp() override {
        // An origin away from zero makes a mix-up of screen and dialog coordinates show: Click
        // adds it, while direct mouse calls must include it themselves.
        dialog.SetLocation(100, 50);
        dialog.EnableKeyboardInput(true);
        dialog.SetCallback([this](int event, int id, CDialog&) { events.push_back({event, id}); });
        dialog.AddStatic(-1, "Label", 10, 5, 100, 20);
        dialog.AddButton(1, "OK", 10, 30, 60, 30);
        dialog.AddButton(2, "Cancel", 80, 30, 60, 30);
        dialog.AddCheckBox(3, "Music", 10, 70, 200, 16);
        // The 7 here and in the next line is the group the two buttons share, not the id of the
        // combo box.
        dialog.AddRadioButton(4, 7, "Windowed", 10, 90, 200, 16, true);
        dialog.AddRadioButton(5, 7, "Full Screen", 10, 110, 200, 16);
        dialog.AddSlider(6, 10, 130, 200, 16, 0, 10000, 5000);
        // Room for two rows of 21, fewer than the three items, so the list has to scroll.
        dialog.AddComboBox(7, 10, 160, 200, 23).dropHeight = 2 * 21;
        // The data is worked out from the count before the item is added: 0, 10 and 20. The second
        // "Tiny" is offered with 30 but not taken.
        for (const char* item : {"Tiny", "Small", "Medium", "Tiny"})
            dialog.AddItem(7, item, intptr_t(dialog.Control(7)->items.size()) * 10);
    }
    // Pointer positions relative to the dialog.
    void Click(float x, float y) {
        dialog.MouseDown(100 + x, 50 + y);
        dialog.MouseUp(100 + x, 50 + y);
    }

    CDialog dialog;
    std::vector<Event> events;
};

TEST_F(DialogKit, TabAndArrowsMoveFocusPastLabelsAndDisabledControls) {
    dialog.SetEnabled(2, false);
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) {
        dialog.KeyDown(SDLK_TAB, false);
        order.push_back(dialog.FocusedId());
    }
    // Nothing has focus at first, so the first Tab lands on 1. The label and the disabled 2 are
    // passed over, and the seventh press wraps from 7 back to 1.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 5, 6, 7, 1}));
    // The second argument stands for Shift and reverses the direction, here wrapping from 1 to 7.
    dialog.KeyDown(SDLK_TAB, true);
    EXPECT_EQ(dialog.FocusedId(), 7);
    dialog.KeyDown(SDLK_UP, false);
    EXPECT_EQ(dialog.FocusedId(), 6);
    dialog.KeyDown(SDLK_DOWN, false);
    EXPECT_EQ(dialog.FocusedId(), 7);
}

TEST_F(DialogKit, AButtonFiresOnlyWhenReleasedWhereItWasPressed) {
    Click(20, 40);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, EVENT_BUTTON_CLICKED);
    EXPECT_EQ(events[0].id, 1);
    // Less the dialog's origin this is (20, 40) inside OK, and the release is (90, 40) inside
    // Cancel. Neither button may fire.
    dialog.MouseDown(120, 90); // on OK
    dialog.MouseUp(190, 90);   // released on Cancel
    EXPECT_EQ(events.size(), 1u);
    dialog.SetEnabled(1, false);
    Click(20, 40);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(DialogKit, CheckBoxesAndRadioGroups) {
    Click(15, 75);
    EXPECT_TRUE(dialog.IsChecked(3));
    dialog.FocusControl(3);
    dialog.KeyDown(SDLK_SPACE, false);
    EXPECT_FALSE(dialog.IsChecked(3));
    Click(15, 115);
    EXPECT_TRUE(dialog.IsChecked(5));
    EXPECT_FALSE(dialog.IsChecked(4));
    Click(15, 115); // already chosen: no second event
    const std::vector<int> ids = [&] {
        std::vector<int> v;
        for (const Event& e : events) v.push_back(e.id);
        return v;
    }();
    // Two events from the check box, one by click and one by Space, then one from the radio
    // button.
    EXPECT_EQ(ids, (std::vector<int>{3, 3, 5}));
    dialog.SetChecked(4, true); // setters report nothing
    EXPECT_FALSE(dialog.IsChecked(5));
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(DialogKit, SlidersFollowThePointerAndTheArrowKeys) {
    // The track runs from x = 10 for 200 pixels over 0 to 10000. Its left end gives 0, and x = 160
    // gives 150 / 200 of the range, 7500.
    dialog.MouseDown(100 + 10, 50 + 135);
    EXPECT_EQ(dialog.SliderValue(6), 0);
    dialog.MouseMove(100 + 160, 50 + 135);
    EXPECT_EQ(dialog.SliderValue(6), 7500);
    dialog.MouseMove(100 + 400, 50 + 300); // dragged beyond the end: clamped
    dialog.MouseUp(100 + 400, 50 + 300);
    EXPECT_EQ(dialog.SliderValue(6), 10000);
    // The press on the slider also gave it focus, so the key reaches it. One key press moves it by
    // 500.
    dialog.KeyDown(SDLK_LEFT, false);
    EXPECT_EQ(dialog.SliderValue(6), 9500);
    EXPECT_EQ(events.back().event, EVENT_SLIDER_VALUE_CHANGED);
    // The press, the two moves and the key each changed the value. The release changed nothing and
    // reports nothing.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(DialogKit, ComboBoxesOpenChooseAndScroll) {
    DialogControl& combo = *dialog.Control(7);
    EXPECT_EQ(combo.items.size(), 3u); // "Tiny" is not listed twice
    EXPECT_EQ(dialog.SelectedIndex(7), 0);
    Click(20, 170);
    ASSERT_TRUE(combo.open);
    // The list hangs below the box, whose lower edge is 160 + 23 = 183. Its second row covers 204
    // to 225, and 209 falls inside.
    Click(20, 183 + 21 + 5); // the second row
    EXPECT_FALSE(combo.open);
    EXPECT_EQ(dialog.SelectedData(7), 10);
    EXPECT_EQ(events.back().event, EVENT_COMBOBOX_SELECTION_CHANGED);
    // Keys: open, move down past the list's window, choose.
    dialog.KeyDown(SDLK_RETURN, false);
    dialog.KeyDown(SDLK_DOWN, false);
    // Down goes from index 1 to 2, the third row. The window shows two, so it scrolls by one to
    // keep that row visible.
    EXPECT_EQ(combo.scroll, 1);
    dialog.KeyDown(SDLK_RETURN, false);
    EXPECT_EQ(dialog.SelectedIndex(7), 2);
    // A click outside an open list only closes it.
    Click(20, 170);
    Click(20, 40);
    EXPECT_FALSE(combo.open);
    // The click landed on OK, but the open list took it: a button event would be last here if it
    // had gone through.
    EXPECT_EQ(events.back().event, EVENT_COMBOBOX_SELECTION_CHANGED);
    dialog.SelectItemByData(7, 0);
    EXPECT_EQ(dialog.SelectedIndex(7), 0);
    dialog.RemoveAllItems(7);
    // An emptied list answers 0, which is also the data of "Tiny", so 0 alone doesn't prove that
    // something is selected.
    EXPECT_EQ(dialog.SelectedData(7), 0);
}

TEST_F(DialogKit, SdlEventsAreTakenAndTheFocusedControlIsDrawnLast) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_TAB;
    EXPECT_TRUE(dialog.MsgProc(key));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The return value tells whether the dialog used the event. Quit is left to the caller, and
    // the focus set by Tab stays.
    EXPECT_FALSE(dialog.MsgProc(quit));
    EXPECT_EQ(dialog.FocusedId(), 1);
    TextPainter painter;
    dialog.OnRender(painter, 0.0f);
    ASSERT_FALSE(painter.texts.empty());
    // OK was added second, so it comes last only because Tab focused it. Label keeps its place at
    // the front.
    EXPECT_EQ(painter.texts.back(), "OK");
    EXPECT_EQ(painter.texts.front(), "Label");
}

} // namespace
