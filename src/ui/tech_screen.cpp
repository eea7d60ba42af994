/*
 * Shows one category of the upgrade tree at a time and lets the player select and buy upgrades.
 * Drawing a frame first matches the node buttons to the tree, lays out the current tab, animates
 * the nodes and settles the selection, then paints the details, links, labels and icons, with
 * sparkles on top. Positions, button pointers and animation values are kept in the tree's own
 * nodes, so this order matters. A button's visible flag, set by the layout, is what later steps
 * use to tell which nodes belong to the tab. The sparkles live in a separate pool that outlasts
 * the screen.
 */
#include "ui/tech_screen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/random.h"
#include "economy/markup.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "render/icon_type.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "render/textures.h"
#include "ui/gui_draw.h"
#include "ui/tooltip_type.h"
#include "ui/ui_button.h"
#include "ui/ui_root.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player_commands.h"

// At most 1 once LayoutShownNodes has set it. It squeezes the horizontal spacing in full but the
// icons by half as much, through the factor 0.5 + 0.5 * scale.
float TechLayoutScale = 1.0f;

namespace {

constexpr float kLeafStep = 120.0f; // between leaves, and between a parent and its children
constexpr float kNodeSize = 64.0f;
constexpr int kSymbolLocked = 14;
constexpr uint32_t kGold = 0xFFEFDF70u;
constexpr uint32_t kGrey = 0xFF888888u;
constexpr uint32_t kDark = 0xFF222222u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

const char* const kColumnCaptions[TechColumnCount] = {
    "HOUSING",  "ADMINISTRATION", "RESOURCES", "INDUSTRY", "TRADE",
    "VISITORS", "RECREATION",     "SPIRITUAL", "SECURITY", "HEALTH"};

float Fh() { return UIFontHeight; }

void PixelVertex(float x, float y) {
    const FloatPair u = PixelsToUnits({x, y});
    ImmediateDraw::Vertex2(u.x, u.y);
}

// An untextured quad over the pixel rectangle, inside an open IM_QUADS primitive.
void PixelRect(float x0, float y0, float x1, float y1) {
    PixelVertex(x0, y0);
    PixelVertex(x1, y0);
    PixelVertex(x1, y1);
    PixelVertex(x0, y1);
}

// A square of the interface atlas's upgrade row centred on a point, inside an open primitive.
void UpgradeIcon(int cell, float x, float y, float size) {
    // v1 is paired with the corner of smaller y, which is the upper one, as pixel y grows
    // downwards.
    const AtlasRect r = UpgradeIconUV(cell);
    EmitTexturedQuad({r.u0, r.v1}, {r.u1, r.v0}, PixelsToUnits({x - size / 2, y - size / 2}),
                     PixelsToUnits({x + size / 2, y + size / 2}));
}

// The grey strip behind the tabs: half-transparent at the screen's edge, clear at its right.
void DrawTechTreeStrip(float height) {
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    ImmediateDraw::Colour4(0.5f, 0.5f, 0.5f, 0.5f);
    PixelVertex(0, 0);
    ImmediateDraw::Colour4(0.5f, 0.5f, 0.5f, 0.0f);
    PixelVertex(96, 0);
    PixelVertex(96, height);
    ImmediateDraw::Colour4(0.5f, 0.5f, 0.5f, 0.5f);
    PixelVertex(0, height);
    ImmediateDraw::End();
    ImmediateDraw::ColourARGB(kWhite);
}

// Reaches 2 pixels past both ends, so it fills the corners where it meets the 4-pixel-thick
// horizontal bar.
void DrawLinkVertical(float x, float y0, float y1) {
    PixelRect(x - 2, std::min(y0, y1) - 2, x + 2, std::max(y0, y1) + 2);
}

void DrawLinkHorizontal(float x0, float x1, float y) {
    PixelRect(std::min(x0, x1), y - 2, std::max(x0, x1), y + 2);
}

// True also implies that the button pointer is set, so callers use n.Button without a further
// test.
bool Shown(const TechNode& n) { return n.Button && n.Button->visible; }

// One pass over a shown node: 0 the links to its children, 1 its labels, 2 its icons.
void DrawTechNode(const TechTree& tree, int index, int pass) {
    // The index must name an existing node, as the result is dereferenced unchecked. The caller
    // also opens the quad primitive for passes 0 and 2, while pass 1 draws text outside one.
    const TechNode& n = *tree.Node(index);
    const float m = 0.5f + 0.5f * TechLayoutScale;
    const float x = n.x, y = n.y, fh = Fh();
    if (pass == 0) {
        if (n.Children.empty()) return;
        ImmediateDraw::ColourARGB(n.Level > 0 ? kGrey : kDark);
        const TechNode* first = tree.Node(n.Children.front());
        const TechNode* last = tree.Node(n.Children.back());
        const float top = y - 12;
        // Siblings share one height, so the first child stands for the whole row. With the parent
        // at y 600 and children at 480, the link leaves at 588, reaches the children at 485 and
        // branches at 536.5.
        const float ymid = (top + first->y + 5) / 2;
        DrawLinkVertical(x, top, ymid);
        for (int c : n.Children)
            if (const TechNode* child = tree.Node(c))
                DrawLinkVertical(child->x, ymid, child->y + 5);
        DrawLinkHorizontal(first->x, last->x, ymid);
    } else if (pass == 1) {
        const bool hovered = n.Button && n.Button->hovered;
        ImmediateDraw::ColourARGB(hovered ? kWhite : n.Level > 0 ? kGold : kGrey);
        DrawTextAtPixel("%s", x + 4, y + 4 + 44 * m, fh, 100000.0f,
                        tree.DisplayName(index).c_str());
        ImmediateDraw::ColourARGB(kWhite);
        // The range test protects the index into the captions.
        if (n.Column >= 0 && n.Column < TechColumnCount) {
            DrawCentredTextAtPixel(PoundIconTag(CategoryIcon(n.Column)), x - 18, y + 3.25f * fh,
                                   fh);
            DrawCentredTextAtPixel(kColumnCaptions[n.Column], x, y + 5.15f * fh, 2 * fh);
        }
    } else {
        const bool selected = index == tree.selectedNode;
        // At full layout scale, a selected node with popScale 1 gets 1.1 * 1.05 = 1.155, so its
        // 64-pixel icon is drawn about 74 pixels wide.
        const float k = m * (1.0f + 0.1f * n.popScale) * (selected ? 1.05f : 1.0f);
        UpgradeIcon(selected ? 7 : 6, x, y, 72 * k);
        // The bought level moves the cell up by one, so level 3 uses cell 4. Level 0 is split
        // afterwards into cell 6 when locked and cell 1 when not.
        int state = n.Level + 1; // 0 unknown, 2-5 bought levels 1-4
        if (n.Level == 0) state = tree.IsLocked(index) ? 6 : 1;
        UpgradeIcon(std::clamp(state, 0, 7), x, y, 64 * k);
    }
}

float Uniform01() { return float(CosmeticRand()) / 32767.0f; }
float UniformSigned() { return 2.0f * Uniform01() - 1.0f; }

} // namespace

