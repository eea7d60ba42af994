/*
 * Builds the upgrade tree from its data table, then keeps each node's level as points are spent,
 * refunded or granted by missions. Load must find the goods and building types in place, because
 * it writes node ids into them; the free functions at the end follow those ids back to a level.
 * Purchases, refunds and grants change levels in memory and then write the campaign profile, which
 * stores the tree through Save and restores it through ReadState and ApplyState. Until SetTechTree
 * registers a tree, factors read as 1 and whatever depends on a node counts as locked.
 */
#include "missions/tech_tree.h"

#include <algorithm>
#include <cmath>

#include "core/data_table.h"
#include "core/token_file.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "missions/campaign_profile.h"
#include "missions/mission_view.h"
#include "missions/scenario.h"
#include "render/icon_type.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"

namespace {

// Not owned: the constructor leaves it alone, so a new tree takes effect once SetTechTree is
// called.
TechTree* g_techTree = nullptr;

// The position of each name is the value of TechNodeType, and below of TechAvailability, so the
// order must match those enums.
const char* const kTypeNames[] = {"Skill", "Good", "Building", nullptr};
const char* const kAvailabilityNames[] = {"TechTree", "Scripted", nullptr};
// The position here becomes the root's Column, which ColumnOf returns and the icon lookup uses;
// reordering the names changes the icons.
const char* const kColumnRoots[TechColumnCount] = {
    "Tent", "Administration", "Resources", "Industry", "Tradepost",
    "Inn",  "Saloon",         "Shrine",    "Armory",   "Well"};

const char* BuildingNameAt(int i) {
    const BuildingType* row = i < BuildingTableRows ? GetBuildingType(i) : nullptr;
    return row ? row->Name.c_str() : nullptr;
}

} // namespace

// With Cost 5 the levels cost 5, 9, 14 and 18: each step adds 5/2 + 2 = 4.5, and the fraction is
// dropped only at the end. A Cost of 0 or less is priced as 1.
int TechNode::CostOfLevel(int n) const {
    const double c = double(std::max(1, Cost));
    return int(c + (c / 2.0 + 2.0) * double(n - 1));
}

TechTree::TechTree() {
    Load();
    ResetSelection();
}

// Only the registered tree clears the pointer, so destroying a second tree leaves the running one
// in place.
TechTree::~TechTree() {
    if (g_techTree == this) g_techTree = nullptr;
}

// Rebuilds the nodes from scratch: levels return to -1 and earlier pointers to nodes become
// invalid. Points and resets are not touched.
void TechTree::Load() {
    nodes.assign(size_t(std::max(0, TechTreeRowCount())), TechNode{});
    for (int& r : columnRoots) r = -1;
    const int n = NodeCount();

    for (int i = 0; i < n; ++i) {
        const CSTable* row = TechTreeRow(i);
        if (!row) continue;
        const int s = row->GetInt("SID");
        if (s < 0 || s >= n) continue; // a SID outside the rows addresses nothing
        TechNode& node = nodes[size_t(s)];
        node.SID = s;
        node.Name = row->GetText("Name");
        node.Cost = row->GetInt("Cost");
        // A text outside the list gives NoKeyword. A node with unknown availability is not
        // offered, so the rest of the code treats it like a scripted one.
        node.Type = FindNameIndex(row->GetText("Type").c_str(), kTypeNames, NoKeyword);
        node.Availability =
            FindNameIndex(row->GetText("Availability").c_str(), kAvailabilityNames, NoKeyword);
        node.UnlockMission = row->GetInt("UnlockMission");
        node.Description = row->GetText("Description");
        node.Base = row->GetFloat("Base");
        node.Effect0 = row->GetText("Effect0");
        node.Effect1 = row->GetText("Effect1");
        node.Effect2 = row->GetText("Effect2");
        for (int l = 0; l < TechMaxLevel; ++l) node.L[l] = row->GetInt("L" + std::to_string(l + 1));
        node.Target = -1;
        if (node.Type == TECH_SKILL) {
            node.Target = s;
        } else if (node.Type == TECH_GOOD) {
            node.Target = FindNameIndexByGetter(node.Name.c_str(), GoodNameAt);
            if (node.Target >= 0 && node.Target < int(GoodTypes().size()))
                GoodTypes()[size_t(node.Target)].TechId = s;
        } else if (node.Type == TECH_BUILDING) {
            node.Target = FindNameIndexByGetter(node.Name.c_str(), BuildingNameAt);
            // One node serves both links: BuildingTypeTechLevel reads UpgradeNode as the level
            // cap, UnlockBuildingType grants through UnlockNode.
            if (BuildingType* b = GetBuildingTypeMutable(node.Target))
                b->UpgradeNode = b->UnlockNode = s;
        }
    }
    // Prerequisites are given by name and may point to a later row, so they are resolved in a
    // second pass, once all names are loaded.
    for (int i = 0; i < n; ++i) {
        const CSTable* row = TechTreeRow(i);
        if (!row) continue;
        const int s = row->GetInt("SID");
        if (s < 0 || s >= n) continue;
        const int pre = FindNode(row->GetText("PreReq"));
        nodes[size_t(s)].Prerequisite = pre;
        if (pre >= 0) nodes[size_t(pre)].Children.push_back(s);
    }
    for (int j = 0; j < TechColumnCount; ++j) {
        columnRoots[j] = FindNode(kColumnRoots[j]);
        if (columnRoots[j] >= 0) nodes[size_t(columnRoots[j])].Column = j;
    }
}

