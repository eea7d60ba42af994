// The effect file format and its runtime on the recording device (no GLSL is compiled there):
// techniques, passes, parameters and annotations by name and index, pass states, textures, the
// pixel-to-texel tables, and the refusals of malformed files.

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/renderer.h"
#include "shell/ui_scale.h"

namespace {

// The parameter order matters: the tests below compare handles with positions in this list, so a
// new parameter belongs at the end or their numbers shift. The "}" inside the GLSL comment in
// Helper must not count as a closing brace, or the common block would end too early. gPx holds the
// two pixel pairs (0, 0) and (1, 2) that gUV's annotation points to, and gLost names a table that
// does not exist.
const char* const kFixture = R"(fx 1
// two techniques over one stage pair
param mat4 g_mWVP;
param vec4 g_vEye = { 1, 2, 3, 4 };
param vec2 gPx[2] = { 0, 0, 1, 2 };
param vec4 gUV[2] < string ConvertPixelsToTexels = "gPx"; float Weight = 0.5; >;
param vec4 gLost[1] < string ConvertPixelsToTexels = "gMissing"; >;
texture g_txScene { filter = point; address = clamp; }
texture g_txOther;
glsl common { float Helper() { return 1.0; /* } */ } }
glsl vertex VS { void main() { gl_Position = g_mWVP * vec4(a_Position, 1.0); } }
glsl fragment PS { void main() { fx_Output(vec4(Helper())); } }
technique First {
    pass A { vertex = VS; fragment = PS; }
    pass B { vertex = VS; fragment = PS; AlphaBlendEnable = true; SrcBlend = One; CullMode = None; AlphaRef = 128; }
}
technique Second { pass Only { vertex = VS; fragment = PS; } }
)";

