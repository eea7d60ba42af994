#include "render/camera.h"

#include "core/sarc.h"
#include "world/game.h"

void CGameCam::Update(float) {}

// The camera's view comes with the cameras; until then the view stays as the caller set it.
void CGameCam::ApplyView() {}

void CGameCam::Zoom(float steps) { zoom += steps; }

void CGameCam::Translate(float x, float y, float z) {
    const float d[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        eye[i] += d[i];
        target[i] += d[i];
    }
}

void CGameCam::Serialize(SArc& archive) {
    for (float& v : eye) archive.Serialize4(&v);
    for (float& v : target) archive.Serialize4(&v);
    archive.Serialize4(&zoom);
}

void CLocCam::Reset(bool) { *static_cast<CGameCam*>(this) = CGameCam(); }

void CMapCam::ResetView() { *static_cast<CGameCam*>(this) = CGameCam(); }

CLocCam& GetLocCam() {
    static CLocCam cam;
    return cam;
}

CMapCam& GetMapCam() {
    static CMapCam cam;
    return cam;
}

CGameCam* GetGameCam() {
    const Game* game = GetGame();
    if (game && game->viewMode == VIEW_LOCATION) return &GetLocCam();
    return &GetMapCam();
}
