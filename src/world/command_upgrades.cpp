// The player's orders to the upgrade tree: buying a node's next level and the reset that hands
// every point back. The tree belongs to the campaign profile rather than the world, but the
// screen's buttons, a node's click and a test give these orders the same way as any other.

#include "missions/tech_tree.h"
#include "world/player_commands.h"

std::optional<Refusal> BuyUpgradeCommand::Check(const Game& /*game*/) const {
    const TechTree* tree = GetTechTree();
    if (!tree) return Refusal{};
    const int node = m_node < 0 ? tree->selectedNode : m_node;
    const TechNode* n = tree->Node(node);
    if (!n || !tree->CanBuy(node) || tree->FirstUpgradeRule(node) ||
        tree->unspentPoints < n->CostOfLevel(n->Level + 1))
        return Refusal{};
    return std::nullopt;
}

void BuyUpgradeCommand::Execute(Game& /*game*/, Announcements& /*out*/) {
    TechTree* tree = GetTechTree();
    if (m_node >= 0) tree->selectedNode = m_node;
    tree->BuySelected();
}

std::optional<Refusal> RefundUpgradesCommand::Check(const Game& /*game*/) const {
    const TechTree* tree = GetTechTree();
    if (!tree || tree->resetsLeft <= 0) return Refusal{};
    return std::nullopt;
}

void RefundUpgradesCommand::Execute(Game& /*game*/, Announcements& /*out*/) {
    GetTechTree()->Refund();
}
