/*
 * Holds an editable mesh as points and faces, and derives from them the directed edges, smoothing
 * normals, shared texture coordinates and bounds. Parsing fills points and faces and sets edge
 * flags; Rebuild then runs the derivation steps in a fixed order, where later steps read what
 * earlier ones left. Edges are stored at their start point and refer to points and faces by index,
 * so each removal has to renumber them. Editing the faces leaves derived data stale until the next
 * Rebuild. The neighbour table is built separately, from the faces alone.
 */
#include "assets/mesh.h"

#include <algorithm>
#include <cstdio>

#include "assets/texture_store.h"
#include "assets/world_assets.h"
#include "core/text_format.h"

using namespace MeshFlags;

namespace {
// Corner positions wrap around: in a quad the corner after 3 is 0, and the one before 0 is (0 + 4
// - 1) % 4 = 3. The count must not be zero, so callers pass a corner the face really has.
int NextCorner(const MeshFace& face, int i) { return (i + 1) % face.count; }
int PrevCorner(const MeshFace& face, int i) { return (i + face.count - 1) % face.count; }
} // namespace

// Edges and texture coordinates go with their points. For a CModel, normals and bounds keep their
// old values until EndParse rebuilds them.
void CMesh::BeginParse() {
    Points.clear();
    Faces.clear();
}

void CMesh::AddPoint(const MeshPoint& point) { Points.push_back(point); }

void CMesh::AddFace(const MeshFace& face) { Faces.push_back(face); }

// Appends without looking for an existing edge, so a caller that must not create a duplicate asks
// FindEdge first, as RebuildEdges does.
void CMesh::AddEdge(int point, int other, int face, int flags) {
    if (point < 0 || point >= int(Points.size())) return;
    Points[size_t(point)].edges.push_back({other, face, flags});
}

void CMesh::RemoveEdge(int point, int other) {
    if (point < 0 || point >= int(Points.size())) return;
    auto& edges = Points[size_t(point)].edges;
    auto it = std::find_if(edges.begin(), edges.end(),
                           [other](const MeshEdge& e) { return e.other == other; });
    if (it != edges.end()) edges.erase(it);
}

void CMesh::RemoveFace(int index) {
    if (index < 0 || index >= int(Faces.size())) return;
    const MeshFace face = Faces[size_t(index)];
    // Only this face's direction of each side is dropped. For a triangle 0, 1, 2 these are 0->1,
    // 1->2 and 2->0; a neighbour's 1->0 stays and becomes open at the next ClassifyEdges.
    for (int i = 0; i < face.count; ++i)
        RemoveEdge(face.corners[i].point, face.corners[NextCorner(face, i)].point);
    Faces.erase(Faces.begin() + index);
    // Edges name their face by position, so those beyond the gap move down: once face 3 is gone,
    // an edge of face 5 belongs to face 4.
    for (MeshPoint& p : Points)
        for (MeshEdge& e : p.edges)
            if (e.face > index) --e.face;
}

void CMesh::RemovePoint(int index) {
    if (index < 0 || index >= int(Points.size())) return;
    // Runs from the last face down, because RemoveFace shifts later faces into the gap and a
    // rising loop would skip one. The break is needed as well: after the removal the reference no
    // longer names the face being tested.
    for (int f = int(Faces.size()) - 1; f >= 0; --f) {
        const MeshFace& face = Faces[size_t(f)];
        for (int i = 0; i < face.count; ++i) {
            if (face.corners[i].point == index) {
                RemoveFace(f);
                break;
            }
        }
    }
    // Closes the gap in the numbering: with point 2 removed, corners naming 3 and 4 now name 2 and
    // 3. This has to happen for every index before the point itself is erased.
    for (MeshFace& face : Faces)
        for (int i = 0; i < face.count; ++i)
            if (face.corners[i].point > index) --face.corners[i].point;
    for (MeshPoint& p : Points) {
        // An edge can only lead to the point through a face, but an edge left over from a malformed
        // face must not end up naming the point that takes this one's place.
        std::erase_if(p.edges, [index](const MeshEdge& e) { return e.other == index; });
        for (MeshEdge& e : p.edges)
            if (e.other > index) --e.other;
    }
    Points.erase(Points.begin() + index);
}

