/*
 * Turns ".obj" text into indexed meshes, prepares them for drawing and shares them by name.
 * CObjLoader reads the text into lists and unique index triples; CSModel::Fill turns these into
 * vertices and 16-bit indices. LoadModel then changes the axes, flips v if asked and builds the
 * tangent space, in that order, because the last step reads the final positions and texture
 * coordinates. The device buffer and the de-indexed copies are derived from the mesh on demand and
 * must be discarded when it changes. ModelCache owns the models, and a model's index is its place
 * in the cache's list.
 */
#include "render/model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <tuple>

#include "core/pak_file.h"
#include "render/mesh_stuffer.h"
#include "render/renderer.h"

namespace {

// The reader's line buffer: longer lines are read on in further pieces, as a C line reader would.
constexpr size_t kLineBuffer = 256;
// De-duplication looks this many unique triples back.
constexpr size_t kLookBack = 500;
// A triangle whose texture mapping spans less than this has no usable tangent.
constexpr double kMinMappingDeterminant = 1e-12;

// The text from p up to the next blank (or the end), after skipping leading blanks; p moves past it.
const char* NextToken(char*& p) {
    while (*p == ' ') ++p;
    // At the end of the text the token is empty and reads as 0, so "v 1 2" gives z = 0. A line
    // break stays attached to the last token, where number parsing stops at it.
    char* start = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = '\0';
    return start;
}

float NextFloat(char*& p) { return std::strtof(NextToken(p), nullptr); }

// A decimal index; one too large for an int reads as the largest, which addresses nothing.
int ToIndex(const char* text) {
    // strtoll itself saturates on huge input, so the clamps below also cover numbers too long for
    // 64 bits. Text without leading digits reads as 0.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN + 1) return INT_MIN + 1;
    return int(v);
}

} // namespace

// ---- parser ------------------------------------------------------------------------------------

CObjLoader::CObjLoader() : positions(1), normals(1), texCoords(1) {}

bool CObjLoader::Load(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    // Returns before any parsing, so the error text stays empty; Fill uses that to tell a file
    // that did not open from a damaged one.
    if (!PakReadAll(fileName, bytes)) return false;
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CObjLoader::Parse(std::string_view text) {
    char line[kLineBuffer];
    size_t at = 0;
    while (at < text.size()) {
        // One piece: up to and including a line break, at most 255 characters.
        size_t n = 0;
        // One slot is kept for the terminator. A line of 300 characters is parsed as a piece of
        // 255 and another of 45, and the second is treated as a line of its own, keyword included.
        while (n < kLineBuffer - 1 && at < text.size()) {
            const char c = text[at++];
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = '\0';
        if (!ParseLine(line)) return false;
    }
    return true;
}

bool CObjLoader::Resolve(int& index, size_t listSize, const char* what) {
    const long size = long(listSize); // with the placeholder
    long i = index;
    // With four elements read, size is 5: -1 becomes 4 and -4 becomes 1, while -5 becomes 0, the
    // placeholder, and is refused below. The caller's index is left untouched until success, so
    // the message shows the number as the file wrote it.
    if (i < 0) i += size; // -1 is the last element read
    if (i < 1 || i >= size) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s index %d addresses nothing of the %ld read so far", what,
                      index, size - 1);
        m_error = buf;
        return false;
    }
    index = int(i);
    return true;
}

