#pragma once
// The upgrade tree: nodes bought with upgrade points that raise rates of the simulation, unlock
// goods and building types and set the building types' maximum levels. The tech-tree work loads
// the nodes and fills in the rules; until a tree exists nothing is bought and every factor is 1.

class TechTree {
public:
    virtual ~TechTree() = default;
    // -1 locked, 0 available, 1-4 bought.
    virtual int Level(int node) const;
    // L<level>/100 of the node, 0 below level 1.
    virtual float LevelBonus(int node) const;
    // Base x (1 + L<level>/100) of an upgrade.
    virtual float Factor(int upgradeId) const;

    // A new mission starts with no node selected on the tree screen.
    void ResetSelection() { selectedNode = -1; }
    int selectedNode = -1;
};

// The tree of the running game, or null while none exists.
TechTree* GetTechTree();
void SetTechTree(TechTree* tree);

// The factor of an upgrade for the human player's towns; 1 without a tree.
float TechFactor(int upgradeId);
// 1 for types 38 and above and types without an upgrade node; else that node's level (negative
// read as 0).
int BuildingTypeTechLevel(int buildingType);
bool IsBuildingTypeUnlocked(int buildingType);
// True for -1; false while a tech node unlocks the good and is below level 1; else bit 0 of the
// good's availability.
bool IsGoodAvailable(int good);
// Bit 1 of the good's availability (traded at supply points).
bool IsGoodSupplied(int good);
