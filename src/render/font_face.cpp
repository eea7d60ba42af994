/*
 * Turns a binary font file into glyphs that can be looked up by character code, and writes the
 * same format back. Loading drops the former glyphs, tests the record count against the byte
 * count, reads glyphs and then symbols in file order, and last builds an index from code to glyph
 * position. The reads that follow that one size test are unchecked, so the test, the read order
 * and Encode must change together.
 */
#include "render/font_face.h"

#include <cstdio>
#include <cstring>

#include "core/pak_file.h"

namespace {

// Reads four-byte values in sequence by copying them out, since the data may not be aligned for a
// direct cast. Neither read checks the end, so the caller must first prove the bytes are there. It
// holds a reference, so the vector must outlive it.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    bool Has(size_t n) const { return pos + n <= bytes.size(); }
    float Float() {
        float f;
        std::memcpy(&f, bytes.data() + pos, 4);
        pos += 4;
        return f;
    }
    int32_t Int() {
        int32_t v;
        std::memcpy(&v, bytes.data() + pos, 4);
        pos += 4;
        return v;
    }
};

void PutFloat(std::vector<uint8_t>& out, float f) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}

void PutInt(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

} // namespace

void CFontFace::Clear() {
    // The glyphs are owned through raw pointers, so references handed out by GetGlyph die here.
    // The index goes too, because its positions refer to the emptied list.
    for (FontGlyph* g : glyphs_) delete g;
    glyphs_.clear();
    index_.clear();
}

bool CFontFace::Load(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!PakReadAll(name, bytes)) {
        Clear();
        std::fprintf(stderr, "Font %s is missing: text will be drawn with blank glyphs.\n",
                     name.c_str());
        return false;
    }
    return LoadFromBytes(bytes, name);
}

bool CFontFace::LoadFromBytes(const std::vector<uint8_t>& bytes,
                              const std::string& nameForMessages) {
    Clear();
    for (FontSymbol& s : symbols_) s = FontSymbol{};

    Reader r{bytes};
    if (!r.Has(8)) {
        std::fprintf(stderr, "Font %s is too short for its header.\n", nameForMessages.c_str());
        return false;
    }
    r.Int();
    int32_t count = r.Int();
    // The record count must fit the file exactly as laid out; anything else is a damaged file.
    const uint64_t need =
        8ull + 52ull * static_cast<uint64_t>(count < 0 ? 0 : count) + 36ull * kFontSymbolCount;
    // The 64-bit sum keeps a huge count from wrapping. Two glyphs need 8 + 104 + 1008 = 1120
    // bytes; longer input passes and its tail is not read.
    if (count < 0 || need > bytes.size()) {
        std::fprintf(stderr, "Font %s is damaged: %d glyph records do not fit its %zu bytes.\n",
                     nameForMessages.c_str(), count, bytes.size());
        return false;
    }

    std::vector<FontGlyph*> glyphs;
    glyphs.reserve(static_cast<size_t>(count));
    int32_t largest = -1;
    for (int32_t i = 0; i < count; ++i) {
        auto* g = new FontGlyph();
        g->x0 = r.Float();
        g->y0 = r.Float();
        g->x1 = r.Float();
        g->y1 = r.Float();
        g->u0 = r.Float();
        g->v0 = r.Float();
        g->u1 = r.Float();
        g->v1 = r.Float();
        g->advance = r.Float();
        g->code = r.Int();
        g->inkLeft = r.Float();
        g->inkWidth = r.Float();
        g->spare = r.Float();
        glyphs.push_back(g);
        if (g->code >= 0 && g->code <= kFontMaxCode && g->code > largest) largest = g->code;
    }
    for (FontSymbol& s : symbols_) {
        s.x0 = r.Float();
        s.y0 = r.Float();
        s.x1 = r.Float();
        s.y1 = r.Float();
        s.u0 = r.Float();
        s.v0 = r.Float();
        s.u1 = r.Float();
        s.v1 = r.Float();
        s.unused = r.Float();
    }

    glyphs_ = std::move(glyphs);
    // With no usable code, largest is still -1 and the table is empty. With codes 65 and 90 it has
    // 91 entries, and the gaps stay -1, which GetGlyph answers with the default glyph.
    index_.assign(static_cast<size_t>(largest + 1), -1);
    int skipped = 0;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        int32_t code = glyphs_[i]->code;
        if (code < 0 || code > kFontMaxCode) {
            // The record stays owned and counted by GlyphCount, but no code leads to it.
            ++skipped;
            continue;
        }
        index_[static_cast<size_t>(code)] = static_cast<int32_t>(i); // a later duplicate wins
    }
    if (skipped > 0)
        std::fprintf(stderr, "Font %s: %d glyphs with codes outside 0..%d ignored.\n",
                     nameForMessages.c_str(), skipped, kFontMaxCode);
    return true;
}

std::vector<uint8_t> CFontFace::Encode(const std::vector<FontGlyph>& glyphs,
                                       const FontSymbol (&symbols)[kFontSymbolCount]) {
    std::vector<uint8_t> out;
    out.reserve(8 + glyphs.size() * kFontGlyphRecordBytes +
                kFontSymbolCount * kFontSymbolRecordBytes);
    PutInt(out, 0);
    PutInt(out, static_cast<int32_t>(glyphs.size()));
    for (const FontGlyph& g : glyphs) {
        for (float f : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance})
            PutFloat(out, f);
        PutInt(out, g.code);
        for (float f : {g.inkLeft, g.inkWidth, g.spare}) PutFloat(out, f);
    }
    for (const FontSymbol& s : symbols)
        for (float f : {s.x0, s.y0, s.x1, s.y1, s.u0, s.v0, s.u1, s.v1, s.unused}) PutFloat(out, f);
    return out;
}
