// The ".obj" reader and the model cache: positions, texture coordinates, winding and vertex sharing
// of a small file, tangents against values worked by hand, smoothing within connected pieces, and
// damaged files refused whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <string>

#include "render/model.h"

namespace {

// A model read from text as CSModel::Load reads a file, then turned as LoadModel turns it.
std::unique_ptr<CSModel> Loaded(const std::string& text, bool axes = false) {
    auto m = std::make_unique<CSModel>(0, "fixture");
    EXPECT_TRUE(m->LoadFromText(text, "fixture"));
    if (axes) m->TransformPositions(ObjAxisMatrix());
    m->BuildTangentSpace();
    return m;
}

void ExpectVec(const float* v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v[0], x, 1e-5f) << what;
    EXPECT_NEAR(v[1], y, 1e-5f) << what;
    EXPECT_NEAR(v[2], z, 1e-5f) << what;
}

TEST(ObjModel, QuadBecomesTwoReversedTrianglesOverSharedVertices) {
    CSModel m(0, "quad");
    ASSERT_TRUE(m.LoadFromText("# a quad\n"
                               "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                               "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.25 0.75\n"
                               "vn 0 0 1\n"
                               "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                               "f 1/1/1 3/3/1 5//1\n"
                               "v 9 9 9\n",
                               "quad") == false)
        << "a face may not name a position read later";

    ASSERT_TRUE(
        m.LoadFromText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 5 5 5\n"
                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.25 0.75\n"
                       "vn 0 0 1\nvn 0 1 0\n"
                       "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                       "f\t1/1/1 3/3/1 5//2\r\n",
                       "quad"));
    // The second face reuses two corners; 5//2 is new and has no texture coordinate.
    ASSERT_EQ(m.VertexCount(), 5);
    ASSERT_EQ(m.TriangleCount(), 3);
    const std::vector<uint16_t> expected = {0, 2, 1, 0, 3, 2, 0, 4, 2};
    EXPECT_EQ(m.Indices(), expected);
    const auto& v = m.Vertices();
    EXPECT_FLOAT_EQ(v[3].u, 0.25f);
    EXPECT_FLOAT_EQ(v[3].v, 0.25f) << "v is stored as 1 - v";
    EXPECT_FLOAT_EQ(v[4].u, 0.0f);
    EXPECT_FLOAT_EQ(v[4].v, 0.0f);
    EXPECT_FLOAT_EQ(v[4].x, 5.0f);
    m.FlipV();
    EXPECT_FLOAT_EQ(m.Vertices()[3].v, 0.75f);
}

TEST(ObjModel, AxesTurnFileUpIntoGameUp) {
    const auto m = Loaded("v 1 2 3\nv 1 3 3\nv 2 2 3\nf 1 2 3\n", true);
    const auto& v = m->Vertices()[0];
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 2.0f);
    EXPECT_FLOAT_EQ(m->Min().z, 2.0f);
    EXPECT_FLOAT_EQ(m->Max().z, 3.0f);
}

TEST(ObjModel, TangentSpaceOfOneTriangleByHand) {
    // File triangle (0,0,0), (2,0,0), (0,1,0) counter-clockwise about +z, u along x, v along y.
    // Stored reversed with v flipped: e1 = (0,1,0), e2 = (2,0,0), determinant 1, so the normal is
    // (0,0,-1) (into the solid), the tangent (2,0,0) and the binormal (0,-1,0), normalised.
    const auto m = Loaded("v 0 0 0\nv 2 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    for (const D3D_SIMP_VERT& v : m->Vertices()) {
        ExpectVec(&v.nx, 0, 0, -1, "normal");
        ExpectVec(&v.tx, 1, 0, 0, "tangent");
        ExpectVec(&v.bx, 0, -1, 0, "binormal");
    }
}

