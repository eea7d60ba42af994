/*
 * Gathers the link and hover rectangles of drawn text and tests them against one stored pointer
 * position, which Clear sets while dropping the old entries, so it has to run before a frame's
 * first Add call.
 */
#include "render/text_hotspots.h"

void TextHotspots::Clear(float px, float py) {
    m_px = px;
    m_py = py;
    m_links.clear();
    m_areas.clear();
}

bool TextHotspots::PointerInside(float x0, float y0, float x1, float y1) const {
    return x0 <= m_px && m_px < x1 && y0 <= m_py && m_py < y1;
}

void TextHotspots::AddLink(const TextHotspot& link) {
    if (!link.command.IsNone()) m_links.push_back(link);
}

void TextHotspots::AddHoverArea(const TextHoverArea& area) { m_areas.push_back(area); }

UICommand TextHotspots::HoveredLink() const {
    UICommand hovered{};
    // No early exit: where links overlap, the later one replaces the earlier.
    for (const TextHotspot& l : m_links)
        if (l.rect.Contains(m_px, m_py)) hovered = l.command;
    return hovered;
}

std::vector<TooltipSubject> TextHotspots::HoveredAreas() const {
    std::vector<TooltipSubject> out;
    for (const TextHoverArea& a : m_areas)
        if (a.rect.Contains(m_px, m_py)) out.push_back(a.subject);
    return out;
}
