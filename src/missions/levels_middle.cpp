// The figures missions 6 to 13 track, read from the human player's towns and all-time ledger.
#include <cassert>
#include <algorithm>

#include "economy/goods.h"
#include "economy/town.h"
#include "missions/levels_middle.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// Sum of one population class over the towns of the human player.
float HumanClassCount(int popClass) {
    const Game* game = GetGame();
    float sum = 0.0f;
    if (game)
        for (const Town* t : game->towns)
            if (t->Owner == HUMAN_PLAYER) sum += t->ClassCount(popClass);
    return sum;
}

} // namespace

double HumanLedgerTotal(const std::string& label) {
    const PlayerHuman* human = GetHumanPlayer();
    return human ? human->ledger.Get(LedgerAllTime).SumLabel(label) : 0.0;
}

double HumanIndustrySales(int good) {
    const char* name = GoodName(good);
    return name ? HumanLedgerTotal(std::string("Industry Sell ") + name) : 0.0;
}

int SlaveTradeIncome() {
    return int(HumanLedgerTotal("Trade Slaves") + HumanIndustrySales(GoodSlaves));
}

int HumanSlaveCount() { return int(HumanClassCount(PopSlaves)); }
int HumanNobleCount() { return int(HumanClassCount(PopNobles)); }
int HumanVisitorCount() { return int(HumanClassCount(PopVisitors)); }
int HumanRaidingIncome() { return int(HumanLedgerTotal("Raiding")); }

int LargestTownPopulation() {
    const Game* game = GetGame();
    int largest = 0;
    if (game)
        for (const Town* t : game->towns)
            if (t->Owner == HUMAN_PLAYER) largest = std::max(largest, t->PopulationTotal());
    return largest;
}

float PopulationOf(int player) {
    const Game* game = GetGame();
    float sum = 0.0f;
    if (game)
        for (const Town* t : game->towns)
            if (t->Owner == player) sum += float(t->PopulationTotal());
    return sum;
}

int YearsPassed() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    return std::max(game->lastYear, 0);
}

bool PastBonusMidpoint(const Scenario& mission) {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    return game->GetYear() > (mission.bonusDeadline + 1696 + 3 * CurrentMissionIndex()) / 2;
}
