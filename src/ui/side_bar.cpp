/*
 * Builds the side bar's widgets and decides which build entries show. Build makes the top buttons,
 * the category tabs, two lists of the same entries, the summary and the hazard lights;
 * LayoutBuildList then filters the entries for a page and shows either the priced single column
 * or, when that would be too long, the plain list in two columns. Both lists must hold the same
 * entries in the same order, because an index found in one is applied to both. The HUD holds plain
 * pointers to the tab and hazard containers, so these are cleared before the widgets go.
 */
#include "ui/side_bar.h"

#include <algorithm>
#include <cmath>

#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "render/icon_type.h"
#include "ui/cat_tabs.h"
#include "ui/hazard_light.h"
#include "ui/hazard_view.h"
#include "ui/hud.h"
#include "ui/item_ref.h"
#include "ui/tooltip_type.h"
#include "ui/ui_button.h"
#include "ui/panel_type.h"
#include "world/command_type.h"
#include "world/game_type.h"

// Build sets this to the real number of top buttons, and LayoutBuildList derives the list's top
// edge from it.
int SideBarTopButtons = 3;

namespace {

constexpr float kRow = 24.0f;
constexpr int kTabCount = 10;
constexpr int kScoutHut = BT_ScoutHut; // always opens its category

// A code without a building type record falls into the last category.
int CategoryOfCode(int code) {
    const BuildingType* type = ItemRef(code).BuildingTypeRecord();
    return type ? type->Category : BuildingCategoryCount - 1;
}

float CostOfCode(int code) {
    const BuildingType* type = ItemRef(code).BuildingTypeRecord();
    return type ? type->Cost : 0.0f;
}

// Header and spacer rows carry the category command; the game ignores it.
bool IsHeading(const UIRect* entry) {
    // This test tells how to read the command's value: a category on a heading, an item code on a
    // build entry.
    const UICommand* c = entry->Command();
    return c && c->command == CMD_CATEGORY_HEADING;
}

UIButton* Heading(std::string label, int category) {
    auto* b = new UIButton(std::move(label), CMD_CATEGORY_HEADING, category);
    b->panel = false;
    return b;
}

} // namespace

void LayoutColumn(UIRect* widget) {
    const auto& rows = widget->Children();
    for (size_t i = 0; i < rows.size(); ++i) {
        UIRect* r = rows[i];
        // Rows start 24 apart whatever their own height, which is kept: the third row sits at y =
        // 8 + 2 * 24 = 56.
        r->SetRect(8, 8 + kRow * float(i), widget->w - 16, r->h);
    }
}

// The order is building types, then goods with a resource building, then goods with an industry
// building. A good that has both yields two different entries.
std::vector<int> SideBarBuildCodes() {
    std::vector<int> codes;
    for (int t = 0; t < BuildingTypeCount; ++t)
        if (t != BT_Workshop && t != BT_Farm && t != BT_Mine && t != BT_ResOffice)
            codes.push_back(t);
    for (int g = 0; g < GoodCount; ++g)
        if (ResourceBuildingForGood(g) >= 0) codes.push_back(ItemRef::FromGoodA(g).Code());
    // Camels and horses have their own building types (camel yard, stables).
    for (int g = 0; g < GoodCount; ++g)
        if (g != GoodCamels && g != GoodHorses && IndustryBuildingForGood(g) >= 0)
            codes.push_back(ItemRef::FromGoodB(g).Code());
    return codes;
}

// Orders by category, then the scout hut ahead of the rest, then by cost, with the code as the
// last tie-break.
bool CompareBuildItems(int a, int b) {
    const int ta = ItemRef::ResolveBuildingType(a), tb = ItemRef::ResolveBuildingType(b);
    const int ca = CategoryOfCode(a), cb = CategoryOfCode(b);
    if (ca != cb) return ca < cb;
    // When both are scout huts the codes decide, so an item never sorts before itself, as the sort
    // requires.
    if (ta == kScoutHut) return tb != kScoutHut || a < b;
    if (tb == kScoutHut) return false;
    const float costA = CostOfCode(a), costB = CostOfCode(b);
    if (costA != costB) return costA < costB;
    return a < b;
}

