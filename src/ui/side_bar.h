#pragma once
// The side bar: the 190-pixel column on the left of the town view.
//
// From the top: three fixed buttons ("World Map", "Destroy Building", "Accounts..."), the ten
// category tabs in five columns of two (column k holds category 2k over 2k + 1), and the build
// list: one button per thing the player can build, grouped by building category under header
// rows. Only the two categories of the selected tab column are listed. The list exists twice,
// entry for entry: a priced list ("Name\t\t<r>$cost") shown in one column, and a plain list of
// names shown in two columns when the priced one would run into the hazard view at the bottom.
// Entry i of one list and entry i of the other always stand for the same thing and are shown or
// hidden together.
//
// The children are rebuilt only by Build (every HUD layout); which entries show and where they go
// is decided again every frame while a town is viewed (LayoutBuildList), so a change of town
// level, tech tree, resource sites or a tab a mission hides shows at once.
//
// Below the list sit the hazard view (hazard_view.h) and, to the right of the bar over the town
// view, the category summary (cat_tabs.h).

#include <vector>

#include "ui/ui_rect.h"

class CategorySummary;

// The number of fixed buttons at the top of the side bar; the build list starts below them.
extern int SideBarTopButtons;

// Places the widget's children as rows: child i at x 8, y 8 + 24 i, width = the widget's width
// minus 16 (heights unchanged).
void LayoutColumn(UIRect* widget);

// The 52 build codes the side bar offers (ItemRef codes), unsorted: building types 0-37 except
// the workshop and the three resource buildings, then each good made by a resource building,
// then each good other than camels and horses made by the workshop.
std::vector<int> SideBarBuildCodes();
// True when code a is listed before code b: by category of the building type, the scout hut
// first in its category, then by cost, then by code.
bool CompareBuildItems(int a, int b);

class SideBar : public UIRect {
public:
    SideBar() = default;
    // Leaves the HUD no pointer into the bar.
    ~SideBar() override;

    // Deletes and rebuilds every child for the bar's current size.
    void Build();
    // Which entries show and where they go for side-bar page `page` (a category, -1 none).
    void LayoutBuildList(int page);
    // Sets the visibility of entry index in both lists.
    void SetBuildItemHidden(int index, bool hidden);
    // The hazard backdrop and lights at the bottom of the bar.
    void BuildHazardView();

    // True while the plain two-column list is the one shown.
    bool IsTwoColumn() const;

    // Backdrop drawn by the top bar; the bar itself neither draws nor takes clicks.
    const char* ClassName() const override { return "SideBar"; }

    UIRect* pricedList = nullptr;       // header, spacer and item buttons with prices
    UIRect* plainList = nullptr;        // the same entries with names only
    CategorySummary* summary = nullptr; // right of the bar
    UIRect* categoryTabs = nullptr;     // the ten tab buttons, by category
    UIRect* hazardView = nullptr;       // hazard backdrop and lights
};
