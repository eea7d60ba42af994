/*
 * Moves the two cameras from keys and zoom, keeps them inside their limits and supplies the
 * matrices the views draw with. Input changes the target pose, Step eases the smoothed pose toward
 * it, and the location camera blends its fly-in on top. View and frame are inverses of each other,
 * so code that changes one rebuilds the other before the next step reads it. The map camera shares
 * Step and differs through its overrides for height, limits and zoom.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>

#include "core/key_state.h"
#include "core/sarc.h"
#include "economy/site_ground.h"
#include "missions/scenario.h"
#include "platform/gfx/quaternion.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {

// Pan distance per second for a pan input of 1: the distance the camera covered per second at
// 60 frames per second when the step still grew with the square of the frame time.
constexpr float kPanUnitsPerSecond = 100.0f * 8.0f / 60.0f;

Matrix Inverse(const Matrix& m) {
    Matrix out;
    MatrixInverse(m, out);
    return out;
}

// Unit vector; a zero vector stays as it is.
Vec3 NormalizeOrKeep(const Vec3& v) {
    // The zero test avoids a division by zero, for instance when a look vector flattened to the
    // ground has no length left.
    const float len = Vec3Length(v);
    return len > 0.0f ? v * (1.0f / len) : v;
}

bool ShiftHeld() { return GetKeyStateVk(vk::Shift) < 0; }

// As a number, so that two opposite keys held together subtract to zero.
float Held(int key) { return IsKeyHeld(key) ? 1.0f : 0.0f; }

// Keeps the frame's rotation from the given matrix, position unchanged.
void SetRotation(Matrix& frame, const Matrix& rotation) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) frame.m[r][c] = rotation.m[r][c];
}

// With row vectors the left factor acts first: the tilt about x, then the turn about the world
// vertical.
Matrix RotationXZ(float xDegrees, float zDegrees) {
    return MatrixRotationX(DegToRad(xDegrees)) * MatrixRotationZ(DegToRad(zDegrees));
}

void MultiplyCurrent(const Matrix& m) { ImmediateDraw::MultMatrix(m); }

Matrix WithoutPosition(Matrix m) {
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

} // namespace

Vec3 FrameRow(const Matrix& frame, int i) { return {frame.m[i][0], frame.m[i][1], frame.m[i][2]}; }

void SetFrameRow(Matrix& frame, int i, const Vec3& v) {
    frame.m[i][0] = v.x;
    frame.m[i][1] = v.y;
    frame.m[i][2] = v.z;
}

// Identity is only a placeholder pose; Reset sets a real one. The blend timer starts at its end
// value, so no fly-in runs before a Reset asks for it.
CGameCam::CGameCam()
    : targetView(MatrixIdentity()),
      targetFrame(MatrixIdentity()),
      smoothedView(MatrixIdentity()),
      smoothedFrame(MatrixIdentity()),
      startFrame(MatrixIdentity()),
      blendedView(MatrixIdentity()),
      blendedFrame(MatrixIdentity()) {}

void CGameCam::ApplyView() const { MultiplyCurrent(smoothedView); }

void CGameCam::ApplyViewRotation() const { MultiplyCurrent(WithoutPosition(smoothedFrame)); }

void CLocCam::ApplyView() const { MultiplyCurrent(blendedView); }

void CLocCam::ApplyViewRotation() const { MultiplyCurrent(WithoutPosition(blendedFrame)); }

// Where the ground lies below the water, the height counts from the water surface, so the lower
// limit also keeps the camera above water.
float CGameCam::HeightAboveGround(const Vec3* point) const {
    const Vec3 p = point ? *point : targetFrame.TranslationRow();
    const float ground = GetLandGrid()->HeightAt(p);
    return p.z - std::max(ground, WaterLevel);
}

float CMapCam::HeightAboveGround(const Vec3* point) const {
    return point ? point->z : targetFrame.m[3][2];
}

// Applies the lower height limit and the reach; the upper height limit is left to Step and Zoom. A
// point 3 above the ground is raised by 2, and one 142 from the centre has its offset halved to
// 71. The view is rebuilt even when nothing moved.
void CGameCam::ConstrainPosition(Matrix& view, Matrix& frame) const {
    const float c = CLandGrid::kCentre;
    Vec3 p = FrameRow(frame, 3);
    const float h = HeightAboveGround(&p);
    if (h < kCamMinHeight) p.z += kCamMinHeight - h;
    const float dx = p.x - c, dy = p.y - c;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > kCamLandRadius) {
        p.x = c + dx * (kCamLandRadius / d);
        p.y = c + dy * (kCamLandRadius / d);
    }
    SetFrameRow(frame, 3, p);
    view = Inverse(frame);
}

// Measures from the world origin and the plane z = 0, since the map has no land grid under it.
void CMapCam::ConstrainPosition(Matrix& view, Matrix& frame) const {
    Vec3 p = FrameRow(frame, 3);
    const float h = HeightAboveGround(&p);
    if (h < kCamMinHeight) p.z += kCamMinHeight - h;
    const float d = std::sqrt(p.x * p.x + p.y * p.y);
    if (d > kCamMapRadius) {
        p.x *= kCamMapRadius / d;
        p.y *= kCamMapRadius / d;
    }
    SetFrameRow(frame, 3, p);
    view = Inverse(frame);
}

void CGameCam::Update(float) { Step(GetFrameSeconds()); }

void CGameCam::Step(float dt) {
    // With Ctrl held this whole block is skipped, including its height limits; panning and
    // smoothing go on.
    if (!IsKeyHeld(vk::Control)) {
        const float yaw = (Held(vk::Left) - Held(vk::Right)) * dt;
        const float pitch = (Held(vk::Down) - Held(vk::Up)) * dt;
        targetFrame = Inverse(targetView);
        const Vec3 position = FrameRow(targetFrame, 3);
        // The position is taken out while turning, so that the yaw swings the camera about itself
        // and not about the world origin; it is put back below.
        SetFrameRow(targetFrame, 3, Vec3(0, 0, 0));
        // Pitch about the camera's own right axis, yaw about the world vertical.
        targetFrame = MatrixRotationAxis(Vec3(1, 0, 0), pitch) * targetFrame *
                      MatrixRotationAxis(Vec3(0, 0, 1), -yaw);
        Vec3 right = FrameRow(targetFrame, 0);
        if (std::fabs(right.z) > 0.001f) {
            // Take out any roll: right back to the horizontal, look kept.
            const Vec3 look = FrameRow(targetFrame, 2);
            const Vec3 up = NormalizeOrKeep(Vec3Cross(look, Vec3(right.x, right.y, 0)));
            right = Vec3Cross(up, look);
            SetFrameRow(targetFrame, 0, right);
            SetFrameRow(targetFrame, 1, up);
        }
        SetFrameRow(targetFrame, 3, position);
        const float h = HeightAboveGround(nullptr);
        // Both tests use the same height, and at most one can hold: at 90 above the ground the
        // camera drops by 10, at 4 it rises by 1.
        if (h < kCamMinHeight) targetFrame.m[3][2] += kCamMinHeight - h;
        if (h > kCamMaxHeight) targetFrame.m[3][2] -= h - kCamMaxHeight;
        targetView = Inverse(targetFrame);
    }

    const float px = (Held('D') - Held('A')) * PanSpeed();
    const float py = (Held('W') - Held('S')) * PanSpeed();
    // Opposite keys cancel out and do not freeze the game time.
    if (std::sqrt(px * px + py * py) > 0.1f) FreezeGameTime();
    const Vec3 look = FrameRow(targetFrame, 2), right = FrameRow(targetFrame, 0);
    // Look and right are flattened to the ground, so panning keeps the camera's z however steeply
    // it looks down.
    const Vec3 l = NormalizeOrKeep(Vec3(look.x, look.y, 0));
    const Vec3 r = NormalizeOrKeep(Vec3(right.x, right.y, 0));
    // Linear in the frame time, so the pan speed does not depend on the frame rate.
    Vec3 offset = -(r * px + l * py) * (kPanUnitsPerSecond * dt);
    if (ShiftHeld()) offset *= 2.0f;
    if (Vec3LengthSq(offset) > 0.001f)
        targetView = MatrixTranslation(offset.x, offset.y, offset.z) * targetView;

    // The pan changed only the view, so the frame must be derived again before the limits can act
    // on its position.
    targetFrame = Inverse(targetView);
    ConstrainPosition(targetView, targetFrame);

    // Sums the shift and the turn still to go; below the threshold the smoothed pose rests.
    const float d = Vec3Length(smoothedView.TranslationRow() - targetView.TranslationRow()) +
                    RotationDistance(smoothedView, targetView);
    if (d > 0.001f) {
        // Clamped: a long frame reaches the target instead of overshooting it.
        const float w = std::clamp(10.0f * dt, 0.0f, 1.0f);
        InterpolateTransform(smoothedView, smoothedView, targetView, w, w);
        smoothedFrame = Inverse(smoothedView);
        // The eased pose needs its own check, because the way between two allowed poses can lead
        // through higher ground.
        ConstrainPosition(smoothedView, smoothedFrame);
    }
}

// The base step runs first, so the fly-in heads for this frame's smoothed pose and keys already
// work during it. The weight slows toward the end: after 1 of the 2 seconds s is 0.5 and w is
// 0.75.
void CLocCam::Step(float dt) {
    if (blendTimer < kCamFlyInSeconds) blendTimer += dt;
    CGameCam::Step(dt);
    if (blendTimer > kCamFlyInSeconds) {
        blendedView = smoothedView;
        blendedFrame = smoothedFrame;
    } else {
        const float s = 1.0f - blendTimer / kCamFlyInSeconds;
        const float w = 1.0f - s * s;
        InterpolateTransform(blendedFrame, startFrame, smoothedFrame, w, w);
        // Also builds blendedView, which the interpolation of the frames leaves untouched.
        ConstrainPosition(blendedView, blendedFrame);
    }
}

// The step grows with the height: at 20 above the ground one step is 5 units, 25 with Shift. The
// heading is kept while the tilt is set anew, so Zoom(0) serves to fit the tilt to the current
// height.
void CGameCam::Zoom(float steps) {
    const float h = HeightAboveGround(nullptr);
    float d = steps * (h / 5.0f + 1.0f);
    if (ShiftHeld()) d *= 5.0f;
    targetView = MatrixTranslation(0, 0, d) * targetView;
    targetFrame = Inverse(targetView);

    // The clamp keeps the square root below between 0 and 1. At a height of 23.75 the root is 0.5
    // and the tilt 0.55 radians down.
    const float hc = std::clamp(HeightAboveGround(nullptr), kCamMinHeight, kCamMaxHeight);
    const Game* game = GetGame();
    if (game && game->viewMode == VIEW_LOCATION && hc < 12.0f)
        RaiseScenarioEvent(EVENT_LOCATION_ZOOMED_IN, -1);

    // Tilt from the height: level at 5 above the ground, 1.1 radians down at 80.
    const Vec3 oldLook = FrameRow(targetFrame, 2), oldRight = FrameRow(targetFrame, 0);
    const Vec3 f = NormalizeOrKeep(Vec3(oldLook.x, oldLook.y, 0));
    const float a = -1.1f * std::sqrt((hc - kCamMinHeight) / (kCamMaxHeight - kCamMinHeight));
    const Vec3 look = f * std::cos(a) + Vec3(0, 0, std::sin(a));
    const Vec3 up = NormalizeOrKeep(Vec3Cross(look, oldRight));
    SetFrameRow(targetFrame, 2, look);
    SetFrameRow(targetFrame, 1, up);
    SetFrameRow(targetFrame, 0, Vec3Cross(up, look));
    targetFrame.m[3][2] = std::min(targetFrame.m[3][2], kCamMaxHeight);
    targetView = Inverse(targetFrame);
}

// Keeps the look direction and rebuilds right and up around it, which removes any roll; Zoom(0)
// does just that for the poses below.
void CMapCam::Zoom(float steps) {
    float d = steps * (HeightAboveGround(nullptr) / 5.0f + 1.0f);
    if (ShiftHeld()) d *= 5.0f;
    targetView = MatrixTranslation(0, 0, d) * targetView;
    targetFrame = Inverse(targetView);
    const Vec3 look = FrameRow(targetFrame, 2);
    const Vec3 right = NormalizeOrKeep(Vec3Cross(Vec3(0, 0, 1), look));
    SetFrameRow(targetFrame, 0, right);
    SetFrameRow(targetFrame, 1, NormalizeOrKeep(Vec3Cross(look, right)));
    targetView = Inverse(targetFrame);
}

// The look's z is cos 117 degrees, about -0.45, so backing off 32 units along it puts the camera
// some 14.5 above the ground at the centre. The fly-in starts another 32 times the flat look
// further back, at the same z.
void CLocCam::Reset(bool smooth) {
    const CLandGrid* grid = GetLandGrid();
    const float c = CLandGrid::kCentre;
    SetRotation(targetFrame, RotationXZ(117.0f, 60.0f));
    const Vec3 look = FrameRow(targetFrame, 2);
    Vec3 home(c, c, grid->HeightAt(Vec3(c, c, 0)));
    home -= look * 32.0f;
    home -= Vec3(look.x, look.y, 0) * 10.0f;
    SetFrameRow(targetFrame, 3, home);
    targetFrame.m[3][3] = 1.0f;
    targetView = Inverse(targetFrame);

    startFrame = MatrixIdentity();
    SetRotation(startFrame, RotationXZ(99.0f, 60.0f));
    SetFrameRow(startFrame, 3, Vec3(home.x - 32.0f * look.x, home.y - 32.0f * look.y, home.z));

    Zoom(0.0f);

    // Copied at once, so the view does not ease over from wherever the camera was before.
    smoothedView = targetView;
    smoothedFrame = targetFrame;
    blendedFrame = startFrame;
    blendedView = Inverse(startFrame);
    blendTimer = 0.0f;
    // The blended pose is set here too, so it is right even if drawn before the next Step.
    if (!smooth) {
        blendTimer = kCamFlyInSeconds;
        blendedView = smoothedView;
        blendedFrame = smoothedFrame;
    }
}

void CMapCam::ResetView() {
    targetFrame = RotationXZ(-135.0f, 0.0f);
    SetFrameRow(targetFrame, 3, FrameRow(targetFrame, 2) * -32.0f);
    targetView = Inverse(targetFrame);
    Zoom(0.0f);
    smoothedView = targetView;
    smoothedFrame = targetFrame;
}

// Zoom 0.7 looks 18 degrees off straight down and zoom 10 looks 54 degrees off, with most of the
// change early: the midpoint 5.35 gives t = 0.75 and 45 degrees. Zooms below 0.7 are not clamped
// and look steeper still.
void CMapCam::SetTilt(float zoom) {
    float t = (zoom - 0.7f) / 9.3f;
    t = 1.0f - (1.0f - t) * (1.0f - t);
    const float angle = (1.0f - t) * 0.31415928f + t * 0.9424778f - kPi;
    targetFrame = MatrixRotationX(angle);
    SetFrameRow(targetFrame, 3, FrameRow(targetFrame, 2) * -32.0f);
    targetView = Inverse(targetFrame);
    Zoom(0.0f);
    smoothedView = targetView;
    smoothedFrame = targetFrame;
}

// Step derives the frame from the view, so the move would be lost without rebuilding the view.
// Limits apply at the next Step.
void CGameCam::Translate(const Vec3& v) {
    SetFrameRow(targetFrame, 3, FrameRow(targetFrame, 3) + v);
    targetView = Inverse(targetFrame);
}

// The order is the saved-game layout and differs from the declaration order of the members;
// changing it breaks old saves.
void CGameCam::Serialize(SArc& archive) {
    for (Matrix* m : {&targetView, &targetFrame, &smoothedView, &smoothedFrame, &blendedView,
                      &blendedFrame, &startFrame})
        archive.Serialize64(m);
    archive.Serialize4(&blendTimer);
}

CLocCam& GetLocCam() {
    static CLocCam cam;
    return cam;
}

CMapCam& GetMapCam() {
    static CMapCam cam;
    return cam;
}

// Without a Game this is the map camera, never null.
CGameCam* GetGameCam() {
    CLocCam& loc = GetLocCam();
    CMapCam& map = GetMapCam();
    const Game* game = GetGame();
    if (game && game->viewMode == VIEW_LOCATION) return &loc;
    return &map;
}

// These rows come from the target, which runs ahead of the picture while the camera eases or flies
// in.
Vec3 CameraRight() { return FrameRow(GetGameCam()->targetFrame, 0); }
Vec3 CameraUp() { return FrameRow(GetGameCam()->targetFrame, 1); }
Vec3 CameraLook() { return FrameRow(GetGameCam()->targetFrame, 2); }
Vec3 CameraPosition() { return FrameRow(GetGameCam()->targetFrame, 3); }