TEST(Effect, TechniquesPassesAndParametersByNameAndIndex) {
    RecordingDevice device;
    // Both outputs start with wrong values, so the checks after Create pass only if it writes Ok
    // and empties the error text.
    EffectResult result = EffectResult::Failed;
    std::string errors = "stale";
    auto fx = Effect::Create(&device, kFixture, &result, &errors);
    ASSERT_NE(fx, nullptr) << errors;
    EXPECT_EQ(result, EffectResult::Ok);
    EXPECT_TRUE(errors.empty());

    // Parameters enumerate in declaration order until the index runs out.
    const char* const names[] = {"g_mWVP", "g_vEye",    "gPx",      "gUV",
                                 "gLost",  "g_txScene", "g_txOther"};
    // A negative handle ends the walk. The ASSERT_LT inside the loop leaves the test before
    // names[7] could be read, should the effect report more parameters than expected.
    int index = 0;
    for (; fx->GetParameter(index) >= 0; ++index) {
        ASSERT_LT(index, 7);
        EXPECT_EQ(fx->GetParameterDesc(fx->GetParameter(index))->name, names[index]);
    }
    EXPECT_EQ(index, 7);
    EXPECT_EQ(fx->GetParameterByName("gUV"), 3);
    EXPECT_EQ(fx->GetParameterByName("nothing"), -1);
    EXPECT_EQ(fx->GetParameterDesc(-1), nullptr);
    // A vec2 array's size is 8 bytes per element; textures take units in order.
    EXPECT_EQ(fx->GetParameterDesc(fx->GetParameterByName("gPx"))->bytes, 16);
    EXPECT_EQ(fx->GetParameterDesc(fx->GetParameterByName("g_mWVP"))->bytes, 64);
    // Units count textures alone: g_txScene is the sixth parameter but takes unit 0.
    EXPECT_EQ(fx->GetParameterDesc(fx->GetParameterByName("g_txScene"))->textureUnit, 0);
    EXPECT_EQ(fx->GetParameterDesc(fx->GetParameterByName("g_txOther"))->textureUnit, 1);

    // Annotations by name and by index.
    const int uv = fx->GetParameterByName("gUV");
    const EffectAnnotation* note = fx->GetAnnotationByName(uv, "ConvertPixelsToTexels");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->type, EffectType::String);
    EXPECT_EQ(note->text, "gPx");
    ASSERT_NE(fx->GetAnnotation(uv, 1), nullptr);
    EXPECT_EQ(fx->GetAnnotation(uv, 1)->name, "Weight");
    EXPECT_FLOAT_EQ(fx->GetAnnotation(uv, 1)->values.at(0), 0.5f);
    // gUV carries two annotations, so index 2 is one past the end and gives null.
    EXPECT_EQ(fx->GetAnnotation(uv, 2), nullptr);
    EXPECT_EQ(fx->GetAnnotationByName(fx->GetParameterByName("g_vEye"), "ConvertPixelsToTexels"),
              nullptr);

    // Initial values, and a vec2 array read as four-float vectors.
    Vec4 eye;
    ASSERT_TRUE(fx->GetVector(fx->GetParameterByName("g_vEye"), eye));
    EXPECT_EQ(eye.w, 4.0f);
    Vec4 px[2];
    // gPx stores two floats per element, and reading it as Vec4 must step by 8 bytes, not 16.
    // Element 1 therefore comes from the third and fourth initial values, 1 and 2, with z filled
    // with 0.
    ASSERT_TRUE(fx->GetVectorArray(fx->GetParameterByName("gPx"), px, 2));
    EXPECT_EQ(px[1].x, 1.0f);
    EXPECT_EQ(px[1].y, 2.0f);
    EXPECT_EQ(px[1].z, 0.0f);
    // Asking for three elements of a two-element array fails as a whole.
    EXPECT_FALSE(fx->GetVectorArray(fx->GetParameterByName("gPx"), px, 3));
    // Types that do not fit are refused.
    EXPECT_FALSE(fx->SetMatrix("g_vEye", Matrix()));
    EXPECT_FALSE(fx->SetTexture("g_vEye", nullptr));
    EXPECT_FALSE(fx->SetVector("g_txScene", Vec4()));

    // Techniques and passes.
    EXPECT_EQ(fx->TechniqueCount(), 2);
    EXPECT_EQ(fx->GetTechniqueByName("Second"), 1);
    EXPECT_EQ(fx->GetTechniqueByName("Third"), -1);
    EXPECT_EQ(fx->TechniqueName(0), "First");
    EXPECT_EQ(fx->PassCount(0), 2);
    EXPECT_EQ(fx->PassName(0, 1), "B");
    EXPECT_EQ(fx->GetPassByName(1, "Only"), 0);
    // Pass names are looked up within one technique: "A" exists, but only in First.
    EXPECT_EQ(fx->GetPassByName(1, "A"), -1);
    // The failed selection does not fall back on some default technique, which is why Begin on the
    // next line reports no passes.
    EXPECT_FALSE(fx->SetTechnique("Third"));
    EXPECT_EQ(fx->Begin(), 0); // nothing set yet
}

TEST(Effect, PassesApplyStatesTexturesAndTheirProgram) {
    RecordingDevice device;
    auto fx = Effect::Create(&device, kFixture);
    ASSERT_NE(fx, nullptr);
    auto texture = device.CreateTexture(4, 4, 1, TextureUsage::None, Format::A8R8G8B8);
    ASSERT_TRUE(fx->SetTexture("g_txScene", texture.get()));
    ASSERT_TRUE(fx->SetTechnique("First"));
    ASSERT_EQ(fx->Begin(), 2);

    // Pass B is used because it is the one in the fixture that sets states. Its words and numbers
    // must reach the device as the matching enum values, for example "true" as 1 and "One" as
    // Blend::One.
    ASSERT_TRUE(fx->BeginPass(1));
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device.GetRenderState(RenderState::SrcBlend), uint32_t(Blend::One));
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), uint32_t(Cull::None));
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaRef), 128u);
    EXPECT_EQ(device.GetTexture(0), texture.get());
    // g_txOther owns unit 1 but has been given no texture yet.
    EXPECT_EQ(device.GetTexture(1), nullptr);
    // The sampler settings come from the braces after g_txScene in the fixture and land on that
    // texture's own unit.
    EXPECT_EQ(device.GetSamplerState(0, SamplerState::AddressU), uint32_t(TexAddress::Clamp));
    EXPECT_EQ(device.GetSamplerState(0, SamplerState::MagFilter), uint32_t(TexFilter::Point));
    // Even with no GLSL compiled, the recording device holds a program object, so binding and
    // unbinding can be checked through the pointer.
    EXPECT_NE(device.GetShaderProgram(), nullptr);
    // A texture changed inside the pass reaches the device on commit.
    fx->SetTexture("g_txOther", texture.get());
    fx->CommitChanges();
    EXPECT_EQ(device.GetTexture(1), texture.get());
    fx->EndPass();
    EXPECT_EQ(device.GetShaderProgram(), nullptr);
    // Begin is still in force here, so this refusal comes from the index alone: First has only
    // passes 0 and 1.
    EXPECT_FALSE(fx->BeginPass(2));
    fx->End();
    EXPECT_FALSE(fx->BeginPass(0)); // outside Begin / End

    // A lost effect draws nothing until it is reset.
    fx->OnLostDevice();
    EXPECT_EQ(fx->Begin(), 0);
    fx->OnResetDevice();
    // No technique is chosen again after the reset, so the selection of First has to survive the
    // loss of the device.
    EXPECT_EQ(fx->Begin(), 2);
    fx->End();
}

