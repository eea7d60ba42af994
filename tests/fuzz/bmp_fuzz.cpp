// BMP pictures (24-bit, as the game stores them).
#include "fuzz_support.h"
#include "render/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BmpImage image;
    std::string why;
    if (image.Decode(data, size, &why) && !image.Empty()) {
        // Touch the last pixel: the stride and size must cover it.
        volatile uint8_t last = image.Pixel(image.width - 1, image.height - 1)[2];
        (void)last;
    }
    return 0;
}
