#pragma once
// The 21 missions, in the fixed order of the mission index (saves and the campaign profile use the
// index): the two tutorials, eighteen campaign missions and the sandbox. Each class holds what its
// mission scripts; here every one states its number of objectives, the one thing scoring and the
// report pages need from every mission.

#include "missions/levels_early.h"
#include "missions/levels_late.h"
#include "missions/levels_middle.h"
#include "missions/scenario.h"
#include "missions/tutorials.h"

// Free play on a random map shaped by the five Sandbox Setup choices; no objectives, no victory.
class SLevelSandbox : public Scenario {
public:
    std::string Name() const override { return "Sandbox"; }
    // Without confirmed choices opens Sandbox Setup and refuses; with them fills the map's
    // parameters from the choices.
    bool PrepareMap() override;
    // Sets up the chosen number of rival factions and deepens the supply markets by the trade
    // conditions.
    void Begin() override;
    int ObjectiveCount() const override { return 0; }
};

// The sandbox's map parameters for a set of choices (map size, bandits, capital, trade conditions
// as the indices of their Sandbox Setup lists), drawing the seed and the camp count from the game's
// generator.
void ApplySandboxChoices(MissionParams& params, int mapSize, int bandits, int capital, int trade);
// The supply markets' depth factor of a trade condition: Poor 1, Normal 2, Rich 4.
float SandboxMarketDepth(int trade);

// The text of an interned table cell with one leading ',' removed.
std::string TableTextNoComma(const std::string& text);
// Every two-character "\n" becomes a line break.
std::string UnescapeNewlines(const std::string& text);