// --- node buttons

namespace Upgrades {

// Holds the node's index rather than a pointer to it; SyncNodeButtons keeps button i matched to
// node i.
UITechButton::UITechButton(int n) : hoverCommand{CMD_TECH_HOVER, n}, node(n) {
    w = h = kNodeSize;
    hitTestable = true;
}

// A click selects the node and, when the purchase would go through, orders it; otherwise it is
// only a click.
void UITechButton::OnMouseButton(int) {
    TechTree* tree = GetTechTree();
    if (!tree) return;
    tree->selectedNode = node;
    // Check yields a true value when something stands against the purchase, hence the negation.
    // Without a game nothing is ordered, but the node is still selected.
    if (const Game* game = GetGame(); game && !BuyUpgradeCommand(node).Check(*game))
        SendUICommand(UICommand{CMD_TECH_BUY, node}, 1);
    else
        RequestUISound(SOUND_PRESS);
}

void UITechButton::OnHover() { SetHoverItem(HOVER_WIDGET, hoverCommand); }

} // namespace Upgrades

// --- the screen

UITechTree::UITechTree() {
    back = AddChild(new UIButton("Back", CMD_MENU_BACK, 0));
    back->largeText = back->centred = true;
    upgrade = AddChild(new UIButton("Upgrade!", CMD_TECH_BUY, -1));
    upgrade->largeText = upgrade->centred = true;
    reset = AddChild(new UIButton("Reset...", CMD_TECH_REFUND, 0));
    reset->centred = true;
    reset->SetTooltip(TOOLTIP_TECH_RESET, -1);
    tabs = AddChild(new UIRect());
    for (int c = 0; c < TechColumnCount; ++c) {
        auto* tab = tabs->AddChild(new UIButton("", CMD_TECH_TAB, c));
        tab->SetIcon(CategoryIcon(c));
        tab->SetTooltip(TOOLTIP_BUILDING_CATEGORY, c);
        tab->SetRect(0, kNodeSize * float(c), kNodeSize, kNodeSize);
    }
    // Without a tree at this point the node buttons are made later, by the first Draw that finds
    // one.
    if (TechTree* tree = GetTechTree()) SyncNodeButtons(*tree);
}

