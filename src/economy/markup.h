#pragma once
// Inline markup of the game's texts: colours and icons.

#include <cstdint>
#include <string>

// "<#RGB>" from the high nibble of each colour channel of a packed ARGB colour.
std::string ColourTag(uint32_t argb);
// "<&n>": the inline 22-pixel icon n.
std::string IconTag(int icon);
// "<" 0xA3 "n>": the inline 32-pixel icon n.
std::string PoundIconTag(int icon);
// "<@n>": font symbol n (a FontSymbolId).
std::string AtTag(int symbol);