TEST(Effect, MalformedFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* message; // part of the error text
    };
    const Case cases[] = {
        {"no header", "param vec4 a;", "fx 1"},
        {"unknown version", "fx 2\n", "version"},
        {"unknown type", "fx 1\nparam vec5 a;", "vec5"},
        {"duplicate parameter", "fx 1\nparam vec4 a;\nparam float a;", "twice"},
        {"too many values", "fx 1\nparam vec2 a = { 1, 2, 3 };", "too many"},
        {"missing semicolon", "fx 1\nparam vec4 a\nparam vec4 b;", "line 3"},
        {"line count past comments", "fx 1\n/* one\ntwo */ // three\nparam vec4 a\nparam vec4 b;",
         "line 5"},
        {"unbalanced glsl", "fx 1\nglsl vertex V { void main() { }\n", "unbalanced"},
        {"pass names no stage",
         "fx 1\nglsl vertex V { }\ntechnique T { pass P { vertex = V; fragment = F; } }",
         "no fragment stage"},
        {"pass without stages", "fx 1\ntechnique T { pass P { } }", "needs a vertex"},
        {"bad state value",
         "fx 1\nglsl vertex V { }\nglsl fragment F { }\n"
         "technique T { pass P { vertex = V; fragment = F; SrcBlend = Sideways; } }",
         "Sideways"},
        {"unknown state",
         "fx 1\nglsl vertex V { }\nglsl fragment F { }\n"
         "technique T { pass P { vertex = V; fragment = F; Sparkle = 1; } }",
         "Sparkle"},
        // Numbers no state or int can hold are bad values, never conversions out of range.
        {"infinite state", "fx 1\ntechnique T { pass P { AlphaRef = inf; } }", "bad value \"inf\""},
        {"nan state", "fx 1\ntechnique T { pass P { ColorWriteEnable = nan; } }",
         "bad value \"nan\""},
        {"huge state", "fx 1\ntechnique T { pass P { AlphaRef = 1e19; } }", "bad value \"1e19\""},
        {"huge float state", "fx 1\ntechnique T { pass P { FogEnd = 1e300; } }",
         "bad value \"1e300\""},
        {"huge int", "fx 1\nparam int n = 1e19;", "bad value \"1e19\" for n"},
        {"infinite bool", "fx 1\nparam bool b[2] = { 1, 1e39 };", "bad value \"1e39\" for b"},
    };
    RecordingDevice device;
    for (const Case& c : cases) {
        // Starting from Ok shows that Create itself stores the failure for each row.
        EffectResult result = EffectResult::Ok;
        std::string errors;
        EXPECT_EQ(Effect::Create(&device, c.text, &result, &errors), nullptr) << c.what;
        EXPECT_EQ(result, EffectResult::InvalidData) << c.what;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << ": " << errors;
        EXPECT_NE(errors.find("line "), std::string::npos) << c.what;
    }
    EffectResult result = EffectResult::Ok;
    EXPECT_EQ(Effect::Create(&device, "", &result), nullptr);
    EXPECT_EQ(result, EffectResult::InvalidCall);
    // The fixture is well formed, so the null device alone causes this refusal, which counts as a
    // wrong call and not as bad data.
    EXPECT_EQ(Effect::Create(nullptr, kFixture, &result), nullptr);
    EXPECT_EQ(result, EffectResult::InvalidCall);
}