namespace {
// The HUD's pointers to the tab and hazard containers, cleared when they point into the bar.
void ForgetContainers(UIRect* tabs, UIRect* hazards) {
    HUD* hud = GetHUD();
    if (!hud) return;
    // Clears the pointer only if it still names this bar's container; one that already names
    // another container is left alone.
    if (tabs && hud->categoryTabs == tabs) hud->categoryTabs = nullptr;
    if (hazards && hud->hazardView == hazards) hud->hazardView = nullptr;
}
} // namespace

SideBar::~SideBar() { ForgetContainers(categoryTabs, hazardView); }

void SideBar::Build() {
    // Has to run while the members still hold the old containers, as the HUD's pointers are
    // compared with them.
    ForgetContainers(categoryTabs, hazardView);
    HUD* hud = GetHUD();
    DeleteChildren();
    // The old containers were children and are gone after DeleteChildren, so the members must not
    // keep their addresses.
    pricedList = plainList = categoryTabs = hazardView = nullptr;
    summary = nullptr;

    const float b = std::trunc(w / 5);

    AddChild(new UIButton("World Map", CMD_WORLD_MAP, 0));
    AddChild(new UIButton("Destroy Building", CMD_BUILD_CURSOR, BUILD_CURSOR_DEMOLISH));
    AddChild(new UIButton("Accounts...", CMD_SHOW_PANEL, PANEL_CASH_FLOW));
    // Only the top buttons exist at this point. A child added earlier would be stacked with them
    // and counted in SideBarTopButtons.
    LayoutColumn(this);
    SideBarTopButtons = int(Children().size());

    const float tabsY = float(SideBarTopButtons) * kRow + 16;
    AddChild(new UICatTabs(0, tabsY, int(b)));

    categoryTabs = new UIRect();
    for (int i = 0; i < kTabCount; ++i) {
        auto* tab = new UIButton("", CMD_SIDE_BAR_PAGE, i);
        tab->SetIcon(CategoryIcon(i));
        tab->SetTooltip(TOOLTIP_CATEGORY_TAB, i);
        // Tabs fill five columns of two, so categories 2n and 2n + 1 stand one above the other.
        // With w = 192, b is 38 and tab 5 goes to column 2, second row: x = 76, y = 88 + 38 = 126.
        tab->SetRect(b * float(i / 2), tabsY + b * float(i % 2), b, b);
        categoryTabs->AddChild(tab);
    }
    AddChild(categoryTabs);
    if (hud) hud->categoryTabs = categoryTabs;

    std::vector<int> codes = SideBarBuildCodes();
    // Grouping by category is needed below, where a heading is added whenever the category
    // changes.
    std::stable_sort(codes.begin(), codes.end(), CompareBuildItems);

    // Both passes walk the same codes and add the same rows, with only the price text differing,
    // so row i means the same entry in either list.
    for (int pass = 0; pass < 2; ++pass) {
        const bool priced = pass == 0;
        auto* list = new UIRect(0, 0, w, h);
        AddChild(list);
        (priced ? pricedList : plainList) = list;
        int previous = -1;
        for (int code : codes) {
            const int c = CategoryOfCode(code);
            if (c != previous) {
                // The spacer carries the category it follows, so it is shown and hidden together
                // with that group.
                if (previous != -1) list->AddChild(Heading("", previous));
                list->AddChild(Heading(IconTag(CategoryIcon(c)) + " " + CategoryName(c), c));
                previous = c;
            }
            std::string label = ItemRef::Name(code);
            if (priced) label += "\t\t<r>$" + MoneyText(CostOfCode(code));
            auto* item = new UIButton(std::move(label), CMD_BUILD_CURSOR, code);
            item->SetTooltip(TOOLTIP_BUILD_ITEM, code);
            list->AddChild(item);
        }
    }

    // Page -1 shows the same pair as page 0, because -1 / 2 truncates to 0.
    LayoutBuildList(hud ? hud->sideBarPage : -1);

    // Placed at x = w, directly to the right of the bar.
    summary = new CategorySummary(w, 0, w, h);
    AddChild(summary);
    BuildHazardView();
}

// Changes the row in both lists, so the filtering holds whichever list is shown; an index out of
// range is ignored.
void SideBar::SetBuildItemHidden(int index, bool hidden) {
    for (UIRect* list : {pricedList, plainList})
        if (list && index >= 0 && index < int(list->Children().size()))
            list->Children()[size_t(index)]->visible = !hidden;
}

bool SideBar::IsTwoColumn() const { return plainList && plainList->visible; }

