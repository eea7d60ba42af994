#pragma once
// The upgrade tree of the campaign.
//
// Its nodes come from the "TechTree" table, one row per node, addressed by the row's SID; the SID is
// also the upgrade id the simulation passes to TechFactor, so the code fixes what ids 0-32 mean and
// the table must keep them. The player spends upgrade points (earned by objectives and wins, see
// campaign_profile.h) to raise a node through levels 1-4:
//
//   level -1  locked: not offered yet (its mission has not been reached)
//   level  0  open: offered for points, not bought
//   level 1-4 bought; Effect1 "!" marks a one-step node that goes straight to 4
//
// A node is a Skill (a rate of the simulation), a Good (unlocks producing that good) or a Building
// (unlocks the building type and caps its upgrade level). "TechTree" nodes are bought; "Scripted"
// nodes are granted by missions (Unlock) and by winning the mission that opens them.
//
// The simulation reads three values: Level (owned or not), LevelBonus (L<level>/100) and TechFactor
// (Base x (1 + bonus)). The tree's state lives in the campaign profile, never in a saved game; the
// profile is rewritten after every purchase, refund and grant that changed something.
//
// Level, LevelBonus and Factor are virtual so tests can stand a fixed tree in for the loaded one.

#include <string>
#include <vector>

class CTokenFile;
class UIRect;

enum TechNodeType : int { TECH_SKILL = 0, TECH_GOOD = 1, TECH_BUILDING = 2 };
enum TechAvailability : int { TECH_OFFERED = 0, TECH_SCRIPTED = 1 };

inline constexpr int TechMaxLevel = 4;
// Beyond what a whole campaign pays into the tree, and the resets a player can hold.
inline constexpr int kMaxTechPoints = 10000000;
inline constexpr int kMaxTechResets = 1000;
inline constexpr int TechColumnCount = 10;

struct TechNode {
    int SID = -1;
    int Type = 12345678; // TechNodeType, or 12345678 for an unknown text
    int Target = -1;     // Skill: its SID; Good: the good; Building: the building type
    std::string Name;
    int Availability = 12345678; // TechAvailability, or 12345678 for an unknown text
    int Cost = 0;                // price of level 1
    int Prerequisite = -1;
    int UnlockMission = 0;
    std::string Description;
    float popVelocity = 0.0f; // icon animation of the upgrade screen
    float popScale = 0.0f;
    float Base = 0.0f;
    std::string Effect0, Effect1, Effect2;
    int L[TechMaxLevel] = {0, 0, 0, 0}; // bonus of levels 1-4 in percent
    int Level = -1;
    std::vector<int> Children;
    int Column = -1;          // 0-9 for the ten column roots, -1 otherwise
    float x = 0.0f, y = 0.0f; // pixels of the upgrade screen, set by its layout
    UIRect* Button = nullptr; // the node's button on the upgrade screen (not owned), or null

    // c + (c/2 + 2) x (n - 1) with c = max(1, Cost), in floating point, truncated.
    int CostOfLevel(int n) const;
    bool IsOneStep() const { return Effect1 == "!"; }
    bool IsOffered() const { return Availability == TECH_OFFERED; }
};

class TechTree {
public:
    // Loads the nodes from the current data library (none without one) and resets the selection.
    TechTree();
    virtual ~TechTree();
    TechTree(const TechTree&) = delete;
    TechTree& operator=(const TechTree&) = delete;

    // -1 locked, 0 available, 1-4 bought; -1 for an id the table lacks.
    virtual int Level(int node) const;
    // L<level>/100 of the node, 0 below level 1.
    virtual float LevelBonus(int node) const;
    // Base x (1 + LevelBonus) of an upgrade; 1 for an id the table lacks.
    virtual float Factor(int upgradeId) const;

    void Load();
    // Selected node 0, tab 3 (a new game or a loaded one).
    void ResetSelection() {
        selectedNode = 0;
        currentTab = 3;
    }
    int NodeCount() const { return int(nodes.size()); }
    TechNode* Node(int i) { return i >= 0 && i < NodeCount() ? &nodes[size_t(i)] : nullptr; }
    const TechNode* Node(int i) const {
        return i >= 0 && i < NodeCount() ? &nodes[size_t(i)] : nullptr;
    }
    // Lowest index whose Name equals the text, -1 when none.
    int FindNode(const std::string& name) const;

    bool IsLocked(int node) const;
    bool CanBuy(int node) const;
    std::string DisplayName(int node) const;
    // The details the upgrade screen shows for a node: what it does, its level and the next one.
    std::string DescriptionText(int node) const;
    // The column of the root reached by following prerequisites upward, -1 when none of the ten.
    int ColumnOf(int node) const;

    void AddPoints(int n);
    // True while a purchase of node (-1: the selected one) must be refused: until the goods
    // upgrade is bought no other node may be, as long as the campaign has not gone past mission 2.
    bool FirstUpgradeRule(int node = -1) const;
    // Buys the next level of the selected node; the caller has checked CanBuy.
    void BuySelected();
    // Hands back every point earned so far and closes the tree to what the campaign has reached.
    void Refund();
    // Grants node n (-1 does nothing).
    void Unlock(int node);
    void UnlockBuildingType(int buildingType);
    // Opens the nodes that winning mission m unlocks and lists the offered ones in text.
    void UnlockedUpgradesText(int mission, std::string& text);

    // The campaign profile's section: "U", points, resets left, count, levels.
    void Save(CTokenFile& file) const;
    struct SavedState {
        int points = 0;
        int resets = 0;
        std::vector<int> levels;
    };
    // Reads the section into state: false, with the reason, for a section cut short or a value no
    // play gives (a count beyond the tree, a level or a number out of range). Changes no tree.
    bool ReadState(CTokenFile& file, SavedState& state, std::string& why) const;
    void ApplyState(const SavedState& state);

    std::vector<TechNode> nodes;
    int columnRoots[TechColumnCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int currentTab = 3;
    int selectedNode = 0;
    int unspentPoints = 0;
    int resetsLeft = 1;
    int recentGain = 0;
    float recentGainTimer = 0.0f;

private:
    void SaveProfile() const;
};

// The tree of the running game, or null while none exists.
TechTree* GetTechTree();
void SetTechTree(TechTree* tree);

// The factor of an upgrade; 1 without a tree.
float TechFactor(int upgradeId);
// 1 for types 38 and above and types without an unlocking node; else that node's level (negative
// read as 0). It is also the building type's maximum upgrade level.
int BuildingTypeTechLevel(int buildingType);
bool IsBuildingTypeUnlocked(int buildingType);
// True for -1; false while a tech node unlocks the good and is below level 1; else bit 0 of the
// good's availability.
bool IsGoodAvailable(int good);
// Bit 1 of the good's availability (traded at supply points).
bool IsGoodSupplied(int good);
// The win awards and mission scores of the whole campaign: what a refund hands back.
int TotalEarnedPoints();
