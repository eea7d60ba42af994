#pragma once
// Diplomacy: the state the Game holds by value and the one dialog the information panel's
// diplomacy page draws.
//
//   state    a cooldown that allows the human one diplomatic act every 120 days, and a pool of
//            64 random numbers every diplomatic outcome draws from -- saved with the game, so the
//            same act after loading draws the same numbers
//   dialog   the faction it is about, its title (the faction name in its colour), the body text,
//            the date it was opened, the faction's icon and the options; each option is a text
//            link carrying a command (CMD_DIPLO_*, 83-92) and a value that Game::HandleCommand passes to
//            HandleCommand while the page is open
//   prices   what a town costs to buy or to stir into revolt
//
// Relations live in the players (Player::relations): p's byte for q is p's stance toward q. The
// level the human is shown is the smaller of the two bytes of the pair; the rules read the
// computer faction's own byte toward the human.
//
// The dialogs live in world/diplomacy_dialogs.cpp; this file holds the state and the prices.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/command_type.h"

class SArc;
class Town;

// One choice of the dialog: the label as drawn and what its link sends.
struct DialogOption {
    std::string label;
    GameCommand command = CMD_NONE;
    int value = -1;
};

// Days between two diplomatic acts.
inline constexpr int kDiplomacyCooldownDays = 120;
inline constexpr int kDiplomacyPoolSize = 64;

class Diplomacy {
public:
    // Fills the pool with 64 draws of the game generator, in order.
    Diplomacy();
    // A new game's diplomacy: no wait for the envoy, and the pool the program's first game had (the
    // first 64 draws of a generator at its first state), leaving the game's own sequence where it
    // was. The diplomacy lives as long as the program: a second game must not inherit the last
    // one's wait or numbers.
    void StartAfresh();

    // The entry at the pool index, replaced by a new draw; the index moves on (mod 64).
    int NextRandom();
    // Once a day: the cooldown falls by one while above 0.
    void TickCooldown();
    // Cooldown, pool index, then the pool as a count (64) and its values. The dialog itself is
    // not saved.
    void Serialize(SArc& archive);

    // --- the dialog's building blocks
    void SetFaction(int f);
    // Clears the options and stamps the date.
    void BeginDialog();
    void AddOption(const std::string& label, GameCommand command, int value);
    // The label with the price at the right; shown grey when the human's cash is short of it.
    void AddPricedOption(const std::string& label, int price, GameCommand command, int value);
    // "Current Relations: <level>" and a blank line.
    void AppendRelations();
    // Replaces the dialog's text by a response with the relations and an "OK".
    void ShowResult(const std::string& message);

    // --- the dialogs other parts of the game open (each shows the diplomacy page)
    void ShowWarDialog(int f, const std::string& message);
    void ShowHostileDialog(int f, const std::string& message);
    void ShowMessageDialog(int f, const std::string& message);
    // The envoy to faction f: first contact, relations, and the requests the stance allows;
    // the town on the selected cell may be bought or stirred into revolt.
    void ShowEnvoyDialog(int f);
    // The human's order to raze the town on the selected cell, with the salvage it would bring.
    // Nothing opens for a town that is not the human's.
    void ShowDestroyTownDialog();

    // Acts on a dialog option (83-92); false for any other command. Purchase, revolt and
    // destruction act on the town the dialog was opened for (DialogTown), never on whatever the
    // selected cell shows by the time the option is clicked.
    bool HandleCommand(GameCommand command, int value);
    // The town the open dialog was opened for, while it still stands on its cell with the owner it
    // had then; null otherwise.
    Town* DialogTown() const;

    // The dialog faction's stance toward the human (a scratch byte for the human itself).
    uint8_t& Stance();
    // The level the human is shown for faction f: the lower of the two stances.
    static int ShownRelation(int f);

    // --- the dialog (not saved)
    int faction = 0;
    std::string title;
    std::string text;
    std::string dateText;
    std::array<float, 2> iconMin{}; // the faction icon's rectangle in the panel atlas (u, v)
    std::array<float, 2> iconMax{};
    std::vector<DialogOption> options;
    // The town the dialog shows (its cell, -1 for none) and its owner when the dialog opened: a
    // link followed while the dialog is open moves the selected cell, and a capture changes the
    // owner, but the options keep meaning the town whose prices they showed.
    int townCell = -1;
    int townOwner = -1;

    // --- saved
    int cooldown = 0; // days until the next diplomatic act; 0 ready
    int poolIndex = 0;
    std::array<int32_t, kDiplomacyPoolSize> pool{};

private:
    // A faction's change of stance: title + headline + message, the relations and an "OK".
    void ShowStanceNotice(int f, const char* headline, const std::string& message);

    uint8_t m_scratchStance = 0;
};

// The name of a relation level as the dialogs show it ("Unknown", "WAR!" ...).
const char* RelationName(int level);
// NextRandom of the game's diplomacy x (x / 32767): 0 .. x.
float DiplomacyRandomFraction(float x);
// The price of buying a town from its owner: its asset value + 100000, raised by the owner's
// stance toward the human, up to the next multiple of 5000.
int TownPurchasePrice(const Town* town);
// The price of a revolt: (morale + 0.25) x (asset value + 50000), up to the next multiple of 5000.
int RevoltPrice(const Town* town);
// Units of faction f on their way to attack go home and f's target marks are cleared.
void RecallAttackers(int f);
// The salvage of every building below the scenery types; unless estimating, the buildings are
// razed and the owner is paid. Returns the sum.
int TownSalvage(Town* town, bool estimateOnly);
// "", "Camp", "Town", "City" for levels 0-3.
const char* TownLevelWord(int level);