TEST(Effect, FailureWords) {
    EXPECT_STREQ(EffectResultWord(EffectResult::OutOfMemory), "out of memory");
    EXPECT_STREQ(EffectResultWord(EffectResult::InvalidCall), "invalid call");
    // This wording also opens the text printed when the renderer fails to create an effect, which
    // the last test checks.
    EXPECT_STREQ(EffectResultWord(EffectResult::InvalidData), "invalid data");
    EXPECT_STREQ(EffectResultWord(EffectResult::Failed), "failed");
}

// The render context's conversion of pixel tables to texel offsets, at two screen sizes.
TEST(Effect, PixelTablesBecomeTexelOffsetsForTheScreen) {
    RecordingDevice device;
    // The immediate layer is static and outlives the test, while the device is a local, so the
    // layer is reset here and again at the end.
    ImmediateDraw::ResetForTests();
    ImmediateDraw::SetDevice(&device);
    const IntPair savedSize = UIVirtualSize;

    // The size has to be set before CreateEffect, because the texel offsets are already converted
    // when it returns.
    UIVirtualSize = {800, 600};
    ASSERT_TRUE(CRenderer::CreateEffect(kFixture));
    Effect* fx = GetEffect();
    ASSERT_NE(fx, nullptr);
    Vec4 uv[2];
    ASSERT_TRUE(fx->GetVectorArray(fx->GetParameterByName("gUV"), uv, 2));
    // Each offset is x = (pixel x + 0.5) / width and y = pixel y / height, with the half pixel
    // added to x only. At 800 by 600 the pair (1, 2) becomes 1.5 / 800 = 0.001875 and 2 / 600 =
    // 0.00333, and z and w are 0.
    EXPECT_FLOAT_EQ(uv[0].x, 0.5f / 800);
    EXPECT_FLOAT_EQ(uv[0].y, 0.0f);
    EXPECT_FLOAT_EQ(uv[1].x, 1.5f / 800);
    EXPECT_FLOAT_EQ(uv[1].y, 2.0f / 600);
    EXPECT_FLOAT_EQ(uv[1].z, 0.0f);
    EXPECT_FLOAT_EQ(uv[1].w, 0.0f);
    // An annotation naming no parameter leaves its parameter alone.
    Vec4 lost;
    ASSERT_TRUE(fx->GetVector(fx->GetParameterByName("gLost"), lost));
    EXPECT_EQ(lost.x, 0.0f);

    // A reset at another size converts again from the pixel table, not from the last result.
    UIVirtualSize = {1000, 500};
    // The reset keeps the same effect object, so fx remains usable. Since gPx still holds pixels,
    // (1, 2) now gives 1.5 / 1000 = 0.0015 and 2 / 500 = 0.004; scaling the earlier offsets again
    // would give far smaller numbers.
    CRenderer::OnResetDevice();
    ASSERT_TRUE(fx->GetVectorArray(fx->GetParameterByName("gUV"), uv, 2));
    EXPECT_FLOAT_EQ(uv[1].x, 1.5f / 1000);
    EXPECT_FLOAT_EQ(uv[1].y, 2.0f / 500);
    // The reset also puts the alpha comparison back on the device, which no pass in the fixture
    // sets.
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaFunc), uint32_t(Cmp::GreaterEqual));

    // A file that fails leaves no effect behind.
    testing::internal::CaptureStdout();
    // The failed attempt replaces the working effect with none, so fx must not be used from here
    // on.
    EXPECT_FALSE(CRenderer::CreateEffect("fx 1\nparam nonsense x;"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetEffect(), nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // failure word is the first printed line, with the parser's details after it.
    EXPECT_EQ(out.rfind("invalid data\n", 0), 0u) << out;
    EXPECT_NE(out.find("nonsense"), std::string::npos) << out;

    // UIVirtualSize is global and shared with other tests, so the saved size goes back.
    UIVirtualSize = savedSize;
    ImmediateDraw::ResetForTests();
}

} // namespace
