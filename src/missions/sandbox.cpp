// Mission 20: the sandbox.

#include <algorithm>
#include <array>

#include "core/random.h"
#include "missions/campaign.h"
#include "missions/mission_table.h"
#include "shell/options_dialogs.h"
#include "world/game.h"

namespace {
constexpr std::array<int, 5> kMapSizes = {16, 25, 40, 60, 90};
constexpr std::array<int, 4> kCapitals = {50000, 100000, 250000, 500000};
} // namespace

void ApplySandboxChoices(MissionParams& params, int mapSize, int bandits, int capital, int trade) {
    mapSize = std::clamp(mapSize, 0, int(kMapSizes.size()) - 1);
    capital = std::clamp(capital, 0, int(kCapitals.size()) - 1);
    params.Seed = GameRand();
    params.DimX = params.DimY = kMapSizes[size_t(mapSize)];
    // Isolation: no supply points at all; any other trade condition takes the generator's.
    params.Supply = trade == 0 ? "-" : "";
    if (bandits > 0) {
        const int spread = bandits * mapSize;
        params.Bandits = "";
        params.BanditCount = GameRand() % (spread + 1) + spread + 1;
    } else {
        params.Bandits = "-";
    }
    params.StartingCapital = kCapitals[size_t(capital)];
}

float SandboxMarketDepth(int trade) {
    // Keyed to the trade conditions the player chose (the starting capital has its own choice).
    static constexpr std::array<float, 4> kDepth = {1.0f, 1.0f, 2.0f, 4.0f};
    return kDepth[size_t(std::clamp(trade, 0, 3))];
}

bool SLevelSandbox::PrepareMap() {
    if (const Game* game = GetGame(); !game || !game->sandboxChoicesSet) {
        ToggleSandboxSetupDialog();
        return false;
    }
    // Every sandbox map differs: the seed comes from the clock.
    GameSrand(ClockSeed());
    ApplySandboxChoices(params, GetSandboxOption(IDC_SANDBOX_MAP_SIZE),
                        GetSandboxOption(IDC_SANDBOX_BANDITS),
                        GetSandboxOption(IDC_SANDBOX_CAPITAL), GetSandboxOption(IDC_SANDBOX_TRADE));
    return true;
}

void SLevelSandbox::Begin() {
    const int rivals = GetSandboxOption(IDC_SANDBOX_AI_PLAYERS);
    for (int i = 0; i < rivals; ++i) SetupFaction(i);
    TuneSupplyMarkets(SandboxMarketDepth(GetSandboxOption(IDC_SANDBOX_TRADE)));
}
