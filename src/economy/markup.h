#pragma once
// Inline markup of the game's texts: colours and icons.

#include <cstdint>
#include <string>

// "<#ARGB>" from the high nibble of each channel of a packed ARGB colour (alpha first).
std::string ColourTag(uint32_t argb);
// "<&n>": the inline 22-pixel icon n.
std::string IconTag(int icon);
// "<" 0xA3 "n>": the inline 32-pixel icon n.
std::string PoundIconTag(int icon);
// "<@n>": font symbol n (a FontSymbolId).
std::string AtTag(int symbol);
// "<|N>" with N the fraction in percent, truncated: a gauge in a text.
std::string GaugeTag(float fraction);
// "<?n>": opens a hover area the tooltip system explains as topic n; "<?>" closes it.
std::string HoverTag(int topic);
// "<?a,b>": a hover area of tooltip kind a with argument b.
std::string QueryTag(int kind, int argument);
// The hover area of a hazard's light in a text: QueryTag(4, id + 256 x level).
std::string HazardQueryTag(int hazard, int level);
// How often c occurs in text.
int CountChar(const std::string& text, char c);

// Reads a text line by line: each call returns the text up to the next line feed and moves past
// it; when no line feed is left, the rest of the text, after which only empty lines.
class LineReader {
public:
    explicit LineReader(const std::string& text) : m_text(text) {}
    std::string NextLine();
    bool AtEnd() const { return m_position >= m_text.size(); }

private:
    const std::string& m_text;
    size_t m_position = 0;
};

// Two texts side by side: each left line is padded with tabs up to four tab stops, then the right
// line follows; stops after the pair in which both texts have run out.
std::string TwoColumnText(const std::string& left, const std::string& right);
