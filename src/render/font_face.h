#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One glyph of a bitmap font. Sizes are in em: a quad coordinate or an advance of 1.0 equals the
// glyph size given to the draw call.
struct FontGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // quad corners relative to the pen, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texture rectangle; v0 is the top edge
    float advance = 0.9f;
    int32_t code = 0;
    float inkLeft = 0.2f, inkWidth = 0.5f,
          spare = 0.2f; // ink extent, used when only measuring bounds
};

// A pictogram or frame piece of the font texture. Quad corners are in 1/H UI units.
struct FontSymbol {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float unused = 0;
};

inline constexpr int kFontSymbolCount = 28;
inline constexpr int kFontGlyphRecordBytes = 52;
inline constexpr int kFontSymbolRecordBytes = 36;
// Codes above this are refused: the index table is dense up to the largest code.
inline constexpr int32_t kFontMaxCode = 0xFFFF;

// The 28 font symbols. Their numbers are written into texts ("<@N>"), so they never change.
enum FontSymbolId {
    SYM_PAUSE = 0, // speed marks 0..3: pause, slow, fast, fastest
    SYM_SPEED1 = 1,
    SYM_SPEED2 = 2,
    SYM_SPEED3 = 3,
    SYM_MENU = 4,
    SYM_GOAL_OPEN = 5,
    SYM_GOAL_DONE = 6,
    SYM_GOAL_FAILED = 7,
    SYM_DESERT = 8, // terrain marks 8..13 and 20..23
    SYM_FOOTHILLS = 9,
    SYM_FERTILE = 10,
    SYM_MOUNTAIN = 11,
    SYM_MINING = 12,
    SYM_OASIS = 13,
    SYM_UNAVAILABLE = 14, // before build items that cannot be built
    SYM_SWAMP = 15,
    SYM_FRAME = 16, // frame piece of links, gauges and rounded boxes: a soft disc
    SYM_GAUGE_FILL = 17,
    SYM_WON = 18,
    SYM_WON_HARD = 19,
    SYM_RIVER = 20,
    SYM_LAKE = 21,
    SYM_POOL = 22,
    SYM_OFF_MAP = 23,
    SYM_ARROW_UP = 24,
    SYM_ARROW_DOWN = 25,
    SYM_COIN = 26,
    SYM_PERSON = 27,
};

// A bitmap font read from a ".Fnt" file:
//   int32 (ignored), int32 N, N glyph records of 52 bytes, 28 symbol records of 36 bytes; little-endian.
class CFontFace {
public:
    CFontFace() = default;
    ~CFontFace() { Clear(); }
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // Replaces the contents with the named file from the pack. A missing, short or malformed file
    // leaves the font empty, so every character takes the default glyph; the result says which.
    bool Load(const std::string& name);
    // The same from bytes already in memory.
    bool LoadFromBytes(const std::vector<uint8_t>& bytes, const std::string& nameForMessages);

    const FontGlyph& GetGlyph(int32_t code) const {
        uint32_t c = static_cast<uint32_t>(code);
        if (c < index_.size() && index_[c] != -1) return *glyphs_[static_cast<size_t>(index_[c])];
        return default_;
    }
    const FontSymbol& Symbol(int i) const {
        static const FontSymbol none{};
        return (i >= 0 && i < kFontSymbolCount) ? symbols_[i] : none;
    }

    void Clear();
    size_t GlyphCount() const { return glyphs_.size(); }
    const FontGlyph& DefaultGlyph() const { return default_; }

    // Writes the file format (used by the font generator and by tests).
    static std::vector<uint8_t> Encode(const std::vector<FontGlyph>& glyphs,
                                       const FontSymbol (&symbols)[kFontSymbolCount]);

private:
    FontSymbol symbols_[kFontSymbolCount]{};
    std::vector<FontGlyph*> glyphs_; // owned, in file order
    FontGlyph default_{};
    std::vector<int32_t> index_; // code point -> position in glyphs_, or -1
};
