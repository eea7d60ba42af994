#pragma once
// Objective listeners: the declarative form of a mission's objectives.
//
// A mission creates one listener per objective in Scenario::SetupObjectives and hands it to
// Scenario::AddListener (which owns it). The listener names its objective, watches events or a
// daily figure, closes its goal when the condition is met and then opens the next goals, with a
// message group when it has a message:
//
//   LBuild       the human player places a building of one type (unlocked while the goal is open)
//   LResTracker  the human industry has sold N units of a good
//   LTracker     a counter function or a game statistic reaches N
//   LPlaceTown   the human player sets up a camp on a marked cell (marker shown, bonus paid)
//
// A listener keeps only its construction values (ids, a cell, a marker index, a statistic index);
// everything else lives in the goal list and the world, so nothing here can point at a town or unit
// that is gone. Trackers look at nothing before their goal is added or after it closed.

#include <string>
#include <vector>

class ScenarioListener {
public:
    ScenarioListener(int objective, std::string name, std::string message);
    virtual ~ScenarioListener() = default;

    virtual std::string Name() const { return name; }
    virtual void OnEvent(int /*event*/, int /*argument*/) {}
    virtual void Check() {}
    virtual void OnActivate() {}
    virtual void OnDone() {}

    // Appends a building type whose information line follows the completion message.
    ScenarioListener* ListBuilding(int buildingType);

    int objective;
    std::string name;
    std::string message;
    std::vector<int> buildings;

protected:
    // The completion group: the message with the next goals (or the goals at once without one),
    // followed by the listed buildings' lines.
    void OpenNextGoals(int next1, int next2) const;
};

class LBuild : public ScenarioListener {
public:
    LBuild(int objective, int buildingType, const std::string& name, const std::string& message,
           int next1 = -1, int next2 = -1);
    void OnEvent(int event, int argument) override;
    void OnActivate() override;
    void OnDone() override { OpenNextGoals(next1, next2); }

    int buildingType;
    int next1, next2;
};

class LResTracker : public ScenarioListener {
public:
    LResTracker(int objective, int good, int target, const std::string& prefix,
                const std::string& message, int next1 = -1, int next2 = -1);
    void Check() override;
    void OnDone() override { OpenNextGoals(next1, next2); }

    int statistic; // good + 21: units sold by the human industry
    int target;
    int next1, next2;
};

class LTracker : public ScenarioListener {
public:
    using Counter = int (*)();
    LTracker(int objective, Counter counter, int target, const std::string& prefix,
             const std::string& suffix, const std::string& message, int next1 = -1, int next2 = -1);
    LTracker(int objective, int statistic, int target, const std::string& prefix,
             const std::string& suffix, const std::string& message, int next1 = -1, int next2 = -1);
    void Check() override;
    void OnDone() override { OpenNextGoals(next1, next2); }

    int statistic = -1; // a GameStats index; unused with a counter
    Counter counter = nullptr;
    int target;
    int next1, next2;
};

class LPlaceTown : public ScenarioListener {
public:
    LPlaceTown(int objective, int site, int marker, const std::string& message, int next = -1);
    void OnEvent(int event, int argument) override;
    void OnActivate() override;
    void OnDone() override;

    int site;   // map cell
    int marker; // index into the game's map markers
    int next;
};

// Money paid when the camp is ordered on the marked site.
inline constexpr float PlaceTownBonus = 50000.0f;
