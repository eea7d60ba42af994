/*
 * Holds the virtual screen's globals and converts points between its pixels and drawing units,
 * using UIVirtualSize as it stands at each call.
 */
#include "core/ui_screen.h"

IntPair BackBufferSize{0, 0};
float UIScale = 1.0f;
IntPair UIVirtualSize{960, 720};
double UIAspect = 960.0 / 720.0;
IntPair MousePosition{0, 0};

// Both axes divide by the height, which keeps proportions: at 960 x 720, pixel (960, 0) becomes
// about (1.333, 1).
FloatPair PixelsToUnits(FloatPair pixels) {
    const float w = static_cast<float>(UIVirtualSize.x);
    const float h = static_cast<float>(UIVirtualSize.y);
    return {(pixels.x - w / 2.0f) / h * 2.0f, 1.0f - pixels.y / h * 2.0f};
}

FloatPair UnitsToPixels(FloatPair units) {
    const float w = static_cast<float>(UIVirtualSize.x);
    const float h = static_cast<float>(UIVirtualSize.y);
    return {units.x * h / 2.0f + w / 2.0f, (1.0f - units.y) * h / 2.0f};
}
