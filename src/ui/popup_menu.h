#pragma once
// The popup menu: a small text box at the pointer listing the actions for a clicked place or unit.
// Its text is markup whose lines are text links, so a click on a line reaches the game through
// the text-link path of the widget tree, not through this widget. The HUD owns one
// (HUD::ShowPopupMenu places it at the pointer and shows it).
//
// The box is the text's bounds moved 22 pixels right of the pointer and widened by 2 pixels on
// each side; it is shifted left so that its right edge stays on screen, and dropped onto the
// bottom edge when it would leave the screen there.

#include <string>

#include "ui/tooltip.h"
#include "ui/ui_rect.h"

class UIPopupMenu : public UIRect {
public:
    UIPopupMenu() { hitTestable = true; }
    const char* ClassName() const override { return "UIPopupMenu"; }
    std::string Label() const override { return text; }
    void Draw(FloatPair p) override;

    std::string text;
};

// Where the popup's box and text go for a pointer at `pointer` (drawing units) and text bounds
// measured at pointer + (0.01, -0.01), on a W x H virtual screen: the widened box, and the
// text's position.
struct PopupPlacement {
    TooltipBox box;
    FloatPair text{0, 0};
};
PopupPlacement PlacePopup(FloatPair pointer, TooltipBox textBounds, float W, float H);
