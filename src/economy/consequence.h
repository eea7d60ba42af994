#pragma once
#include <memory>
#include <vector>
// Consequences: what unmet needs do to the human player's towns (hunger, people leaving, thefts,
// murders, arson, riots, strikes, witch-hunts, revolution). Each watches one hazard and, on its
// days, rolls against that hazard; the whole list is applied to a town after the hazards' events.

class Town;
class Hazard;

class Consequence {
public:
    // classMask: bit c set applies the consequence once per population class c; 0 once per town.
    Consequence(int hazardId, int classMask) : m_hazardId(hazardId), m_classMask(classMask) {}
    virtual ~Consequence() = default;
    Consequence(const Consequence&) = delete;
    Consequence& operator=(const Consequence&) = delete;

    // popClass is -1 for a town-wide consequence; hazard is the class's hazard of the id (ids 0-8
    // with a mask) or the town's hazard of the id.
    virtual void Apply(Town* town, int popClass, Hazard* hazard) = 0;

    int HazardId() const { return m_hazardId; }
    int ClassMask() const { return m_classMask; }

    // Applies every consequence of the game's list to the town (the human player's towns only).
    static void ApplyAll(Town* town);

private:
    int m_hazardId;
    int m_classMask;
};

// The daily consequence pass of a town (after the hazards' events).
inline void RunConsequences(Town* town) { Consequence::ApplyAll(town); }

// The six consequences in their fixed order; created and deleted by the Game, reached through one
// global while it exists.
class ConsequenceList {
public:
    ConsequenceList();  // registers the global and fills the list
    ~ConsequenceList(); // clears the global
    ConsequenceList(const ConsequenceList&) = delete;
    ConsequenceList& operator=(const ConsequenceList&) = delete;

    void Fill();
    void Clear();

    std::vector<std::unique_ptr<Consequence>> rules;
};

ConsequenceList* GetConsequenceList();
