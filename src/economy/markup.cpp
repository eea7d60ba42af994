#include "economy/markup.h"

std::string ColourTag(uint32_t argb) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "<#";
    s += hex[(argb >> 20) & 0xF];
    s += hex[(argb >> 12) & 0xF];
    s += hex[(argb >> 4) & 0xF];
    s += '>';
    return s;
}

std::string IconTag(int icon) { return "<&" + std::to_string(icon) + ">"; }

std::string AtTag(int symbol) { return "<@" + std::to_string(symbol) + ">"; }
