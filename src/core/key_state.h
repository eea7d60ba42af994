#pragma once
// Held keys by Windows virtual-key code. The table lives in the platform layer, fed from the real
// keyboard events by the input code; IsKeyHeld (vk) is the game's query.
#include "platform/app/keys.h"
