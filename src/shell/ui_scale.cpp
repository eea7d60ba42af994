#include "shell/ui_scale.h"

#include <algorithm>

bool UpdateUIScale(int width, int height) {
    // A minimised window reports an empty back buffer; keeping the last scale
    // avoids a NaN aspect that would poison every projection.
    if (width <= 0 || height <= 0) return false;
    BackBufferSize = {width, height};
    float m = std::min(static_cast<float>(width) / 880.0f, static_cast<float>(height) / 670.0f);
    if (m < 0.01f) m = 0.01f;
    if (m >= 1.0f) {
        UIScale = 1.0f;
        UIVirtualSize = {width, height};
    } else {
        UIScale = 1.0f / m;
        UIVirtualSize = {static_cast<int>(static_cast<float>(width) * UIScale),
                         static_cast<int>(static_cast<float>(height) * UIScale)};
    }
    UIAspect = static_cast<double>(UIVirtualSize.x) / static_cast<double>(UIVirtualSize.y);
    return true;
}

void ResetUIScale() {
    BackBufferSize = {0, 0};
    UIScale = 1.0f;
    UIVirtualSize = {960, 720};
    UIAspect = 960.0 / 720.0;
}
