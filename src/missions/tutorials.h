#pragma once
// The two tutorials, missions 0 and 1.
//
// The first walks a new governor through one camp step by step: place it on the marked cell, wait
// for the settlers, look at the town, scout, farm, staff the farm and trade. Every step is a goal
// of its own hooks (it has no listeners) and each finished step opens the message group of the
// next; the HUD offers only the building categories the lesson has reached.
//
// The second raises a camp to a town and founds a second one: most of its goals are listeners,
// the town-level steps, the needs lessons, the route goals and a staged fire are its own daily and
// event rules. Its supply points are tuned once, when the mission begins: a restored game keeps
// the tuned markets it saved.
//
// Both pay emergency funds while the player is nearly broke, so a tutorial can always be finished.

#include <string>

#include "missions/scenario.h"

class Town;

// The daily rescue of both tutorials: below 10,000 in cash with less than 100,000 of property
// (wealth before the loan), 20,000 is paid with a message.
inline constexpr float EmergencyCashLimit = 10000.0f;
inline constexpr float EmergencyWealthLimit = 100000.0f;
inline constexpr float EmergencyFunds = 20000.0f;
// True when it paid.
bool PayEmergencyFunds();

class GoalGroup;

// Shorthands of the goal list for the tutorials' rules: false or nothing without a goal list.
namespace tutorial {
bool IsOpen(int goal);
bool IsClosed(int goal);
bool Exists(int goal);
// Closes the goal as done (creating it first when it was never given).
void Done(int goal);
// A waiting group of the text with up to three goals (null without a goal list).
GoalGroup* Group(const std::string& text, int id1, int id2 = -1, int id3 = -1);
} // namespace tutorial

// Mission 0.
class STutorial1 : public Scenario {
public:
    static constexpr int kMarker = 0;
    static constexpr int kFoodSales = 3000; // "Industry Sell Food" in the all-time ledger
    static constexpr int kTradeTotal = 150; // of STAT_GOODS_UNPROFITABLE

    void SetupObjectives() override;
    void Begin() override;
    bool AllowCampAt(int cell) const override;
    int ObjectiveCount() const override { return 14; }
    void UpdateHudButtons() override;
    bool ShowAdvancedInfo() const override { return false; }
    bool ConsequencesActive() const override { return false; }
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;

    // n x 250 + 1000 to the human with the message.
    static void PayObjectiveBonus(int objective);
    void CheckVictory();

    int campSite = -1; // the cell of marker 0

private:
    // The lessons that move on with an event, each opening the next group of goals.
    void OnCampSetUp(int cell);
    void OnSettlerMadeCamp(int cell);
    void OnEnteredTown();
    void OnZoomedIn();
    void OnBuildingFinished(int type);
    void OnResourceFound(int good);
};

// Mission 1.
class STutorial2 : public Scenario {
public:
    static constexpr int kFirstMarker = 0;
    static constexpr int kSecondMarker = 1;
    static constexpr int kHousesNeeded = 4;
    static constexpr int kProfitNeeded = 2500; // of STAT_MISSION
    static constexpr float kFireThreshold = 75.0f;

    void SetupObjectives() override;
    void Begin() override;
    bool AllowCampAt(int cell) const override;
    int ObjectiveCount() const override { return 24; }
    void UpdateHudButtons() override;
    bool FireDrillActive() const override;
    bool ConsequencesActive() const override;
    std::string ObjectiveText(int objective) const override;
    void OnEvent(int event, int argument) override;
    void UpdateDaily() override;
    void OnCaravanTrade(int fromCell, int toCell, float profit) override;

    // The two supply points' farm goods: deeper markets, opposite prices. Once per new game.
    static void TuneSupplyPoints();
    static void ShowFireAlert();
    void CheckVictory();
    // The tech node whose purchase unlocks the goods good, -1 without one.
    static int GoodsNode();

    int firstSite = -1;  // the cell of marker 0
    int secondSite = -1; // the cell of marker 1

private:
    // The houses and the popularity of the first town.
    void UpdateFirstTownGoals(Town& first);
    // The route goals hold only while the caravans keep running.
    void UpdateRouteGoals();
    // The needs lessons, and the popularity goal once the farms run.
    void UpdateNeedsLessons();
};
