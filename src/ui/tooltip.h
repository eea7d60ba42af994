#pragma once
// Tooltips.
//
// Every interface element and every map object may name a tooltip subject: a pair (kind, value),
// kinds in ui/tooltip_type.h. While the pointer rests on it, the element offers its pair to the
// HUD's TooltipTracker once a frame (SetSubject). Update, run once a frame, compares the pair
// offered this frame with the one held:
//   - the same pair, not shown yet: the hover and still clocks run; past a few milliseconds the
//     tooltip shows, so at any ordinary frame rate it appears on the second frame of hovering;
//   - a new pair while nothing is shown: taken at once, clocks from zero;
//   - a new pair while shown: the tooltip switches to it at once (or hides, when nothing is
//     offered), on the first frame the old subject is left.
// The text is built once per subject, when it is first drawn (TooltipText), and drawn in a dark
// chamfered box beside the pointer, kept on screen.
//
// The tracker also holds the play-guide topic of the shown subject (topic), which the help key
// opens; it stays null while no topic is named for the subject.

#include <string>
#include <utility>

#include "core/pair_types.h"
#include "core/ui_command.h"
#include "ui/tooltip_subject.h"

struct HelpTopic;

class TooltipTracker {
public:
    // The subject offered this frame; the last offer of a frame wins.
    void SetSubject(TooltipKind kind, int value);
    // Once a frame with the pointer in UI pixels.
    void Update(float x, float y);
    // Takes a subject: the position becomes the pointer's, the text is built at the next Draw.
    void TakeSubject(float x, float y, TooltipSubject subject);
    TooltipSubject GetSubject() const { return subject; }
    // Once a frame after the widget tree, unless the interface is hidden.
    void Draw();

    std::string text;
    bool rebuild = false;
    bool shown = false;
    FloatPair position{0, 0}; // the pointer, in drawing units
    const HelpTopic* topic = nullptr;
    TooltipSubject subject;
    TooltipSubject pending;
    float hoverSeconds = 0.0f;
    float stillSeconds = 0.0f;
};

// The text of a tooltip subject for the current game state; empty when there is nothing to say
// (kinds about a town while no town is viewed). *topic receives the subject's play-guide topic,
// null when it has none.
std::string TooltipText(TooltipSubject subject, const HelpTopic** topic = nullptr);

// The box of a tooltip or popup: (x0, y0) its bottom-left, (x1, y1) its top-right in drawing units.
struct TooltipBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Where the tooltip box and its text go, for text bounds measured at T = pointer + (48/H + 0.01,
// 48/H - 0.01): the padded box shifted to stay on screen; text at (box.x0 + textOffset.x,
// box.y1 + textOffset.y).
struct TooltipPlacement {
    TooltipBox box;
    FloatPair textOffset{0, 0};
};
TooltipPlacement PlaceTooltip(FloatPair pointer, TooltipBox textBounds, float width, float height);

// The dark chamfered box; strong is the opaque form (hazard lights).
void DrawTooltipBox(TooltipBox box, bool strong);

// The lowest and highest price asked for one unit of good by the explored towns and supply points
// of the world map; (-1, -1) when none is known.
std::pair<float, float> PriceSurveyRange(int good);

// "<#888>\t\t<r>(Press i for more Info)<#>", or the text table's own wording.
const std::string& TooltipInfoHint();