void SideBar::LayoutBuildList(int page) {
    if (!pricedList || !plainList) return;
    const float b = w / 5;
    // With w = 192 and three top buttons this is 76.8 + 18 + 72 + 24 = 190.8, truncated to 190.
    const float y0 = std::trunc(2 * b + 18 + kRow * float(SideBarTopButtons) + kRow);
    const float limit = float(UIVirtualSize.y) - 246;
    // Categories show in pairs: page 4 and page 5 both give 4.
    const int pair = (page / 2) * 2;

    // Pass 0: what shows, for both lists.
    const auto& priced = pricedList->Children();
    for (size_t i = 0; i < priced.size(); ++i) {
        const UIRect* entry = priced[i];
        const int value = entry->Command() ? entry->Command()->value : -1;
        int category = value;
        int code = -1;
        if (!IsHeading(entry)) {
            code = value;
            category = CategoryOfCode(code);
            bool unlocked = false;
            // An item that is neither available nor unlocked is hidden at once; one that is
            // unlocked but not available still goes through the tests below.
            if (!IsBuildItemAvailable(code, &unlocked) && !unlocked) {
                SetBuildItemHidden(int(i), true);
                continue;
            }
        }
        bool hide = (category / 2) * 2 != pair;
        // A hidden tab takes its category's rows with it. ShowCategoryTab changes only the tab, so
        // the list follows at the next layout.
        if (categoryTabs && category >= 0 && category < int(categoryTabs->Children().size()) &&
            !categoryTabs->Children()[size_t(category)]->visible)
            hide = true;
        if (code != -1 && IsBuildItemRestricted(code)) hide = true;
        SetBuildItemHidden(int(i), hide);
    }

    // Pass 1: does the priced column reach the hazard view?
    int overflowRow = -1;
    {
        int row = 0;
        for (const UIRect* entry : priced) {
            if (!entry->visible) continue;
            // Counts visible rows only. With y0 = 190 and a virtual height of 1080 the bound is
            // 834 - 38 = 796: row 25 at 790 fits, row 26 at 814 switches to two columns.
            if (y0 + kRow * float(row) >= limit - 38) {
                overflowRow = row;
                break;
            }
            ++row;
        }
    }

    // Pass 2: place the entries of the list shown.
    const bool twoColumns = overflowRow >= 0;
    pricedList->visible = !twoColumns;
    plainList->visible = twoColumns;
    UIRect* list = twoColumns ? plainList : pricedList;
    int r = 0, s = 0;
    for (UIRect* entry : list->Children()) {
        if (!entry->visible) continue;
        if (!twoColumns) {
            entry->SetRect(8, y0 + kRow * float(r), w - 16, entry->h);
        } else {
            // Spacers count as headings here too, since they carry their category's number.
            const bool heading = IsHeading(entry) && entry->Command()->value >= 0;
            // The slot number is s + r, where r counts placed entries and s skipped cells. A
            // heading must start in the left column, so an odd slot is skipped first, and the cell
            // to its right is skipped afterwards. A heading and three items take slots 0, 2, 3 and
            // 4; the next spacer would get 5, so it moves to 6, and the heading after it to 8.
            if (heading && (s + r) % 2 == 1) ++s;
            const int slot = s + r;
            const int column = slot % 2, row = slot / 2;
            if (heading) ++s;
            // With w = 192 the columns start at x = 8 and x = 112, and each entry is 80 wide.
            entry->SetRect((std::trunc(w * 0.5f) + 8) * float(column) + 8, y0 + kRow * float(row),
                           w * 0.5f - 16, entry->h);
        }
        ++r;
    }
}

void SideBar::BuildHazardView() {
    hazardView = new UIRect(0, 0, w, h);
    AddChild(hazardView);
    // Registered anew on each build, because ForgetContainers cleared the HUD's pointer to the old
    // container.
    if (HUD* hud = GetHUD()) hud->hazardView = hazardView;
    const float top = h - 198;
    // The height is taken from the virtual screen and not from h, so the backdrop of a bar that
    // starts at the top reaches the bottom edge even if the bar is shorter.
    auto* backdrop = new UIHazardBackground(0, top, 192, float(UIVirtualSize.y) - top);
    hazardView->AddChild(backdrop);
    CreateHazardLights(backdrop, 0.0f, 12.0f, 190.0f, 150.0f);
}