// Clears just the pointers to this screen's own buttons, since a newer screen may already have put
// its buttons into the nodes. Left in place, the old pointers would be read by Shown after the
// buttons are gone.
UITechTree::~UITechTree() {
    if (TechTree* tree = GetTechTree())
        for (TechNode& n : tree->nodes)
            if (std::find(m_nodeButtons.begin(), m_nodeButtons.end(), n.Button) !=
                m_nodeButtons.end())
                n.Button = nullptr;
}

// Compares the count and then each pointer, so a replaced tree or one taken over by another screen
// is noticed even at equal size. On a mismatch the whole set is rebuilt, hidden until the layout
// shows the nodes of the tab.
void UITechTree::SyncNodeButtons(TechTree& tree) {
    bool current = int(m_nodeButtons.size()) == tree.NodeCount();
    for (int i = 0; current && i < tree.NodeCount(); ++i)
        current = tree.nodes[size_t(i)].Button == m_nodeButtons[size_t(i)];
    if (current) return;
    for (Upgrades::UITechButton* b : m_nodeButtons) b->Close();
    m_nodeButtons.clear();
    for (int i = 0; i < tree.NodeCount(); ++i) {
        auto* b = AddChild(new Upgrades::UITechButton(i));
        b->visible = false;
        m_nodeButtons.push_back(b);
        tree.nodes[size_t(i)].Button = b;
    }
}

// px and py derive from the screen size alone, so comparing the size is enough. At 1024 by 768 px
// is 736: "Back" and "Upgrade!" are centred on the panel at x 864, and "Reset..." at x 400, midway
// between the tabs and the panel.
void UITechTree::PlaceButtons(int px, int py) {
    const int W = UIVirtualSize.x, H = UIVirtualSize.y;
    if (W == seenWidth && H == seenHeight) return;
    seenWidth = W;
    seenHeight = H;
    back->SetRect(float(px + 28), float(H - 64), 200, 64);
    upgrade->SetRect(float(px + 48), float(py + 380), 160, 64);
    reset->SetRect(float((px - 64) / 2 + 64 - 100), 0, 200, 32);
}

