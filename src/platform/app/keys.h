#pragma once
#include <cstdint>

// The key-held table. The game tests held keys by Windows virtual-key codes (the cameras' arrows and
// W A S D, Tab for fast-forward, Shift and Control as modifiers), so the table is indexed by those codes
// and the input code feeds it from SDL scancodes. Left and right Shift (and Control) also set the
// aggregate codes VK_SHIFT and VK_CONTROL, held while either side is down.

namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;   // aggregate: either Shift
inline constexpr int Control = 0x11; // aggregate: either Control
inline constexpr int Menu = 0x12;    // aggregate: either Alt
inline constexpr int Pause = 0x13;
inline constexpr int Capital = 0x14;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21; // Page Up
inline constexpr int Next = 0x22;  // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Snapshot = 0x2C;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as the characters.
inline constexpr int Numpad0 = 0x60; // .. Numpad9 = 0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70; // .. F12 = 0x7B
inline constexpr int NumLock = 0x90;
inline constexpr int Scroll = 0x91;
inline constexpr int LShift = 0xA0;
inline constexpr int RShift = 0xA1;
inline constexpr int LControl = 0xA2;
inline constexpr int RControl = 0xA3;
inline constexpr int LMenu = 0xA4;
inline constexpr int RMenu = 0xA5;
inline constexpr int OemPlus = 0xBB; // '=' '+'
inline constexpr int OemComma = 0xBC;
inline constexpr int OemMinus = 0xBD;
inline constexpr int OemPeriod = 0xBE;
inline constexpr int Oem1 = 0xBA; // ';'
inline constexpr int Oem2 = 0xBF; // '/'
inline constexpr int Oem3 = 0xC0; // '`'
inline constexpr int Oem4 = 0xDB; // '['
inline constexpr int Oem5 = 0xDC; // '\'
inline constexpr int Oem6 = 0xDD; // ']'
inline constexpr int Oem7 = 0xDE; // '\''
inline constexpr int Count = 256;
} // namespace vk

// The virtual-key code of an SDL scancode (an SDL_Scancode value), 0 when the key has none.
// Left/right modifiers give their sided codes (LShift, RControl ...), never the aggregates.
int VkFromScancode(int scancode);

// Marks a key down or up. Sided Shift, Control and Alt codes also update their aggregate code
// (held while either side is held). Codes outside 0..255 are ignored.
void SetKeyHeld(int vk, bool down);

// Feeds one SDL key event: VkFromScancode, then SetKeyHeld. Returns the virtual-key code (0: none).
int SetKeyHeldFromScancode(int scancode, bool down);

// Whether the table marks the key as down. Codes outside 0..255 are never held.
bool IsKeyHeldVk(int vk);
// The framework's name for the same query, as the game calls it.
inline bool IsKeyHeld(int vk) { return IsKeyHeldVk(vk); }
// The Windows key-state shape some callers use: negative while the key is held, else 0.
inline short GetKeyStateVk(int vk) { return IsKeyHeldVk(vk) ? short(-32768) : short(0); }

// Releases every key (on focus loss, so a key released in another window does not stay held).
void ClearKeysHeld();
