#pragma once
// The small layers the frame code strings around the 3D scene: default states after a reset, the
// scene's projection and view and their removal, the 2D states, the loading sign, full-screen
// pictures, the fade veil and the picking ray under the mouse.
//
// 2D layers are drawn in interface units: x from -AspectRatio to AspectRatio, y from -1 to 1, at
// the 2D depth under a world translation of (0, 0, 1) and the start-up projection.

#include "platform/gfx/math.h"

class CGameCam;

// Emits a quad's four corners into the open primitive, each texture coordinate before its vertex.
void Quad2D(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1);
// Begin(IM_QUADS), Quad2D, End.
void DrawQuad(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1);

// After every device reset.
void InitDeviceRenderStates();
// Before the interface is drawn.
void Set2DRenderStates();

// The loading sign in the bottom-right corner.
void DrawLoadingScreen();
// One picture across the screen by layout (0 the square -1..1, 1-4 the story layouts, 6 fitted to
// the width, 7 covering the screen with its proportions kept).
void DrawFullScreenPicture(const char* file, int layout);
// A black veil of opacity 1 - t; nothing from t = 1 on.
void DrawFadeOverlay(float t);

// The scene's projection at an aspect ratio (the frustum of the immediate layer's 8 x near rule).
void SetFrustum(float aspect);
void SetSceneProjection();
// Mode 0: the active camera's view; mode 4: a view 6 units back; other modes: identity.
void SetViewTransform(int mode);
// The same as mode 0 for a given camera: identity world and view pushed, then the camera's view.
void SetCameraViewTransform(const CGameCam& camera);
void EndSceneTransforms();

// The picking ray through the mouse position: origin 10 units behind the near plane, unit direction.
void MouseRay(Vec3& origin, Vec3& direction);

// Forgets that the picture cache was primed by the first full-screen picture (tests, device re-creation).
void ResetScreenLayers();