TEST(ObjModel, DegenerateMappingAddsNoTangentAndNothingInfinite) {
    // Triangle 1 maps all its corners to one texel; triangle 2 shares an edge and maps well.
    const auto m = Loaded(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
        "vt 0.5 0.5\nvt 0 0\nvt 1 0\nvt 0 1\n"
        "f 1/1 2/1 3/1\nf 2/3 4/4 3/2\n");
    for (const D3D_SIMP_VERT& v : m->Vertices()) {
        const float* f = &v.x;
        for (int i = 0; i < 14; ++i) EXPECT_TRUE(std::isfinite(f[i])) << "component " << i;
        EXPECT_NEAR(v.nz, -1.0f, 1e-5f);
    }
    // The corners used only by the degenerate triangle keep a zero tangent.
    EXPECT_EQ(m->Vertices()[0].tx, 0.0f);
    EXPECT_EQ(m->Vertices()[0].ty, 0.0f);
}

TEST(ObjModel, SmoothingJoinsEqualPositionsWithinAPieceOnly) {
    // Faces A (normal 1) and B (normal 2) meet at position 1 under different normal indices and
    // share the vertex 3//1, so they are one piece: both copies of position 1 get one normal.
    // Face C repeats the positions of A in a piece of its own and stays hard-edged.
    const auto m = Loaded(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
        "vn 0 0 1\nvn 1 0 0\nvn 0 1 0\n"
        "f 1//1 2//1 3//1\n"
        "f 1//2 3//1 4//2\n"
        "f 1//3 2//3 3//3\n");
    const auto& v = m->Vertices();
    ASSERT_EQ(v.size(), 8u); // 3 + 2 + 3
    // Vertices 0 (1//1) and 3 (1//2): same position, one piece.
    ExpectVec(&v[3].nx, v[0].nx, v[0].ny, v[0].nz, "shared corner");
    EXPECT_NEAR(std::sqrt(v[0].nx * v[0].nx + v[0].ny * v[0].ny + v[0].nz * v[0].nz), 1.0f, 1e-5f);
    // Face C alone keeps its flat normal at the same corner.
    ExpectVec(&v[5].nx, 0, 0, -1, "separate piece");
    EXPECT_GT(std::abs(v[0].nx - v[5].nx) + std::abs(v[0].nz - v[5].nz), 0.1f);
}

TEST(ObjModel, SharingLooksBackFiveHundredTriples) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 1; i <= 601; ++i) text += "vt " + std::to_string(i) + " 0\n";
    // Vertices 0..2, then 600 new triples 1/2 .. 1/601 (numbers 3..602), each face naming its
    // triple three times (found twice). The last face: 1/1 lies 602 triples back, beyond the
    // look-back, so it becomes a second vertex; 1/601 and 1/600 are found.
    text += "f 1/1 2/1 3/1\n";
    for (int i = 2; i <= 601; ++i) {
        const std::string c = " 1/" + std::to_string(i);
        text += "f" + c + c + c + "\n";
    }
    text += "f 1/1 1/601 1/600\n";
    CSModel m(0, "long");
    ASSERT_TRUE(m.LoadFromText(text, "long"));
    EXPECT_EQ(m.VertexCount(), 604);
    const auto& idx = m.Indices();
    const std::vector<uint16_t> last(idx.end() - 3, idx.end());
    EXPECT_EQ(last, (std::vector<uint16_t>{603, 601, 602}));
    EXPECT_EQ(idx[3], 3); // a repeated corner within one face is one vertex
    EXPECT_EQ(idx[4], 3);
}

TEST(ObjModel, RelativeIndicesCountBackFromTheLatest) {
    const auto m = Loaded("v 9 9 9\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf -3/-1 -2/-1 -1/1\n");
    ASSERT_EQ(m->VertexCount(), 3);
    EXPECT_FLOAT_EQ(m->Vertices()[0].x, 0.0f);
    EXPECT_FLOAT_EQ(m->Vertices()[2].y, 1.0f);
}

