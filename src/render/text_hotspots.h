#pragma once
// The clickable text links and hover areas of one frame's drawing.
//
// Text links ("<!C,V>...<!>") and hover areas ("<?C,V>...<?>") are known only once the text is laid
// out, so the text renderer records them here as it draws: each with its command and its rectangle
// in UI units. Whoever owns the list (the interface root) clears it before the frame is drawn, names
// the pointer's position, and between frames asks which link the pointer is over; a click or a hover
// then acts on what the last frame drew. The font colours a link's frame by the same pointer test.

#include <vector>

#include "core/ui_command.h"
#include "ui/tooltip_subject.h"

// A link's or an area's rectangle, in UI units, y up; x1 and y1 exclusive.
struct TextRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(float px, float py) const { return x0 <= px && px < x1 && y0 <= py && py < y1; }
};

struct TextHotspot {
    UICommand command;
    TextRect rect;
};

struct TextHoverArea {
    TooltipSubject subject;
    TextRect rect;
};

class TextHotspots {
public:
    // Forgets last frame's entries; (px, py) is the pointer in UI units.
    void Clear(float px, float py);
    bool PointerInside(float x0, float y0, float x1, float y1) const;

    void AddLink(const TextHotspot& link);
    void AddHoverArea(const TextHoverArea& area);

    // The last drawn link under the pointer; (0, 0) when none (that pair is never a link).
    UICommand HoveredLink() const;
    // Every hover area under the pointer, in drawing order.
    std::vector<TooltipSubject> HoveredAreas() const;

    const std::vector<TextHotspot>& Links() const { return m_links; }
    const std::vector<TextHoverArea>& HoverAreas() const { return m_areas; }

private:
    float m_px = -1e9f, m_py = -1e9f;
    std::vector<TextHotspot> m_links;
    std::vector<TextHoverArea> m_areas;
};