// The result points into the start point's edge list, so adding or removing an edge there can
// invalidate it.
MeshEdge* CMesh::FindEdge(int point, int other) {
    if (point < 0 || point >= int(Points.size())) return nullptr;
    for (MeshEdge& e : Points[size_t(point)].edges)
        if (e.other == other) return &e;
    return nullptr;
}

bool CMesh::FindEdgeCorners(int a, int b, int* face, int* cornerA, int* cornerB) {
    const MeshEdge* edge = FindEdge(a, b);
    // On failure the outputs are left untouched; the zeros are set only once the edge and its face
    // are known to exist.
    if (!edge || edge->face < 0 || edge->face >= int(Faces.size())) return false;
    *face = edge->face;
    *cornerA = *cornerB = 0;
    const MeshFace& f = Faces[size_t(edge->face)];
    for (int i = 0; i < f.count; ++i) {
        if (f.corners[i].point == a) *cornerA = i;
        if (f.corners[i].point == b) *cornerB = i;
    }
    return true;
}

float CMesh::WeightOf(int point, int bone) const {
    if (point < 0 || point >= int(Points.size())) return 0.0f;
    const MeshPoint& p = Points[size_t(point)];
    for (int i = 0; i < p.influences; ++i)
        if (p.bones[i] == bone) return p.weights[i];
    return 0.0f;
}

// Gives the bone its weight, then scales all the point's weights to sum to 1, so the stored value
// can differ from the one passed. With bones A and B at 0.5 each, setting A to 1.0 makes the sum
// 1.5 and leaves A at 0.667 and B at 0.333.
void CMesh::SetWeight(int point, float weight, int bone) {
    if (point < 0 || point >= int(Points.size())) return;
    MeshPoint& p = Points[size_t(point)];
    int slot = -1;
    for (int i = 0; i < p.influences; ++i)
        if (p.bones[i] == bone) slot = i;
    if (slot < 0 && p.influences < kMaxInfluences) slot = p.influences++;
    // All four slots are taken by other bones, so the weakest influence gives way to the new one.
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < p.influences; ++i)
            if (p.weights[i] < p.weights[slot]) slot = i;
    }
    p.bones[slot] = bone;
    p.weights[slot] = weight;
    float sum = 0.0f;
    for (int i = 0; i < p.influences; ++i) sum += p.weights[i];
    // Dividing by a sum this small would blow up, so the point loses its influences instead.
    // Setting a point's only bone to weight 0 ends here.
    if (sum < 1e-9f) {
        p.influences = 0;
        return;
    }
    for (int i = 0; i < p.influences; ++i) p.weights[i] /= sum;
}

// Returns a unit vector, or zero for an invalid face or one with fewer than three corners;
// ComputeNormals and MarkFacingAway rely on that zero.
Vec3 CMesh::FaceNormal(int face, bool display) const {
    if (face < 0 || face >= int(Faces.size())) return {};
    const MeshFace& f = Faces[size_t(face)];
    if (f.count < 3 || !FaceIsValid(f)) return {};
    auto at = [&](int i) {
        const MeshPoint& p = Points[size_t(f.corners[i].point)];
        return display ? p.display : p.position;
    };
    const Vec3 p0 = at(0), p1 = at(1), p2 = at(2);
    Vec3 n = Vec3Cross(p1 - p0, p2 - p0);
    // A quad is taken as the triangles 0-1-2 and 0-2-3. Adding their cross products before
    // normalizing lets the larger triangle count for more when the quad is not flat.
    if (f.count >= 4) n += Vec3Cross(p2 - p0, at(3) - p0);
    return Vec3Normalize(n);
}

// A point counts as facing away unless at least one of its faces says otherwise, so points that
// belong to no valid face keep the flag.
void CMesh::MarkFacingAway(const Vec3& direction) {
    for (MeshPoint& p : Points) p.flags |= FacingAway;
    for (int f = 0; f < int(Faces.size()); ++f) {
        // Faces pointing along the direction are skipped. A zero normal gives 0 here, so the
        // corners of one- and two-corner faces stay pickable.
        if (Vec3Dot(FaceNormal(f, true), direction) > 0.0f) continue;
        const MeshFace& face = Faces[size_t(f)];
        if (!FaceIsValid(face)) continue;
        for (int i = 0; i < face.count; ++i)
            Points[size_t(face.corners[i].point)].flags &= ~FacingAway;
    }
}

