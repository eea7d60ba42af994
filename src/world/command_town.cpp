// The human player's orders to a town's economy: rates, market reserves, loans, entertainments
// and the request for the next town level.

#include <algorithm>
#include <cassert>

#include "economy/building_type.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "world/game.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/world_map.h"

std::optional<Refusal> TownRateCommand::Check(const Game& game) const {
    if (!PlayersCurrentTown(game)) return Refusal{};
    return std::nullopt;
}

void TownRateCommand::Execute(Game& game, Announcements& /*out*/) {
    TownEconomy& economy = *PlayersCurrentTown(game)->Economy;
    switch (m_rate) {
        case TownRate::Tax: economy.AdjustTaxRate(m_delta); break;
        case TownRate::SlaveUpkeep: economy.AdjustSlaveUpkeepRate(m_delta); break;
        case TownRate::Wage: economy.AdjustWageRate(m_delta); break;
    }
}

std::optional<Refusal> ReserveDaysCommand::Check(const Game& game) const {
    if (!PlayersCurrentTown(game)) return Refusal{};
    return std::nullopt;
}

void ReserveDaysCommand::Execute(Game& game, Announcements& /*out*/) {
    PlayersCurrentTown(game)->Market->AdjustReserveDays(m_delta);
}

std::optional<Refusal> LoanCommand::Check(const Game& game) const {
    const PlayerHuman* human = game.GetHuman();
    if (!human) return Refusal{};
    // A link carries its amount; only what the town hall offers right now is taken, so a stale
    // or made-up link can neither borrow an arbitrary sum nor repay what is not owed.
    if (m_amount > 0 && m_amount == human->LoanOffer()) return std::nullopt;
    if (m_amount < 0 && -m_amount == human->RepayOffer()) {
        const double available = human->cash < 0.0 ? 0.0 : human->cash;
        if (available < double(-m_amount)) return Refusal{"Insufficient funds to repay loan."};
        return std::nullopt;
    }
    return Refusal{};
}

void LoanCommand::Execute(Game& game, Announcements& /*out*/) {
    game.GetHuman()->ChangeLoan(m_amount);
}

std::optional<Refusal> TownEventCommand::Check(const Game& game) const {
    const Town* town = PlayersCurrentTown(game);
    if (!town || m_kind < 0 || m_kind >= EntertainmentCount) return Refusal{};
    const TownEvent& e = town->Events->Event(m_kind);
    if (!e.IsAvailable()) return Refusal{};
    if (HumanCash(game) < static_cast<float>(e.Kind().Cost)) return Refusal{};
    return std::nullopt;
}

void TownEventCommand::Execute(Game& game, Announcements& /*out*/) {
    Town* town = PlayersCurrentTown(game);
    town->Events->Activate(town, m_kind);
}

Town* TownLevelCommand::Target(const Game& game) const {
    Town* town = m_town;
    if (!town) {
        const CWorldMap* map = GetWorldMap();
        assert(map); // the game is played on its map
        town = map->TownAt(CellId::FromXY(game.hoverCellX, game.hoverCellY));
    }
    return town && town->Owner == HUMAN_PLAYER ? town : nullptr;
}

std::optional<Refusal> TownLevelCommand::Check(const Game& game) const {
    const Town* town = Target(game);
    if (!town || (m_level != TownLevelTown && m_level != TownLevelCity) || town->Level >= m_level)
        return Refusal{};
    const Population* nobles = town->GetPopulation(PopNobles);
    if (m_level == TownLevelCity && (!nobles || nobles->count < 100.0f)) return Refusal{};
    return std::nullopt;
}

void TownLevelCommand::Execute(Game& game, Announcements& /*out*/) {
    // The town becomes the current one and builds its town hall or palace (a quick build, with
    // its own refusal when the cash or the room is lacking).
    Town* town = Target(game);
    game.selectedCell = town->cell;
    const auto it = std::find(game.towns.begin(), game.towns.end(), town);
    game.currentTown = it == game.towns.end() ? -1 : static_cast<int>(it - game.towns.begin());
    game.QuickBuild(m_level == TownLevelCity ? BT_Palace : BT_TownHall);
}
