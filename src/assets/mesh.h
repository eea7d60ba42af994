#pragma once
// Editable meshes of the asset store: points with bone weights and per-point texture coordinates,
// faces of up to four corners, a table of directed edges kept at every point, and smoothing normals.
// CModel adds a texture and the statements that read and write a mesh:
//   Tex <name>            the texture, by name in the texture store
//   p <x> <y> <z>         a point
//   b <bone> <weight>     an influence of the last point (four at most)
//   f <p0> .. <p3>        a face of 1-4 corners
//   uv <u0> <v0> .. <v3>  texture coordinates of the last face's corners
//   e <f0> .. <f3>        edge flags (8 seam, 0x10 hard) of the last face's sides
#include <cstdint>
#include <vector>

#include "assets/named_object_set.h"
#include "platform/gfx/math.h"

namespace MeshFlags {
// Point flags.
constexpr int Selected = 1;
constexpr int Hidden = 2;
constexpr int OnBorder = 8;
constexpr int TouchesSeam = 0x10;
constexpr int FacingAway = 0x20;
// Edge flags.
constexpr int EdgeOpen = 4;
constexpr int EdgeSeam = 8;
constexpr int EdgeHard = 0x10;
constexpr int EdgeInFaceSet = 0x20;
} // namespace MeshFlags

struct MeshEdge {
    int other = 0; // the point the edge leads to
    int face = 0;
    int flags = 0;
};

struct MeshPoint {
    Vec3 position;
    Vec3 display; // where picking and the facing test see the point
    int flags = 0;
    float weights[4] = {};
    int bones[4] = {};
    int influences = 0;
    std::vector<MeshEdge> edges; // directed edges that start here
    std::vector<Vec2> uvs;
};

struct MeshCorner {
    int point = 0;
    int normal = 0; // into the mesh's normals
    int uv = 0;     // into the point's coordinates
};

struct MeshFace {
    MeshCorner corners[5];
    uint8_t count = 0;
};

class CMesh : public CNamedObject {
public:
    static constexpr int kMaxInfluences = 4;

    const char* GetClassName() const override { return "CMesh"; }
    void BeginParse() override;

    virtual void AddPoint(const MeshPoint& point);
    virtual void AddFace(const MeshFace& face);
    virtual void AddEdge(int point, int other, int face, int flags);
    virtual void RemovePoint(int index);
    virtual void RemoveFace(int index);
    virtual void RemoveEdge(int point, int other);

    MeshEdge* FindEdge(int point, int other);
    // The face of the edge a -> b and the corner positions of a and b in it (0 when absent); false
    // when there is no such edge.
    bool FindEdgeCorners(int a, int b, int* face, int* cornerA, int* cornerB);
    float WeightOf(int point, int bone) const;
    void SetWeight(int point, float weight, int bone);
    Vec3 FaceNormal(int face, bool display) const;
    void MarkFacingAway(const Vec3& direction);

    void RebuildEdges();
    void ClassifyEdges();
    void BuildNormalGroups();
    void BuildUVGroups();
    void ComputeNormals(bool flipped);
    void ComputeBounds();

    // True when every corner of the face names an existing point (and coordinate entry).
    bool FaceIsValid(const MeshFace& face) const;

    std::vector<MeshPoint> Points;
    std::vector<MeshFace> Faces;
    std::vector<Vec3> Normals;
    Vec3 BoundsMin{1000000000.0f, 1000000000.0f, 1000000000.0f};
    Vec3 BoundsMax{-1000000000.0f, -1000000000.0f, -1000000000.0f};

private:
    // Groups the corners around every point by flood fill across the edges without blockFlags;
    // assign(point, group, corners) receives each group's corners as (face, corner) pairs.
    template <class Assign>
    void GroupCorners(int blockFlags, Assign assign);
};

class CModel : public CMesh {
public:
    // The texture store's current texture becomes the model's.
    CModel();

    const char* GetClassName() const override { return "CModel"; }
    bool ParseLine(UbfTextReader& reader, char* line) override;
    // The model's end of block: derived data rebuilt; an empty name stays empty.
    void EndParse() override { Rebuild(); }
    void Write(UbfTextWriter& writer) override;

    void Rebuild();

    int Texture = 0;      // into the texture store
    uint8_t RelaxUVs = 0; // the UV editor's relaxation switch
};

// Walks the faces of a mesh.
class CItFaces {
public:
    explicit CItFaces(const CMesh& mesh) : m_mesh(mesh) {}
    virtual ~CItFaces() = default;
    virtual int CornerCount() const;
    virtual const MeshCorner& Corner(int i) const;
    // Moves to the next face; false after the last.
    virtual bool Advance();

private:
    const CMesh& m_mesh;
    int m_next = 0;
    const MeshFace* m_face = nullptr;
};

// The model editor's neighbour table: per point, whether it lies on a border, and its neighbours.
struct NeighbourEntry {
    uint8_t border = 0;
    std::vector<int> neighbours;
};
using NeighbourTable = std::vector<NeighbourEntry>;
void BuildNeighbourTable(const CMesh& mesh, NeighbourTable& table);
