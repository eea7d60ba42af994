#pragma once
// The two cameras: CLocCam hovers over the land grid of the location view, CMapCam looks at the
// world map. The active one follows the Game's view mode (GetGameCam).
//
// Matrices are row-vector (p x M). A camera's *frame* is the inverse of its view; its rows are
// right, up, look and position. World up is +z.
//
// Every camera keeps the same state:
//   target view/frame     what the keys, zoom and drag act on
//   smoothed view/frame   eased toward the target every frame
//   start frame           where the location camera's fly-in begins
//   blend timer           seconds since the fly-in began; 2 or more means done
//   blended view/frame    what the location camera shows (the fly-in between start and smoothed)
//
// Saved games hold the whole state: seven 64-byte matrices (target view, target frame, smoothed
// view, smoothed frame, blended view, blended frame, start frame) and the blend timer, 452 bytes of
// raw little-endian floats, so a fly-in in progress resumes after loading.
//
// Keys (held, Windows virtual-key codes): arrows turn (not while Ctrl is held), W A S D pan, Shift
// doubles the pan and multiplies a zoom step by five.

#include "platform/gfx/math.h"

class SArc;

// The location camera's height limits above the ground and its reach around the grid centre.
inline constexpr float kCamMinHeight = 5.0f;
inline constexpr float kCamMaxHeight = 80.0f;
inline constexpr float kCamLandRadius = 71.0f;
inline constexpr float kCamMapRadius = 200.0f;
// Seconds the fly-in into a location takes.
inline constexpr float kCamFlyInSeconds = 2.0f;
// Bytes of one camera in a saved game.
inline constexpr int kCameraRecordBytes = 7 * 64 + 4;

class CGameCam {
public:
    CGameCam();
    virtual ~CGameCam() = default;

    // Multiplies the current matrix of the immediate layer by the shown view.
    virtual void ApplyView() const;
    // The same with the shown frame's position row zeroed (the sky follows only the turn).
    virtual void ApplyViewRotation() const;
    // Positive steps lower the camera.
    virtual void Zoom(float steps);
    // Once per frame; the argument is not used. Runs Step with the frame's real seconds.
    virtual void Update(float unused);
    virtual void Reset(bool smooth) = 0;
    // Height of a point above the ground or water (null: this camera's target position).
    virtual float HeightAboveGround(const Vec3* point) const;
    // Pulls the frame's position into the camera's limits and rebuilds the view from it.
    virtual void ConstrainPosition(Matrix& view, Matrix& frame) const;
    virtual float PanSpeed() const { return 1.5f; }
    virtual void ResetView() = 0;

    // One frame of dt seconds: keys, limits, smoothing (the location camera adds its fly-in).
    virtual void Step(float dt);

    Vec3 Position() const { return targetFrame.TranslationRow(); }
    // Moves the target by v (the middle-button drag of the location view).
    void Translate(const Vec3& v);
    void Serialize(SArc& archive);

    Matrix targetView;                   // saved
    Matrix targetFrame;                  // saved
    Matrix smoothedView;                 // saved
    Matrix smoothedFrame;                // saved
    Matrix startFrame;                   // saved
    float blendTimer = kCamFlyInSeconds; // saved
    Matrix blendedView;                  // saved
    Matrix blendedFrame;                 // saved
};

class CLocCam : public CGameCam {
public:
    void ApplyView() const override;
    void ApplyViewRotation() const override;
    void Step(float dt) override;
    // The home pose over the grid centre; with smooth the view flies in over two seconds.
    void Reset(bool smooth) override;
    void ResetView() override { Reset(true); }
};

class CMapCam : public CGameCam {
public:
    void Zoom(float steps) override;
    void Reset(bool) override { ResetView(); }
    float HeightAboveGround(const Vec3* point) const override;
    void ConstrainPosition(Matrix& view, Matrix& frame) const override;
    // The fixed overview pose.
    void ResetView() override;
    // The pose for a world-map zoom (0.1 to 10), set every frame by the map view.
    void SetTilt(float zoom);
};

CLocCam& GetLocCam();
CMapCam& GetMapCam();
// The location camera while the Game shows the location view, else the map camera.
CGameCam* GetGameCam();

// Rows of the active camera's target frame.
Vec3 CameraRight();
Vec3 CameraUp();
Vec3 CameraLook();
Vec3 CameraPosition();

// Row i (0 right, 1 up, 2 look, 3 position) of a frame, and writing it.
Vec3 FrameRow(const Matrix& frame, int i);
void SetFrameRow(Matrix& frame, int i, const Vec3& v);
