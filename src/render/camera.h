#pragma once
// The cameras: one for the location view and one for the world map, a static
// instance each; the active one follows the Game's view mode.

class SArc;

class CGameCam {
public:
    virtual ~CGameCam() = default;
    // The argument is not used by the cameras.
    virtual void Update(float unused);
    // +1 toward the user, -1 away.
    virtual void Zoom(float steps);
    virtual void Translate(float x, float y, float z);
    // One item of the saved game.
    virtual void Serialize(SArc& archive);
    // Multiplies the camera's view onto the immediate layer's current (view) matrix.
    virtual void ApplyView();

    float eye[3] = {0.0f, -20.0f, 20.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    float zoom = 0.0f;
};

class CLocCam : public CGameCam {
public:
    // The home view over the land grid, blended over 2 s when smooth.
    void Reset(bool smooth);
};

class CMapCam : public CGameCam {
public:
    void ResetView();
};

CLocCam& GetLocCam();
CMapCam& GetMapCam();
// The location camera while the Game shows the location view, else the map camera.
CGameCam* GetGameCam();
