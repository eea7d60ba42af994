// ".Fnt" bitmap fonts, then a text measured with the loaded face.
#include "fuzz_support.h"
#include "render/font.h"
#include "render/font_face.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFontFace face;
    face.LoadFromBytes(fuzz::Bytes(data, size), "fuzz.fnt");
    // The codes include both edges of the allowed range and one step beyond each, as the symbol
    // loop does.
    for (int32_t code : {-1, 0, 32, 65, 0xE9, 0x20AC, kFontMaxCode, kFontMaxCode + 1})
        face.GetGlyph(code);
    for (int i = -1; i <= kFontSymbolCount; ++i) face.Symbol(i);
    Font::SetFaces(&face, &face);
    Font::Measure("Caravan <@3> \xC3\xA9t\xC3\xA9 <i1>x<i0>");
    // The face is a local, so Font must let go of it before this function returns.
    Font::SetFaces(nullptr, nullptr);
    return 0;
}