int TechTree::FindNode(const std::string& name) const {
    for (int i = 0; i < NodeCount(); ++i)
        if (nodes[size_t(i)].Name == name) return i;
    return -1;
}

int TechTree::Level(int node) const {
    const TechNode* n = Node(node);
    return n ? n->Level : -1;
}

// A node at level 2 with L2 = 20 gives 0.2. The level is capped before indexing, so it stays
// inside L.
float TechTree::LevelBonus(int node) const {
    const TechNode* n = Node(node);
    if (!n || n->Level < 1) return 0.0f;
    return float(n->L[std::min(n->Level, TechMaxLevel) - 1]) / 100.0f;
}

// An unbought node yields its plain Base, not 1. Base 10 with a 20 percent bonus gives 12.
float TechTree::Factor(int upgradeId) const {
    const TechNode* n = Node(upgradeId);
    if (!n) return 1.0f;
    return n->Base * (1.0f + LevelBonus(upgradeId));
}

// An owned node is not locked. Otherwise an existing prerequisite decides alone, even when the
// node's own level is -1; that is why CanBuy also tests for level 0 or more.
bool TechTree::IsLocked(int node) const {
    const TechNode* n = Node(node);
    if (!n) return true;
    if (n->Level >= 1) return false;
    if (const TechNode* pre = Node(n->Prerequisite)) return pre->Level < 1;
    return n->Level < 0;
}

bool TechTree::CanBuy(int node) const {
    const TechNode* n = Node(node);
    return n && !IsLocked(node) && n->Level >= 0 && n->Level < TechMaxLevel;
}

std::string TechTree::DisplayName(int node) const {
    const TechNode* n = Node(node);
    if (!n) return {};
    // The name is hidden only while the node is both locked and not yet offered; a node at level 0
    // waiting for its prerequisite shows its name.
    return IsLocked(node) && n->Level < 0 ? " ? ? ? " : n->Name;
}

int TechTree::ColumnOf(int node) const {
    int at = node;
    // A chain without a loop visits at most NodeCount nodes, so this bound is enough to reach a
    // root.
    for (int steps = 0; steps <= NodeCount(); ++steps) {
        const TechNode* n = Node(at);
        if (!n) return -1;
        if (n->Prerequisite < 0) return n->Column;
        at = n->Prerequisite;
    }
    return -1; // a loop of prerequisites reaches no root
}

// Gains add up in recentGain, and each new one restarts its timer.
void TechTree::AddPoints(int n) {
    unspentPoints += n;
    recentGain += n;
    recentGainTimer = 0.0f;
}

bool TechTree::FirstUpgradeRule(int node) const {
    // The node that Load tied to the good GoodGoods. When there is none, the rule blocks nothing.
    const int u = GoodGoods < int(GoodTypes().size()) ? GoodTypes()[size_t(GoodGoods)].TechId : -1;
    if (u < 0) return false;
    return Level(u) < 1 && HighestMissionReached() <= 2 && (node < 0 ? selectedNode : node) != u;
}

