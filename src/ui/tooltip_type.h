#pragma once
// The kinds of tooltip subject an element or the game offers the HUD's tooltip tracker
// (TooltipTracker::SetSubject (kind, value)); the value's meaning in the comment.

#include <cstdint>

enum TooltipKind : int {
    TOOLTIP_NONE = -1,
    TOOLTIP_BUILDING = 0,          // building index in the viewed town
    TOOLTIP_BUILDING_CATEGORY = 1, // category (tech-tree tabs)
    TOOLTIP_CATEGORY_TAB = 2,      // side-bar category
    TOOLTIP_HAZARD_LIGHT = 3,      // hazard index
    TOOLTIP_HAZARD_LEVEL = 4,      // hazard index + 256 x level
    TOOLTIP_MAP_CELL = 5,          // the world-map cell under the mouse (value not read)
    TOOLTIP_BUILD_ITEM = 6,        // ItemRef code
    TOOLTIP_BUILD_ITEM_BARRED = 7, // ItemRef code: unlocked but not allowed in this town
    TOOLTIP_BUILD_ITEM_LOCKED = 8, // ItemRef code
    TOOLTIP_EXPERIENCE = 9,
    TOOLTIP_EFFICIENCY = 10,
    TOOLTIP_CARAVAN_GUARDS = 11,
    TOOLTIP_CARAVAN_CAMELS = 12,
    TOOLTIP_CAMELS_CONTROL = 13,
    TOOLTIP_GAME_SPEED = 14,     // speed 0-3
    TOOLTIP_WORLD_BAR_GOOD = 15, // good index
    TOOLTIP_TECH_RESET = 16,
    TOOLTIP_NO_CITIZENS_MORALE = 17, // population growth blockers of the town texts, 17-20
    TOOLTIP_NO_NOBLES_MORALE = 18,
    TOOLTIP_NO_NOBLES_CITIZENS = 19,
    TOOLTIP_NO_SLAVES_CITIZENS = 20,
    TOOLTIP_CLOSE_BUTTON = 21,
    TOOLTIP_CARAVAN_ROW = 22, // caravan number
};
