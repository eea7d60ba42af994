#pragma once
// One coloured light of the hazard view: the icon of a town hazard in the colour of its level in
// the town being viewed (Popularity is a bar instead). Hovering a light enlarges it and points the
// tooltip at the hazard (kind 3), whose text is the hazard's own TooltipText. Lights hold no town:
// they draw whatever town the location view shows, and nothing without one.

#include "ui/ui_rect.h"

class UIHazardLight : public UIRect {
public:
    explicit UIHazardLight(int hazard);
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UIHazardLight"; }

    int icon = 0;
    int hazard = 0;
};

// Builds the fifteen lights as children of parent, laid out in the hazard view's five arcs
// inside a view of width W and height H at the origin (HazardLightLayout).
void CreateHazardLights(UIRect* parent, float originX, float originY, float W, float H);
