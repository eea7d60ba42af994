#pragma once
// The world map's relief: every land cell of the hex grid is a fan of six triangles whose colours
// and three ground textures (sand, path-grass, rock) blend from cell to cell, subdivided and
// roughened by noise; a dark wall runs down from the coast; a drifting fog sheet hides what the
// player has not explored.
//
// The mesh stands on the world map's vertex grid: (height + 1) lines of R = 2 width + 2 corners.
// The six corners of cell (x, y), around the hexagon, are b, b+1, b+2, b+R+2, b+R+1, b+R with
// b = y R + 2x (+1 on odd rows); corner 1 is the top middle and corner 4 the bottom middle.
//
// Blending. Each grid corner sums the layer weight, colour and height of the cells around it
// (off-map cells weigh four, grey and low, so coasts sink and darken). Each of a cell's six
// triangles then gets, per layer it touches, the vertex alphas that make the layers drawn one over
// another with ordinary alpha blending give the weighted mix.
//
// Five chunks (three ground layers, the rim, the fog) live in the application root's world-map
// list (SetMapChunkList), or the mesh's own list when there is none (tests, benchmarks). The
// ground and rim are built once per map (MapMeshDirty), the fog about ten times a second
// (MapFogTimer) so newly explored cells clear smoothly. Nothing here is saved: the cells hold the
// fog levels, and the chunks are rebuilt from them.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/gfx/math.h"
#include "render/terrain_chunk.h"

class CWorldMap;
class CRenderMap;

// Ground layer (0 sand, 1 path-grass, 2 rock) of each terrain type.
extern const std::array<int, 12> TerrainLayerOf;

struct BlendVertex {
    float w[3] = {0.0f, 0.0f, 0.0f}; // layer weights
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float weightSum = 0.0f;
    float heightSum = 0.0f;

    // Sets layer i to x (held to 0..1) and scales the other two so the three add up to 1.
    void SetLayerWeight(int i, float x);
    void Accumulate(int layer, float red, float green, float blue, float height, float weight);
    float Red() const { return weightSum > 0.0f ? r / weightSum : 0.0f; }
    float Green() const { return weightSum > 0.0f ? g / weightSum : 0.0f; }
    float Blue() const { return weightSum > 0.0f ? b / weightSum : 0.0f; }
};

struct BlendTriangle {
    int mask = 0;            // bit i: drawn in layer i
    float alpha[3][3] = {};  // per layer: centre, first corner, second corner
    float colour[3][3] = {}; // per vertex: r, g, b
    Vec3 position[3];        // centre, first corner, second corner

    // Sequential blending weights for the three vertices' records.
    void Build(const BlendVertex& c, const BlendVertex& a, const BlendVertex& b);
};

// The chunk list the map draws from (the application root's), or null for the mesh's own.
void SetMapChunkList(std::vector<TerrainChunk*>* list);

class CMapMesh {
public:
    static constexpr int kChunkCount = 5;
    static constexpr int kRimChunk = 3;
    static constexpr int kFogChunk = 4;

    CMapMesh() = default;
    ~CMapMesh();
    CMapMesh(const CMapMesh&) = delete;
    CMapMesh& operator=(const CMapMesh&) = delete;

    // The terrain step (rim, then ground) and the fog step of the map scene.
    void RenderTerrain(CRenderMap& map) { Render(map, true); }
    void RenderFog(CRenderMap& map) { Render(map, false); }
    // Makes the chunks, runs the fog timer, rebuilds what is dirty, then draws.
    void Render(CRenderMap& map, bool terrain);

    // The builds, also run without a device (the chunks then hold counts but no buffers).
    void BuildBlend(CWorldMap& map);
    void BuildTerrain(CWorldMap& map);
    void BuildRim(CWorldMap& map);
    void BuildFog(CWorldMap& map);
    // Makes sure the five chunks exist; true when they had to be made.
    bool EnsureChunks();
    std::vector<TerrainChunk*>& Chunks();
    // Frees the mesh's own chunks (those of the application root are freed by it).
    void ReleaseChunks();

    const std::vector<BlendVertex>& BlendVertices() const { return m_blend; }
    const std::vector<BlendTriangle>& BlendTriangles() const { return m_triangles; }
    // Fog alpha per grid vertex (1 fogged, 0 clear), written by UpdateFogAlpha.
    std::vector<float> fogAlpha;
    // The vertex counts of the last build per chunk (also headless).
    std::array<int, kChunkCount> builtCounts{};

private:
    void DrawChunks(bool rim);
    void DrawFog();
    // Writes the staged vertices into the chunk, growing its buffer to the need.
    void Upload(int chunk, const std::vector<D3D_CTN_VERT>& vertices, int count, int layer);

    std::vector<BlendVertex> m_blend;
    std::vector<BlendTriangle> m_triangles;
    std::map<std::pair<int, int>, Vec3> m_normalSums;
    std::vector<TerrainChunk*> m_ownChunks;
};

// The roughening of the relief: (MapNoise(x, y) + 0.5) z, and above 0.6 a finer ripple.
float RoughenHeight(float x, float y, float z);

extern bool MapMeshDirty;
extern bool MapFogDirty;
extern float MapFogTimer;