void UITechTree::LayoutShownNodes(TechTree& tree, int px) {
    const int H = UIVirtualSize.y;
    // Hides the previous tab's nodes. LayoutTechColumn then shows those it reaches, and an early
    // return below leaves the tree empty.
    for (TechNode& n : tree.nodes)
        if (n.Button) n.Button->visible = false;
    const TechNode* root = tree.Node(tree.columnRoots[std::clamp(tree.currentTab, 0, 9)]);
    if (!root || root->Prerequisite >= 0) return;
    // The starting point does not affect the result: the shift below places the root at cx and
    // centres the rows vertically.
    FloatPair p{32, float(H - 150)};
    LayoutTechColumn(tree, root->SID, p);

    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const TechNode& n : tree.nodes)
        if (Shown(n)) {
            minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
            minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
        }
    const float room = float(px - 64 - 64 - 64 - 18);
    TechLayoutScale = 1.0f;
    // The first test avoids dividing by zero when a lone node has no width. For px 736 the room is
    // 526, so six leaves spanning 600 pixels get a scale of about 0.88.
    if (maxX > minX && room / (maxX - minX) < 1.0f) TechLayoutScale = room / (maxX - minX);
    const float x0 = root->x;
    const float cy = float((H - 64) / 2) - (minY + maxY) / 2;
    const float cx = float((px - 6 - 64) / 2 + 32);
    for (TechNode& n : tree.nodes)
        if (Shown(n)) {
            // Scaling is measured from the root, which puts the root itself exactly at cx. Rows
            // keep their full height step.
            n.x = (n.x - x0) * TechLayoutScale + cx;
            n.y += cy;
            // The clickable square stays 64 pixels even when the icon is drawn smaller.
            n.Button->SetRect(n.x - 32, n.y - 32, kNodeSize, kNodeSize);
        }
}

// Treats popScale as a damped spring that pulls towards 1 under the pointer and towards 0
// otherwise. Starting at rest with dt 0.02, a hovered node gets velocity 2 and scale 0.04, then
// damping leaves a velocity of about 1.91.
void UITechTree::AnimateNodes(TechTree& tree, float dt) {
    for (int i = 0; i < tree.NodeCount(); ++i) {
        TechNode& n = tree.nodes[size_t(i)];
        float& v = n.popVelocity;
        float& s = n.popScale;
        if (!Shown(n)) {
            // Hidden nodes are held slightly shrunk and still shrinking, so they swing into place
            // when their tab opens.
            s = -0.25f;
            v = -1.0f;
            continue;
        }
        if (n.Button->hovered) {
            v -= dt * (s - 1.0f) * 100.0f;
            v = std::min(v, 10.0f);
            tree.selectedNode = i; // the details follow the pointer
        } else {
            v -= dt * s * 20.0f;
        }
        s += dt * v;
        // Keeps a tenth of the velocity per second whatever the frame length, because the factors
        // of successive frames multiply.
        v *= std::pow(0.1f, dt);
        // At the upper limit the node bounces back with a quarter of its speed.
        if (s > 1.0f) {
            s = 1.0f;
            v *= -0.25f;
        }
    }
}

void UITechTree::UpdateUpgradeButton(const TechTree& tree) {
    upgrade->visible = true;
    if (tree.FirstUpgradeRule()) {
        // The locked notice reuses the button as plain text. These flags persist between frames,
        // so the normal case has to turn them back on.
        upgrade->centred = upgrade->largeText = upgrade->panel = false;
        upgrade->label = "<#ED7>" + AtTag(kSymbolLocked) + " Upgrade Goods First\n\r    " +
                         IconTag(ICON_INDUSTRY) + " INDUSTRY<#>";
        return;
    }
    upgrade->centred = upgrade->largeText = upgrade->panel = true;
    const TechNode* n = tree.Node(tree.selectedNode);
    if (n && n->Level >= TechMaxLevel) {
        upgrade->label = "MAX";
    } else if (n && tree.CanBuy(tree.selectedNode)) {
        // The price is for the next level: a node at level 1 shows the cost of level 2. Too few
        // points change the label's colour but leave the button visible.
        const int price = n->CostOfLevel(n->Level + 1);
        upgrade->label = "Upgrade " + std::to_string(price) + "p";
        if (tree.unspentPoints < price) upgrade->label = "<#8F00>" + upgrade->label + "<#>";
    } else {
        upgrade->visible = false;
    }
}

