/*
 * Converts between float channels and one 32-bit value, channel by channel; packing clamps, while
 * unpacking needs no checks.
 */
#include "core/colour.h"

namespace {
uint32_t Channel(float v) {
    float scaled = v * 255.0f;
    // Tested before the cast, since converting an out-of-range float to an integer is undefined. A
    // channel of 0.5 gives 127.5 and packs as 127.
    if (!(scaled > 0.0f)) return 0; // negatives and NaN
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}
} // namespace

uint32_t PackColour(float r, float g, float b, float a) {
    return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

ColourF UnpackColourRGB(uint32_t packed) {
    ColourF c = UnpackColourRGBA(packed);
    c.a = 1.0f;
    return c;
}

ColourF UnpackColourRGBA(uint32_t packed) {
    ColourF c;
    c.r = float((packed >> 16) & 0xFF) / 255.0f;
    c.g = float((packed >> 8) & 0xFF) / 255.0f;
    c.b = float(packed & 0xFF) / 255.0f;
    c.a = float((packed >> 24) & 0xFF) / 255.0f;
    return c;
}
