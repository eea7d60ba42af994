#pragma once
// The application-level object that lives for the whole run: it owns the asset
// root, the message stream, the floating texts and the crowd, runs the view-side
// update of every frame and forwards device loss and reset to the scene targets.

#include <vector>

// A terrain mesh chunk built by the renderers; it owns its vertex list.
struct TerrainMeshChunk {
    std::vector<float>* vertices = nullptr;
    ~TerrainMeshChunk() { delete vertices; }
};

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

    std::vector<TerrainMeshChunk*> chunksA;
    std::vector<TerrainMeshChunk*> chunksB;
};

CAppRoot* GetAppRoot();

// Deletes every chunk and empties the list; the list keeps its storage.
void DeleteMeshChunks(std::vector<TerrainMeshChunk*>& chunks);

// The land grid's layer textures, in slot order.
extern const char* const kLandTextureNames[12];