void UITechTree::Draw(FloatPair) {
    TechTree* tree = GetTechTree();
    const int W = UIVirtualSize.x, H = UIVirtualSize.y;
    const float fh = Fh();
    const float dt = GetFrameSeconds();
    // The panel's left and top edges; at 1024 by 768 they are 736 and 122.
    const int px = W - 256 - 32, py = (H - 64) / 2 - 230;

    reset->label = "Reset [" + std::to_string(tree ? tree->resetsLeft : 0) + "]";
    DrawTechTreeStrip(float(H));
    DrawShadedRect({float(px - 6), float(py - 6)}, {268, 474});
    ImmediateDraw::ColourARGB(kWhite);
    DrawPanelFrame(float(px), float(py), 256, 460);
    PlaceButtons(px, py);
    if (!tree) {
        upgrade->visible = false;
        DrawUpgradeSparkles(dt);
        return;
    }

    SyncNodeButtons(*tree);
    LayoutShownNodes(*tree, px);
    AnimateNodes(*tree, dt);
    const int root = tree->columnRoots[std::clamp(tree->currentTab, 0, 9)];
    const TechNode* selected = tree->Node(tree->selectedNode);
    // Comes after the layout, which decides what is shown, and after the animation, which may
    // select the hovered node. Switching tabs thus moves the selection to the new tab's root.
    if (!selected || !Shown(*selected)) tree->selectedNode = root;

    ImmediateDraw::ColourARGB(kWhite);
    if (tree->Node(tree->selectedNode)) {
        DrawTextAtPixel("%s", float(px + 16), float(py + 38), 2 * fh, 224.0f,
                        tree->DisplayName(tree->selectedNode).c_str());
        DrawTextAtPixel("%s", float(px + 16), float(py + 110), fh, 224.0f,
                        tree->DescriptionText(tree->selectedNode).c_str());
    }
    DrawRightTextAtPixel(UpgradePointsText(tree->unspentPoints), float(px + 256), 38, 2 * fh);
    UpdateUpgradeButton(*tree);

    std::vector<int> shown;
    for (int i = 0; i < tree->NodeCount(); ++i)
        if (Shown(tree->nodes[size_t(i)])) shown.push_back(i);
    // Links go first so that labels and icons cover them. They share one untextured primitive and
    // the icons share one textured primitive, with the text drawn between the two.
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    for (int i : shown) DrawTechNode(*tree, i, 0);
    ImmediateDraw::End();
    for (int i : shown) DrawTechNode(*tree, i, 1);
    ImmediateDraw::ColourARGB(kWhite);
    if (Texturehandler* textures = Texturehandler::Get()) {
        SetTextureClamp(true);
        ImmediateDraw::Enable(IM_TEXTURE);
        ImmediateDraw::BindTexture(IM_TEXTURE, textures->gettextureid(TEX_GUI));
        ImmediateDraw::Begin(IM_QUADS);
        for (int i : shown) DrawTechNode(*tree, i, 2);
        ImmediateDraw::End();
        ImmediateDraw::BindTexture(IM_TEXTURE, -1);
        ImmediateDraw::Disable(IM_TEXTURE);
        SetTextureClamp(false);
    }
    DrawUpgradeSparkles(dt);
}

UITechTree* NewUITechTree() {
    auto* screen = new UITechTree();
    screen->SetRect(0, 0, float(UIVirtualSize.x), float(UIVirtualSize.y));
    return screen;
}

// Places the subtree with p.x as a cursor to the next free leaf slot, which it hands back
// advanced. A leaf takes p.x and moves it on by 120. For a parent starting at 32 with two leaves,
// these land at 32 and 152, the parent at 92, and the cursor returns as 272. Children sit 120
// pixels above their parent. The child links must not form a loop, or the recursion would not end.
void LayoutTechColumn(TechTree& tree, int node, FloatPair& p) {
    TechNode* n = tree.Node(node);
    if (!n) return;
    if (n->Button) n->Button->visible = true;
    FloatPair q{p.x, p.y - kLeafStep};
    for (int child : n->Children) LayoutTechColumn(tree, child, q);
    if (!n->Children.empty()) q.x -= kLeafStep;
    n->x = (p.x + q.x) / 2;
    n->y = p.y;
    p.x = q.x + kLeafStep;
}

