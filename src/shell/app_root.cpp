/*
 * Ties the lifetime of the view-side objects to one root and passes frame updates and device
 * events on to them. The constructor publishes the root and lends its two chunk lists to the land
 * grid and the world map; the destructor deletes the chunks and withdraws the lists. Update skips
 * the objects that do not exist at the time.
 */
#include "shell/app_root.h"

#include <string>

#include "assets/world_assets.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/land_grid.h"
#include "render/map_mesh.h"
#include "render/map_particles.h"
#include "render/peep_crowd.h"
#include "render/bloom.h"
#include "render/shadow_map.h"
#include "render/textures.h"
#include "ui/hud.h"
#include "ui/message_stream.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "render/render_map.h"

namespace {
CAppRoot* g_appRoot = nullptr;
} // namespace

CAppRoot::CAppRoot() {
    chunksA.clear();
    chunksB.clear();
    g_appRoot = this;
    // The borrowers hold pointers to members of this object, so the destructor has to detach them
    // before the vectors go.
    GetLandGrid()->SetChunkList(&chunksA);
    SetMapChunkList(&chunksB);
    // Nothing here may touch the device: the framework is not started yet.
    new CWorld();
    // The pointers are not kept here: the destructor finds these objects again through their
    // global getters.
    new CMessageStream();
    new CFloatingText();
    new CPeepCrowd();
}

CAppRoot::~CAppRoot() {
    DeleteWorld();
    delete GetFloatingText();
    delete GetMessageStream();
    delete GetPeepCrowd();
    // A root constructed later has already replaced the pointer, and that one must stay published.
    if (g_appRoot == this) g_appRoot = nullptr;
    DeleteMeshChunks(chunksA);
    DeleteMeshChunks(chunksB);
    // Detached only if the grid still uses this list; one set by someone else since then is left
    // in place.
    if (&GetLandGrid()->Chunks() == &chunksA) GetLandGrid()->SetChunkList(nullptr);
    SetMapChunkList(nullptr);
    // DeleteMeshChunks only empties a list; swapping with an empty temporary gives up its storage
    // too.
    std::vector<TerrainChunk*>().swap(chunksB);
    std::vector<TerrainChunk*>().swap(chunksA);
}

void CAppRoot::Update(float realSeconds) {
    if (CGameCam* cam = GetGameCam()) cam->Update(4.0f);
    const Game* game = GetGame();
    if (game && game->viewMode == VIEW_WORLDMAP) {
        if (CRenderMap* map = GetRenderMap()) map->Update();
    }
    // Particles advance by the animation clock's delta, while messages and floating texts take the
    // frame's real seconds.
    if (CMapParticles* particles = GetMapParticles()) particles->Update(GetAnimDelta());
    if (CMessageStream* stream = GetMessageStream()) stream->Update(realSeconds);
    if (CFloatingText* texts = GetFloatingText()) texts->Update(realSeconds);
    if (HUD* hud = GetHUD()) hud->Update();
    if (UIRoot* root = GetUIRoot()) root->Update();
}

void CAppRoot::LoadLandTextures() { GetLandGrid()->LoadTextures(); }

void CAppRoot::OnResetDevice() {
    // The world map's relief and fog are rebuilt from the cells on the next draw.
    MapMeshDirty = true;
    GetShadowMap()->CreateTargets();
    CBloomTargets::Get().Create();
}

void CAppRoot::OnLostDevice() {
    GetShadowMap()->ReleaseTargets();
    CBloomTargets::Get().Release();
}

CAppRoot* GetAppRoot() { return g_appRoot; }

void DeleteMeshChunks(std::vector<TerrainChunk*>& chunks) {
    for (TerrainChunk* chunk : chunks) delete chunk;
    chunks.clear();
}
