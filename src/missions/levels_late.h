#pragma once
// The last six campaign missions, from the war against the Mongolians to the industrial hub that
// closes the campaign. Each keeps its state in the goal list and the world, so a loaded game
// carries on from the same figures:
//
//   14 SLevelSinews     a rival laid out from "Outlines/Sinews.txt" with a war chest; defeat every
//                       rival faction
//   15 SLevelIsolation  no supply points; four resource sites revealed at the start; 100 nobles,
//                       a palace, theatre and cathedral, popularity, income and wealth
//   16 SLevelCold       an east-west trade route over supply points tuned by their position;
//                       bandit camps regrow every year and raider waves come every third year
//   17 SLevelEvil       two rivals, a monthly allowance that grows every five years, a wealth of
//                       5,000,000
//   18 SLevelRecipe     a city of 2,000 residents at popularity 200, a wealth of 2,000,000 and no
//                       debts, all on the same day
//   19 SLevelArt        three rivals that turn to war again every fifth year; a city, four
//                       factories and 2,500,000 from manufacturing
//
// The counters, tunings and yearly routines are free functions so their rules can be checked
// apart from a whole game.

#include <string>

#include "missions/scenario.h"

class SLevelSinews : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 2; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;
};

class SLevelIsolation : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 8; }
    void UpdateDaily() override;
};

class SLevelCold : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 5; }
    void UpdateDaily() override;
    void OnNewYear() override;
};

class SLevelEvil : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 5; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;
    void OnNewMonth() override;
    void OnNewYear() override;
};

class SLevelRecipe : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 5; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;
};

class SLevelArt : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 5; }
    std::string ObjectiveText(int objective) const override;
    void UpdateDaily() override;
    void OnNewYear() override;
};

class Town;

// --- shared by the missions with rivals to defeat (14, 17, 19)
// The title of the goal of defeating every rival, in missions 17 and 19.
inline constexpr const char* DefeatAllFactionsText = "Defeat all other Factions";
// Closes the goal as done once no rival faction (the rebels included) is left undefeated; the goal
// is added already done when it was not in play.
void CloseWhenNoRivalsLeft(int goal);

// --- mission 15
// The sites whose surroundings the advance explorers revealed.
inline constexpr int IsolationSites[4] = {244, 434, 782, 750};
// The largest Nobles head count among the human player's towns (0 without a town).
int LargestNobleCount();
// Cells within 2 of a site become surveyed and explored, within 5 explored.
void RevealIsolationSites();

// --- mission 16
// Where the raider waves come from.
inline constexpr int ColdRaiderBases[12] = {1158, 1265, 1373, 1376, 1328, 1332,
                                            1337, 1184, 1083, 1087, 933,  779};
// The first two supply points get shallower markets; every later one deeper markets whose prices
// alternate by good, so a good is cheap at one point and dear at the next.
void TuneColdSupplyMarkets();
// Raiders of the wave in year y of the mission (0 in years without a wave).
int ColdRaiderWaveSize(int year);
// The year's turn: a bandit camp regrows while fewer than six stand, and the wave of the year.
void ColdNewYear();

// --- mission 17
// The monthly allowance in year y of the mission: 200 more every five years, at most 1,000.
int EvilAllowance(int year);

// --- mission 18
// The city judged: the last human city in the town list with residents or popularity; null
// when there is none.
const Town* RecipeCity();

// --- mission 19
// The number of the human player's cities.
int HumanCityCount();
// The factories in the human player's settlements.
int HumanFactoryCount();
// Every fifth year from the tenth, one pacified rival among factions 2-4 moves a step towards
// war, and at the last step declares it.
void ArtRivalsReturnToWar();
