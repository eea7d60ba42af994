/*
 * Runs a camp's month: tribute is settled first, then the level counter advances, and at 25 it
 * restarts and a count of home units picks the party. The camp keeps no list of its parties; it
 * finds them in the game's unit list by comparing home points with its own cell. Serialize handles
 * the base record before the camp's fields, and that order is the save layout.
 */
#include "world/camp.h"

#include "core/random.h"
#include "core/sarc.h"
#include "missions/scenario.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"
#include "world/game_type.h"

namespace {

// A new party of the camp at the centre of its cell with strength and size of the draw.
void SendParty(const Camp& camp, int kind, int strength) {
    Game* game = GetGame();
    if (!game) return;
    Unit* u = game->units.push_back(std::make_unique<Unit>());
    u->Init(BANDIT_OWNER, kind, CellId::Centre(camp.cell));
    u->strength = float(strength);
    u->size = strength;
}

} // namespace

Camp::Camp() : level(GameRand() % 64) {}

void Camp::Serialize(SArc& archive) {
    CLoc::Serialize(archive);
    archive.Serialize4(&level);
    archive.SerializeBool(&payingTribute);
    archive.SerializeBool(&tributePaid);
}

int Camp::TributeAmount() const {
    const Player* human = GetPlayer(HUMAN_PLAYER);
    const float population = human ? human->population : 0.0f;
    const int amount = int(population * 0.25f + 10.0f);
    // Drops the remainder: a population of 130 gives int(42.5) = 42, and 42 - 2 = 40.
    return amount - amount % 5;
}

void Camp::PayTribute() {
    // Cleared before the early returns, so last month's payment does not carry over when tribute
    // is off or cash is short.
    tributePaid = false;
    Player* human = GetPlayer(HUMAN_PLAYER);
    if (!payingTribute || !human) return;
    const int amount = TributeAmount();
    if (!(human->GetCash() > float(amount))) return;
    human->AddMoney(nullptr, -float(amount), LedgerGovernment, "Bandit Tribute");
    tributePaid = true;
    RaiseScenarioEvent(EVENT_BANDIT_TRIBUTE_PAID, amount);
}

int Camp::CountHomeUnits() const {
    const Game* game = GetGame();
    if (!game || cell < 0) return 0;
    int n = 0;
    for (const Unit* u : game->units)
        if (CellId::FromWorld(u->home) == cell) ++n;
    return n;
}

void Camp::UpdateMonthly() {
    PayTribute();
    if (++level < 25) return;
    // Restarts even when no party leaves: with three or more units out, or a failed draw, the next
    // chance is 25 months away.
    level = 0;
    const int n = CountHomeUnits();
    if (n == 2) {
        if (GameRand() % 4 == 0) SendParty(*this, UNIT_RAIDER, GameRand() % 14 + 2);
    } else if (n < 2) {
        SendParty(*this, UNIT_BANDIT, GameRand() % 7 + 1);
    }
}
