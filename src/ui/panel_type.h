#pragma once
// The pages of the HUD's information panel (HUD::ShowPanel, HUD::PanelPage).

enum PanelPage : int {
    PANEL_NONE = -1,
    PANEL_TOWN_OVERVIEW = 0,
    PANEL_BUILDING_INVENTORY = 1,
    PANEL_YEAR_ACCOUNTS = 2, // with the cash-flow chart
    PANEL_CASH_FLOW = 3,
    PANEL_EMPTY_TOWN = 4, // the tab line only
    PANEL_VICTORY = 5,
    PANEL_SELECTED_BUILDING = 6,
    PANEL_BATTLE_REPORT = 7,
    PANEL_EMPTY = 8,
    PANEL_GOALS = 9, // the orders: goal groups
    PANEL_DIPLOMACY = 10,
};
