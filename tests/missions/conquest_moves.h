#pragma once
// Conquest on a small purse, for the scripted player: the missions that ask for a rival's defeat
// start the player with less money than three revolts cost, so the player does what a player would
// do -- borrows everything the bank will lend, then stirs the rival's towns into revolt through
// the envoy, the dearest town first, one diplomatic act per cooldown. A crushed revolt is paid
// for and tried again. The dearest goes first because a rival builds up the towns it keeps: left
// for last, its chief town's price climbs with every crushed revolt, while a camp stays cheap.
//
//   missiontest::BorrowAll(p);                        // every loan the bank offers
//   const ConquestLog log = missiontest::RevoltEveryTown(p, 2, 12, [&](int act) { ... });
//
// Everything goes through the game's commands: the finance page's loan link, a click on the
// rival's town, the envoy and its "Incite Revolt" option.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/scripted_player.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace missiontest {

// Every loan the bank offers, one after the other, through the loan link; the sum borrowed.
inline int BorrowAll(ScriptedPlayer& p) {
    PlayerHuman& human = *p.game->GetHuman();
    int borrowed = 0;
    for (int offer = human.LoanOffer(); offer > 0; offer = human.LoanOffer()) {
        const int before = human.loanBalance;
        p.Command(CMD_LOAN_CHANGE, offer);
        if (human.loanBalance == before) break;
        borrowed += offer;
    }
    return borrowed;
}

// The towns of the faction, by cell.
inline std::vector<int> TownsOf(const ScriptedPlayer& p, int owner) {
    std::vector<int> cells;
    for (const Town* t : p.game->towns)
        if (t->Owner == owner) cells.push_back(t->cell);
    return cells;
}

// The envoy to the town's owner with the town selected, then "Incite Revolt" and the dialog
// closed. The dialog's text (the result) is returned.
inline std::string InciteRevolt(ScriptedPlayer& p, int cell) {
    const Town* town = p.TownAt(cell);
    const int owner = town ? town->Owner : -1;
    p.ClickCell(cell);
    p.hud->HidePopupMenu();
    p.Command(CMD_ENVOY, owner);
    p.Command(CMD_DIPLO_INCITE_REVOLT, -1);
    const std::string result = p.game->diplomacy.text;
    p.Command(CMD_DIPLO_CLOSE, -1);
    return result;
}

struct ConquestLog {
    int successes = 0;
    int crushed = 0;
};

// Revolts against the faction's towns until it has none left, at most maxActs tries; between
// acts the days pass (day by day until the envoy may go again). `afterAct` runs after each act
// with the number of acts so far (a save and load may go there).
inline ConquestLog RevoltEveryTown(ScriptedPlayer& p, int faction, int maxActs = 12,
                                   const std::function<void(int)>& afterAct = {}) {
    ConquestLog log;
    for (int act = 0; act < maxActs && !TownsOf(p, faction).empty(); ++act) {
        while (p.game->diplomacy.cooldown > 0) p.PlayDays(1);
        int dearest = -1;
        for (int cell : TownsOf(p, faction))
            if (dearest < 0 || RevoltPrice(p.TownAt(cell)) > RevoltPrice(p.TownAt(dearest)))
                dearest = cell;
        const std::string result = InciteRevolt(p, dearest);
        if (result.find("The Revolt is a Success!") != std::string::npos) log.successes += 1;
        if (result.find("The Revolt is Crushed!") != std::string::npos) log.crushed += 1;
        p.PlayDays(1);
        if (afterAct) afterAct(act + 1);
    }
    return log;
}

// What a save must keep of a playthrough, and what its outcome is: the mission's state and day,
// every goal's state and progress, the purse and the debt, each town's owner and worth, and the
// envoy's cooldown and draws.
inline std::string OutcomeSnapshot(const ScriptedPlayer& p) {
    const PlayerHuman& human = *p.game->GetHuman();
    std::string s = std::to_string(p.game->missionState) + "/" +
                    std::to_string(int(p.game->dayClock)) + " $" +
                    std::to_string(int64_t(human.cash)) + " -" + std::to_string(human.loanBalance);
    for (const Goal* g : GetGoalList()->goals)
        s += " " + std::to_string(g->id) + ":" + std::to_string(g->state) + g->progress;
    for (const Town* t : p.game->towns)
        s += " " + t->Name + "@" + std::to_string(t->Owner) + "=" +
             std::to_string(int(GetTownAssetValue(t)));
    s += " envoy " + std::to_string(p.game->diplomacy.cooldown) + "/" +
         std::to_string(p.game->diplomacy.poolIndex);
    return s;
}

} // namespace missiontest