bool CMesh::FaceIsValid(const MeshFace& face) const {
    // Five is the size of the corners array, so this test must precede the loop that reads it.
    if (face.count > 5) return false;
    for (int i = 0; i < face.count; ++i)
        if (face.corners[i].point < 0 || face.corners[i].point >= int(Points.size())) return false;
    return true;
}

// Marks and sweeps: edges still backed by a face side are tagged, missing ones are added, and
// untagged ones are erased. An edge that survives keeps its seam and hard flags, which exist
// nowhere else; clearing the lists and starting over would lose them.
void CMesh::RebuildEdges() {
    for (MeshPoint& p : Points)
        for (MeshEdge& e : p.edges) e.flags &= ~EdgeInFaceSet;
    for (int f = 0; f < int(Faces.size()); ++f) {
        const MeshFace& face = Faces[size_t(f)];
        if (!FaceIsValid(face)) continue;
        for (int i = 0; i < face.count; ++i) {
            const int a = face.corners[i].point, b = face.corners[NextCorner(face, i)].point;
            if (MeshEdge* e = FindEdge(a, b))
                e->flags |= EdgeInFaceSet;
            else
                AddEdge(a, b, f, EdgeInFaceSet);
        }
    }
    for (MeshPoint& p : Points)
        std::erase_if(p.edges, [](const MeshEdge& e) { return !(e.flags & EdgeInFaceSet); });
}

// Expects an edge table that matches the faces. A side is closed when the opposite edge exists
// too: in a lone triangle 0->1 finds no 1->0, so each side is open and all three points lie on the
// border.
void CMesh::ClassifyEdges() {
    for (MeshPoint& p : Points) p.flags &= ~(OnBorder | TouchesSeam);
    for (int a = 0; a < int(Points.size()); ++a) {
        for (MeshEdge& e : Points[size_t(a)].edges) {
            const bool inRange = e.other >= 0 && e.other < int(Points.size());
            if (inRange && FindEdge(e.other, a)) {
                e.flags &= ~EdgeOpen;
            } else {
                e.flags |= EdgeOpen;
                Points[size_t(a)].flags |= OnBorder;
                if (inRange) Points[size_t(e.other)].flags |= OnBorder;
            }
            if (e.flags & EdgeSeam) {
                Points[size_t(a)].flags |= TouchesSeam;
                if (inRange) Points[size_t(e.other)].flags |= TouchesSeam;
            }
        }
    }
}

template <class Assign>
void CMesh::GroupCorners(int blockFlags, Assign assign) {
    // The corners around each point, as (face, corner position).
    std::vector<std::vector<std::pair<int, int>>> around(Points.size());
    // Built once for all points, so the loop below need not search every face for each point.
    for (int f = 0; f < int(Faces.size()); ++f) {
        const MeshFace& face = Faces[size_t(f)];
        if (!FaceIsValid(face)) continue;
        for (int i = 0; i < face.count; ++i)
            around[size_t(face.corners[i].point)].push_back({f, i});
    }
    // Either direction's flag blocks the side, so marking one of the two edges is enough to split
    // the surface there.
    auto blocked = [&](int a, int b) {
        const MeshEdge* ab = FindEdge(a, b);
        const MeshEdge* ba = FindEdge(b, a);
        return (ab && (ab->flags & blockFlags)) || (ba && (ba->flags & blockFlags));
    };
    for (int p = 0; p < int(Points.size()); ++p) {
        const auto& corners = around[size_t(p)];
        std::vector<int> group(corners.size(), -1);
        int groups = 0;
        // Each corner not yet in a group starts a new one, and the stack spreads it from face to
        // face around the point. One blocked side at an inner point does not split anything, since
        // the fill gets round the other way; two blocked sides give two groups.
        for (size_t start = 0; start < corners.size(); ++start) {
            if (group[start] >= 0) continue;
            std::vector<size_t> members{start}, stack{start};
            group[start] = groups;
            while (!stack.empty()) {
                const size_t c = stack.back();
                stack.pop_back();
                const MeshFace& face = Faces[size_t(corners[c].first)];
                const int i = corners[c].second;
                const int next = face.corners[NextCorner(face, i)].point;
                const int prev = face.corners[PrevCorner(face, i)].point;
                for (size_t d = 0; d < corners.size(); ++d) {
                    if (group[d] >= 0) continue;
                    const MeshFace& other = Faces[size_t(corners[d].first)];
                    const int j = corners[d].second;
                    const int otherNext = other.corners[NextCorner(other, j)].point;
                    const int otherPrev = other.corners[PrevCorner(other, j)].point;
                    // Two faces meet across the side p-x they share, unless that side is blocked.
                    const bool acrossNext = next == otherPrev && !blocked(p, next);
                    // Neighbours with matching winding run along a shared side in opposite
                    // directions, so one face's next point is the other's previous. Faces wound
                    // against each other do not join.
                    const bool acrossPrev = prev == otherNext && !blocked(p, prev);
                    if (!acrossNext && !acrossPrev) continue;
                    group[d] = groups;
                    members.push_back(d);
                    stack.push_back(d);
                }
            }
            std::vector<std::pair<int, int>> groupCorners;
            for (size_t m : members) groupCorners.push_back(corners[m]);
            assign(p, groupCorners);
            ++groups;
        }
    }
}

