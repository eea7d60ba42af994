// The shipped building models as the game reads them: every row of the model table loads through
// the model loader with triangles, fits its building's footprint standing on the ground, maps into
// its texture, and a few of them lit by the shipped effect make a frame worth looking at (written
// to the build folder as models_frame.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/data_table.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "pack_fixture.h"
#include "render/building_models.h"
#include "render/gl_frame_fixture.h"
#include "render/model.h"
#include "render/render_flags.h"
#include "render/renderer.h"

namespace ID = ImmediateDraw;

namespace {

using ShippedModels = BuiltPackTables;

TEST_F(ShippedModels, EveryModelLoadsAndFitsItsFootprint) {
    ASSERT_TRUE(LoadGoods());
    ASSERT_TRUE(LoadBuildingTypes());
    ModelCache cache;
    std::set<std::string> textures;
    for (int type = 0; type < kBuildingModelRows; ++type) {
        const BuildingModelRow& row = BuildingModelTableRow(type);
        if (!row.model) continue;
        const std::string name = std::string("Buildings/") + row.model + ".obj";
        testing::internal::CaptureStderr();
        CSModel* m = LoadModel(cache, name, row.flipV && !row.pair);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        ASSERT_NE(m, nullptr) << name;
        EXPECT_GT(m->TriangleCount(), 0) << name << " missing or empty";
        if (m->TriangleCount() == 0) continue;
        const float half = 1.5f * float(BuildingTypes()[size_t(type)].BuildingSize) + 1e-3f;
        const Vec3 lo = m->Min(), hi = m->Max();
        EXPECT_GE(lo.x, -half) << name;
        EXPECT_LE(hi.x, half) << name;
        EXPECT_GE(lo.y, -half) << name;
        EXPECT_LE(hi.y, half) << name;
        EXPECT_NEAR(lo.z, 0.0f, 1e-3f) << name << " stands on the ground";
        EXPECT_GT(hi.z, 0.25f) << name << " is visible above the ground";
        // Big enough to read as the building: its larger side fills at least half the footprint.
        EXPECT_GT(std::max(hi.x - lo.x, hi.y - lo.y), half) << name;
        for (const D3D_SIMP_VERT& v : m->Vertices()) {
            ASSERT_TRUE(v.u >= 0.0f && v.u <= 1.0f && v.v >= 0.0f && v.v <= 1.0f) << name;
            ASSERT_TRUE(std::isfinite(v.nx) && std::isfinite(v.tx) && std::isfinite(v.bx)) << name;
        }
        textures.insert(std::string("Buildings/") + (row.pair ? row.model : row.texture) +
                        "Col.BMP");
    }
    EXPECT_EQ(textures.size(), 17u);
    for (const std::string& name : textures) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(PakReadAll(name, bytes)) << name << " missing from the pack";
        BmpImage img;
        std::string why;
        ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), &why)) << name << ": " << why;
        EXPECT_TRUE(bytes[28] == 24 && PowerOfTwo(img.width) && PowerOfTwo(img.height)) << name;
        int magenta = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.Pixel(x, y);
                magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
            }
        EXPECT_EQ(magenta, 0) << name;
    }
    for (const char* ball : {"BallMid.obj", "BallHor.obj"}) {
        CSModel m(0, ball);
        EXPECT_TRUE(m.Load(ball)) << ball;
        EXPECT_GT(m.TriangleCount(), 0) << ball;
    }
}

using ShippedModelFrame = GlFrameTest;

