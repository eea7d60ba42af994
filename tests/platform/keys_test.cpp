/*
 * Checks how SDL scancodes become virtual-key codes, and how the held state set through either
 * kind of code reads back through IsKeyHeld and GetKeyStateVk. That state is shared and outlives a
 * test, so the tests that set keys start with ClearKeysHeld.
 */
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "platform/app/keys.h"

namespace {

TEST(Keys, ScancodesMapToVirtualKeys) {
    struct Case {
        int scancode, vk;
    } cases[] = {
        {SDL_SCANCODE_A, 'A'},
        {SDL_SCANCODE_W, 'W'},
        {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_LEFT, vk::Left},
        {SDL_SCANCODE_UP, vk::Up},
        {SDL_SCANCODE_TAB, vk::Tab},
        {SDL_SCANCODE_F1, vk::F1},
        {SDL_SCANCODE_F12, vk::F1 + 11},
        {SDL_SCANCODE_KP_0, vk::Numpad0},
        {SDL_SCANCODE_KP_9, vk::Numpad0 + 9},
        {SDL_SCANCODE_LSHIFT, vk::LShift},
        {SDL_SCANCODE_RCTRL, vk::RControl},
        {SDL_SCANCODE_EQUALS, vk::OemPlus},
        {SDL_SCANCODE_MINUS, vk::OemMinus},
        {SDL_SCANCODE_UNKNOWN, 0},
        {9999, 0},
        {-3, 0},
    };
    // Codes with no key behind them, here unknown, 9999 and -3, must give 0 rather than index
    // outside a table.
    for (const auto& c : cases)
        EXPECT_EQ(VkFromScancode(c.scancode), c.vk) << "scancode " << c.scancode;
}

TEST(Keys, AggregateModifiersHoldWhileEitherSideIsDown) {
    ClearKeysHeld();
    SetKeyHeldFromScancode(SDL_SCANCODE_LSHIFT, true);
    SetKeyHeldFromScancode(SDL_SCANCODE_RSHIFT, true);
    EXPECT_TRUE(IsKeyHeld(vk::Shift));
    SetKeyHeldFromScancode(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(IsKeyHeld(vk::Shift)); // the right one is still down
    SetKeyHeldFromScancode(SDL_SCANCODE_RSHIFT, false);
    EXPECT_FALSE(IsKeyHeld(vk::Shift));

    // Set by virtual key this time: the right side alone must raise Control too.
    SetKeyHeld(vk::RControl, true);
    EXPECT_TRUE(IsKeyHeld(vk::Control));
    // As in Win32's GetKeyState, a held key reads as negative because the high bit marks it as
    // down.
    EXPECT_LT(GetKeyStateVk(vk::Control), 0);
    EXPECT_FALSE(IsKeyHeld(vk::Shift));

    SetKeyHeldFromScancode(SDL_SCANCODE_D, true);
    EXPECT_TRUE(IsKeyHeld('D'));
    ClearKeysHeld();
    EXPECT_FALSE(IsKeyHeld('D'));
    EXPECT_FALSE(IsKeyHeld(vk::Control));
}

TEST(Keys, OutOfRangeCodesAreNeverHeld) {
    ClearKeysHeld();
    // -1 and 256 lie just outside the byte range 0 to 255, so both writes must be dropped.
    SetKeyHeld(-1, true);
    SetKeyHeld(256, true);
    EXPECT_FALSE(IsKeyHeld(-1));
    EXPECT_FALSE(IsKeyHeld(256));
    EXPECT_EQ(GetKeyStateVk(1000), 0);
}

} // namespace
