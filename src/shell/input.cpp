/*
 * Takes SDL events and turns them into start-up skips, pointer state, UI clicks and InputEvent
 * records. TranslateWindowEvent is the way in: it keeps the held-key table, offers the event to an
 * open options dialog and then passes it to MarkStartupSkip or WindowEventToInput, depending on
 * AppState. Motion and buttons update the shared pointer state, and buttons also go straight to
 * the UI root. Keys and wheel steps travel through InputCallback, which is null until start-up
 * installs a handler.
 */
#include "shell/input.h"

#include <SDL.h>

#include <cmath>

#include "platform/app/keys.h"
#include "shell/options_dialogs.h"
#include "shell/startup.h"
#include "sound/sound_bank.h"
#include "ui/ui_root.h"

int MouseButtonState = 0;
int WheelRemainder = 0;
InputCallbackFn InputCallback = nullptr;

namespace {

constexpr int kWheelNotch = 120;

// The same bits as in MouseButtonState. Other buttons give 0, which both callers take as no input
// at all.
int ButtonBit(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_RIGHT: return 4;
        default: return 0;
    }
}

int ScaleToVirtual(int pixels) {
    // At scale 1 the pixel value passes through untouched. Otherwise the cast drops the fraction
    // toward zero: 101 pixels at a scale of 1.5 give 151.
    if (UIScale == 1.0f) return pixels;
    return static_cast<int>(static_cast<float>(pixels) * UIScale);
}

// InputCallback must be set: WindowEventToInput returns early when it is null. The record lives on
// the stack for the length of the call, so a handler has to copy whatever it wants to keep.
void Send(int kind, int value, int key) {
    const InputEvent event{kind, value, key};
    InputCallback(&event);
}

// The wheel in 120ths of a notch, positive away from the user.
int WheelDelta(const SDL_MouseWheelEvent& wheel) {
    // The whole-step y stands in when the precise value is zero, and a flipped wheel is turned
    // back so that away stays positive. A quarter of a notch gives 30.
    float notches = wheel.preciseY;
    if (notches == 0.0f && wheel.y != 0) notches = static_cast<float>(wheel.y);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    return static_cast<int>(std::lround(notches * kWheelNotch));
}

} // namespace

int VirtualKeyToKeyCode(int vk) {
    // Letters, digits and function keys run without gaps in both numberings, so an offset is
    // enough: 'C' gives 17 + 2 = 19.
    if (vk >= 'A' && vk <= 'Z') return KEY_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return KEY_0 + (vk - '0');
    // A name before :: is looked up among namespaces and types, so the parameter vk does not hide
    // the namespace vk here.
    if (vk >= vk::F1 && vk < vk::F1 + 12) return KEY_F1 + (vk - vk::F1);
    switch (vk) {
        case vk::Escape: return KEY_ESCAPE;
        case vk::Right: return KEY_RIGHT;
        case vk::Left: return KEY_LEFT;
        case vk::Up: return KEY_UP;
        case vk::Down: return KEY_DOWN;
        case vk::Return: return KEY_ENTER;
        case vk::Tab: return KEY_TAB;
        case vk::Prior: return KEY_PAGEUP;
        case vk::Next: return KEY_PAGEDOWN;
        case 61:          // the "=" character's code, as older tables gave it
        case vk::OemPlus: // the "=" key of the keyboard
            return KEY_EQUALS;
        case vk::Insert: return KEY_INSERT;
        case vk::Space: return KEY_SPACE;
        case vk::RControl: return KEY_RCONTROL;
        case vk::LControl: return KEY_LCONTROL;
        default: return KEY_NONE;
    }
}

// Releases and pointer motion do not count, so neither cuts a start-up picture short.
void MarkStartupSkip(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEWHEEL: MarkStartupSkipInput(); break;
        case SDL_MOUSEBUTTONDOWN:
            if (ButtonBit(event.button.button) != 0) MarkStartupSkipInput();
            break;
        default: break;
    }
}

void WindowEventToInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            const Uint32 state = event.motion.state;
            // Rebuilt in full from the event, so a button whose release was not delivered is
            // corrected by the next motion.
            MouseButtonState = ((state & SDL_BUTTON_LMASK) ? 1 : 0) |
                               ((state & SDL_BUTTON_MMASK) ? 2 : 0) |
                               ((state & SDL_BUTTON_RMASK) ? 4 : 0);
            MousePosition = {ScaleToVirtual(event.motion.x), ScaleToVirtual(event.motion.y)};
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = ButtonBit(event.button.button);
            if (bit == 0) return;
            // The press's own position, signed, so a release outside the window
            // stays outside instead of wrapping to a huge coordinate.
            MousePosition = {ScaleToVirtual(event.button.x), ScaleToVirtual(event.button.y)};
            UIRoot* root = GetUIRoot();
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // The bit changes before the root is told, so code reading MouseButtonState during
                // the click sees the new state.
                MouseButtonState |= bit;
                if (root) root->OnMouseDown(bit, MousePosition.x, MousePosition.y);
            } else {
                MouseButtonState &= ~bit;
                if (root) root->OnMouseUp(bit, MousePosition.x, MousePosition.y);
            }
            return;
        }
        default: break;
    }

    // The pointer handling above works without a handler; keys and wheel steps are dropped until
    // there is one.
    if (!InputCallback) return;

    switch (event.type) {
        case SDL_KEYDOWN:
            // Auto-repeat is dropped: a key held down sends one press, and continuous actions read
            // the held-key table instead.
            if (event.key.repeat == 0)
                Send(INPUT_KEY_PRESSED, 0,
                     VirtualKeyToKeyCode(VkFromScancode(event.key.keysym.scancode)));
            break;
        case SDL_KEYUP:
            Send(INPUT_KEY_RELEASED, 0,
                 VirtualKeyToKeyCode(VkFromScancode(event.key.keysym.scancode)));
            break;
        case SDL_MOUSEWHEEL:
            // Parts of a notch carry over between events: four events of 30 make one step, while a
            // single 250 sends two and keeps 10. The remainder is signed, so turning back first
            // uses up what was left.
            WheelRemainder += WheelDelta(event.wheel);
            while (WheelRemainder >= kWheelNotch) {
                WheelRemainder -= kWheelNotch;
                Send(INPUT_WHEEL, WHEEL_AWAY, 0);
            }
            while (WheelRemainder <= -kWheelNotch) {
                WheelRemainder += kWheelNotch;
                Send(INPUT_WHEEL, WHEEL_TOWARD, 0);
            }
            break;
        default: break;
    }
}

void ResetInputState() {
    MousePosition = {0, 0};
    MouseButtonState = 0;
    WheelRemainder = 0;
    InputCallback = nullptr;
}

void TranslateWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        if (CSoundBank* bank = GetSoundBank()) bank->OnFocus();
    }
    // A key let go is always recorded, so nothing stays held behind an open dialog.
    if (event.type == SDL_KEYUP) SetKeyHeldFromScancode(event.key.keysym.scancode, false);
    // An open options dialog takes every input message.
    if (!OptionDialogsMsgProc(event)) return;
    // Held keys (camera pan, fast-forward, modifiers) are read as state by their users.
    if (event.type == SDL_KEYDOWN) SetKeyHeldFromScancode(event.key.keysym.scancode, true);
    if (AppState < 7)
        MarkStartupSkip(event);
    else
        WindowEventToInput(event);
}