// Gives each smoothing group one normal slot and points its corners at it. The upward vector is
// only a placeholder until ComputeNormals fills the slot.
void CMesh::BuildNormalGroups() {
    Normals.clear();
    GroupCorners(EdgeHard, [this](int, const std::vector<std::pair<int, int>>& corners) {
        Normals.push_back({0.0f, 1.0f, 0.0f});
        for (auto [f, i] : corners) Faces[size_t(f)].corners[i].normal = int(Normals.size()) - 1;
    });
}

// Merges coordinates within each seam-free group, since the parser adds an entry for every corner.
// A point used by no valid face ends up without coordinates.
void CMesh::BuildUVGroups() {
    // Each corner's coordinates are read before the points' lists are rebuilt.
    std::vector<std::vector<Vec2>> old(Points.size());
    for (size_t p = 0; p < Points.size(); ++p) {
        old[p] = std::move(Points[p].uvs);
        Points[p].uvs.clear();
    }
    auto uvOf = [&](const MeshCorner& c) {
        const auto& list = old[size_t(c.point)];
        return c.uv >= 0 && c.uv < int(list.size()) ? list[size_t(c.uv)] : Vec2{};
    };
    GroupCorners(EdgeSeam, [&](int p, const std::vector<std::pair<int, int>>& corners) {
        auto& uvs = Points[size_t(p)].uvs;
        // The group's first corner decides for the rest, so differing coordinates inside a group
        // collapse to one value. Its old index is read before the loop below overwrites it.
        const auto [f0, i0] = corners.front();
        uvs.push_back(uvOf(Faces[size_t(f0)].corners[i0]));
        for (auto [f, i] : corners) Faces[size_t(f)].corners[i].uv = int(uvs.size()) - 1;
    });
}

// Sums unit face normals into the slots assigned by BuildNormalGroups, so every face weighs the
// same whatever its area. When flipped, the display positions are used and the result is negated.
void CMesh::ComputeNormals(bool flipped) {
    for (Vec3& n : Normals) n = {};
    for (int f = 0; f < int(Faces.size()); ++f) {
        Vec3 n = FaceNormal(f, flipped);
        if (flipped) n = -n;
        const MeshFace& face = Faces[size_t(f)];
        for (int i = 0; i < face.count; ++i) {
            const int k = face.corners[i].normal;
            if (k >= 0 && k < int(Normals.size())) Normals[size_t(k)] += n;
        }
    }
    // A sum of zero, as when opposite faces cancel out, stays zero rather than being divided by
    // its length.
    for (Vec3& n : Normals)
        if (Vec3LengthSq(n) > 0.0f) n = Vec3Normalize(n);
}

// The limits start inverted so that the first point sets both; a mesh without points keeps its
// minimum above its maximum.
void CMesh::ComputeBounds() {
    BoundsMin = {1000000000.0f, 1000000000.0f, 1000000000.0f};
    BoundsMax = {-1000000000.0f, -1000000000.0f, -1000000000.0f};
    for (const MeshPoint& p : Points) {
        BoundsMin.Minimize(p.position);
        BoundsMax.Maximize(p.position);
    }
}

