#pragma once
// The pointer's ray into the scene, written each frame by the picking code of the rendering work.

struct PickRayInfo {
    float origin[3] = {0.0f, 0.0f, 1.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float eye[3] = {0.0f, 0.0f, 1.0f};
    float ground[3] = {0.0f, 0.0f, 0.0f};
};

extern PickRayInfo PickRay;

// Index in the current town's building list of the building under the pointer; -1 with none.
int SiteUnderCursor();

// The screen size in pixels.
struct ScreenSizeInfo {
    int width = 1024;
    int height = 768;
};
extern ScreenSizeInfo ScreenSize;
