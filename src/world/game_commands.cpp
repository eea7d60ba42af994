#include "ui/hud.h"
#include "ui/menu.h"
#include "world/game.h"

// The rest of the command table (speeds, views, building, orders, diplomacy) arrives with the
// command dispatcher; the open menu page and the menu commands act already.
void Game::HandleCommand(UICommand command, int button) {
    // The open page has the first turn; it may close itself.
    if (HUD* hud = GetHUD(); hud && hud->OpenMenuPage()) hud->OpenMenuPage()->OnCommand(command.command, button);
    HandleMenuCommand(command.command, command.value, button);
}