CModel::CModel() {
    if (CTextureManager* textures = GetTextureManager()) Texture = textures->CurrentIndex;
}

// The order matters: classification and grouping look edges up, so the edge table comes first, and
// ComputeNormals needs the slots that BuildNormalGroups creates.
void CModel::Rebuild() {
    RebuildEdges();
    ClassifyEdges();
    BuildNormalGroups();
    BuildUVGroups();
    ComputeNormals(false);
    ComputeBounds();
}

// The first letter selects the statement; a line that fits none of them goes on to the base class.
bool CModel::ParseLine(UbfTextReader& reader, char* line) {
    switch (line[0]) {
        case 'T': {
            char name[CNamedObject::kMaxNameLength + 1] = {};
            if (std::sscanf(line, "Tex %255s", name) != 1) break;
            CTextureManager* textures = GetTextureManager();
            Texture = textures ? textures->FindIndex(name) : 0;
            return true;
        }
        case 'p': {
            MeshPoint p;
            const int n =
                std::sscanf(line, "p %f %f %f", &p.position.x, &p.position.y, &p.position.z);
            // A point with only one or two numbers is reported but still added, which keeps the
            // indices of later points from shifting.
            if (n != 3) reader.Report("a point needs three numbers");
            if (n <= 0) return false;
            p.display = p.position;
            AddPoint(p);
            return true;
        }
        case 'b': {
            unsigned bone = 0;
            float weight = 0.0f;
            if (std::sscanf(line, "b %u %f", &bone, &weight) != 2) {
                reader.Report("an influence needs a bone and a weight");
                return false;
            }
            if (Points.empty()) return true;
            MeshPoint& p = Points.back();
            // Influences beyond the fourth are dropped without a report. The weights are stored as
            // written, not scaled as in SetWeight.
            if (p.influences < kMaxInfluences) {
                p.bones[p.influences] = int(bone);
                p.weights[p.influences] = weight;
                ++p.influences;
            }
            return true;
        }
        case 'f': {
            unsigned v[4] = {};
            const int n = std::sscanf(line, "f %u %u %u %u", &v[0], &v[1], &v[2], &v[3]);
            if (n <= 0) {
                reader.Report("a face needs at least one point");
                return false;
            }
            MeshFace face;
            face.count = uint8_t(n);
            for (int i = 0; i < n; ++i) {
                if (v[i] >= Points.size()) {
                    // Every later step indexes points by the face's corners: refuse the face.
                    reader.Report("a face names point " + std::to_string(v[i]) + " of " +
                                  std::to_string(Points.size()));
                    return false;
                }
                face.corners[i].point = int(v[i]);
            }
            AddFace(face);
            return true;
        }
        case 'e': {
            unsigned v[4] = {};
            const int n = std::sscanf(line, "e %u %u %u %u", &v[0], &v[1], &v[2], &v[3]);
            // The flags need one value per side of the face just read, so this statement has to
            // follow its face. Without it, RebuildEdges creates the sides with no seam or hard
            // flag.
            if (Faces.empty() || n <= 0 || n != Faces.back().count) {
                reader.Report("edge flags do not match the last face");
                return false;
            }
            const MeshFace face = Faces.back();
            for (int i = 0; i < n; ++i)
                AddEdge(face.corners[i].point, face.corners[NextCorner(face, i)].point,
                        int(Faces.size()) - 1, int(v[i]));
            return true;
        }
        case 'u': {
            float v[8] = {};
            const int n = std::sscanf(line, "uv %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2],
                                      &v[3], &v[4], &v[5], &v[6], &v[7]);
            if (n < 0 || !UbfStartsWith(line, "uv")) break;
            if (Faces.empty()) return true;
            MeshFace& face = Faces.back();
            if (n < 2 * face.count) reader.Report("texture coordinates missing for the last face");
            // Each corner gets its own new entry here, even when another face gave the point the
            // same coordinates; BuildUVGroups merges them at the end of the block.
            for (int i = 0; i < face.count && i < 4; ++i) {
                auto& uvs = Points[size_t(face.corners[i].point)].uvs;
                uvs.push_back({v[2 * i], v[2 * i + 1]});
                face.corners[i].uv = int(uvs.size()) - 1;
            }
            return true;
        }
        default: break;
    }
    return CNamedObject::ParseLine(reader, line);
}

