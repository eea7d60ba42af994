#pragma once
// Two passive widgets of the town's side bar (side_bar.h): the tab strip drawn behind the ten
// category tab buttons, and the category summary printed over the town view to the right of the
// bar. Neither takes clicks; the tab buttons on top of the strip do.

#include <string>

#include "ui/ui_rect.h"

class Town;

// The strip behind the tab buttons: five columns of tab width b, the selected column drawn open.
class UICatTabs : public UIRect {
public:
    // The rectangle (x, y, 5b, 2b).
    UICatTabs(float x, float y, int tabWidth);
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UICatTabs"; }

    // Which atlas piece (0-7) piece i (0-5) of the strip shows when tab column f (0-4) is open.
    // Each piece spans the halves of two neighbouring columns.
    static int PieceKind(int i, int f);
    // The tab column drawn open for a side-bar page; no page opens the first column.
    static int OpenColumn(int sideBarPage) { return (sideBarPage < 0 ? 0 : sideBarPage) / 2; }

    int tabWidth;
};

// The statistics of the category pair being built or browsed, in white over the town view.
class CategorySummary : public UIRect {
public:
    CategorySummary(float x, float y, float w, float h) : UIRect(x, y, w, h) {}
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "CategorySummary"; }
    // What Draw prints: the statistics of the pair of category c whose tab buttons are offered.
    std::string Text() const;
};