TEST(ObjModel, DamagedFilesLeaveTheModelEmpty) {
    const char* const damaged[] = {
        "v 0 0 0\nv 1 0 0\nf 1 2 3\n",                             // a position not read yet
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",                    // index 0
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n",                   // relative, before the first
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n",              // no texture coordinates at all
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//1\n", // normal past the list
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\n",          // overflowing number
    };
    for (const char* text : damaged) {
        CSModel m(0, "damaged");
        EXPECT_FALSE(m.LoadFromText(text, "damaged")) << text;
        m.BuildTangentSpace();
        EXPECT_EQ(m.VertexCount(), 0) << text;
        EXPECT_EQ(m.TriangleCount(), 0) << text;
    }
}

TEST(ObjModel, MoreVerticesThanSixteenBitIndicesReachIsRefused) {
    auto mesh = [](int vertices) {
        std::string text;
        text.reserve(size_t(vertices) * 40);
        for (int i = 0; i < vertices; ++i) text += "v " + std::to_string(i) + " 0 0\n";
        for (int i = 1; i + 2 <= vertices; i += 3)
            text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                    std::to_string(i + 2) + "\n";
        // The remainder closes a face with the two vertices before it (found again, not new).
        if (vertices % 3)
            text += "f " + std::to_string(vertices - 2) + " " + std::to_string(vertices - 1) + " " +
                    std::to_string(vertices) + "\n";
        return text;
    };
    CSModel fits(0, "fits");
    EXPECT_TRUE(fits.LoadFromText(mesh(CSModel::kMaxVertices), "fits"));
    EXPECT_EQ(fits.VertexCount(), CSModel::kMaxVertices);
    EXPECT_EQ(*std::max_element(fits.Indices().begin(), fits.Indices().end()), 65535);
    CSModel big(0, "big");
    EXPECT_FALSE(big.LoadFromText(mesh(CSModel::kMaxVertices + 1), "big"));
    EXPECT_EQ(big.VertexCount(), 0);
}

// ---- the cache -------------------------------------------------------------------------------

std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string> files;
    return files;
}

std::unique_ptr<CSModel> MemoryFactory(int index, const std::string& name) {
    auto m = std::make_unique<CSModel>(index, name);
    auto it = Files().find(name);
    if (it != Files().end()) m->LoadFromText(it->second, name);
    return m;
}

TEST(ModelCache, OneModelPerNameLoadedOnceAndTurnedOnce) {
    Files()["Buildings/Hut.obj"] = "v 1 2 3\nv 1 3 3\nv 2 2 3\nvt 0.25 0.75\nf 1/1 2/1 3/1\n";
    ModelCache cache;
    cache.SetFactory(MemoryFactory);
    EXPECT_EQ(cache.Add(""), -1);
    CSModel* first = LoadModel(cache, "Buildings/Hut.obj", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Index(), 0);
    EXPECT_FLOAT_EQ(first->Vertices()[0].x, 3.0f);
    EXPECT_FLOAT_EQ(first->Vertices()[0].v, 0.75f);
    // The second request finds it unchanged: no second axis turn, its flip flag ignored.
    CSModel* again = LoadModel(cache, "Buildings/Hut.obj", false);
    EXPECT_EQ(again, first);
    EXPECT_FLOAT_EQ(again->Vertices()[0].x, 3.0f);
    EXPECT_FLOAT_EQ(again->Vertices()[0].v, 0.75f);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(cache.Add("Buildings/Hut.obj"), 0);
    EXPECT_EQ(first->RefCount(), 2);
    // Names are exact: another spelling is another (here missing, so empty) model.
    EXPECT_EQ(cache.Find("buildings/hut.obj"), nullptr);
    CSModel* missing = LoadModel(cache, "buildings/hut.obj", false);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Index(), 1);
    EXPECT_EQ(missing->VertexCount(), 0);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Get(ModelHandle{1}), missing);
    EXPECT_EQ(cache.Get(ModelHandle{}), nullptr);
}

} // namespace
