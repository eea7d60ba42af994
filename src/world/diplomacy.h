#pragma once
// The diplomacy state the Game holds by value: the cooldown that allows the human one diplomatic
// act every 120 days and the pool of random numbers every diplomatic outcome draws from, so that
// a loaded game repeats the same outcomes. Dialogs, relations and prices are filled in by the
// diplomacy work.

#include <array>
#include <string>

class SArc;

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

    // Saved record: cooldown, pool index, then the pool as a count (64) and its values.
    void Serialize(SArc& archive);

    int messageFaction = -1;
    std::string messageText; // not saved: a dialog open at saving is not reopened

    int cooldown = 0;           // saved: days until the next diplomatic act; 0 ready
    int poolIndex = 0;          // saved: 0-63
    std::array<int, 64> pool{}; // saved
};
