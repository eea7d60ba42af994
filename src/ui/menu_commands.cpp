// The menu commands of the dispatcher: what the title, in-mission, slot and chapter pages' buttons
// ask of the game once the open page had its turn.

#include <algorithm>

#include "missions/scenario.h"
#include "platform/app/framework.h"
#include "shell/options_dialogs.h"
#include "ui/help_library.h"
#include "ui/hud.h"
#include "ui/menu.h"
#include "ui/story.h"
#include "world/command_type.h"
#include "world/game.h"

namespace {

// Slots 0, 2 and 3 refuse a save asked for by command, although CMD_LOAD_SLOT accepts every slot
// in range.
bool IsPlayerSlot(int slot) { return slot == 1 || (slot >= 4 && slot < kSaveSlotCount); }

void StartChapter(int mission) {
    Game* game = GetGame();
    // The number is checked before it is stored, so a bad chapter leaves missionIndex and the
    // current game as they were.
    if (!game || mission < 0 || mission >= MissionCount()) return;
    game->missionIndex = mission;
    StartCurrentMission();
}

} // namespace

// True means the command belongs here, even when its value was refused or there is no HUD to act
// on.
bool HandleMenuCommand(int command, int value, int button) {
    HUD* hud = GetHUD();
    switch (command) {
        case CMD_START_GAME:
            // While mission 1 is locked there is no choice to offer, so the chapter page is
            // skipped and chapter 0 starts as if its own button had been pressed.
            if (IsMissionUnlocked(1)) {
                if (hud) hud->OpenMenu(MENU_CHAPTERS);
            } else {
                HandleMenuCommand(CMD_START_CHAPTER, 0, button);
            }
            return true;
        case CMD_OPEN_MENU:
            // MENU_NONE is within the accepted range: it is how "Continue" closes the menu.
            if (hud && value >= MENU_NONE && value <= MENU_TECHTREE) hud->OpenMenu(value);
            return true;
        case CMD_MISSION_STATUS:
            StorySequencer::Start(nullptr);
            MissionReportText(false);
            // Tested after the report is made, so the story page opens only when there is a page
            // to show.
            if (hud && StorySequencer::CurrentPage()) hud->OpenMenu(MENU_STORY);
            return true;
        case CMD_OPTIONS: ToggleOptionsDialog(); return true;
        case CMD_HELP_TOPIC:
            // A topic row is clicked with the help page already open, and it is not opened again;
            // the title page's "Credits" button needs it opened first.
            if (hud && hud->GetMenuPage() != MENU_HELP) hud->OpenMenu(MENU_HELP);
            if (HelpLibrary* help = GetHelpLibrary()) help->ShowTopic(value);
            return true;
        case CMD_SAVE_SLOT:
            if (!IsPlayerSlot(value)) return true;
            SaveToSlot(value, CurrentMissionName());
            if (hud) hud->OpenMenu(MENU_NONE);
            return true;
        case CMD_LOAD_SLOT:
            // A failed load leaves the page open over the game that is still running.
            if (value < 0 || value >= kSaveSlotCount) return true;
            if (LoadFromSlot(value) && hud) hud->OpenMenu(MENU_NONE);
            return true;
        case CMD_START_CHAPTER: StartChapter(value); return true;
        case CMD_CHOOSE_ACT:
        case CMD_CHOOSE_DIFFICULTY:
            if (Game* game = GetGame()) {
                // Out-of-range values are brought into range rather than refused: act 5 becomes 2,
                // and any difficulty other than 1 becomes 0.
                if (command == CMD_CHOOSE_ACT)
                    game->chapterAct = std::clamp(value, 0, 2);
                else
                    game->difficulty = value == 1 ? 1 : 0;
            }
            // Opening the page again rebuilds its rows, which show the new choice and that act's
            // chapters. The present backPage is handed on.
            if (hud) hud->OpenMenuReturnTo(MENU_CHAPTERS, hud->backPage);
            return true;
        case CMD_QUIT: FrameworkCloseWindow(); return true;
        default: return false;
    }
}
