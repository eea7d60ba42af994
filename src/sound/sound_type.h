#pragma once
// Effect ids. The interface alternates the two hover ids so that quick moves can overlap, and the
// battle-lost horn has a quieter twin for battles heard from afar; each twin has its own buffer.
enum SoundId : int {
    SOUND_NONE = 0,
    SOUND_HOVER_A = 1,
    SOUND_HOVER_B = 2,
    SOUND_PRESS = 3, // the default click of a widget
    SOUND_COMMAND = 4,
    SOUND_CLOCK = 5,
    SOUND_CHANGE_VIEW = 6,
    SOUND_SPEED_DOWN = 7,
    SOUND_SPEED_UP = 8,
    SOUND_GOAL = 9,
    SOUND_GROUP = 10,
    SOUND_ERROR = 11,
    SOUND_CLONK = 12,
    SOUND_EXPLODE = 13,
    SOUND_UPGRADE = 14,
    SOUND_PAGE_A = 15,
    SOUND_PAGE_B = 16,
    SOUND_BATTLE_LOST = 17,
    SOUND_BATTLE_LOST_FAR = 18,
    SOUND_FIRE = 19,
};

inline constexpr int SOUND_ID_COUNT = 20; // ids 1..19; 0 stays empty
