// The shipped effect file: present in the pack, parsed by the game's own effect reader, holding
// every technique the program binds, the parameters it sets by name, and a pixel table for every
// "ConvertPixelsToTexels" annotation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pak_file.h"
#include "pack_fixture.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"

namespace {

class ShippedEffect : public BuiltPack {};

TEST_F(ShippedEffect, ParsesAndHoldsEveryBoundName) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PakReadAll("Shaders.fx", bytes)) << "Shaders.fx missing from the pack";
    RecordingDevice device;
    EffectResult result = EffectResult::Failed;
    std::string errors;
    auto fx = Effect::Create(&device, std::string(bytes.begin(), bytes.end()), &result, &errors);
    ASSERT_NE(fx, nullptr) << EffectResultWord(result) << "\n" << errors;

    // Eighteen techniques: the sprites, the render queue, bloom, particles, terrain, water, the
    // world-map mesh and the roads.
    const char* const techniques[] = {
        "RenderStar",
        "RenderStarB",
        "RenderBeam",
        "RenderBuild",
        "RenderBuildA",
        "RenderShadowB",
        "RenderPostExtract",
        "RenderPostGaussianH",
        "RenderPostGaussianV",
        "RenderPostCombine",
        "RenderPtcl",
        "BumpTile",
        "RenderShadow",
        "RenderWater",
        "MapFog",
        "BMap",
        "BRim",
        "Roads",
    };
    for (const char* name : techniques) {
        const int t = fx->GetTechniqueByName(name);
        EXPECT_GE(t, 0) << "technique " << name;
        EXPECT_GE(fx->PassCount(t), 1) << "technique " << name;
    }

    struct Param {
        const char* name;
        EffectType type;
    };
    const Param params[] = {
        {"g_mWVP", EffectType::Mat4},        {"g_mWorld", EffectType::Mat4},
        {"g_mViewProj", EffectType::Mat4},   {"g_mWorldToLightProj", EffectType::Mat4},
        {"g_vEye", EffectType::Vec4},        {"g_vLightPos", EffectType::Vec4},
        {"g_vLightDir", EffectType::Vec4},   {"g_vLandLightDir", EffectType::Vec4},
        {"gBloomVec", EffectType::Vec4},     {"g_vCloudOffset", EffectType::Vec4},
        {"gFogSpin", EffectType::Vec4},      {"gMapFogCol", EffectType::Vec4},
        {"lhtDir", EffectType::Vec4},        {"gLgtWS", EffectType::Vec4},
        {"g_txScene", EffectType::Texture},  {"g_txSceneNM", EffectType::Texture},
        {"g_txScene2", EffectType::Texture}, {"g_txScene3", EffectType::Texture},
        {"g_txShadow", EffectType::Texture},
    };
    for (const Param& p : params) {
        const EffectParameterDesc* d = fx->GetParameterDesc(fx->GetParameterByName(p.name));
        ASSERT_NE(d, nullptr) << "parameter " << p.name;
        EXPECT_EQ(d->type, p.type) << "parameter " << p.name;
    }

    // Every conversion annotation names a vec2 array no longer than the vectors it fills.
    for (int i = 0; fx->GetParameter(i) >= 0; ++i) {
        const EffectAnnotation* note = fx->GetAnnotationByName(i, "ConvertPixelsToTexels");
        if (!note) continue;
        const EffectParameterDesc* table = fx->GetParameterDesc(fx->GetParameterByName(note->text));
        ASSERT_NE(table, nullptr) << fx->GetParameterDesc(i)->name << " names " << note->text;
        EXPECT_EQ(table->type, EffectType::Vec2) << note->text;
        EXPECT_EQ(table->elements, fx->GetParameterDesc(i)->elements) << note->text;
    }
}

} // namespace
