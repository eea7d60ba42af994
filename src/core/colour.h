#pragma once
// Packed colours: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7. Float colours hold each
// channel in 0..1 in the order red, green, blue, alpha.
#include <cstdint>

struct ColourF {
    float r = 0, g = 0, b = 0, a = 0;
};

// Each channel times 255, truncated toward zero and held to 0..255 (NaN packs as 0).
uint32_t PackColour(float r, float g, float b, float a);
inline uint32_t PackColourRGB(float r, float g, float b) { return PackColour(r, g, b, 1.0f); }
// Each byte divided by 255; alpha is 1 for the RGB form.
ColourF UnpackColourRGB(uint32_t packed);
ColourF UnpackColourRGBA(uint32_t packed);
