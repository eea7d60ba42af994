/*
 * Feeds hand-made SDL events to WindowEventToInput and checks what comes out. Wheel and key events
 * leave through InputCallback, which the fixture points at a recorder, while pointer events change
 * only the global mouse position and button state. Wheel movement is gathered in WheelRemainder
 * until it fills a step, so the result of one message depends on those before it. The last test
 * sends events to MarkStartupSkip instead and reads the StartupSkip flag.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/app/keys.h"
#include "shell/input.h"
#include "shell/ui_scale.h"
#include "shell/startup.h"

namespace {

std::vector<InputEvent> g_events;
// Copies the event, so a test can look at it after the callback has returned.
void Record(const InputEvent* e) { g_events.push_back(*e); }

SDL_Event Wheel(float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = preciseY;
    // The cast cuts towards zero, so a third of a notch has y 0 and only preciseY carries the
    // movement.
    e.wheel.y = static_cast<Sint32>(preciseY);
    e.wheel.direction = direction;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    // The key symbol stays zero from the initialiser, so a key code can only come from the
    // scancode.
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Button(Uint32 type, Uint8 button, Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(Sint32 x, Sint32 y, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input state, UI scale and startup state are globals. They are reset before and after a
        // test, so that a scale of 1.25 or a leftover wheel remainder does not reach the next one.
        ResetInputState();
        ResetUIScale();
        ResetStartup();
        g_events.clear();
        InputCallback = Record;
    }
    void TearDown() override {
        ResetInputState();
        ResetUIScale();
        ResetStartup();
    }
};

TEST_F(InputTest, WheelStepsAndRemainders) {
    // One notch away from the user gives exactly one step of value 2.
    WindowEventToInput(Wheel(1.0f));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].kind, INPUT_WHEEL);
    EXPECT_EQ(g_events[0].value, WHEEL_AWAY);
    EXPECT_EQ(g_events[0].key, 0);

    // A fine wheel of 40 units a message steps on every third message.
    g_events.clear();
    // A full notch counts 120 units, so this message is worth 40. Two of them towards the user
    // leave -80, and the third reaches -120, which gives one step and leaves 0.
    const float third = 40.0f / 120.0f;
    WindowEventToInput(Wheel(-third));
    WindowEventToInput(Wheel(-third));
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(WheelRemainder, -80);
    WindowEventToInput(Wheel(-third));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].value, WHEEL_TOWARD);
    EXPECT_EQ(WheelRemainder, 0);

    // A reversed movement first cancels what remains.
    g_events.clear();
    WindowEventToInput(Wheel(third));  // +40
    WindowEventToInput(Wheel(-third)); // back to 0
    WindowEventToInput(Wheel(-third)); // -40
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(WheelRemainder, -40);

    // Several notches in one message give several steps; a flipped wheel turns round.
    g_events.clear();
    // Drops the -40 left from above, so three notches make exactly 360 units and leave nothing
    // over.
    WheelRemainder = 0;
    WindowEventToInput(Wheel(3.0f, SDL_MOUSEWHEEL_FLIPPED));
    ASSERT_EQ(g_events.size(), 3u);
    for (const InputEvent& e : g_events) EXPECT_EQ(e.value, WHEEL_TOWARD);
}

TEST_F(InputTest, KeyRepeatsDroppedReleasesAlwaysSent) {
    WindowEventToInput(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
    WindowEventToInput(Key(SDL_KEYDOWN, SDL_SCANCODE_P, 1));
    WindowEventToInput(Key(SDL_KEYDOWN, SDL_SCANCODE_P, 1));
    WindowEventToInput(Key(SDL_KEYUP, SDL_SCANCODE_P));
    WindowEventToInput(Key(SDL_KEYUP, SDL_SCANCODE_P));
    // One press and two releases: the two repeats are dropped, but the second release arrives
    // although no press came before it.
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].kind, INPUT_KEY_PRESSED);
    EXPECT_EQ(g_events[0].key, KeyLetter('P'));
    EXPECT_EQ(g_events[1].kind, INPUT_KEY_RELEASED);
    EXPECT_EQ(g_events[2].kind, INPUT_KEY_RELEASED);
}

TEST_F(InputTest, KeyCodesFromScancodes) {
    struct {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},
        {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_UP, KEY_UP},
        {SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDL_SCANCODE_RETURN, KEY_ENTER},
        {SDL_SCANCODE_TAB, KEY_TAB},
        {SDL_SCANCODE_PAGEUP, 15},
        {SDL_SCANCODE_PAGEDOWN, 16},
        {SDL_SCANCODE_A, 17},
        {SDL_SCANCODE_Z, 42},
        {SDL_SCANCODE_0, 43},
        {SDL_SCANCODE_1, 44},
        {SDL_SCANCODE_9, 52},
        {SDL_SCANCODE_EQUALS, 53},
        {SDL_SCANCODE_INSERT, 54},
        {SDL_SCANCODE_SPACE, 55},
        {SDL_SCANCODE_F1, 56},
        {SDL_SCANCODE_F12, 67},
        {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
        {SDL_SCANCODE_LCTRL, KEY_LCONTROL},
        {SDL_SCANCODE_KP_1, 0},
        {SDL_SCANCODE_LSHIFT, 0},
        {SDL_SCANCODE_GRAVE, 0},
    };
    // Letters take 17 to 42, digits 43 to 52 starting with 0, and F1 to F12 take 56 to 67. SDL
    // orders its digit scancodes 1 to 9 and then 0, so one offset cannot serve them all. A key
    // without a code still sends its event, with key 0.
    for (const auto& c : cases) {
        g_events.clear();
        WindowEventToInput(Key(SDL_KEYDOWN, c.scancode));
        ASSERT_EQ(g_events.size(), 1u) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(g_events[0].key, c.code) << SDL_GetScancodeName(c.scancode);
    }
    // The bare table: the aggregate Control code itself has no KeyCode.
    EXPECT_EQ(VirtualKeyToKeyCode(vk::Control), 0);
    EXPECT_EQ(VirtualKeyToKeyCode(61), KEY_EQUALS);
}

TEST_F(InputTest, PointerStateScaledAndFromTheButtonEvent) {
    UIScale = 1.25f;
    WindowEventToInput(Motion(100, 100, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK));
    EXPECT_EQ(MousePosition.x, 125);
    EXPECT_EQ(MousePosition.y, 125);
    // The bits are 1 for left, 2 for middle and 4 for right. A motion event brings the whole mask,
    // a button press adds its own bit and a release takes it away.
    EXPECT_EQ(MouseButtonState, 1 | 4);

    // Presses and releases carry their own position; outside the window it stays negative.
    WindowEventToInput(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 40, 8));
    // The event's 40 and 8 times 1.25 give 50 and 10, replacing the 125 left by the motion.
    EXPECT_EQ(MousePosition.x, 50);
    EXPECT_EQ(MousePosition.y, 10);
    EXPECT_EQ(MouseButtonState, 1 | 2 | 4);
    WindowEventToInput(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -8, -16));
    EXPECT_EQ(MousePosition.x, -10);
    EXPECT_EQ(MousePosition.y, -20);
    EXPECT_EQ(MouseButtonState, 2 | 4);
    // Pointer events never reach the game's key handler.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(InputTest, NoCallbackNoEvents) {
    // With no callback set, key and wheel events must pass through without a call on the null
    // pointer.
    InputCallback = nullptr;
    WindowEventToInput(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    WindowEventToInput(Wheel(1.0f));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(InputTest, StartupSkipTakesKeysButtonsAndWheel) {
    struct {
        SDL_Event event;
        bool skips;
    } cases[] = {
        {Key(SDL_KEYDOWN, SDL_SCANCODE_A), true},
        {Key(SDL_KEYUP, SDL_SCANCODE_A), false},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1), true},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), true},
        {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1), true},
        {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1), false},
        {Wheel(1.0f), true},
        {Motion(5, 5, 0), false},
    };
    for (const auto& c : cases) {
        // The skip flag stays set once raised, so without this reset a release or motion row would
        // still read true from the row before.
        ResetStartup();
        MarkStartupSkip(c.event);
        EXPECT_EQ(StartupSkip, c.skips) << c.event.type;
    }
}

} // namespace
