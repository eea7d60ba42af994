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

// The 28 font symbols. Texts name them by number ("<@N>"), so the numbers never change: the top
// bar's menu mark is 12 and its speed marks 0-3 (1, the slow mark, doubles as the pointer at new
// orders), the orders scroll 20, the open, done and failed goal marks 25, 26 and 27 (25 and 26 also
// mark the finance rows' detail links), and the terrain table's icon column names 4, 5, 6 and 25.
enum FontSymbolId {
    SYM_PAUSE = 0, // speed marks 0..3: pause, slow, fast, fastest
    SYM_SPEED1 = 1,
    SYM_SPEED2 = 2,
    SYM_SPEED3 = 3,
    SYM_TERRAIN_LOW = 4,  // foothills, fertile land, swamp, river
    SYM_TERRAIN_SAND = 5, // desert, oasis
    SYM_TERRAIN_HIGH = 6, // mountain, mining site, lake, pool
    SYM_FERTILE = 7,
    SYM_MINING = 8,
    SYM_OASIS = 9,
    SYM_SWAMP = 10,
    SYM_RIVER = 11,
    SYM_MENU = 12,
    SYM_LAKE = 13,
    SYM_UNAVAILABLE = 14, // before build items that cannot be built
    SYM_POOL = 15,
    SYM_FRAME = 16, // frame piece of links, gauges and rounded boxes: a soft disc
    SYM_GAUGE_FILL = 17,
    SYM_WON = 18,
    SYM_WON_HARD = 19,
    SYM_ORDERS = 20, // the scroll beside new orders
    SYM_ARROW_UP = 21,
    SYM_ARROW_DOWN = 22,
    SYM_COIN = 23,
    SYM_PERSON = 24,
    SYM_GOAL_OPEN = 25,
    SYM_GOAL_DONE = 26,
    SYM_GOAL_FAILED = 27,

    SYM_POINTER = SYM_SPEED1,
    SYM_OFF_MAP = SYM_GOAL_OPEN,
    SYM_DETAIL = SYM_GOAL_OPEN,       // a finance row's detail link
    SYM_DETAIL_SHOWN = SYM_GOAL_DONE, // the same on the row whose detail is shown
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
