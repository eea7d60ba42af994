#pragma once
// Static models: Wavefront ".obj" text in the data pack turned into indexed meshes of 56-byte bump
// vertices, shared through one cache per render context.
//
// The file convention (what tools/gen_models writes and the pack validator checks):
// - "v x y z", "vt u v", "vn x y z" and "f" lines with "p", "p/t", "p//n" or "p/t/n" corners; a
//   face of n corners is the fan of n - 2 triangles. Indices count from 1; a negative index counts
//   back from the last element read so far (-1 the latest), as the format allows. Other keywords
//   ("o", "g", "s", "usemtl", comments) are ignored. Lines are read 255 characters at a time.
// - y is up in the file. The model takes (x, y, z) as (z, x, y), so the file's up becomes the
//   game's +z. Faces are counter-clockwise seen from outside with outward normals, as modelling
//   tools write them.
// - Texture v runs up the picture in the file; the model stores 1 - v (texture v = 0 is a BMP's
//   bottom row), and LoadModel's flip undoes that for files written the other way.
//
// Winding and normals in the game: every triangle is stored reversed (a, c, b), which makes the
// outside front-facing under the game's usual clockwise culling, and the tangent space is built
// from the stored triangles, so a model's normals point into the solid (the file's normals are
// negated to match). Shaders light with the negated normal.
//
// A file is never trusted: an index past what has been read, a zero index, or more vertices than
// 16-bit indices can address leaves the model empty with one line on stderr, and triangles whose
// texture mapping is degenerate add no tangent (so nothing infinite spreads by smoothing).
//
// The cache owns every model; callers hold a ModelHandle (or, inside rendering, a pointer that
// lives as long as the cache). Models are never removed one by one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/math.h"
#include "render/immediate_draw.h"
#include "render/model_handle.h"
#include "render/vertex_types.h"

class CMetaData;
class CMetaDataCTN;
class CMetaDataBump;

// A named object of the cache: its name is the key, its index its place in the cache.
class CResource {
public:
    CResource(int index, std::string name) : m_name(std::move(name)), m_index(index) {}
    virtual ~CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    const std::string& Name() const { return m_name; }
    int Index() const { return m_index; }
    int RefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }

private:
    std::string m_name;
    int m_index;
    int m_refCount = 1;
};

// The parser of ".obj" text. The first element of the position, normal and texture-coordinate
// lists is a placeholder, so 1-based file indices address them directly and 0 means "none".
class CObjLoader {
public:
    struct Triple {
        int p = 0, t = 0, n = 0;
    };

    CObjLoader();
    // Reads the file through the pack layer. False when it does not open (Error() empty) or does
    // not parse (Error() says why).
    bool Load(const std::string& fileName);
    // Parses text as the file reader would, 255 characters of a line at a time. False (with the
    // reason in Error()) at the first bad index; the lists then hold what was read before it.
    bool Parse(std::string_view text);
    // The vertex number of the triple: a match among the last 500 unique triples, or a new one.
    int AddVertex(const Triple& triple);

    const std::string& Error() const { return m_error; }

    std::vector<Vec3> positions; // [0] placeholder
    std::vector<Vec3> normals;   // [0] placeholder
    std::vector<Vec2> texCoords; // [0] placeholder
    std::vector<Triple> vertices;
    std::vector<int> triangles; // three vertex numbers each

private:
    bool ParseLine(char* line);
    // Turns a file index into a list index (relative indices counted back from the end); false
    // when it addresses nothing read so far.
    bool Resolve(int& index, size_t listSize, const char* what);
    std::string m_error;
};

class CSModel : public CResource {
public:
    // More vertices than this cannot be addressed by 16-bit indices.
    static constexpr int kMaxVertices = 65536;

    CSModel(int index, std::string name);
    ~CSModel() override;

    // Replaces the mesh with the file's contents (no axis change, flip or tangent space). A file
    // that is missing leaves the model empty; one that is damaged too, with a line on stderr.
    // True when the file was read whole.
    bool Load(const std::string& fileName);
    // The same from text (tests, tools).
    bool LoadFromText(std::string_view text, const std::string& what);

    void FlipV();
    void TransformPositions(const Matrix& m);
    // Box, face normals and tangents, smoothing over equal positions within a connected piece.
    void BuildTangentSpace();
    void Release();

    int VertexCount() const { return int(m_vertices.size()); }
    int TriangleCount() const { return int(m_indices.size() / 3); }
    int IndexCount() const { return int(m_indices.size()); }
    const std::vector<D3D_SIMP_VERT>& Vertices() const { return m_vertices; }
    const std::vector<uint16_t>& Indices() const { return m_indices; }

    // The device copy, made (or refreshed) on first use after a change; null without a device or
    // for an empty model.
    CGeomBuffer* Geometry();

    Vec3 Min() const { return m_min; }
    Vec3 Max() const { return m_max; }

    // The de-indexed copies the batchers draw from, made on first need.
    CMetaDataCTN* MetaDataCTN(uint32_t colour);
    CMetaDataBump* MetaDataBump();

private:
    // Takes the parsed lists (read: whether the file was read whole) into the mesh.
    bool Fill(CObjLoader& loader, bool read, const std::string& what);

    std::vector<D3D_SIMP_VERT> m_vertices;
    std::vector<uint16_t> m_indices;
    std::unique_ptr<CGeomBuffer> m_geometry;
    bool m_geometryDirty = true;
    std::unique_ptr<CMetaDataCTN> m_metaCTN;
    std::unique_ptr<CMetaDataBump> m_metaBump;
    Vec3 m_min{1e30f, 1e30f, 1e30f};
    Vec3 m_max{-1e30f, -1e30f, -1e30f};
};

// Makes a model for the cache: constructed, then loaded from its name.
using ModelFactory = std::unique_ptr<CSModel> (*)(int index, const std::string& name);
std::unique_ptr<CSModel> CSModelFactory(int index, const std::string& name);

class ModelCache {
public:
    ModelCache();
    ~ModelCache();
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    // The model with exactly this name (case-sensitive), or null.
    CSModel* Find(std::string_view name) const;
    // -1 for an empty name; a known name raises its count and gives its index; otherwise a new
    // model from the factory (a bare, unloaded one without a factory) at the next index.
    int Add(const std::string& name);
    void Clear();
    void SetFactory(ModelFactory factory) { m_factory = factory; }

    CSModel* Get(int index) const;
    CSModel* Get(ModelHandle handle) const { return Get(handle.index); }
    int Count() const { return int(m_models.size()); }

private:
    std::vector<std::unique_ptr<CSModel>> m_models;
    ModelFactory m_factory = CSModelFactory;
};

// The model cache of the render context, or null while there is none.
ModelCache* GetModelCache();

// The cached model of that file name; a new one is loaded, turned to the game's axes, flipped in v
// when asked and given its tangent space. A cached name comes back unchanged (the flag is ignored).
// Null without a render context.
CSModel* LoadModel(const std::string& fileName, bool flipV);
// The same into a given cache (tests and tools that have no render context).
CSModel* LoadModel(ModelCache& cache, const std::string& fileName, bool flipV);

// The matrix that takes file axes (x, y, z) to model axes (z, x, y).
Matrix ObjAxisMatrix();
