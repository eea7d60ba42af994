#pragma once
// The ids of the commands buttons, list rows and text links send to Game::HandleCommand (the
// UICommand pair's first half). The value's meaning depends on the id; ids not named here have no
// effect.

#include <cstdint>

#include "core/ui_command.h"

enum GameCommand : int32_t {
    CMD_INERT = -1, // a caption, a spacer or a locked entry: shows no hover and sends nothing
    CMD_NONE = 0,
    CMD_VIEW_LOCATION = 1, // the selected cell's sector centre, location view
    CMD_WORLD_MAP = 2,     // world-map view
    CMD_SET_CARAVAN_DESTINATION = 7,
    CMD_GUARD_MORE = 8, // selected unit
    CMD_GUARD_FEWER = 9,
    CMD_ARMY_GUARD_MORE = 10, // the human player's pending army unit
    CMD_ARMY_GUARD_FEWER = 11,
    CMD_CAMELS_MORE = 12, // selected unit, ten camels
    CMD_LIST_CARAVAN_CAMELS_MORE = 13,
    CMD_CAMELS_FEWER = 14,
    CMD_TAX_UP = 15,
    CMD_TAX_DOWN = 16,
    CMD_SLAVE_UPKEEP_UP = 17,
    CMD_SLAVE_UPKEEP_DOWN = 18,
    CMD_WAGE_UP = 19,
    CMD_WAGE_DOWN = 20,
    CMD_RESERVE_DAY_MORE = 21,
    CMD_RESERVE_DAY_FEWER = 22,
    CMD_RESERVE_MONTH_MORE = 23,
    CMD_RESERVE_MONTH_FEWER = 24,
    CMD_UPGRADE_BUILDING = 25,
    CMD_REPAIR_BUILDING = 26,
    CMD_DEMOLISH_BUILDING = 27,
    CMD_SHOW_PANEL = 28, // value: a PanelPage, -1 closes
    CMD_START_GAME = 29,
    CMD_OPEN_MENU = 30, // value: a MenuPage, -1 closes
    CMD_MISSION_STATUS = 31,
    CMD_OPTIONS = 32,
    CMD_HELP_TOPIC = 33,   // value: topic index
    CMD_CARAVAN_MENU = 34, // value: caravan number
    CMD_MENU_BACK = 35,
    CMD_MENU_NEXT_TOPIC = 36,
    CMD_TECH_BUY = 37, // value: tree node, -1 the selected one
    CMD_TECH_REFUND = 38,
    CMD_WEB_SITE = 39,
    CMD_EMPTY_TOWN_PAGE = 41,
    CMD_RESTART_CHAPTER = 42,
    CMD_SAVE_SLOT = 43,         // value: slot
    CMD_LOAD_SLOT = 44,         // value: slot
    CMD_START_CHAPTER = 45,     // value: chapter
    CMD_CHOOSE_ACT = 46,        // value: act 0-2
    CMD_CHOOSE_DIFFICULTY = 47, // value: 0 normal, 1 hard
    CMD_MARK_SECTOR = 48,
    CMD_TARGET_TOWN = 49, // value: 0 attack, 1 none, 2 raid
    CMD_TARGET_CAMP = 50,
    CMD_CAMP_TRIBUTE = 51,
    CMD_ENVOY_NO_CELL = 52, // value: player
    CMD_ENVOY = 53,         // value: player
    CMD_ORDER_UNIT_TARGET = 54,
    CMD_ORDER_CARAVAN_ROUTE = 55,
    CMD_CARAVAN_HOME = 56,
    CMD_ORDER_PLACE_CAMP = 57,
    CMD_BUILD_CURSOR = 58,     // value: ItemRef code, 46 demolish
    CMD_SIDE_BAR_PAGE = 59,    // value: category page
    CMD_CATEGORY_HEADING = 60, // no effect
    CMD_TECH_TAB = 61,
    CMD_QUICK_BUILD = 62, // value: building type
    CMD_GAME_SPEED = 63,  // value: speed level
    CMD_GO_TO_BATTLE = 64,
    CMD_TOWN_EVENT = 66,       // value: event of the current town
    CMD_VIEW_LOCATION_AT = 67, // value: cell index
    CMD_FINANCE_REPORT = 68,   // value: 0-2 period, 3-4 scope
    CMD_LOAN_CHANGE = 69,      // value: amount
    CMD_FINANCE_DETAIL = 70,   // value: sector x 256
    CMD_TRADE_GOOD = 71,       // value: good
    CMD_CARAVAN_LIST = 72,
    CMD_TOWN_LEVEL = 73, // value: level asked for
    CMD_DESTROY_TOWN = 74,
    CMD_SET_UP_CAMP = 75,
    CMD_QUIT = 76,
    CMD_STORY_NEXT = 77,
    CMD_STORY_SKIP = 78,
    CMD_GOAL_GROUP = 79, // value: group index
    CMD_GOAL = 80,       // value: goal id
    CMD_TECH_HOVER = 81, // a tech node under the pointer; hover only, never dispatched
    CMD_CLOSE_PANEL = 82,
    // 83-92: the diplomacy dialog's options (world/diplomacy.h), acted on while its page is open
    CMD_DIPLO_CLOSE = 83, // "Cancel", "CANCEL" or "OK"
    CMD_DIPLO_CLOSE_OK = 84,
    CMD_DIPLO_REQUEST_TRUCE = 85,
    CMD_DIPLO_REQUEST_CEASEFIRE = 86,
    CMD_DIPLO_REQUEST_ALLIANCE = 87,
    CMD_DIPLO_DEMAND_TRIBUTE = 88, // value 0 asks for the amount, else the amount
    CMD_DIPLO_PURCHASE_TOWN = 89,
    CMD_DIPLO_INCITE_REVOLT = 90,
    CMD_DIPLO_BECOME_HOSTILE = 91,
    CMD_DIPLO_DESTROY_TOWN = 92,
    CMD_DIPLOMACY_FIRST = CMD_DIPLO_CLOSE,
    CMD_DIPLOMACY_LAST = CMD_DIPLO_DESTROY_TOWN,
};
