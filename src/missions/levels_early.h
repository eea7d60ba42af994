#pragma once
// Missions 2 to 5, the first campaign missions after the tutorials:
//
//   SLevelBasic          free settling: scouting, a surgery, a watchhouse, a bigger caravan and
//                        trade profit
//   SLevelBandits        towns on two marked sites joined to the supply points and to each other,
//                        and four bandit camps found, paid off and destroyed
//   SLevelFactions       a rival faction on the map and one target: wealth
//   SLevelDeathAndTaxes  a guided course in town finance; town hazards stay off until the tax
//                        lesson begins
//
// They keep no state of their own (mission 3 only remembers its two marked cells, read again at
// every start and load): each day they derive everything from the goal list and the world.

#include <string>

#include "missions/scenario.h"

class SLevelBasic : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 6; }
    // In the player's town, the category tabs with nothing buildable are hidden.
    void UpdateHudButtons() override;
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
};

class SLevelBandits : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    // Only the two marked sites until both camps have grown into towns.
    bool AllowCampAt(int cell) const override;
    int ObjectiveCount() const override { return 9; }
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;

    // Bandit camps of the game's camp list standing on an explored cell.
    static int CountExploredCamps();

    int siteA = -1; // the cells of map markers 0 and 1
    int siteB = -1;
};

// Some human caravan starts on the cell and runs to a supply point.
bool CaravanToSupplyPoint(int cell);

class SLevelFactions : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 2; }
    // The accounts' cash-flow chart keeps a fixed top of 500,000.
    bool CashFlowChartScale(float& top) const override;
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
};

class SLevelDeathAndTaxes : public Scenario {
public:
    void SetupObjectives() override;
    void Begin() override;
    int ObjectiveCount() const override { return 10; }
    // Town hazards and their consequences start with the tax lesson (goal 4).
    bool ConsequencesActive() const override;
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
};