void TechTree::BuySelected() {
    if (FirstUpgradeRule()) return;
    if (TechNode* n = Node(selectedNode)) {
        const int level = n->Level;
        // Price of the next level. Neither the lock nor the prerequisite is tested here, which is
        // why CanBuy must come first.
        const int price = n->CostOfLevel(level + 1);
        if (level < TechMaxLevel && unspentPoints >= price) {
            n->Level = level + 1;
            n->popVelocity += 20.0f;
            SparkleUpgradeNode(n->x, n->y);
            RequestUISound(SOUND_UPGRADE);
            unspentPoints -= price;
            // A one-step node pays the price of level 1 and jumps to 4. This precedes the event so
            // that listeners see the final level.
            if (n->IsOneStep()) n->Level = TechMaxLevel;
            RaiseScenarioEvent(EVENT_UPGRADE_BOUGHT, selectedNode);
        }
    }
    SaveProfile();
}

void TechTree::Refund() {
    if (resetsLeft <= 0) return;
    --resetsLeft;
    // The total replaces the balance rather than adding to it, since it already includes points
    // that were spent.
    unspentPoints = TotalEarnedPoints();
    // With nothing earned there is nothing to hand back, so the last reset is not used up: 1 falls
    // to 0 and returns to 1, while 3 simply becomes 2.
    if (unspentPoints == 0) resetsLeft = std::max(resetsLeft, 1);
    const int h = HighestMissionReached() + 1;
    for (TechNode& n : nodes) {
        n.popVelocity -= 20.0f;
        int level;
        // Offered nodes lose their bought levels. With highest mission 4, h is 5: an offered node
        // opens up to UnlockMission 5, an unowned scripted one is granted up to 4. Owned scripted
        // nodes stay owned, at level 1, or at 4 for a skill without prerequisite.
        if (n.IsOffered())
            level = n.UnlockMission <= h ? 0 : -1;
        else if (n.Level > 0)
            level = n.Type == TECH_SKILL && n.Prerequisite < 0 ? TechMaxLevel : 1;
        else
            level = n.UnlockMission < h ? 1 : -1;
        if (level > 0 && n.IsOneStep()) level = TechMaxLevel;
        n.Level = level;
    }
    // A refund in the middle of a mission must not take away what its open objectives opened.
    if (Scenario* s = GetCurrentScenario()) s->ReapplyUnlocks();
    SaveProfile();
}

// An offered node is merely opened at level 0 and must still be bought; a scripted one becomes
// owned at level 1. Levels already higher are kept.
void TechTree::Unlock(int node) {
    TechNode* n = Node(node);
    if (!n) return;
    const int before = n->Level;
    if (n->IsOffered())
        n->Level = std::max(n->Level, 0);
    else if (n->Level <= 0)
        n->Level = 1;
    if (n->Level > 0 && n->IsOneStep()) n->Level = TechMaxLevel;
    // Missions grant every frame while a condition holds; only a change is worth a write.
    if (n->Level != before) SaveProfile();
}

void TechTree::UnlockBuildingType(int buildingType) {
    if (const BuildingType* b = GetBuildingType(buildingType)) Unlock(b->UnlockNode);
}

void TechTree::UnlockedUpgradesText(int mission, std::string& text) {
    // Winning mission 3 gives k = 5: offered nodes open up to UnlockMission 5, scripted ones up to
    // 4. Nodes at level 0 or above are skipped, so a repeated call lists nothing twice.
    const int k = mission + 2;
    std::vector<std::string> entries;
    for (int i = 0; i < NodeCount(); ++i) {
        TechNode& n = nodes[size_t(i)];
        if (n.Level >= 0) continue;
        if (!n.IsOffered()) {
            // Scripted nodes are granted without an entry in the text.
            if (n.UnlockMission < k) n.Level = n.IsOneStep() ? TechMaxLevel : 1;
        } else if (n.UnlockMission <= k) {
            n.Level = 0;
            entries.push_back(PoundIconTag(CategoryIcon(ColumnOf(i))) + " " + n.Name);
        }
    }
    if (entries.empty()) return;
    text += "\t  Unlocked Upgrade";
    if (entries.size() != 1) text += "s";
    text += "!\n\r<#ED7>";
    // Full rows of three come first, then a padded row for the one or two left over: 8 entries
    // make rows of 3, 3 and 2.
    size_t i = 0;
    for (; i + 3 <= entries.size(); i += 3)
        text += entries[i] + "    " + entries[i + 1] + "    " + entries[i + 2] + "\n\r";
    if (entries.size() - i == 2)
        text += "           " + entries[i] + "    " + entries[i + 1] + "\n\r";
    else if (entries.size() - i == 1)
        text += "\t  " + entries[i] + "\n\r";
    text += "<#>\n\r";
}

