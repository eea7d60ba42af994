#pragma once
// Drawing through the recording device: the immediate layer on it, a texture handler over
// in-memory BMPs, small models built from ".obj" text, and ShadersEnabled restored afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/recording_device.h"
#include "render/image_fixture.h"
#include "render/immediate_draw.h"
#include "render/model.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/textures.h"

class RecordedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ImmediateDraw::ResetForTests();
        ImmediateDraw::SetDevice(&device);
        ImmediateDraw::Init();
        handler = std::make_unique<Texturehandler>(&device);
        Texturehandler::SetInstance(handler.get());
        savedShaders = ShadersEnabled;
    }
    void TearDown() override {
        ShadersEnabled = savedShaders;
        ShadowPassActive = false;
        FixedFunctionTexture = nullptr;
        if (GetEffect()) CRenderer::CreateEffect(""); // back to no effect
        Texturehandler::SetInstance(nullptr);
        handler.reset();
        models.clear();
        ImmediateDraw::ResetForTests();
    }

    // A texture slot over a small solid BMP.
    int Slot(const std::string& name, Bgr colour) {
        files.files[name] = SolidBmp(4, 4, colour);
        return handler->LoadFile(name);
    }
    // A model from ".obj" text, turned to the game's axes with its tangent space.
    CSModel* Model(const std::string& text) {
        auto m = std::make_unique<CSModel>(int(models.size()), "m" + std::to_string(models.size()));
        EXPECT_TRUE(m->LoadFromText(text, m->Name()));
        m->TransformPositions(ObjAxisMatrix());
        m->BuildTangentSpace();
        models.push_back(std::move(m));
        return models.back().get();
    }

    RecordingDevice device;
    MemoryFiles files;
    std::unique_ptr<Texturehandler> handler;
    std::vector<std::unique_ptr<CSModel>> models;
    bool savedShaders = true;
};

// One triangle; the file's x, y, z become the model's z, x, y.
inline const char* const kTriangleObj =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
    "f 1/1 2/2 3/3\n";
// A box 10 wide (model x and y) and 5 high (model z), standing on the ground, centred.
inline const char* const kBoxObj =
    "v -5 0 -5\nv 5 0 -5\nv 5 0 5\nv -5 0 5\nv -5 5 -5\nv 5 5 -5\nv 5 5 5\nv -5 5 5\n"
    "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";
