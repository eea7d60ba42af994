// The text markup: tags and UTF-8 measured, laid out in lines and drawn (into a capture hook).
#include <vector>

#include "fuzz_support.h"
#include "render/font.h"
#include "render/font_face.h"
#include "render/immediate_draw.h"

namespace {

// A small face: printable ASCII and a few accented letters, every symbol present.
const CFontFace& Face() {
    static CFontFace face;
    static bool loaded = false;
    if (!loaded) {
        std::vector<FontGlyph> glyphs;
        for (int c : {32, 33, 44, 46, 48, 65, 87, 97, 105, 0xE9, 0x20AC}) {
            FontGlyph g;
            g.code = c;
            g.advance = c == 87 ? 0.8f : 0.5f;
            g.x1 = 0.5f, g.y1 = 0.7f;
            glyphs.push_back(g);
        }
        FontSymbol symbols[kFontSymbolCount];
        for (FontSymbol& s : symbols) s.x1 = 20, s.y1 = 20;
        face.LoadFromBytes(CFontFace::Encode(glyphs, symbols), "fuzz");
        loaded = true;
    }
    return face;
}

void IgnoreDraw() {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    Font::ResetState();
    Font::SetFaces(&Face(), &Face());
    Font::setfont(0);
    ImmediateDraw::ResetForTests();
    ImmediateDraw::DrawingEnabled = true;
    ImmediateDraw::EndHook = &IgnoreDraw;
    Font::Measure(text);
    Font::DrawString(text, -0.5, 0.2, 0.05, 0xFFE0C090u);
    Font::DrawWrapped(text, -0.9, 0.9, 0.04, 0.6);
    float bounds[4] = {0, 0, 0, 0};
    Font::BoundsRect = bounds;
    Font::DrawCentred(text, 0, 0, 0.03);
    Font::BoundsRect = nullptr;
    ImmediateDraw::EndHook = nullptr;
    ImmediateDraw::ResetForTests();
    Font::ResetState();
    Font::SetFaces(nullptr, nullptr);
    return 0;
}
