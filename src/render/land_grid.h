#pragma once
// The land of the location view: one world-map cell shown as a 252 x 252 landscape, a 64 x 64 grid
// of 4-unit cells synthesised from the cell's terrain type and index, so a cell always gets the
// same land and neighbours of one type differ.
//
// Each cell holds two vertices, its minimum corner and its centre, and is drawn as four triangles
// fanned around the centre (C(r, c) the corner vertex of column c, row r):
//   T0 = (centre, C(r, c),     C(r+1, c))      T1 = (centre, C(r+1, c),   C(r+1, c+1))
//   T2 = (centre, C(r+1, c+1), C(r, c+1))      T3 = (centre, C(r, c+1),   C(r, c))
// In the last row and column a missing corner is the cell's own centre.
//
// Twelve ground layers blend over the land. A vertex carries at most two non-zero layer weights
// summing to 1. Each triangle keeps, for the layers any of its vertices uses (its mask), three
// alphas (centre, first corner, second corner): the lowest layer opaque, each later layer i its
// weight over the sum of the weights up to i. Drawing the layers in order, each blended over the
// ones before, gives the weighted mix (the terrain tile pass does that).
//
// Synthesis runs a chain of contributors per terrain type (land_synth.cpp) over three noise
// octaves; a terrace step flattens the middle of the area into unit steps at the centre height,
// where towns stand. The grid is also the ground towns place their buildings on (ISiteGround):
// once land is built, placement tests its heights and slopes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "economy/site_ground.h"
#include "platform/gfx/math.h"

struct TerrainChunk;
class Town;

inline constexpr int kLandLayers = 12;

struct LandTriangle {
    uint32_t mask = 0; // bit i: layer i weighs at least 0.001 at a vertex
    // Per layer: alpha at the centre, the first corner and the second corner.
    float alpha[kLandLayers][3] = {};
};

struct LandCell {
    float cornerHeight = 0.0f;
    float cornerLayers[kLandLayers] = {};
    float centreLayers[kLandLayers] = {};
    Vec3 cornerPosition;
    Vec3 centrePosition;
    Vec3 cornerNormal;
    Vec3 centreNormal;
    LandTriangle triangles[4];
    uint32_t cellMask = 0; // union of the triangle masks (the tile pass fills it)
};

// What one contributor sees of a sample point.
struct SampleContext {
    float nc = 0, nm = 0, nf = 0; // coarse, medium and fine noise, 0..1
    double X = 0, Y = 0;          // point + the synth's offset
    float dx = 0, dy = 0, dz = 0; // point - centre
    float r = 0;                  // distance from the centre, roughened by the fine noise
    Vec3 point;
    Vec3 normal; // the vertex normal (layer sampling only)
    Vec3 centre;
    bool terracing = false; // the synth's terrace step is switched on
};

// A contributor sets or adds to the height when `height` is given and adds layer weight when
// `weights` is given.
using TerrainContributor = void (*)(const SampleContext& ctx, float* height, float* weights);

struct TerrainSynth {
    int cellIndex = -1;
    Vec3 centre;
    double offsetX = 0, offsetY = 0;
    std::vector<TerrainContributor> contributors;
    bool terracing = false;

    // Sets the cell and centre and the noise offsets that follow from the index.
    void SetCell(int index, const Vec3& centrePoint);
    SampleContext Context(const Vec3& p, const Vec3& normal) const;
    float HeightOf(const Vec3& p) const;
    void LayersOf(float weights[kLandLayers], const Vec3& p, const Vec3& normal) const;
};

// The synth of a terrain type: every type of the table has one (null only for types outside it).
TerrainSynth* GetTerrainSynth(int terrainType, int cellIndex);

class CLandGrid : public ISiteGround {
public:
    static constexpr int kSize = 64;
    static constexpr int kShift = 6;
    static constexpr float kCellSize = 4.0f;
    // The centre of the land on both axes: (size - 1) x cell size / 2.
    static constexpr float kCentre = float(kSize - 1) * kCellSize * 0.5f;
    // Not used by the synthesis; the crowd takes 255 x scale / 2 as the height of its centre.
    static constexpr float kHeightScale = 40.0f / 255.0f;

