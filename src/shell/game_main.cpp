#include "shell/game_main.h"

#include "missions/scenario.h"
#include "sound/ui_sound.h"
#include "ui/hud.h"
#include "ui/menu_type.h"
#include "world/game.h"

namespace {
Main* g_main = nullptr;
} // namespace

Main::Main() {
    new Game;
    CreateGameAndHUD();
    StartMission(0, true, true);
    // Setting up the title-screen world clicks no button: nothing it asked to play is heard.
    CancelUISound();
    if (Game* game = GetGame())
        game->missionState = MISSION_LOST; // the title screen is not a mission
    if (HUD* hud = GetHUD()) hud->OpenMenu(MENU_TITLE);
    g_main = this;
}

Main::~Main() {
    g_main = nullptr;
    delete GetGame(); // the game forgets itself as it goes
}

Main* GetMain() { return g_main; }
