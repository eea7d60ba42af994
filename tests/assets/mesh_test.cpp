// Meshes and models: edges, groups, weights, point removal, and the model text.
#include <cmath>

#include "assets/ubf_file.h"
#include "assets_fixture.h"

namespace {
using namespace MeshFlags;

// Two triangles sharing the edge 1-2: 0 1 2 and 2 1 3.
const char* kTwoTriangles =
    "Name Pair\n"
    "p 0 0 0\np 1 0 0\np 0 1 0\np 1 1 0\n"
    "f 0 1 2\nuv 0 0 1 0 0 1\n"
    "f 2 1 3\nuv 0 1 1 0 1 1\n"
    "}";

TEST_F(AssetsTest, TwoTrianglesHaveFourOpenEdgesOnTheOutline) {
    CModel& model = NewModel();
    ReadStatements(kTwoTriangles, model);
    int open = 0, total = 0;
    for (const MeshPoint& p : model.Points) {
        EXPECT_TRUE(p.flags & OnBorder);
        for (const MeshEdge& e : p.edges) {
            ++total;
            if (e.flags & EdgeOpen) ++open;
        }
    }
    EXPECT_EQ(total, 6);
    EXPECT_EQ(open, 4);
    EXPECT_FALSE(model.FindEdge(1, 2)->flags & EdgeOpen);
    EXPECT_FALSE(model.FindEdge(2, 1)->flags & EdgeOpen);
    // Smooth across the shared edge: shared points have one normal group, all facing +z.
    EXPECT_EQ(model.Faces[0].corners[1].normal, model.Faces[1].corners[1].normal);
    for (const Vec3& n : model.Normals) EXPECT_NEAR(n.z, 1.0f, 1e-6f);
    // Same coordinates on both sides of a smooth edge merge into one entry.
    EXPECT_EQ(model.Points[1].uvs.size(), 1u);
    EXPECT_EQ(model.BoundsMax, Vec3(1, 1, 0));
}

TEST_F(AssetsTest, SeamKeepsTwoCoordinatesAndHardEdgeTwoNormals) {
    CModel& model = NewModel();
    ReadStatements(
        "p 0 0 0\np 1 0 0\np 0 1 0\np 1 1 0\n"
        "f 0 1 2\nuv 0 0 1 0 0 1\ne 0 24 0\n" // side 1-2 both a seam (8) and hard (0x10)
        "f 2 1 3\nuv 0.5 1 0.5 0 1 1\n"
        "}",
        model);
    EXPECT_EQ(model.Points[1].uvs.size(), 2u);
    EXPECT_EQ(model.Points[2].uvs.size(), 2u);
    EXPECT_EQ(model.Points[0].uvs.size(), 1u);
    EXPECT_TRUE(model.Points[1].flags & TouchesSeam);
    EXPECT_NE(model.Faces[0].corners[1].normal, model.Faces[1].corners[1].normal);
    EXPECT_EQ(model.Normals.size(), 6u);
}

TEST_F(AssetsTest, SetWeightReplacesTheSmallestAndRenormalises) {
    CModel& model = NewModel();
    MeshPoint p;
    p.influences = 4;
    const float start[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int b = 0; b < 4; ++b) {
        p.bones[b] = b;
        p.weights[b] = start[b];
    }
    model.AddPoint(p);
    const float before = model.WeightOf(0, 1);
    model.SetWeight(0, 0.5f, 7); // fifth bone: replaces bone 3, the lightest
    EXPECT_EQ(model.Points[0].influences, 4);
    EXPECT_FLOAT_EQ(model.WeightOf(0, 3), 0.0f);
    float sum = 0;
    for (int i = 0; i < 4; ++i) sum += model.Points[0].weights[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_GT(model.WeightOf(0, 7), 0.0f);
    EXPECT_LT(model.WeightOf(0, 1), before);
    // Weights that sum to nothing leave no influence.
    MeshPoint q;
    model.AddPoint(q);
    model.SetWeight(1, 0.0f, 2);
    EXPECT_EQ(model.Points[1].influences, 0);
}

TEST_F(AssetsTest, RemovingPointZeroRemovesItsFacesAndRenumbers) {
    CModel& model = NewModel();
    ReadStatements(
        "p 0 0 0\np 1 0 0\np 0 1 0\np 1 1 0\np 2 2 0\n"
        "f 0 1 2\nf 1 3 2\nf 3 4 2\n}",
        model);
    model.RemovePoint(0);
    ASSERT_EQ(model.Points.size(), 4u);
    ASSERT_EQ(model.Faces.size(), 2u);
    EXPECT_EQ(model.Faces[0].corners[0].point, 0); // was 1
    EXPECT_EQ(model.Faces[1].corners[1].point, 3); // was 4
    for (const MeshPoint& p : model.Points)
        for (const MeshEdge& e : p.edges) {
            EXPECT_GE(e.other, 0);
            EXPECT_LT(e.other, 4);
            EXPECT_LT(e.face, 2);
        }
    EXPECT_NE(model.FindEdge(0, 2), nullptr); // 1 -> 2 before
}

TEST_F(AssetsTest, ModelStatementsAndTheirLimits) {
    CModel& model = NewModel();
    ReadStatements(
        "b 1 1\nf 0\ne 1\nuv 1 1\n" // before any point or face: nothing
        "p 1 2 3\nb 1 0.5\nb 2 0.5\nb 3 0.1\nb 4 0.1\nb 5 0.9\n"
        "p 4 5 6\nf 0 1\ne 8 0 0\nf 0 7 1\n}",
        model);
    ASSERT_EQ(model.Points.size(), 2u);
    EXPECT_EQ(model.Points[0].influences, 4); // the fifth is ignored
    EXPECT_EQ(model.Points[0].bones[3], 4);
    // The face naming point 7 is refused; the edge line with the wrong count is ignored.
    ASSERT_EQ(model.Faces.size(), 1u);
    EXPECT_EQ(model.Faces[0].count, 2);
}

TEST_F(AssetsTest, ModelTextReadsBackToTheSameText) {
    CTextureManager& textures = *GetTextureManager();
    ReadBlock("CTextureManager\nCTexture\nName Sand\n}\nCTexture\nName Rock\n}\n}", textures);
    CModel& model = NewModel();
    ReadStatements(
        "Name Hut\nTex Rock\n"
        "p 0 0 0\nb 0 1\np 1 0 0\np 0 1 0\np 1 1 0.25\n"
        "f 0 1 2\nuv 0 0 1 0 0 1\ne 0 8 0\n"
        "f 2 1 3\nuv 0.5 1 0.5 0 1 1\n}",
        model);
    EXPECT_EQ(model.Texture, 1);
    const std::string first = UbfText(model);
    CModel again;
    ASSERT_TRUE(ReadUbfText(first, again, nullptr));
    EXPECT_EQ(UbfText(again), first);
    EXPECT_NE(first.find("\te  0 8 0\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\tf  0 1 2\n"), std::string::npos) << first;
}

TEST_F(AssetsTest, FaceIteratorAndNeighbourTable) {
    CModel& model = NewModel();
    ReadStatements("p 0 0 0\np 1 0 0\np 0 1 0\np 5 5 5\nf 0 1 2\n}", model);
    CItFaces it(model);
    int faces = 0;
    while (it.Advance()) {
        ++faces;
        EXPECT_EQ(it.CornerCount(), 3);
        EXPECT_EQ(it.Corner(2).point, 2);
    }
    EXPECT_EQ(faces, 1);
    NeighbourTable table;
    BuildNeighbourTable(model, table);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].neighbours, (std::vector<int>{1}));
    EXPECT_EQ(table[0].border, 1); // 1 does not list 0 back
    EXPECT_EQ(table[3].border, 1); // no neighbours
}

} // namespace
