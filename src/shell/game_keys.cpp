/*
 * Turns key and wheel events into actions on the game, the HUD and the speed of time.
 * GameInputHandler is the function installed as InputCallback: it sorts events by kind and passes
 * keys on to KeyPressed or KeyReleased. Page Up, Page Down and the wheel meet in WheelInput, which
 * steps the goal groups, zooms the world or just leaves the steps for scrolling widgets. The game
 * and the HUD are fetched again for each action and tested for null, so input may arrive while
 * either is missing.
 */
#include "shell/game_keys.h"

#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/goal_list.h"
#include "platform/app/framework.h"
#include "platform/app/keys.h"
#include "render/camera.h"
#include "render/render_map.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "sound/sound_type.h"
#include "ui/help_library.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_type.h"

namespace {

constexpr PanelPage kPanelGoals = PANEL_GOALS;

int OpenMenuPage(const HUD* hud) { return hud ? hud->GetMenuPage() : -1; }

// Null gives false, so SwitchView can pass list entries without a test. A town of the player's
// below TownLevelCamp does not count and cannot be entered with Space.
bool IsPlayersCamp(const Town* town) {
    return town && town->Owner == HUMAN_PLAYER && town->Level >= TownLevelCamp;
}

void KeyPressed(int key) {
    Game* game = GetGame();
    HUD* hud = GetHUD();
    switch (key) {
        case KEY_ESCAPE: HudBack(); break;
        case KEY_TAB:
            // The event carries one key, so Control is looked up in the held-key table: with it
            // Tab flips the interface, without it Tab sets speed 1.
            if (IsKeyHeld(vk::Control))
                UIHidden = !UIHidden;
            else
                SetGameSpeed(1);
            break;
        case KEY_PAGEUP: WheelInput(-1); break;
        case KEY_PAGEDOWN: WheelInput(1); break;
        // Any running speed pauses, and resuming gives speed 1: a game paused at speed 3 does not
        // return to 3.
        case KeyLetter('P'): SetGameSpeed(GetGameSpeed() != 0 ? 0 : 1); break;
        case KeyLetter('Q'): NextGoalPanel(); break;
        case KeyLetter('R'):
            // Adding 3 modulo 4 is one step back without going below zero: 0 becomes 3 and 3
            // becomes 2.
            if (game) game->cursorRotation = (game->cursorRotation + 3) % 4;
            break;
        case KeyDigit(9):
        case KeyF(9): QuickLoad(); break;
        case KEY_SPACE: SwitchView(); break;
        case KeyF(1): SetGameSpeed(1); break;
        case KeyF(2): SetGameSpeed(2); break;
        case KeyF(3): SetGameSpeed(3); break;
        case KeyF(4): SetGameSpeed(4); break;
        case KeyF(5): QuickSave(); break;
        default: break;
    }

    // Keys 1-5 pick the side-bar category pages 0, 2, 4, 6, 8 that are offered.
    if (key >= KeyDigit(1) && key <= KeyDigit(5) && hud) {
        const int page = 2 * (key - KeyDigit(1));
        if (hud->IsCategoryTabVisible(page)) hud->SetSideBarPage(page);
    }
    if (game) {
        switch (key) {
            case KeyLetter('C'): game->SelectNextBuilding(-1, false); break;
            case KeyLetter('V'): game->SelectNextBuilding(1, false); break;
            case KeyLetter('F'): game->SelectNextBuilding(-1, true); break;
            case KeyLetter('G'): game->SelectNextBuilding(1, true); break;
            default: break;
        }
    }
}

void KeyReleased(int key) {
    Game* game = GetGame();
    HUD* hud = GetHUD();
    switch (key) {
        case KeyLetter('T'):
            if (game) game->SelectBuildingOfType(BT_TownHall);
            break;
        case KeyLetter('Y'):
            if (game) game->SelectBuildingOfType(BT_Warehouse);
            break;
        case KeyLetter('I'):
            if (IsKeyHeld(vk::Control) || !hud) break;
            // On the help page the key goes back to backPage. With no page open it needs a visible
            // tooltip that has a topic, and picks that topic before the help page opens. On other
            // menu pages it does nothing.
            if (hud->GetMenuPage() == MENU_HELP) {
                hud->OpenMenuReturnTo(hud->backPage, -1);
            } else if (hud->GetMenuPage() == -1 && hud->tooltip.shown && hud->tooltip.topic) {
                if (HelpLibrary* help = GetHelpLibrary())
                    help->ShowTopic(hud->tooltip.topic->index);
                hud->OpenMenuReturnTo(MENU_HELP, -1);
            }
            break;
        default: break;
    }
}

} // namespace

