// Effect files: parsed for the recording device, then every technique's passes begun and ended.
#include "fuzz_support.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingDevice& device = fuzz::Device();
    // The device is shared by all inputs of the run, so its log is cleared before and after each
    // one to keep it from growing.
    device.ClearLog();
    EffectResult result = EffectResult::Ok;
    std::string errors;
    auto effect = Effect::Create(&device, fuzz::Text(data, size), &result, &errors);
    if (!effect) return 0;
    for (int p = 0; p < effect->ParameterCount(); ++p) {
        const int handle = effect->GetParameter(p);
        Vec4 v[4]{};
        // Every parameter is read and written as a vector and as an int, whatever type it was
        // declared with. The count of 4 matches the size of v.
        effect->GetVectorArray(handle, v, 4);
        effect->SetVector(handle, Vec4{1, 2, 3, 4});
        effect->SetInt(handle, 3);
    }
    for (int t = 0; t < effect->TechniqueCount(); ++t) {
        effect->SetTechnique(effect->GetTechnique(t));
        // Begin gives the number of passes, and each pass is closed before End closes the
        // technique.
        const int passes = effect->Begin();
        for (int p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            effect->CommitChanges();
            effect->EndPass();
        }
        effect->End();
    }
    device.ClearLog();
    return 0;
}
