#pragma once
// The game's statistics counters (123 of them, raised by production and caravan trade of the
// human player's towns and by mission scripts, saved with the game), the human player's four
// headline figures and the score computed from them.

#include <array>
#include <cstddef>
#include <cstdint>

class SArc;
class Town;

// Where each figure lives among the counters; the blocks run by good index (economy/goods.h).
enum GameStatIndex : int {
    STAT_EXPORTED = 0,            // + good: units the human towns' caravans took out of them
    STAT_MADE = 21,               // + good: units the human industry made and sold
    STAT_GOODS_UNPROFITABLE = 42, // per caravan trade, the goods that earned nothing
    STAT_TRADE_PROFIT = 43,       // what the human towns' caravan trades earned
    STAT_MISSION = 44,            // the mission being played keeps its own count here
    STAT_INCOME = 77,             // the headline figures, set by PlayerStats::Collect
    STAT_WEALTH = 78,
    STAT_POPULARITY = 79,
    STAT_EXPORT_PROFIT = 81, // + good: what its exports earned
    STAT_MADE_REVENUE = 102, // + good: what the human industry's sales of it earned
};

class GameStats {
public:
    static constexpr int kCount = 123;
    float Get(int i) const { return (i >= 0 && i < kCount) ? m_values[std::size_t(i)] : 0.0f; }
    void Add(int i, float x) {
        if (i >= 0 && i < kCount) m_values[std::size_t(i)] += x;
    }
    void Set(int i, float x) {
        if (i >= 0 && i < kCount) m_values[std::size_t(i)] = x;
    }
    void Clear() { m_values.fill(0.0f); }
    void Reset() { Clear(); }
    // The count, then the counters. A stored count above 122 reads 123 counters and skips the
    // surplus; counters beyond a smaller count become 0.
    void Serialize(SArc& archive);

private:
    std::array<float, kCount> m_values{};
};

// The running game's statistics (Game::stats); asks for a game.
GameStats& GetGameStats();

// The human player's population, income, wealth and popularity (percent).
struct PlayerStats {
    int32_t population = 0;
    int32_t income = 0;
    int32_t wealth = 0;
    int32_t popularity = 0;

    // Fills the record from the running game and sets the income, wealth and popularity counters.
    void Collect();
    int GetScore() const;
};

// trunc(trunc(cash) + asset value of player 0) - the loan balance.
float GetHumanWealth();
// Popularity of the human's towns weighted by residents, in percent (0 below one inhabitant).
float GetHumanPopularity();
// Value of the buildings of every town the player owns.
float GetPlayerAssetValue(int player);
// Cost of each building's type less its damage, plus the upgrades it has had.
float GetTownAssetValue(const Town* town);