bool CObjLoader::ParseLine(char* line) {
    // The tokeniser splits on blanks only, so tabs must become blanks first.
    for (char* c = line; *c; ++c)
        if (*c == '\t') *c = ' ';
    char* rest = std::strchr(line, ' ');
    if (!rest) return true; // no keyword
    *rest++ = '\0';
    // The keyword must begin the line: a leading blank makes it empty, and the line is then
    // ignored.
    const char* keyword = line;
    auto vec3 = [&rest] {
        Vec3 v;
        v.x = NextFloat(rest);
        v.y = NextFloat(rest);
        v.z = NextFloat(rest);
        return v;
    };
    if (std::strcmp(keyword, "v") == 0) {
        positions.push_back(vec3());
    } else if (std::strcmp(keyword, "vn") == 0) {
        normals.push_back(vec3());
    } else if (std::strcmp(keyword, "vt") == 0) {
        Vec2 v;
        v.x = NextFloat(rest);
        v.y = NextFloat(rest);
        texCoords.push_back(v);
    } else if (std::strcmp(keyword, "f") == 0) {
        // A corner is the run of characters at or above '/' (digits, slashes, letters) and minus
        // signs (relative indices).
        auto corner = [&](Triple& out) {
            while (*rest == ' ') ++rest;
            char* start = rest;
            while (static_cast<unsigned char>(*rest) >= '/' || *rest == '-') ++rest;
            // An empty run, as at a line break or the end of the text, ends the face.
            if (rest == start) return false;
            // The corner is cut off with a temporary terminator so that the slash searches below
            // cannot run into the next corner. The character is put back because the scan
            // continues from it.
            const char saved = *rest;
            *rest = '\0';
            out = {};
            out.p = ToIndex(start);
            if (char* s1 = std::strchr(start, '/')) {
                // In "3//5" a second slash follows the first, so t stays 0, and s2 then finds the
                // 5. "3/4" sets only p and t.
                if (s1[1] != '/' && s1[1] != '\0') out.t = ToIndex(s1 + 1);
                if (char* s2 = std::strchr(s1 + 1, '/')) out.n = ToIndex(s2 + 1);
            }
            *rest = saved;
            return true;
        };
        auto vertex = [&](Triple& t, int& number) {
            // A position is required, so 0 fails here; for the other two, 0 means none and skips
            // the check. Resolving before AddVertex lets a relative and an absolute index to the
            // same element match.
            if (!Resolve(t.p, positions.size(), "position")) return false;
            if (t.t != 0 && !Resolve(t.t, texCoords.size(), "texture coordinate")) return false;
            if (t.n != 0 && !Resolve(t.n, normals.size(), "normal")) return false;
            number = AddVertex(t);
            return true;
        };
        // A face of one or two corners adds no triangle, but its corners are still resolved, so a
        // bad index there still fails the parse.
        Triple t;
        int first = 0, previous = 0, next = 0;
        if (!corner(t)) return true;
        if (!vertex(t, first)) return false;
        if (!corner(t)) return true;
        if (!vertex(t, previous)) return false;
        while (corner(t)) {
            if (!vertex(t, next)) return false;
            // Corners a, b, c, d give the triangles a,b,c and a,c,d.
            triangles.insert(triangles.end(), {first, previous, next});
            previous = next;
        }
    }
    return true;
}

// Compares index triples, not coordinates, newest first. With 1200 vertices, numbers 1199 down to
// 700 are checked; an older match is missed and the triple is stored again, which costs a vertex
// but leaves the shape unchanged.
int CObjLoader::AddVertex(const Triple& triple) {
    const size_t n = vertices.size();
    const size_t stop = n > kLookBack ? n - kLookBack : 0;
    // Testing before decrementing lets the unsigned counter stop at 0 without wrapping.
    for (size_t i = n; i-- > stop;) {
        const Triple& u = vertices[i];
        if (u.p == triple.p && u.t == triple.t && u.n == triple.n) return int(i);
    }
    vertices.push_back(triple);
    return int(n);
}

// ---- models ------------------------------------------------------------------------------------

CSModel::CSModel(int index, std::string name) : CResource(index, std::move(name)) {}

// Defined here because the unique_ptr members need the complete types of the de-indexed copies,
// which the header only declares.
CSModel::~CSModel() { Release(); }

// Drops everything derived from the mesh but keeps the vertices and indices, so Geometry and the
// de-indexed copies can be rebuilt afterwards.
void CSModel::Release() {
    m_geometry.reset();
    m_geometryDirty = true;
    m_metaCTN.reset();
    m_metaBump.reset();
}

bool CSModel::Load(const std::string& fileName) {
    CObjLoader loader;
    return Fill(loader, loader.Load(fileName), fileName);
}

bool CSModel::LoadFromText(std::string_view text, const std::string& what) {
    CObjLoader loader;
    return Fill(loader, loader.Parse(text), what);
}

