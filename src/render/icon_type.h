#pragma once
// The pictures of the icon atlas (render/icon_atlas.h) by cell: the markup's icon tags, buttons,
// hazard lights and map markers name them here. Cells not listed are empty.
enum IconId : int {
    ICON_ALERT = 0,
    ICON_DISC = 1, // the round backing behind a button or light
    ICON_REMAINS = 2,
    ICON_UPGRADE_ARROW = 3, // also a supply point
    ICON_CAMP = 4,
    ICON_RESOURCE = 5,
    ICON_WALKER = 6,
    ICON_SOLDIER = 7,
    ICON_CAMEL = 8,
    ICON_BRACKET = 9,
    ICON_MAP_MARKER = 10,
    ICON_RIGHT_CLICK = 11,
    ICON_WARNING = 12,
    // Building categories 0-9 in order (also the upgrade tree's columns).
    ICON_HOUSING = 16,
    ICON_ADMINISTRATION = 17,
    ICON_RESOURCES = 18,
    ICON_INDUSTRY = 19,
    ICON_TRADE = 20,
    ICON_VISITORS = 21,
    ICON_RECREATION = 22,
    ICON_SPIRITUAL = 23,
    ICON_SECURITY = 24,
    ICON_HEALTH = 25,
    ICON_EMPLOYMENT = 32,
    ICON_SHIELD = 33,
    ICON_REPAIRS = 34,
    ICON_WATER = 35,
    ICON_FOOD = 36,
    ICON_GOODS = 37,
    ICON_WELLBEING = 38,
    ICON_STORAGE = 39,
    ICON_COINS = 40,
    ICON_ENTERTAINMENT = 41,
    ICON_FLAME = 42,
    ICON_MEDICINE = 43,
    ICON_GEM = 44,
    ICON_CHAINS = 45,
    ICON_HOURGLASS = 46,
    ICON_SHACKLE = 47,
    // The five hazard levels, awful to great.
    ICON_LEVEL_AWFUL = 48,
    ICON_LEVEL_FAIR = 50,
    ICON_DIAL_FILL = 53,   // spans 2 x 2 cells
    ICON_DIAL_TRACK = 55,  // spans 2 x 2 cells
    ICON_FIRST_DECAL = 64, // five ground decals
};

// The icon of building category c (0-9), which is also the upgrade tree's column c.
constexpr int CategoryIcon(int category) { return ICON_HOUSING + category; }
