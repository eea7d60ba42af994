/*
 * Values the human's holdings, averages popularity over the human's towns and turns both into a
 * score, and saves and loads the game's counters. PlayerStats::Collect takes the snapshot: it
 * pulls wealth and popularity from the free functions, keeps them as integers and copies three of
 * the figures into the running game's GameStats. GetScore works only from that snapshot, so it is
 * as fresh as the last Collect.
 */
#include "world/game_stats.h"

#include <cassert>
#include <cmath>

#include "core/sarc.h"
#include "core/saturate.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/town.h"
#include "world/game.h"
#include "world/player.h"

GameStats& GetGameStats() {
    Game* game = GetGame();
    assert(game && "the statistics belong to a running game");
    return game->stats;
}

void GameStats::Serialize(SArc& archive) {
    int32_t count = kCount;
    archive.Serialize4(&count);
    if (!archive.IsLoading()) {
        for (float& v : m_values) archive.Serialize4(&v);
        return;
    }
    // A failed read of the count leaves the counters as they were.
    if (archive.Failed()) return;
    // A longer record than ours (a later version) keeps our counters and skips the rest, so that
    // whatever follows in the file is read from the right place.
    constexpr int32_t kMostStored = 1 << 20;
    // The cap also bounds the loop that skips surplus values.
    if (count > kMostStored) {
        archive.SetError("statistics: impossible counter count");
        return;
    }
    const int32_t n = count > kCount - 1 ? kCount : count;
    for (int32_t i = 0; i < n; ++i) archive.Serialize4(&m_values[std::size_t(i)]);
    for (int32_t i = count; i > kCount; --i) {
        float surplus = 0.0f;
        archive.Serialize4(&surplus);
    }
    // Counters that a shorter record lacks become zero, so none keeps its value from before
    // loading; a negative count reads nothing and zeroes them all.
    for (int32_t i = n < 0 ? 0 : n; i < kCount; ++i) m_values[std::size_t(i)] = 0.0f;
}

float GetTownAssetValue(const Town* town) {
    if (!town) return 0.0f;
    float value = 0.0f;
    for (const Building* b : town->Buildings) {
        value += b->TypeRow().Cost - b->Damage;
        // Upgrades count at full price: a building at level 3 adds the costs at levels 1 and 2,
        // one at level 1 adds none.
        for (int l = 1; l <= b->Level - 1; ++l) value += float(b->UpgradeCostAt(l));
    }
    return value;
}

float GetPlayerAssetValue(int player) {
    const Game* game = GetGame();
    if (!game) return 0.0f;
    float value = 0.0f;
    for (const Town* t : game->towns)
        if (t->Owner == player) value += GetTownAssetValue(t);
    return value;
}

float GetHumanWealth() {
    const PlayerHuman* human = GetHumanPlayer();
    const double cash = human ? std::trunc(human->cash) : 0.0;
    // Cash loses its fraction before the assets are added: 100.7 and 50.6 give 150, not 151.
    const double wealth = std::trunc(cash + double(GetPlayerAssetValue(0)));
    return float(wealth - (human ? human->loanBalance : 0));
}

float GetHumanPopularity() {
    const PlayerHuman* human = GetHumanPlayer();
    const Game* game = GetGame();
    // Stopping below one inhabitant also keeps the final division away from zero.
    if (!human || !game || human->population < 1.0f) return 0.0f;
    float sum = 0.0f;
    for (const Town* t : game->towns) {
        if (t->Owner != HUMAN_PLAYER) continue;
        const auto* pop = dynamic_cast<const HazardPopularity*>(t->GetHazard(HZ_Popularity));
        // Weighting by residents lets large towns count for more.
        if (pop) sum += pop->m_smoothed * float(t->ResidentCount());
    }
    return sum * 100.0f / human->population;
}

void PlayerStats::Collect() {
    const PlayerHuman* human = GetHumanPlayer();
    population = human ? SaturatedInt32(human->population) : 0;
    income =
        human ? SaturatedInt32(human->ledger.Get(LedgerLastYear).Income(LedgerTotal).Total) : 0;
    wealth = SaturatedInt32(GetHumanWealth());
    popularity = SaturatedInt32(GetHumanPopularity());
    GameStats& stats = GetGameStats();
    stats.Set(STAT_INCOME, float(income));
    stats.Set(STAT_WEALTH, float(wealth));
    stats.Set(STAT_POPULARITY, float(popularity));
}

int PlayerStats::GetScore() const {
    // 32-bit arithmetic with truncating division; int64 keeps an overflow defined, and the
    // conversion back wraps as the 32-bit sum would.
    const int64_t first = (int64_t(population) + 500) * (int64_t(popularity) - 50);
    // Population 1500, popularity 75, wealth 100000 and income 5000 give 50000 + 100 + 500 =
    // 50600, a score of 182. Popularity under 50 turns the first term negative.
    const int32_t s = int32_t(first + wealth / 1000 + income / 10);
    return int(double(s) * 0.0036);
}
