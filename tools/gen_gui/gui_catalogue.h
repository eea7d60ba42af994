#pragma once
// The catalogue of the two interface atlases: every icon id the game draws from the icon atlas
// "GUI/Icons.PNG" and every region it addresses in the interface atlas "GUI/RadazuVUR.BMP".
// The generator paints exactly these; the pack validator checks each of them holds a picture.
// Icon cells follow the game's icon table (render/icon_atlas.h); interface regions come from the
// drawing code's own constants (ui/gui_draw.h), so the three cannot drift apart.

#include <vector>

#include "ui/gui_draw.h"

namespace guicat {

struct IconEntry {
    int id;
    const char* name;
};

// Icons by id. Cells of 64 pixels, 16 to a row; 53 and 55 span 2 x 2 cells.
inline const std::vector<IconEntry>& Icons() {
    static const std::vector<IconEntry> icons = {
        {0, "alert"},
        {1, "round backing"},
        {3, "upgrade arrow"},
        {4, "camp tent"},
        {5, "resource pin"},
        {6, "walker"},
        {7, "soldier"},
        {8, "camel"},
        {9, "selection bracket"},
        {10, "mission marker"},
        {11, "right click"},
        {12, "warning"},
        {16, "housing"},
        {17, "administration"},
        {18, "resources"},
        {19, "industry"},
        {20, "trade"},
        {21, "visitors"},
        {22, "recreation"},
        {23, "spiritual"},
        {24, "security"},
        {25, "health"},
        {32, "employment"},
        {33, "shield"},
        {34, "repairs"},
        {35, "water"},
        {36, "food"},
        {37, "goods"},
        {38, "wellbeing"},
        {39, "storage"},
        {40, "coins"},
        {41, "entertainment"},
        {42, "flame"},
        {43, "medicine"},
        {44, "gem"},
        {45, "chains"},
        {46, "hourglass"},
        {47, "shackle"},
        {48, "level awful"},
        {49, "level poor"},
        {50, "level fair"},
        {51, "level good"},
        {52, "level great"},
        {53, "dial fill"},
        {55, "dial track"},
        {64, "ripples"},
        {65, "reeds"},
        {66, "lily pad"},
        {67, "stones"},
        {68, "swirl"},
    };
    return icons;
}

inline bool IsDoubleIcon(int id) { return id == 53 || id == 55; }

struct RegionEntry {
    const char* name;
    GuiRegion region;
};

inline constexpr int kFactionEmblems = 12; // one for each faction name, the rebels last
inline constexpr int kUpgradeStates = 8;

// A 64-pixel cell of the interface atlas counted in rows from the picture's bottom (the way the
// texture coordinates of the emblem and upgrade rows count them).
inline GuiRegion BottomRowCell(int column, int rowFromBottom) {
    const int y1 = 1024 - 64 * rowFromBottom;
    return {64 * column, y1 - 64, 64 * column + 64, y1};
}

inline std::vector<RegionEntry> Regions() {
    std::vector<RegionEntry> r = {
        {"panel 32", gui::kPanelLarge},
        {"panel 16", gui::kPanelMedium},
        {"panel 8", gui::kPanelSmall},
        {"close cross", gui::kCloseCross},
        {"frame top corner", gui::kFrameTopCorner},
        {"frame bottom corner", gui::kFrameBottomCorner},
        {"frame top edge", gui::kFrameTopEdge},
        {"frame bottom edge", gui::kFrameBottomEdge},
        {"frame side edge", gui::kFrameSideEdge},
        {"panel emblem", gui::kPanelEmblem},
        {"hazard backdrop", gui::kHazardBackdrop},
        {"category tabs", gui::kCategoryTabs},
    };
    for (int f = 0; f < kFactionEmblems; ++f) {
        r.push_back({"faction map emblem", BottomRowCell(f, 0)});
        r.push_back({"faction panel emblem", BottomRowCell(f, 1)});
    }
    for (int n = 0; n < kUpgradeStates; ++n) r.push_back({"upgrade state", BottomRowCell(n, 3)});
    return r;
}

} // namespace guicat
