#pragma once
// The application-level object that lives for the whole run: it owns the asset
// root, the message stream, the floating texts and the crowd, runs the view-side
// update of every frame and forwards device loss and reset to the scene targets.

#include <vector>

#include "render/terrain_chunk.h"

class CAppRoot {
public:
    CAppRoot();
    ~CAppRoot();
    CAppRoot(const CAppRoot&) = delete;
    CAppRoot& operator=(const CAppRoot&) = delete;

    // Per frame in the running game, with the frame's real seconds.
    void Update(float realSeconds);

    // When the device is created: fills the land grid's missing layer textures.
    void LoadLandTextures();
    void OnResetDevice();
    void OnLostDevice();

    std::vector<TerrainChunk*> chunksA; // the location view's terrain tiles (the land grid's list)
    std::vector<TerrainChunk*> chunksB; // the world map's terrain
};

CAppRoot* GetAppRoot();

// Deletes every chunk and empties the list; the list keeps its storage.
void DeleteMeshChunks(std::vector<TerrainChunk*>& chunks);
