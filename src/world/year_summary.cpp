// The year summary and the victory sheet: the human player's yearly figures as marked-up text.

#include <cmath>
#include <cstdint>

#include "core/text_format.h"
#include "economy/markup.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

struct Figure {
    const char* label;
    uint32_t colour;
    int32_t PlayerStats::*field;
    bool money;
    bool percent;
};

constexpr Figure kFigures[4] = {
    {"Population", 0xFF0088FFu, &PlayerStats::population, false, false},
    {"Income", 0xFFFF8800u, &PlayerStats::income, true, false},
    {"Wealth", 0xFFFFFF00u, &PlayerStats::wealth, true, false},
    {"Popularity", 0xFF00FF00u, &PlayerStats::popularity, false, true},
};

// The change from old to new: points for Popularity, else percent of the old value (at most
// +1000% when rising from a small or zero value). Empty when there is no change or no finite
// percentage (a fall from exactly zero).
std::string DeltaText(const Figure& f, int32_t oldValue, int32_t newValue) {
    const float diff = static_cast<float>(int64_t(newValue) - int64_t(oldValue));
    if (diff == 0.0f) return {};
    int64_t t = 0;
    if (f.percent) {
        t = static_cast<int64_t>(diff);
    } else {
        const float old = std::fabs(static_cast<float>(oldValue));
        const float A = old < diff / 10.0f ? diff / 10.0f : old;
        if (A == 0.0f) return {};
        t = static_cast<int64_t>(std::trunc(diff * 100.0f / A));
    }
    if (t == 0) return {};
    return std::string("<r>") + (t > 0 ? "<#4f4>+" : "<#f44>") + GroupedNumberText(t) + "%<#>";
}

} // namespace

std::string Game::GetYearSummaryText() const {
    const int Y = GetYear();
    std::string t = "<#ED7>Year Summary " + IntToText(Y - 1) + "<#>\n\n";
    const PlayerHuman* human = GetHuman();
    const std::vector<PlayerStats> none;
    const std::vector<PlayerStats>& history = human ? human->history : none;
    // Columns 0-2: the last three records, oldest first; the newest is year Y - 1.
    const PlayerStats* columns[3] = {nullptr, nullptr, nullptr};
    const size_t n = history.size();
    for (size_t k = 0; k < 3; ++k)
        if (n + k >= 3) columns[k] = &history[n + k - 3];

    t += "<#ED7>Year\t\t";
    for (int k = 0; k < 3; ++k) t += "<r>" + IntToText(Y - 3 + k) + "\t\t";
    t += "<r>Delta\b<#>\n\n";
    for (const Figure& f : kFigures) {
        t += ColourTag(f.colour) + f.label + "<#>\t\t";
        for (const PlayerStats* record : columns) {
            if (record) {
                t += "<r>";
                if (f.money) t += "$";
                t += MoneyText(record->*f.field);
                if (f.percent) t += "%";
            }
            t += "\t\t";
        }
        if (columns[2] && columns[1]) t += DeltaText(f, columns[1]->*f.field, columns[2]->*f.field);
        t += "\n\n";
    }
    return t;
}

std::string Game::GetVictoryText() const {
    PlayerStats stats;
    stats.Collect();
    std::string t = "Victory!\n\n";
    t += "Year\t\t\t<r>" + IntToText(GetYear()) + "\n\n";
    t += "Population\t\t\t<r>" + GroupedNumberText(stats.population) + "\n\n";
    t += "Income\t\t\t<r>$" + MoneyText(stats.income) + "\n\n";
    t += "Wealth\t\t\t<r>$" + MoneyText(stats.wealth) + "\n\n";
    t += "Popularity\t\t\t<r>" + IntToText(stats.popularity) + "%\n\n";
    t += "\n\nScore\t\t\t<r>" + MoneyText(stats.GetScore());
    return t;
}
