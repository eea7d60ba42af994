#pragma once
// Walking UTF-8 text character by character (the text renderer calls this for every character).
#include <cstdint>

inline constexpr uint32_t kUtf8Replacement = 0xFFFD;

// Reads the character under the cursor and advances past it. A zero byte gives 0 and the cursor
// stays on it. A broken sequence (a stray continuation byte, or a lead byte whose continuation bytes
// are missing, cut by the end of the text or by another character) gives U+FFFD; the cursor then
// stops on the first byte that does not belong to it, so it never passes the terminating zero.
uint32_t Utf8NextChar(const char*& cursor);
