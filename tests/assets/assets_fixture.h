#pragma once
// An asset root for tests, with a fake picture loader and a fake editor device.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assets/actor_profile.h"
#include "assets/model_builder.h"
#include "assets/skeleton_builder.h"
#include "assets/texture_store.h"
#include "assets/ubf.h"
#include "assets/world_assets.h"

// A device viewport of 800 x 600 whose unprojection looks straight down -z... in the editors' frame:
// window (x, y) at depth d lands on (x / 100, y / 100, 10 d), so every pick ray runs along +z.
class FakeEditorDevice : public EditorDevice {
public:
    void GetViewport(int out[4]) const override {
        out[0] = 0;
        out[1] = 0;
        out[2] = 800;
        out[3] = 600;
    }
    Vec3 UnProject(float x, float y, float depth, const Matrix&, const Matrix&,
                   const int*) const override {
        return {x / 100.0f, y / 100.0f, 10.0f * depth};
    }
};

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new CWorld();
        GetTextureManager()->SetLoader([this](const std::string& path) {
            loaded.push_back(path);
            auto [it, added] = slots.emplace(path, int(slots.size()) + 100);
            return it->second;
        });
        GetModelEditor()->SetDevice(&device);
    }
    void TearDown() override { DeleteWorld(); }

    // Reads a block of text into an object whose class-name line is consumed here.
    static void ReadBlock(std::string text, CUberFile& object) {
        UbfTextReader reader(text.data());
        reader.ReadLine();
        reader.ReadObject(object);
    }
    // Reads the statements of one object (no class-name line) until "}" or the end.
    static void ReadStatements(std::string text, CUberFile& object) {
        UbfTextReader reader(text.data());
        reader.ReadObject(object);
    }

    CModel& NewModel() {
        CModelBuilder* models = GetModelEditor();
        models->CurrentIndex = models->AddNew();
        return *models->Current();
    }
    CSkel& NewSkeleton() {
        CSkeletonBuilder* skeletons = GetSkeletonEditor();
        skeletons->CurrentIndex = skeletons->AddNew();
        return *skeletons->CurrentSkeleton();
    }

    CWorld* world = nullptr;
    FakeEditorDevice device;
    std::vector<std::string> loaded;
    std::map<std::string, int> slots;
};
