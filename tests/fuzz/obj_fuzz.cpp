// Wavefront ".obj" models: the bytes as a model file, through the loader and the tangent space.
#include <string_view>

#include "fuzz_support.h"
#include "render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSModel model(0, "fuzz.obj");
    if (model.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.obj"))
        model.BuildTangentSpace();
    return 0;
}
