#pragma once
// The upgrade screen (menu page MENU_TECHTREE): one column of the tech tree (missions/tech_tree.h)
// at a time, drawn as a tree of node icons standing on its root, with a details panel for the
// selected node, the unspent points and the buttons "Upgrade!", "Reset [n]" and "Back".
//
//   tabs        ten icon buttons down the left edge (command 61: the tree's current tab)
//   tree        laid out afresh every frame: leaves 120 pixels apart, each generation 120 pixels
//               above its parent, the root at the bottom; squeezed sideways (never vertically)
//               when the column is wider than the room left of the panel
//   nodes       one 64 x 64 button each (hover selects the node, a click buys it when it can be
//               bought); the screen draws them in three passes: links, labels, icons
//   panel       the selected node's name and details (TechTree::DescriptionText) and the
//               "Upgrade!" button with the price, "MAX", or the first-upgrade rule's reminder
//
// Purchases and refunds are the tree's own (commands 37 and 38 reach it through the menu page);
// a purchase throws a burst of gold sparkles from the node it bought.

#include <array>
#include <string>
#include <vector>

#include "ui/ui_rect.h"

class TechTree;
class UIButton;

namespace Upgrades {

// The hit area of one tech node; drawn by the screen, not by itself.
class UITechButton : public UIRect {
public:
    explicit UITechButton(int node);
    void OnMouseButton(int button) override;
    void OnHover() override;
    const char* ClassName() const override { return "UITechButton"; }

    UICommand hoverCommand; // (81, node): the hover item it reports
    int node = -1;
};

} // namespace Upgrades

class UITechTree : public UIRect {
public:
    UITechTree();
    ~UITechTree() override;
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UITechTree"; }

    UIButton* back = nullptr;
    UIButton* upgrade = nullptr;
    UIButton* reset = nullptr;
    UIRect* tabs = nullptr;
    int seenWidth = 0, seenHeight = 0; // the UI size the three buttons were placed for

private:
    // One node button per node of the tree, stored as the node's Button; made again when the
    // tree's nodes no longer point at this screen's buttons (a new tree).
    void SyncNodeButtons(TechTree& tree);
    void PlaceButtons(int px, int py);
    void LayoutShownNodes(TechTree& tree, int px);
    void AnimateNodes(TechTree& tree, float dt);
    void UpdateUpgradeButton(const TechTree& tree);

    std::vector<Upgrades::UITechButton*> m_nodeButtons;
};

// A new upgrade screen over the whole screen (the tech-tree menu page's content).
UITechTree* NewUITechTree();

// Positions node and its subtree with the node's bottom-left leaf at p, showing their buttons; p.x
// ends one leaf step (120) right of the subtree's last leaf.
void LayoutTechColumn(TechTree& tree, int node, FloatPair& p);

// The squeeze of the column shown (1 or less), set by the screen's draw.
extern float TechLayoutScale;

// "n Upgrade Point", with "s" unless n is 1.
std::string UpgradePointsText(int points);

// The sparkles of a purchase: 128 particles shared by every screen, on the cosmetic generator.
struct UpgradeSparkle {
    float x = 0, y = 0;   // pixels
    float vx = 0, vy = 0; // pixels per second
    float age = 0;        // live while at most 1.5
    float spin = 0;
    float ageRate = 1;
};
inline constexpr int kUpgradeSparkleCount = 128;
std::array<UpgradeSparkle, kUpgradeSparkleCount>& UpgradeSparkles();
// A burst at a point: every dead particle and about half the live ones start again there.
void SpawnUpgradeSparkles(float x, float y);
// Steps the live particles by dt seconds and draws them, additive, in gold.
void DrawUpgradeSparkles(float dt);
