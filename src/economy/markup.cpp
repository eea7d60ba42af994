/*
 * Builds the short angle-bracket tags that game texts carry inline, and lays two texts out side by
 * side. The tag builders are stateless and just join numbers into strings. The column layout walks
 * both texts with a LineReader each and counts tabs to line up the right side.
 */
#include "economy/markup.h"

#include <algorithm>
#include <cmath>

std::string ColourTag(uint32_t argb) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "<#";
    // Each shift lands on a channel's upper four bits, so 0xFF8040C0 gives "<#F84C>".
    s += hex[(argb >> 28) & 0xF];
    s += hex[(argb >> 20) & 0xF];
    s += hex[(argb >> 12) & 0xF];
    s += hex[(argb >> 4) & 0xF];
    s += '>';
    return s;
}

std::string IconTag(int icon) { return "<&" + std::to_string(icon) + ">"; }
std::string PoundIconTag(int icon) { return "<\xA3" + std::to_string(icon) + ">"; }
std::string AtTag(int symbol) { return "<@" + std::to_string(symbol) + ">"; }
std::string GaugeTag(float fraction) {
    // A gauge runs 0..1; far outside (or not a number) it is drawn full or empty all the same, and
    // the percentage must stay an int.
    const float shown = std::isnan(fraction) ? 0.0f : std::clamp(fraction, -100.0f, 100.0f);
    // Truncation goes toward zero: 0.999 shows as 99.
    return "<|" + std::to_string(int(std::trunc(shown * 100.0f))) + ">";
}
std::string HoverTag(int topic) { return "<?" + std::to_string(topic) + ">"; }
std::string QueryTag(int kind, int argument) {
    return "<?" + std::to_string(kind) + "," + std::to_string(argument) + ">";
}
// Hazard 3 at level 2 packs to 515; ids must stay below 256 or they spill into the level.
std::string HazardQueryTag(int hazard, int level) { return QueryTag(4, hazard + 256 * level); }

int CountChar(const std::string& text, char c) {
    int n = 0;
    for (char ch : text) n += ch == c ? 1 : 0;
    return n;
}

std::string LineReader::NextLine() {
    // A blank line also returns empty, so callers need AtEnd to tell the two apart.
    if (m_position >= m_text.size()) return {};
    const size_t end = m_text.find('\n', m_position);
    if (end == std::string::npos) {
        std::string rest = m_text.substr(m_position);
        m_position = m_text.size();
        return rest;
    }
    std::string line = m_text.substr(m_position, end - m_position);
    m_position = end + 1;
    return line;
}

std::string TwoColumnText(const std::string& left, const std::string& right) {
    LineReader l(left);
    LineReader r(right);
    std::string out;
    for (;;) {
        const std::string a = l.NextLine();
        const std::string b = r.NextLine();
        out += a;
        // Tabs already in the line count as stops: one inside means three are added, four or more
        // none.
        for (int tabs = CountChar(a, '\t'); tabs < 4; ++tabs) out += '\t';
        out += b;
        out += '\n';
        // Tested after writing, so two empty texts still give one row.
        if (l.AtEnd() && r.AtEnd()) break;
    }
    return out;
}
