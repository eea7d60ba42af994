// PNG pictures.
#include "fuzz_support.h"
#include "render/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    // A refused picture is a normal outcome, so neither texels nor reason is checked.
    TexelBuffer texels = DecodePng(data, size, &why);
    (void)texels;
    return 0;
}