void GameInputHandler(const InputEvent* event) {
    if (!event) return;
    // Any event that is not null counts as activity, even one whose kind is not handled below.
    if (Game* game = GetGame()) game->ResetIdleTime();
    switch (event->kind) {
        case INPUT_WHEEL:
            if (event->value == WHEEL_AWAY)
                WheelInput(-1);
            else if (event->value == WHEEL_TOWARD)
                WheelInput(1);
            break;
        case INPUT_CLOSE: FrameworkCloseWindow(); break;
        case INPUT_KEY_PRESSED: KeyPressed(event->key); break;
        case INPUT_KEY_RELEASED: KeyReleased(event->key); break;
        default: break;
    }
}

void WheelInput(int step) {
    HUD* hud = GetHUD();
    const bool menuOpen = OpenMenuPage(hud) != -1;
    // The goals page takes the step wherever the pointer is.
    if (!menuOpen && hud && hud->panelPage == kPanelGoals) {
        if (GoalList* goals = GetGoalList()) goals->StepGroup(step);
    }
    const bool panelOpen = hud && hud->IsPanelOpen();
    // The world zooms only when no menu page or panel is open and the pointer is off the widgets.
    // The location view zooms its own camera, and any other view zooms the world map.
    if (!menuOpen && !panelOpen && !PointerOverUI) {
        if (hud) hud->HidePopupMenu();
        const Game* game = GetGame();
        if (game && game->viewMode == VIEW_LOCATION) {
            GetLocCam().Zoom(static_cast<float>(step));
        } else if (CRenderMap* map = GetRenderMap()) {
            map->Zoom(step);
        }
        FreezeGameTime();
    }
    // Added in every case, whatever the step did above, because widgets read the total later, when
    // they draw.
    FrameWheelTotal += step;
}

// With no page open Escape brings up the in-mission menu, and on that menu it closes it again, so
// repeated presses toggle it. Other pages, apart from the title, lead to backPage. The click is
// requested even when nothing changed.
void HudBack() {
    if (HUD* hud = GetHUD()) {
        const int page = hud->GetMenuPage();
        if (page == -1)
            hud->OpenMenu(MENU_INMISSION);
        else if (page == MENU_TITLE)
            ; // the title page has nothing to go back to
        else if (page == MENU_INMISSION)
            hud->OpenMenuReturnTo(-1, -1);
        else
            hud->OpenMenu(hud->backPage);
    }
    RequestUISound(SOUND_CLOCK);
}

void NextGoalPanel() {
    HUD* hud = GetHUD();
    if (!hud || hud->GetMenuPage() != -1) return;
    GoalList* goals = GetGoalList();
    const int group = goals ? goals->FindGroupToShow(hud->panelPage != kPanelGoals) : -1;
    // A missing goal list and a list with nothing to show both end here and close the panel. Past
    // this test goals cannot be null, so it is used below without a check.
    if (group == -1) {
        hud->ClosePanel();
        return;
    }
    goals->selectedGroup = group;
    hud->ShowPanel(kPanelGoals);
}

void SwitchView() {
    HUD* hud = GetHUD();
    if (OpenMenuPage(hud) != -1) return;
    Game* game = GetGame();
    if (!game) return;
    if (hud) {
        hud->HidePopupMenu();
        // When a panel was open, closing it uses up the key press; the view changes on the next
        // one.
        if (hud->ClosePanel()) {
            game->orderMode = ORDER_NONE;
            return;
        }
    }
    if (game->viewMode == VIEW_LOCATION) {
        game->SetViewMode(VIEW_WORLDMAP, true);
    } else {
        Town* town = nullptr;
        // The town at the selected cell has first claim. A negative selectedCell means no
        // selection and must be ruled out before it is used as an index.
        if (const CRenderMap* map = GetRenderMap(); map && game->selectedCell >= 0) {
            CLoc* loc = map->Cell(game->selectedCell).location;
            // A location can be something other than a town, so its type is checked before the
            // cast.
            if (loc && loc->TypeId() == SAVE_TOWN && IsPlayersCamp(static_cast<Town*>(loc)))
                town = static_cast<Town*>(loc);
        }
        if (!town) {
            for (Town* candidate : game->towns) {
                if (IsPlayersCamp(candidate)) {
                    town = candidate;
                    // The selection moves along with the choice, so the current town is brought up
                    // to date before the view opens. If the list holds no suitable town, the world
                    // map stays.
                    game->selectedCell = town->cell;
                    game->UpdateCurrentTown();
                    break;
                }
            }
        }
        if (town) game->SetViewMode(VIEW_LOCATION, true);
    }
    game->orderMode = ORDER_NONE;
}
