#pragma once
// The hazard view at the bottom of the town's side bar: a backdrop picture from the interface
// atlas with the town's hazard lights on top (the lights are the town economy's widgets). The
// backdrop takes no clicks; the lights show their tooltips.

#include "ui/ui_rect.h"

// The backdrop: a 190-pixel-wide picture drawn at its own scale from 42 pixels above the widget
// down to the bottom of the screen. A screen taller than the picture spreads its upper and lower
// halves apart; a band from the picture's middle, opaque on its centre line and fading out to
// both edges, covers the join.
class UIHazardBackground : public UIRect {
public:
    UIHazardBackground(float x, float y, float w, float h) : UIRect(x, y, w, h) {}
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UIHazardBackground"; }
};