// ReadState expects exactly this order. Levels are stored by position, which is the SID, so
// renumbering the table would assign saved levels to other nodes.
void TechTree::Save(CTokenFile& file) const {
    file.WriteToken("U");
    file.WriteInt(unspentPoints);
    file.WriteInt(resetsLeft);
    file.WriteInt(NodeCount());
    for (const TechNode& n : nodes) file.WriteInt(n.Level);
}

bool TechTree::ReadState(CTokenFile& file, SavedState& state, std::string& why) const {
    // Every number must be there and lie where play can take it; a count is believed only as far
    // as the tree reaches, so a damaged one never reads on past the end of the file.
    auto number = [&](int& out, long lo, long hi, const char* what) {
        std::string token;
        if (file.ReadIntInRange(out, lo, hi, &token)) return true;
        why = std::string("tech tree ") + what + " \"" + token + "\" out of range";
        return false;
    };
    if (file.ReadToken() != "U") {
        why = "tech tree section missing";
        return false;
    }
    int count = 0;
    // The first failing number ends the chain and is the one named in why. The count is checked
    // before it sizes the list.
    if (!number(state.points, 0, kMaxTechPoints, "points") ||
        !number(state.resets, 0, kMaxTechResets, "resets") ||
        !number(count, 0, NodeCount(), "count"))
        return false;
    state.levels.assign(size_t(count), 0);
    for (int& level : state.levels)
        if (!number(level, -1, TechMaxLevel, "level")) return false;
    return true;
}

// A shorter list is accepted: nodes beyond its end keep their present level.
void TechTree::ApplyState(const SavedState& state) {
    unspentPoints = state.points;
    resetsLeft = state.resets;
    for (size_t i = 0; i < state.levels.size() && i < nodes.size(); ++i)
        nodes[i].Level = state.levels[i];
}

void TechTree::SaveProfile() const {
    if (CampaignProfile* p = GetCampaignProfile()) p->Save();
}

TechTree* GetTechTree() { return g_techTree; }
void SetTechTree(TechTree* tree) { g_techTree = tree; }

float TechFactor(int upgradeId) {
    const TechTree* t = GetTechTree();
    return t ? t->Factor(upgradeId) : 1.0f;
}

// A type linked to a node is at level 0, thus locked, when no tree is registered; types without a
// node stay at 1.
int BuildingTypeTechLevel(int buildingType) {
    if (buildingType >= BuildingTypeCount) return 1;
    const BuildingType* row = GetBuildingType(buildingType);
    if (!row || row->UpgradeNode < 0) return 1;
    const TechTree* t = GetTechTree();
    const int level = t ? t->Level(row->UpgradeNode) : -1;
    return level < 0 ? 0 : level;
}

bool IsBuildingTypeUnlocked(int buildingType) { return BuildingTypeTechLevel(buildingType) > 0; }

// Two conditions must hold: the good's node, if it has one, is bought, and the mission's
// availability has bit 0 set. An availability of 2 means supplied but not available.
bool IsGoodAvailable(int good) {
    if (good == -1) return true;
    const auto& goods = GoodTypes();
    if (good < 0 || good >= int(goods.size())) return false;
    const GoodType& g = goods[size_t(good)];
    if (g.TechId >= 0) {
        const TechTree* t = GetTechTree();
        if (!t || t->Level(g.TechId) < 1) return false;
    }
    return (g.Availability & 1) != 0;
}

bool IsGoodSupplied(int good) {
    const auto& goods = GoodTypes();
    if (good < 0 || good >= int(goods.size())) return false;
    return (goods[size_t(good)].Availability & 2) != 0;
}

// Recomputed from the campaign's results, independent of what was spent. A won mission with a
// WinBonus of 5 adds 10, and the mission's score is added whether or not the win flag is set.
int TotalEarnedPoints() {
    const CampaignProfile* p = GetCampaignProfile();
    int total = 0;
    for (int m = 0; m < CampaignMissionCount(); ++m) {
        if (p && (p->MissionFlags(m) & 1)) total += 2 * WinBonus(m);
        total += MissionScore(m);
    }
    return total;
}
