#pragma once
// The diplomacy state the Game holds by value: the cooldown that allows the human one diplomatic
// act every 120 days and the pool of random numbers every diplomatic outcome draws from, so that
// a loaded game repeats the same outcomes. Dialogs, relations and prices are filled in by the
// diplomacy work.

#include <array>
#include <string>

#include "core/ui_command.h"

class Town;

class Diplomacy {
public:
    // Fills the pool with 64 draws of the game generator, in order.
    Diplomacy();

    // Once a day: the cooldown falls by one while above 0.
    void TickCooldown();

    // Opens the message dialog of faction f with the text and an "OK" option. Until the dialog
    // itself exists the request waits here for the interface to show it.
    void ShowMessageDialog(int faction, const std::string& text) {
        messageFaction = faction;
        messageText = text + "\n\n";
    }

    int messageFaction = -1;
    std::string messageText; // not saved: a dialog open at saving is not reopened

    int cooldown = 0; // days until the next diplomatic act; 0 ready
    int poolIndex = 0;
    std::array<int, 64> pool{};
};

// The diplomacy dialogs' side of the command dispatcher. Game::HandleCommand hands every command
// to HandleDiplomacyCommand while the information panel shows the diplomacy page (the dialog's own
// options are the commands 83-92); the envoy link opens the envoy dialog for a faction (with the
// town on the selected cell, or none) and the destroy link the destroy-town dialog.
void HandleDiplomacyCommand(UICommand command, int button);
void ShowEnvoyDialog(int player, Town* town);
void ShowDestroyTownDialog(Town* town);