std::string UpgradePointsText(int points) {
    return std::to_string(points) + " Upgrade Point" + (points == 1 ? "" : "s");
}

// --- sparkles

std::array<UpgradeSparkle, kUpgradeSparkleCount>& UpgradeSparkles() {
    // Built once on first use and shared by later screens.
    static std::array<UpgradeSparkle, kUpgradeSparkleCount> sparkles = [] {
        std::array<UpgradeSparkle, kUpgradeSparkleCount> a{};
        for (UpgradeSparkle& s : a) {
            s.x = 0;
            s.y = -1e9f; // far off screen until the first burst
            s.age = Uniform01();
            s.spin = UniformSigned() * std::numbers::pi_v<float>;
            // Bursts do not change this rate, so a sparkle keeps its own lifetime: 1.5 / 2 = 0.75
            // s at the fastest and 1.5 / 0.5 = 3 s at the slowest.
            s.ageRate = 0.5f + 1.5f * Uniform01();
        }
        return a;
    }();
    return sparkles;
}

// Restarts the expired sparkles and roughly half of the live ones, so an earlier burst partly
// flies on while the pool keeps its size.
void SpawnUpgradeSparkles(float x, float y) {
    for (UpgradeSparkle& s : UpgradeSparkles()) {
        const bool live = s.age <= 1.5f;
        if (live && CosmeticRand() % 2 == 0) continue;
        // Adding two random values gathers the sparkles near the centre, within 32 pixels either
        // way.
        s.x = x + 16.0f * (UniformSigned() + UniformSigned());
        s.y = y + 16.0f * (UniformSigned() + UniformSigned());
        s.vx = 128.0f * UniformSigned();
        // Negative is upwards: the starting speed lies between 128 and 512 pixels per second.
        s.vy = -128.0f * (1.0f + 3.0f * Uniform01());
        s.age = 0;
    }
}

// Moves the sparkles as well as drawing them, so a second call in one frame would run them at
// double speed.
void DrawUpgradeSparkles(float dt) {
    Texturehandler* textures = Texturehandler::Get();
    const float W = float(UIVirtualSize.x);
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_ONE);
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE,
                               textures ? textures->LoadFile("Particles/Spark.BMP") : -1);
    ImmediateDraw::Begin(IM_QUADS);
    for (UpgradeSparkle& s : UpgradeSparkles()) {
        if (s.age > 1.5f) continue;
        s.age += dt * s.ageRate;
        s.spin -= 64.0f * dt;
        // A sparkle can pass 1.5 during this frame's step. The clamp then draws it fully
        // transparent once before the age test above drops it.
        const float f = std::clamp(1.0f - s.age / 1.5f, 0.0f, 1.0f);
        // Gravity grows with the screen width. At 1024 it is 512 pixels per second squared, so a
        // sparkle rising at 256 turns after half a second.
        s.vy += dt * W / 2;
        s.x += dt * s.vx;
        s.y += dt * s.vy;
        // Half the side length: 18 when new, 6 at half life and 2 at the end.
        const float e = 16.0f * f * f + 2.0f;
        const float c = std::cos(s.spin) * e, sn = std::sin(s.spin) * e;
        ImmediateDraw::Colour4(float(0xEF) / 255, float(0xDF) / 255, float(0x70) / 255, f);
        // Rows hold the corner's x and y signs and its texture coordinates. The signs are rotated
        // by the spin, with the size already multiplied into c and sn.
        const float corners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}};
        for (const auto& k : corners) {
            ImmediateDraw::TexCoord2(k[2], k[3]);
            PixelVertex(s.x + k[0] * c - k[1] * sn, s.y + k[0] * sn + k[1] * c);
        }
    }
    ImmediateDraw::End();
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
    // Restores ordinary alpha blending; otherwise whatever is drawn next would be added to the
    // picture like the sparkles.
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    ImmediateDraw::ColourARGB(kWhite);
}