bool CSModel::Fill(CObjLoader& loader, bool read, const std::string& what) {
    // Emptying the old mesh before looking at the result means that a failed load leaves no
    // vertices from an earlier one.
    Release();
    m_vertices.clear();
    m_indices.clear();
    if (!read) {
        // A missing file is quiet; a damaged one says why.
        if (!loader.Error().empty())
            std::fprintf(stderr, "%s: %s; the model stays empty\n", what.c_str(),
                         loader.Error().c_str());
        return false;
    }
    // Must come before the narrowing to uint16_t below, which would otherwise wrap large numbers.
    // Exactly 65536 vertices still pass, the highest index being 65535.
    if (loader.vertices.size() > size_t(kMaxVertices)) {
        std::fprintf(stderr,
                     "%s: %zu vertices, more than 16-bit indices reach; the model stays empty\n",
                     what.c_str(), loader.vertices.size());
        return false;
    }
    m_vertices.resize(loader.vertices.size());
    for (size_t i = 0; i < loader.vertices.size(); ++i) {
        const CObjLoader::Triple& t = loader.vertices[i];
        D3D_SIMP_VERT& v = m_vertices[i];
        // Clearing first leaves texture coordinates and normal at zero when the triple has none.
        v = {};
        const Vec3& p = loader.positions[size_t(t.p)];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        if (t.t != 0) {
            v.u = loader.texCoords[size_t(t.t)].x;
            v.v = 1.0f - loader.texCoords[size_t(t.t)].y;
        }
        if (t.n != 0) {
            const Vec3& n = loader.normals[size_t(t.n)];
            v.nx = -n.x;
            v.ny = -n.y;
            v.nz = -n.z;
        }
    }
    m_indices.resize(loader.triangles.size());
    for (size_t k = 0; k + 2 < loader.triangles.size(); k += 3) {
        // The last two corners trade places: 0,1,2 is stored as 0,2,1. The normals above are
        // negated to agree with this.
        m_indices[k] = uint16_t(loader.triangles[k]);
        m_indices[k + 1] = uint16_t(loader.triangles[k + 2]);
        m_indices[k + 2] = uint16_t(loader.triangles[k + 1]);
    }
    m_geometryDirty = true;
    return true;
}

void CSModel::FlipV() {
    // Fill stored 1 - v, so one flip gives back the file's own v, and a second would undo it.
    for (D3D_SIMP_VERT& v : m_vertices) v.v = 1.0f - v.v;
    m_geometryDirty = true;
}

