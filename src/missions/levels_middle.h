#pragma once
// The middle campaign, missions 6 to 13: gold mining, the silk secret, the slave trade, the pilgrim
// trail, banditry, the nobility, the raider winters and the gemstone chain.
//
// Like every mission they keep no state of their own: what they decide is read again each day from
// the goal list, the ledgers, the statistics and the world, so a loaded game goes on exactly where
// it was saved. Each follows the campaign's conventions (missions/campaign.h): the framework's
// daily step first, then the mission's own checks, then its victory test; hints open once.
//
// The counters below are the figures the objectives track, read from the human player's towns and
// all-time ledger; they are free functions so trackers (LTracker) can point at them.

#include <span>
#include <string>
#include <vector>

#include "missions/scenario.h"

class Unit;

// --- counters of the human player
// The all-time total of one ledger label (money), 0 without a human player.
double HumanLedgerTotal(const std::string& label);
// "Industry Sell " + the good's name over all time: money the human industry earned selling it.
double HumanIndustrySales(int good);
// "Trade Slaves" + "Industry Sell Slaves", truncated.
int SlaveTradeIncome();
// Head counts over the human player's towns, truncated.
int HumanSlaveCount();
int HumanNobleCount();
int HumanVisitorCount();
// The all-time "Raiding" total, truncated.
int HumanRaidingIncome();
// The largest total head count of one human town (0 without towns).
int LargestTownPopulation();
// The head count of all four classes over a player's towns.
float PopulationOf(int player);

// Mission 6: fifty years of mining rights; four rising targets of gold sold, then the time limit.
class SLevelTheGoldenApple : public Scenario {
public:
    static constexpr int kGoldTargets[4] = {50000, 100000, 200000, 500000};
    static constexpr int kYearsOfRights = 50;

    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 9; }
    // A conquered town is always taken over, never razed.
    bool AllowTownDestruction() const override { return false; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;
    // Victory when the last target is met; after the rights run out, won when the first target
    // was met and lost otherwise.
    void CheckEnd();
};

// Mission 7: silk is traded here but nobody outside the rival may make it until the player holds
// a town working a silk site.
class SLevelMulberry : public Scenario {
public:
    static constexpr int kSilkTarget = 500000;
    static constexpr int kMissionFunds = 100000;

    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 5; }
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
    // Some human town has a building working a silk site.
    static bool OwnsSilkSite();
};

// Mission 8: a slave economy, ending with every loan repaid.
class SLevelChains : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 7; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;
};

// Mission 9: a chain of towns from the western supply point to the holy site on the mountain, a
// monastery there, the two supply points linked by caravans, and a happy road.
class SLevelEnlightenment : public Scenario {
public:
    static constexpr float kCampDistance = 6.0f; // world units kept free around the site

    void SetupObjectives() override;
    void Begin() override;
    // The site itself, or any cell at least 6 world units away from it.
    bool AllowCampAt(int cell) const override;
    int ObjectiveCount() const override { return 6; }
    bool AllowAIExpansion() const override { return false; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;

    // The cells of the map's supply points, in the map's order.
    static std::vector<int> SupplyPointCells();
    // Human caravan routes join the first supply point to the second (false with fewer than two).
    static bool RoutesLinkSupplyPoints();

    int site = -1; // the holy site: map marker 0's cell
};

// The other end of every human caravan route that starts or ends at the cell, in unit-list order.
std::vector<int> CaravanRouteEnds(int cell);

// Mission 10: the player as a raider on a rival's trade route; or, once offered, open war.
class SLevelThieves : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 5; }
    // Faction 2 attacked by the player: hostile at first; war (and the war objective) once the
    // player has a banditry success.
    bool OnFactionAttacked(int faction, int attacker) override;
    // Faction 2 never turns back to war on the player by itself before the war is offered.
    bool AllowWarDeclaration(int faction, int target) const override;
    // A quarter of the normal rate, rising to the full rate as raiding income reaches 100,000.
    float AIIncomeFactor(int faction) const override;
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
    void OfferWar();
    void CheckVictory();
};

// Mission 11: a large town that attracts nobles.
class SLevelMagic : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 7; }
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
};

// Mission 12: raider waves from the north every other year after the tenth, with a bounty for
// each raider beaten.
class SLevelUtopia : public Scenario {
public:
    // Where the waves come from (cells of the mission's map).
    static constexpr int kRaiderBases[10] = {443,  733,  1070, 1455, 1795,
                                             1992, 2240, 2102, 1914, 1774};

    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 4; }
    // The rivals found towns only while the human player outgrows them.
    bool AllowAIExpansion() const override;
    // Draws one number from the game generator (the caller ignores the answer).
    bool RaiderTargetHook() override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
    void OnNewYear() override;
    // One raider of wave parameter a.
    static Unit* SpawnRaider(int a);
};

// Mission 13: gemstones in the far north, exported by a long caravan chain.
class SLevelDiamonds : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 3; }
    // Gemstone shortages push prices up with elasticity 4.
    bool ShortageElasticity(int good, float& elasticity) const override;
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
};

// Whole years the mission has run: the game's year counter, 0 before its first yearly pass.
int YearsPassed();

// The mid-point rule of the bonus objectives: the year is past the middle of the mission's start
// year and the deadline (integer division).
bool PastBonusMidpoint(const Scenario& mission);
