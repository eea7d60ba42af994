#include "missions/tech_tree.h"

#include "economy/building_type.h"
#include "economy/goods.h"

namespace {
TechTree* g_techTree = nullptr;
}

int TechTree::Level(int /*node*/) const { return -1; }
float TechTree::LevelBonus(int /*node*/) const { return 0.0f; }
float TechTree::Factor(int /*upgradeId*/) const { return 1.0f; }

TechTree* GetTechTree() { return g_techTree; }
void SetTechTree(TechTree* tree) { g_techTree = tree; }

float TechFactor(int upgradeId) {
    const TechTree* t = GetTechTree();
    return t ? t->Factor(upgradeId) : 1.0f;
}

int BuildingTypeTechLevel(int buildingType) {
    const BuildingType* row = GetBuildingType(buildingType);
    if (buildingType >= BuildingTypeCount || !row || row->UpgradeNode < 0) return 1;
    const TechTree* t = GetTechTree();
    const int level = t ? t->Level(row->UpgradeNode) : -1;
    return level < 0 ? 0 : level;
}

bool IsBuildingTypeUnlocked(int buildingType) {
    const BuildingType* row = GetBuildingType(buildingType);
    if (!row || row->UnlockNode < 0) return true;
    const TechTree* t = GetTechTree();
    return t && t->Level(row->UnlockNode) >= 1;
}

bool IsGoodAvailable(int good) {
    if (good == -1) return true;
    const auto& goods = GoodTypes();
    if (good < 0 || good >= static_cast<int>(goods.size())) return false;
    const GoodType& g = goods[static_cast<size_t>(good)];
    if (g.TechId >= 0) {
        const TechTree* t = GetTechTree();
        if (!t || t->Level(g.TechId) < 1) return false;
    }
    return (g.Availability & 1) != 0;
}

bool IsGoodSupplied(int good) {
    const auto& goods = GoodTypes();
    if (good < 0 || good >= static_cast<int>(goods.size())) return false;
    return (goods[static_cast<size_t>(good)].Availability & 2) != 0;
}