// Moves positions only. Normals, tangents, the box and any de-indexed copies still describe the
// old shape until BuildTangentSpace runs.
void CSModel::TransformPositions(const Matrix& m) {
    for (D3D_SIMP_VERT& v : m_vertices) {
        const Vec3 p = Vec3TransformCoord(Vec3{v.x, v.y, v.z}, m);
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    m_geometryDirty = true;
}

namespace {

Vec3 Pos(const D3D_SIMP_VERT& v) { return {v.x, v.y, v.z}; }

// Treats dst as three adjacent floats; callers pass the address of a vertex's x component and rely
// on y and z following it.
void AddTo(float* dst, const Vec3& a) {
    dst[0] += a.x;
    dst[1] += a.y;
    dst[2] += a.z;
}

// Squares in double, so large float components do not overflow. A zero or non-finite vector is
// left as it is, so a vertex without any mapped triangle keeps a zero tangent.
void NormaliseInPlace(float* v) {
    const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (len != 0.0 && std::isfinite(len))
        for (int i = 0; i < 3; ++i) v[i] = float(v[i] / len);
}

// Follows parents up to the entry that is its own parent, pointing visited entries at their
// grandparents on the way to shorten later searches. For the chain 3, 2, 1, 0, a search from 3
// links 3 to 1 and returns 0.
int FindRoot(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

} // namespace

// Sums face vectors into the vertices, groups vertices into connected pieces, then gives
// coincident vertices of a piece one common normal, tangent and binormal. It replaces normals read
// from the file and depends only on positions, texture coordinates and indices.
void CSModel::BuildTangentSpace() {
    // The box starts inside out so that the first vertex sets both ends; an empty mesh keeps it
    // that way.
    m_min = {1e30f, 1e30f, 1e30f};
    m_max = {-1e30f, -1e30f, -1e30f};
    for (D3D_SIMP_VERT& v : m_vertices) {
        v.nx = v.ny = v.nz = v.tx = v.ty = v.tz = v.bx = v.by = v.bz = 0.0f;
        m_min.Minimize(Pos(v));
        m_max.Maximize(Pos(v));
    }
    const size_t n = m_vertices.size();
    for (size_t k = 0; k + 2 < m_indices.size(); k += 3) {
        D3D_SIMP_VERT* c[3] = {&m_vertices[m_indices[k]], &m_vertices[m_indices[k + 1]],
                               &m_vertices[m_indices[k + 2]]};
        const Vec3 e1 = Pos(*c[1]) - Pos(*c[0]);
        const Vec3 e2 = Pos(*c[2]) - Pos(*c[0]);
        Vec3 normal = Vec3Cross(e1, e2);
        const float len = Vec3Length(normal);
        // Unit length makes each triangle count equally whatever its area; a triangle without area
        // adds nothing.
        if (len != 0.0f) normal *= 1.0f / len;
        const double du1 = double(c[1]->u) - c[0]->u, dv1 = double(c[1]->v) - c[0]->v;
        const double du2 = double(c[2]->u) - c[0]->u, dv2 = double(c[2]->v) - c[0]->v;
        // This is the determinant of the system that expresses both edges through the texture
        // axes. With du1 = 0.5, dv1 = 0, du2 = 0 and dv2 = 0.5 it is 0.25, so r is 4, the tangent
        // is 2 * e1 and the binormal 2 * e2.
        const double det = dv2 * du1 - du2 * dv1;
        // A mapping that collapses the triangle to a line or a point gives no tangent direction.
        const bool mapped = std::abs(det) >= kMinMappingDeterminant;
        const float r = mapped ? float(1.0 / det) : 0.0f;
        const Vec3 tangent = (e1 * float(dv2) - e2 * float(dv1)) * r;
        const Vec3 binormal = (e2 * float(du1) - e1 * float(du2)) * r;
        for (D3D_SIMP_VERT* v : c) {
            AddTo(&v->nx, normal);
            if (mapped) {
                AddTo(&v->tx, tangent);
                AddTo(&v->bx, binormal);
            }
        }
    }

    // Connected pieces: vertices joined by triangles.
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t k = 0; k + 2 < m_indices.size(); k += 3)
        for (int j = 1; j < 3; ++j) {
            const int a = FindRoot(parent, m_indices[k]);
            const int b = FindRoot(parent, m_indices[k + size_t(j)]);
            // The lower root wins, so a piece is always numbered by its lowest vertex.
            if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
        }

    // Smooth over vertices of one piece at exactly the same position: sort them together, then
    // sum each run from the unsmoothed values.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> piece(n);
    for (size_t i = 0; i < n; ++i) piece[i] = FindRoot(parent, int(i));
    auto key = [&](int i) {
        const D3D_SIMP_VERT& v = m_vertices[size_t(i)];
        // The piece comes first in the key, so separate pieces that touch at a point keep their
        // own normals.
        return std::make_tuple(piece[size_t(i)], v.x, v.y, v.z);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    const std::vector<D3D_SIMP_VERT> copy = m_vertices;
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && key(order[end]) == key(order[start])) ++end;
        // The nine floats from nx onward are handled as one block, which relies on normal, tangent
        // and binormal being adjacent in the vertex. Two normals (0,0,-1) and (-1,0,0) at one
        // position both become about (-0.707, 0, -0.707).
        float sum[9] = {};
        for (size_t i = start; i < end; ++i) {
            const D3D_SIMP_VERT& v = copy[size_t(order[i])];
            const float* src = &v.nx;
            for (int j = 0; j < 9; ++j) sum[j] += src[j];
        }
        NormaliseInPlace(sum);
        NormaliseInPlace(sum + 3);
        NormaliseInPlace(sum + 6);
        for (size_t i = start; i < end; ++i)
            std::memcpy(&m_vertices[size_t(order[i])].nx, sum, sizeof sum);
        start = end;
    }
    m_geometryDirty = true;
    // The de-indexed copies hold the old vectors and are rebuilt on the next request.
    m_metaCTN.reset();
    m_metaBump.reset();
}