void CModel::Write(UbfTextWriter& writer) {
    writer.Line(UbfStatement("Name", Name));
    CTextureManager* textures = GetTextureManager();
    const CSTexture* texture = textures ? textures->GetAt(Texture) : nullptr;
    writer.Line(UbfStatement("Tex", texture ? texture->Name : std::string()));
    for (const MeshPoint& p : Points) {
        writer.Line("p " + ShortFloatText(p.position.x) + " " + ShortFloatText(p.position.y) + " " +
                    ShortFloatText(p.position.z));
        // Bones are written as unsigned because the parser reads them that way; a negative index
        // wraps on writing and wraps back when read.
        for (int i = 0; i < p.influences; ++i)
            writer.Line("b " + std::to_string(unsigned(p.bones[i])) + " " +
                        ShortFloatText(p.weights[i]));
    }
    for (const MeshFace& face : Faces) {
        std::string f = "f ", uv = "uv ", e = "e ";
        bool flagged = false;
        for (int i = 0; i < face.count; ++i) {
            const MeshCorner& c = face.corners[i];
            f += " " + std::to_string(c.point);
            const auto& uvs = Points[size_t(c.point)].uvs;
            const Vec2 t = c.uv >= 0 && c.uv < int(uvs.size()) ? uvs[size_t(c.uv)] : Vec2{};
            uv += " " + ShortFloatText(t.x) + " " + ShortFloatText(t.y);
            const MeshEdge* edge = FindEdge(c.point, face.corners[NextCorner(face, i)].point);
            // Only seam and hard flags are written, as the open and in-face-set bits are derived
            // again by Rebuild. A face whose sides carry neither gets no edge line.
            const int flags = edge ? edge->flags & (EdgeSeam | EdgeHard) : 0;
            flagged |= flags != 0;
            e += " " + std::to_string(flags);
        }
        writer.Line(f);
        writer.Line(uv);
        if (flagged) writer.Line(e);
    }
}

int CItFaces::CornerCount() const { return m_face ? m_face->count : 0; }

// Outside the current face, a shared default corner is returned, so the reference is valid even
// before the first Advance.
const MeshCorner& CItFaces::Corner(int i) const {
    static const MeshCorner none;
    return m_face && i >= 0 && i < m_face->count ? m_face->corners[i] : none;
}

// The walk starts before the first face, so Advance must be called once before reading corners. It
// keeps a pointer into the mesh's face list, which must not grow or shrink during the walk.
bool CItFaces::Advance() {
    if (m_next >= int(m_mesh.Faces.size())) {
        m_face = nullptr;
        return false;
    }
    m_face = &m_mesh.Faces[size_t(m_next++)];
    return true;
}

void BuildNeighbourTable(const CMesh& mesh, NeighbourTable& table) {
    // Resized only when the point count changed; otherwise the loop below empties the entries and
    // reuses their storage.
    if (table.size() != mesh.Points.size()) table.assign(mesh.Points.size(), {});
    for (NeighbourEntry& entry : table) {
        entry.border = 0;
        entry.neighbours.clear();
    }
    for (const MeshFace& face : mesh.Faces) {
        if (!mesh.FaceIsValid(face)) continue;
        for (int i = 0; i < face.count; ++i) {
            auto& list = table[size_t(face.corners[i].point)].neighbours;
            const int next = face.corners[NextCorner(face, i)].point;
            if (std::find(list.begin(), list.end(), next) == list.end()) list.push_back(next);
        }
    }
    // A point is on the border if it has no neighbours or one of them does not list it back. In a
    // lone triangle 0, 1, 2, point 0 lists 1 but 1 lists only 2, so all three are marked.
    for (size_t p = 0; p < table.size(); ++p) {
        NeighbourEntry& entry = table[p];
        if (entry.neighbours.empty()) entry.border = 1;
        for (int n : entry.neighbours) {
            const auto& back = table[size_t(n)].neighbours;
            if (std::find(back.begin(), back.end(), int(p)) == back.end()) entry.border = 1;
        }
    }
}
