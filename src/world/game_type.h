#pragma once
// Small names of the game root any folder may use without the Game class: the view and order
// modes, the mission state, the build cursor codes and the human player's index.

// The human player's index in the player list and as the owner of towns, units and buildings;
// 1 is the rebels, 2-6 the computer factions.
inline constexpr int HUMAN_PLAYER = 0;

// Pending map order; anything but ORDER_NONE pauses the game clock.
enum OrderMode : int {
    ORDER_NONE = 0,
    ORDER_CARAVAN_ROUTE = 1,
    ORDER_PLACE_CAMP = 2,
    ORDER_UNIT_TARGET = 3,
};

enum ViewMode : int {
    VIEW_LOCATION = 1,
    VIEW_WORLDMAP = 2,
};

// Play time counts only while a mission runs (0); the title screen runs as 1.
enum MissionState : int {
    MISSION_RUNNING = 0,
    MISSION_LOST = 1,
    MISSION_WON = 2,
};

// Build cursor codes beyond the building types.
inline constexpr int BUILD_CURSOR_NONE = -1;
inline constexpr int BUILD_CURSOR_DEMOLISH = 46;