TEST_F(ShippedModelFrame, BuildingsLitInTheTownViewsLight) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    constexpr int W = 640, H = 400;
    ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "models"));
    CSLibrary lib;
    ASSERT_TRUE(LoadGoods());
    ASSERT_TRUE(LoadBuildingTypes());
    handler.release(); // the context deletes the texture handler with itself
    auto renderer = std::make_unique<CRenderer>();
    ASSERT_NE(GetEffect(), nullptr) << "the shipped effect compiles";
    ASSERT_TRUE(ShadersEnabled);
    LoadBuildingModels();
    // Every row with a model holds its own item; rows without one fall back to the slave quarters.
    for (int type = 0; type < kBuildingModelRows; ++type) {
        const bool has = BuildingModelTableRow(type).model != nullptr;
        EXPECT_EQ(renderer->RenderItem(BuildingTypes()[size_t(type)].Model) != nullptr, has)
            << type;
        if (has) {
            EXPECT_GT(BuildingModelHeight(type), 0.25f) << type;
        }
    }
    EXPECT_EQ(BuildingModel(38), BuildingModel(BT_SlaveQuarters));
    // Loading again replaces the items: a copy of a row's old handle finds nothing any more, and
    // the models themselves stay in the cache.
    const BuildingType copy = BuildingTypes()[BT_Palace];
    const int models = renderer->Models().Count();
    LoadBuildingModels();
    EXPECT_EQ(renderer->RenderItem(copy.Model), nullptr);
    EXPECT_NE(BuildingModel(BT_Palace), nullptr);
    EXPECT_EQ(renderer->Models().Count(), models);

    InitDeviceRenderStates();
    ASSERT_TRUE(device->BeginScene());
    ID::DrawingEnabled = true;
    ID::ClearColour(0.78f, 0.66f, 0.48f, 1.0f); // sand
    ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    *ID::ProjectionTop() = MatrixPerspectiveFovLH(0.75f, float(W) / H, 1.0f, 400.0f);
    *ID::ViewTop() = MatrixLookAtLH({-4, -30, 24}, {-4, 3, 0}, {0, 0, 1});
    ID::MatrixMode(IM_WORLD);
    ID::Enable(IM_DEPTH_TEST);
    ID::DepthMask(true);
    // A street of the town: two rows of buildings on 3-unit squares.
    struct Placed {
        int type;
        float x, y, facing;
    };
    const Placed street[] = {
        {BT_Tent, -21, -6, 0},
        {BT_House, -16.5f, -6, 0},
        {2, -10.5f, -6, 0},
        {3, -3, -6, 0},
        {BT_Market, 4.5f, -6, 0},
        {21, 10.5f, -6, 0},
        {28, 15, -6, 0},
        {34, 19.5f, -6, 0},
        {BT_Palace, -19.5f, 4.5f, 0},
        {BT_TownHall, -10.5f, 3, 0},
        {23, -1.5f, 4.5f, 0},
        {8, 7.5f, 3, 0},
        {BT_Fortress, 16.5f, 4.5f, 0},
        {BT_Farm, -4.5f, 15, 0},
        {BT_Factory, 6, 15, 0},
        {42, 12, -12, 30},
        {43, 14, -12, 70},
        {41, -12, -12, 10},
        {BT_Scaffold, 21, -12, 0},
        {BT_Mine, -21, 15, 0},
        {25, 21, 15, 0},
    };
    for (const Placed& p : street) {
        ID::PushMatrix();
        ID::Translate(p.x, p.y, 0);
        ID::Rotate(p.facing, 0, 0, 1);
        QueueBuildingModel(p.type);
        ID::PopMatrix();
    }
    renderer->Queue().Flush();
    ID::DrawingEnabled = false;
    device->EndScene();
    EXPECT_EQ(renderer->Queue().Dropped(), 0);

    Image frame;
    ASSERT_TRUE(device->ReadBackBuffer(frame));
    WritePng(std::string(KELV_BINARY_DIR) + "/models_frame.png", frame);
    // Buildings cover much of the street, in warm colours, never the transparent key.
    int covered = 0, magenta = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb p = PixelRgb(frame, x, y);
            covered += std::abs(p.r - 199) + std::abs(p.g - 168) + std::abs(p.b - 122) > 12;
            magenta += p.r > 240 && p.g < 20 && p.b > 240;
        }
    EXPECT_GT(covered, W * H / 5) << "the buildings show";
    EXPECT_EQ(magenta, 0);
}

} // namespace