    CLandGrid();
    ~CLandGrid() override;
    CLandGrid(const CLandGrid&) = delete;
    CLandGrid& operator=(const CLandGrid&) = delete;

    // Builds the land of a world-map cell unless it is the one built last; true when it built.
    // Also makes the grid the ground that towns place buildings on. The viewed town's scenery
    // (trunks and rocks) is laid out afresh on new land, unless told otherwise: a loaded game
    // brings its scenery with its buildings.
    bool SelectCell(int terrainType, int cellIndex, bool placeScenery = true);
    // Forgets the land built: the next selection builds whatever cell it names, and towns place
    // buildings on flat ground until then, as at the program's start. A new game and a loaded
    // one start from here, so the land a game stood on never decides where the next one builds.
    void Forget();

    // (int(x / 4), int(y / 4)), truncated toward zero.
    static void CellOf(const Vec3& p, int& column, int& row);
    // Ground height; 0 outside cells 0..62.
    float HeightAt(const Vec3& p) const;
    void NormalAt(Vec3& out, const Vec3& p) const;
    // 1 when both cell coordinates lie in 0..63, else 0.
    float Contains(const Vec3& p) const;
    // The first ground hit along the segment and its distance from `from`; outputs untouched
    // when nothing is hit.
    bool RayHit(const Vec3& from, const Vec3& to, Vec3& hit, float* distance) const;

    // ISiteGround.
    float HeightAt(float x, float y) const override { return HeightAt(Vec3(x, y, 0)); }
    GroundNormal NormalAt(float x, float y) const override;
    float Centre() const override { return kCentre; }

    // Loads the layer textures still missing ("Land/" + name). When the device is created.
    void LoadTextures();

    // The terrain tile pass: rebuilds the chunks when the viewed place changed, then draws them.
    // The location view calls it in its shadow and scene passes.
    void DrawTerrain();
    void BuildTerrainChunks();
    void DrawTerrainChunks();
    // The list the chunks go into; the application root hands in its list and deletes the chunks
    // at exit. Without one the grid keeps its own (tests, benchmarks), freed by ReleaseChunks.
    void SetChunkList(std::vector<TerrainChunk*>* list) { m_chunkList = list; }
    std::vector<TerrainChunk*>& Chunks() { return m_chunkList ? *m_chunkList : m_ownChunks; }
    void ReleaseChunks();

    LandCell& Cell(int column, int row) { return m_cells[size_t(column + (row << kShift))]; }
    const LandCell& Cell(int column, int row) const {
        return m_cells[size_t(column + (row << kShift))];
    }

    int selectedType = -1;
    int selectedIndex = -1;
    std::array<int, kLandLayers> layerTextures; // texture slots, -1 until loaded

private:
    void Build(const TerrainSynth& synth, bool placeScenery);
    void ComputeNormals();
    void AssignLayers();
    void PlaceScenery();
    // The three vertices of triangle t of a cell (missing corners are the centre).
    void TriangleCorners(int column, int row, int t, Vec3 out[3]) const;

    std::unique_ptr<LandCell[]> m_cells;
    std::vector<TerrainChunk*>* m_chunkList = nullptr;
    std::vector<TerrainChunk*> m_ownChunks;
    // The place the chunks were built for.
    const Town* m_chunkTown = nullptr;
    int m_chunkCell = -1;
};

CLandGrid* GetLandGrid();
// Deletes the land grid: the next GetLandGrid makes a fresh one, and towns place buildings on flat
// ground until it builds land. Tests start from it, so no test sees the land another one built.
void ResetLandGrid();

// Set at start and by every mission start: the next terrain draw rebuilds its chunks.
extern bool TerrainRebuildRequested;

// File names of the twelve ground layers, in layer order, under "Land/".
extern const char* const kLandLayerNames[kLandLayers];
// The normal map laid over the ground tiles.
inline constexpr const char* kLandDetailMap = "Tex/Rumple2_H.BMP";
