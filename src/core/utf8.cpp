#include "core/utf8.h"

uint32_t Utf8NextChar(const char*& cursor) {
    const unsigned char lead = static_cast<unsigned char>(*cursor);
    if (lead == 0) return 0;
    ++cursor;
    if (lead < 0x80) return lead;
    int follow = 0;
    uint32_t code = 0;
    if ((lead & 0xF0) == 0xF0) {
        follow = 3;
        code = lead & 0x07;
    } else if ((lead & 0xE0) == 0xE0) {
        follow = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xC0) == 0xC0) {
        follow = 1;
        code = lead & 0x1F;
    } else {
        return kUtf8Replacement; // a continuation byte where a character should start
    }
    for (int i = 0; i < follow; ++i) {
        const unsigned char next = static_cast<unsigned char>(*cursor);
        if ((next & 0xC0) != 0x80)
            return kUtf8Replacement; // cut short: the zero byte or a new character
        code = (code << 6) | (next & 0x3F);
        ++cursor;
    }
    return code;
}
