// The batchers through the recording device: the triangles each immediate primitive becomes,
// models placed by the world matrix with unit normals, many small meshes in one draw, capacity.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/mesh_stuffer.h"
#include "render/render_fixture.h"

namespace ID = ImmediateDraw;

namespace {

using Batchers = RecordedDrawing;

// Opens a primitive of n vertices at x = 0, 1, 2, ... (the vertex number), y = 0, z = 7.
void OpenPrimitive(int kind, int n) {
    ID::Begin(kind);
    for (int i = 0; i < n; ++i) {
        ID::Normal3(0, 0, 1);
        ID::TexCoord2(float(i), 1.0f);
        ID::Vertex3(float(i), 0, 7);
    }
}

TEST_F(Batchers, ImmediatePrimitivesBecomeTriangles) {
    struct Case {
        int kind, n;
        std::vector<int> corners; // vertex numbers of the triangles, in order
    };
    const Case cases[] = {
        {IM_TRIANGLE_FAN, 5, {0, 2, 1, 0, 3, 2, 0, 4, 3}},
        {IM_POLYGON, 5, {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}},
        {IM_QUAD_STRIP, 4, {0, 1, 2, 2, 1, 3}},
        {IM_QUADS, 4, {}},
        {IM_LINES, 4, {}},
    };
    for (const Case& c : cases) {
        CMeshStufferCTN ctn(64);
        *ID::WorldTop() = MatrixTranslation(0, 10, 0);
        OpenPrimitive(c.kind, c.n);
        ctn.AddPrimitives();
        ID::End();
        ASSERT_EQ(ctn.Count(), int(c.corners.size())) << "kind " << c.kind;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            EXPECT_FLOAT_EQ(ctn.Batch()[i].x, float(c.corners[i]))
                << "kind " << c.kind << " #" << i;
            EXPECT_FLOAT_EQ(ctn.Batch()[i].y, 10.0f) << "placed by the world top";
        }
    }
    // The bump batcher takes triangle lists only, second and third corners swapped.
    CMeshStufferBump bump(64);
    *ID::WorldTop() = MatrixIdentity();
    OpenPrimitive(IM_QUADS, 4);
    bump.AddPrimitives();
    ID::End();
    EXPECT_EQ(bump.Count(), 0);
    OpenPrimitive(IM_TRIANGLES, 6);
    bump.AddPrimitives();
    ID::End();
    ASSERT_EQ(bump.Count(), 6);
    const int order[6] = {0, 2, 1, 3, 5, 4};
    for (int i = 0; i < 6; ++i) {
        const D3D_SIMP_VERT& v = bump.Batch()[i];
        EXPECT_FLOAT_EQ(v.x, float(order[i]));
        EXPECT_FLOAT_EQ(v.u, 0.25f * float(order[i])) << "texture coordinates at a quarter";
        EXPECT_FLOAT_EQ(v.tx, 1.0f);
        EXPECT_FLOAT_EQ(v.by, 1.0f);
    }
}

TEST_F(Batchers, ModelsArePlacedByTheWorldMatrixWithUnitNormals) {
    CSModel* box = Model(kBoxObj);
    for (const bool bumpFormat : {false, true}) {
        CMeshStufferCTN ctn(4096);
        CMeshStufferBump bump(4096);
        *ID::WorldTop() = MatrixMultiply(MatrixScaling(2, 2, 2), MatrixTranslation(100, 0, 0));
        ID::ColourARGB(0xFF336699u);
        if (bumpFormat)
            bump.AddItem(box);
        else
            ctn.AddItem(box);
        const int count = bumpFormat ? bump.Count() : ctn.Count();
        ASSERT_EQ(count, box->IndexCount()) << "one vertex per index";
        for (int i = 0; i < count; ++i) {
            const float* p = bumpFormat ? &bump.Batch()[i].x : &ctn.Batch()[i].x;
            const float* n = bumpFormat ? &bump.Batch()[i].nx : &ctn.Batch()[i].nx;
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f);
            EXPECT_GE(p[0], 90.0f);
            EXPECT_LE(p[0], 110.0f);
            EXPECT_LE(p[2], 10.0f + 1e-4f); // 5 high, scaled by 2
        }
        if (!bumpFormat) {
            EXPECT_EQ(ctn.Batch()[0].colour, 0xFF336699u);
        }
    }
}

TEST_F(Batchers, ManySmallMeshesDrawInOneCall) {
    ShadersEnabled = false;
    CSModel* tri = Model(kTriangleObj);
    CMeshStufferBump bump(kMeshStufferCapacity);
    device.ClearLog();
    bump.Draw();
    EXPECT_EQ(device.DrawCount(), 0u) << "nothing flushed yet";
    for (int i = 0; i < 300; ++i) {
        *ID::WorldTop() = MatrixTranslation(float(i), 0, 0);
        bump.AddItem(tri);
    }
    bump.Flush();
    EXPECT_EQ(bump.Count(), 0);
    EXPECT_EQ(bump.DrawnCount(), 900);
    device.ClearLog();
    bump.Draw();
    ASSERT_EQ(device.DrawCount(), 1u);
    const RecordedDraw& d = device.Draws()[0];
    EXPECT_EQ(d.kind, CallKind::DrawPrimitive);
    EXPECT_EQ(d.primitiveCount, 300u);
    EXPECT_EQ(d.stride, 56u);
    // The last triangle was placed at x = 299.
    EXPECT_NEAR(d.Vertex<D3D_SIMP_VERT>(899).x, 299.0f, 1.0f);
    // The buffer keeps the flushed vertices: drawing again needs no new flush.
    bump.Draw();
    EXPECT_EQ(device.DrawCount(), 2u);
}

TEST_F(Batchers, WhatWouldNotFitIsDroppedWholeAndCounted) {
    CSModel* tri = Model(kTriangleObj); // 3 vertices once de-indexed
    CMeshStufferCTN ctn(7);
    CMeshStufferBump bump(7);
    for (int i = 0; i < 3; ++i) {
        ctn.AddItem(tri);
        bump.AddItem(tri);
    }
    EXPECT_EQ(ctn.Count(), 6);
    EXPECT_EQ(bump.Count(), 6);
    EXPECT_EQ(ctn.Dropped(), 1);
    EXPECT_EQ(bump.Dropped(), 1);
    // A fan of five (nine corners) no longer fits either: nothing of it is added.
    OpenPrimitive(IM_TRIANGLE_FAN, 5);
    ctn.AddPrimitives();
    ID::End();
    EXPECT_EQ(ctn.Count(), 6);
    EXPECT_EQ(ctn.Dropped(), 2);
}

} // namespace