CGeomBuffer* CSModel::Geometry() {
    // The stored result, null included, stands until an edit or Release sets the flag again. The
    // model owns the buffer, and a rebuild destroys the previous one.
    if (!m_geometryDirty) return m_geometry.get();
    m_geometryDirty = false;
    m_geometry.reset();
    if (m_vertices.empty() || m_indices.empty() || !ImmediateDraw::GetDevice()) return nullptr;
    auto g = std::make_unique<CGeomBuffer>();
    g->vertexCount = VertexCount();
    g->primitiveCount = TriangleCount();
    g->indexCount = IndexCount();
    g->vertexStride = int(sizeof(D3D_SIMP_VERT));
    if (!g->Create()) return nullptr;
    if (void* dst = g->LockVertices()) {
        std::memcpy(dst, m_vertices.data(), m_vertices.size() * sizeof(D3D_SIMP_VERT));
        g->UnlockVertices();
    }
    if (uint16_t* dst = g->LockIndices()) {
        std::memcpy(dst, m_indices.data(), m_indices.size() * sizeof(uint16_t));
        g->UnlockIndices();
    }
    m_geometry = std::move(g);
    return m_geometry.get();
}

// The colour is written only when the copy is first built; later calls return the same copy
// whatever colour they pass, so callers must set their own, as AddItem does.
CMetaDataCTN* CSModel::MetaDataCTN(uint32_t colour) {
    if (!m_metaCTN) {
        m_metaCTN = std::make_unique<CMetaDataCTN>(IndexCount());
        for (uint16_t i : m_indices) {
            const D3D_SIMP_VERT& s = m_vertices[i];
            m_metaCTN->Append(D3D_CTN_VERT{s.x, s.y, s.z, s.nx, s.ny, s.nz, colour, s.u, s.v});
        }
    }
    return m_metaCTN.get();
}

CMetaDataBump* CSModel::MetaDataBump() {
    if (!m_metaBump) {
        // The capacity equals the number of indices, so no Append is refused.
        m_metaBump = std::make_unique<CMetaDataBump>(IndexCount());
        for (uint16_t i : m_indices) m_metaBump->Append(m_vertices[i]);
    }
    return m_metaBump.get();
}

// ---- cache -------------------------------------------------------------------------------------

std::unique_ptr<CSModel> CSModelFactory(int index, const std::string& name) {
    auto model = std::make_unique<CSModel>(index, name);
    // The result is not checked: a file that fails to load still yields an empty model, which the
    // cache keeps under its name, so the file is not tried again.
    model->Load(name);
    return model;
}

ModelCache::ModelCache() = default;
ModelCache::~ModelCache() { Clear(); }

CSModel* ModelCache::Find(std::string_view name) const {
    for (const auto& m : m_models)
        if (m && m->Name() == name) return m.get();
    return nullptr;
}

int ModelCache::Add(const std::string& name) {
    if (name.empty()) return -1;
    if (CSModel* m = Find(name)) {
        m->AddRef();
        return m->Index();
    }
    // The index is the position in the list. It stays valid as models are added, because they are
    // only ever appended.
    const int index = Count();
    m_models.push_back(m_factory ? m_factory(index, name) : std::make_unique<CSModel>(index, name));
    return index;
}

// Destroys the models whatever their reference counts; pointers to them dangle afterwards, and new
// indices start at 0 again.
void ModelCache::Clear() { m_models.clear(); }

CSModel* ModelCache::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_models[size_t(index)].get();
}

ModelCache* GetModelCache() {
    CRenderer* r = GetRenderer();
    return r ? &r->Models() : nullptr;
}

// With row vectors, file x goes to model y, y to z and z to x, so (1, 2, 3) becomes (3, 1, 2).
// This is a rotation, not a mirroring, so triangle winding is preserved.
Matrix ObjAxisMatrix() {
    Matrix m;
    m(0, 1) = 1.0f;
    m(1, 2) = 1.0f;
    m(2, 0) = 1.0f;
    m(3, 3) = 1.0f;
    return m;
}

CSModel* LoadModel(ModelCache& cache, const std::string& fileName, bool flipV) {
    // Returning early keeps a shared model from being turned and flipped twice. Unlike Add, this
    // path does not raise the reference count.
    if (CSModel* known = cache.Find(fileName)) return known;
    // An empty name gives index -1, for which Get returns null. A file that failed to load gives
    // an empty model instead, and the steps below have nothing to change in it.
    CSModel* model = cache.Get(cache.Add(fileName));
    if (!model) return nullptr;
    model->TransformPositions(ObjAxisMatrix());
    if (flipV) model->FlipV();
    model->BuildTangentSpace();
    return model;
}

CSModel* LoadModel(const std::string& fileName, bool flipV) {
    ModelCache* cache = GetModelCache();
    return cache ? LoadModel(*cache, fileName, flipV) : nullptr;
}
