/*
 * Draws the bar along the top of the screen, the newest messages at the bottom left and the
 * notices at the right. TopBar::Draw works from back to front: backdrop, gold ornament, pause
 * shade, status line; with a HUD panel open it ends there. The upgrade line, order notices and
 * goal notices share one line counter, so each block starts below the one before. Drawing also
 * advances state: the upgrade text ages its timer, the sparks move, and order notices mark
 * finished groups as viewed, which the goal notices then rely on.
 */
#include "ui/top_bar.h"
#include "ui/side_bar.h"
#include "ui/world_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/colour.h"
#include "core/random.h"
#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/tech_tree.h"
#include "render/font.h"
#include "render/icon_type.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "render/textures.h"
#include "ui/hud.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"
#include "world/world_map.h"
#include "world/game_type.h"

namespace {

constexpr float kBar = 22.0f;
constexpr uint32_t kGold = 0xFFEFDF70u;
constexpr int kCommandMenu = 30;
constexpr int kCommandSpeed = 63;
constexpr int kCommandOrders = 79;
constexpr int kCommandGoal = 80;
constexpr int kUpgradeBuilding = 15;
constexpr int kMaxOrderLine = 6;
constexpr int kMaxNoticeLine = 11;

// SmallLink(30, 1) gives "</30,1>"; the callers end the linked text with "<!>".
std::string SmallLink(int command, int value) {
    return "</" + IntToText(command) + "," + IntToText(value) + ">";
}

FloatPair U(float x, float y) { return PixelsToUnits({x, y}); }

// Takes UI pixels and converts them. The colour is set before the position because a vertex takes
// the colour current when it is issued.
void Vertex(float x, float y, uint32_t rgb, float alpha) {
    const ColourF c = UnpackColourRGB(rgb);
    ImmediateDraw::Colour4(c.r, c.g, c.b, alpha);
    const FloatPair u = U(x, y);
    ImmediateDraw::Vertex2(u.x, u.y);
}

// The spark ornament's particles, alive for the whole run.
struct Spark {
    // The far-off y keeps a particle out of sight until DrawSparks first places it.
    float x = 0, y = -1e9f, age = 0, angle = 0, spare = 0, rate = 0;
};
// The callers divide by 32767, treating the result as 0 to 32767. The cosmetic generator is used
// because these numbers affect only the picture.
float R() { return float(CosmeticRand()); }
std::array<Spark, 16>& Sparks() {
    // Runs once, on the first call. Ages start between 0 and 1, so about half the particles are
    // already past 0.5 and free to be placed at once; rates lie between 0.5 and 2.
    static std::array<Spark, 16> sparks = [] {
        std::array<Spark, 16> s{};
        for (Spark& k : s) {
            k.age = R() / 32767.0f;
            k.angle = R() * 2.0f * std::numbers::pi_v<float> / 32767.0f - std::numbers::pi_v<float>;
            k.spare = 0.3f + R() * 0.9f / 32767.0f;
            k.rate = 0.5f + R() * 1.5f / 32767.0f;
        }
        return s;
    }();
    return sparks;
}
constexpr float kSpawnInterval = 1.0f / 256.0f;

} // namespace

std::string TopBarStatusText() {
    std::string s = SmallLink(kCommandMenu, 1) + AtTag(12) + "<!>     ";
    const int speed = GetGameSpeed();
    for (int i = 0; i < 4; ++i) {
        // The 14 is TOOLTIP_GAME_SPEED with the speed as its value, so hovering a button explains
        // that speed. The current speed is gold, the others grey.
        s += "<?14," + IntToText(i) + ">" + SmallLink(kCommandSpeed, i) +
             (i == speed ? "<#ED7>" : "<#888>") + AtTag(i) + "<#><!><?>   ";
        // While the game is paused in this sense, the loop ends after the first button, so the
        // other speeds are not offered.
        if (IsGamePaused()) break;
    }
    s += "\t\t    Date: <#ED7>" + GetDateText() + "<#>";
    const Player* human = GetPlayer(HUMAN_PLAYER);
    const double cash = human ? human->GetCash() : 0.0;
    // The colour is chosen from the exact amount and the figure is cut to whole units, so 99.9 is
    // shown as 99. No human player counts as zero and turns the figure red.
    s += std::string("\t\t  Gold: ") + (cash > 0 ? "<#ED7>" : "<#f00>") + "$" +
         MoneyText(std::trunc(cash)) + "<#>\t";
    s += "\tTotal Population: <#ED7>" +
         GroupedNumberText(int64_t(human ? human->population : 0.0f)) + "<#>";
    return s;
}

std::string TopBarPlaceName() {
    const Game* game = GetGame();
    if (!game) return {};
    // A viewed town takes precedence; otherwise the terrain of the selected map cell names the
    // place, and a terrain outside the table gives no name.
    if (const Town* town = game->GetViewedTown()) return town->Name;
    if (const CWorldMap* map = GetWorldMap()) {
        const int terrain = map->Cell(game->selectedCell).terrain;
        if (terrain >= 0 && terrain < TERRAIN_COUNT) return TerrainInfo[terrain].name;
    }
    return {};
}

// Tries three positions in turn: the fixed tab stop, then flush with the right edge, then just
// after the status with the name cut short. With the status ending at 40, the edge at 60 and the
// stop at 50, a name 15 wide moves to 45. One 25 wide starts at 41 and is trimmed until it and its
// dots fit in 19. All widths are in the units that measure returns.
TopBarPlace FitTopBarPlace(const std::string& name, double statusEnd, double rightEdge,
                           const std::function<double(std::string_view)>& measure) {
    constexpr double kGap = 1.0;
    const double left = statusEnd + kGap;
    TopBarPlace place{kPlaceTabStop, name};
    double width = measure(place.text);
    if (place.x + width <= rightEdge) return place;
    place.x = std::max(left, rightEdge - width);
    if (place.x + width <= rightEdge) return place;
    // Too long even from just after the figures: drop whole characters from the end.
    std::string kept = name;
    while (!kept.empty()) {
        // UTF-8 continuation bytes (10xxxxxx) go first and their lead byte after them, so a
        // character of several bytes is never cut in half.
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
            kept.pop_back();
        if (!kept.empty()) kept.pop_back();
        place.text = kept + "...";
        if (left + measure(place.text) <= rightEdge) break;
    }
    // With no character of the name left, the dots alone are dropped too, and the caller draws
    // nothing.
    if (kept.empty()) place.text.clear();
    place.x = left;
    return place;
}

std::string TopBarMessageText(const CMessageStream& stream, int* lineCount) {
    const auto& lines = stream.Lines();
    // Never more than the stream holds, so the unsigned start index below cannot wrap around.
    const size_t n = std::min(lines.size(), size_t(TopBar::kMessageLines));
    std::string text;
    for (size_t i = lines.size() - n; i < lines.size(); ++i) text += lines[i].text + "\n";
    if (lineCount) *lineCount = int(n);
    return text;
}

std::string UpgradeNoticeText(float frameSeconds) {
    TechTree* tree = GetTechTree();
    if (!tree) return {};
    // The timer moves on with each call, so this has to be called once per drawn frame with that
    // frame's time.
    tree->recentGainTimer += frameSeconds;
    std::string s = "<#ED7><r>";
    // A recent gain is shown in front of the total for five seconds, then cleared so that it does
    // not come back.
    if (tree->recentGainTimer < 5.0f && tree->recentGain > 0)
        s += "+" + IntToText(tree->recentGain) + " ";
    else
        tree->recentGain = 0;
    s += " " + SmallLink(kCommandMenu, 7) + IntToText(tree->unspentPoints) + " Upgrade Point" +
         (tree->unspentPoints == 1 ? "" : "s") + " " + IconTag(ICON_UPGRADE_ARROW) + "   <!><#>";
    return s;
}

// s is the width of the open side panel, or negative for none. With s = 200 and a 22-pixel bar,
// the solid part ends at x = 192 and y = 6 and fades out over the next 32 pixels. With s = -100
// the column and its soft edge lie left of the screen and only the strip is seen.
void DrawBarBackdrop(FloatPair p, float s, float barHeight, float alpha) {
    const float W = float(UIVirtualSize.x), H = float(UIVirtualSize.y);
    const float l = s < 0 ? s : p.x;
    const float xr = s - 8.0f;
    const float y6 = barHeight - 16.0f;
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    // The column and the strip.
    Vertex(l, 0, 0, alpha), Vertex(xr, y6, 0, alpha), Vertex(xr, H, 0, alpha),
        Vertex(l, H, 0, alpha);
    // The strip meets the column along the slanted line from (l, 0) to (xr, y6), so the two
    // translucent shapes do not overlap and darken the corner.
    Vertex(l, 0, 0, alpha), Vertex(W, 0, 0, alpha), Vertex(W, y6, 0, alpha),
        Vertex(xr, y6, 0, alpha);
    // Soft edges right of the column and below the strip.
    Vertex(xr, y6, 0, alpha), Vertex(xr, H, 0, alpha), Vertex(xr + 32, H, 0, 0),
        Vertex(xr + 32, y6 + 32, 0, 0);
    Vertex(xr, y6, 0, alpha), Vertex(W, y6, 0, alpha), Vertex(W, y6 + 32, 0, 0),
        Vertex(xr + 32, y6 + 32, 0, 0);
    ImmediateDraw::End();
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

// A gold sweep from left to right after the goals change, timed only by secondsSinceChange. At 0 s
// the head is a tenth of the width left of p.x with strength 0.75, at 0.6 s it is at nine tenths
// with full strength, and at 1.8 s the strength reaches zero. Without a goal list the time is set
// so large that nothing is drawn.
void DrawTopBarOrnament(FloatPair p) {
    const float W = float(UIVirtualSize.x);
    const GoalList* goals = GetGoalList();
    const float t = goals ? goals->secondsSinceChange : 1e9f;
    const float b = t / 1.2f;
    const float h = (2.0f * b - 0.5f) * W;
    const float c = std::clamp(b / 2.0f + 0.25f, 0.0f, 1.0f);
    const float A = std::clamp(4.0f * c * (1.0f - c), 0.0f, 1.0f);
    // Returning here also skips DrawSparks, so between sweeps the particles stand still.
    if (A <= 0.0f) return;
    const uint32_t rgb = kGold & 0xFFFFFF;
    const float x = p.x + h;
    const float head = x + 0.4f * W;
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    // The bright band ahead of the slanted head.
    Vertex(head + 32, 0, rgb, A), Vertex(x + W / 2 + 32, 0, rgb, 0),
        Vertex(x + W / 2, kBar, rgb, 0), Vertex(head, kBar, rgb, A);
    // The tail behind it, thinning toward the left.
    Vertex(x - W / 2 + 32, 0, rgb, 0), Vertex(head + 32, 0, rgb, A), Vertex(head, kBar, rgb, A),
        Vertex(x - W / 2, 6, rgb, 0);
    ImmediateDraw::End();
    // Below the bar the head fades out downward.
    ImmediateDraw::Begin(IM_TRIANGLES);
    Vertex(head, kBar, rgb, A), Vertex(head + 48, kBar, rgb, 0),
        Vertex(head - 16, kBar + 16, rgb, 0);
    Vertex(head, kBar, rgb, A), Vertex(head - 16, kBar + 16, rgb, 0),
        Vertex(head - 64, kBar, rgb, 0);
    ImmediateDraw::End();
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    DrawSparks({head + 16, p.y + 11});
}

void DrawSparks(FloatPair headPos) {
    const float W = float(UIVirtualSize.x);
    const float dt = GetFrameSeconds();
    float budget = dt;
    Texturehandler* textures = Texturehandler::Get();
    static int slot = -1;
    // The slot is kept between calls; loading is tried again as long as it is still negative.
    if (slot < 0 && textures) slot = textures->LoadFile("Particles/Spark.BMP");

    // Additive blending makes overlapping sparks brighter. The usual blending and the untextured
    // state are restored at the end, since later drawing shares them.
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_ONE);
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, slot);
    ImmediateDraw::Begin(IM_QUADS);
    for (Spark& s : Sparks()) {
        // Only particles past age 0.5, already invisible, are reused. Each one costs 1/256 s of
        // this frame's time: a frame of 1/60 s places four, and the remainder is not carried over.
        // Nothing new appears once the head is 64 pixels past the right edge.
        if (s.age > 0.5f && headPos.x < W + 64 && kSpawnInterval < budget) {
            // Adding two random numbers from -1 to 1 gathers the sparks near the head, at most 32
            // pixels away on each axis.
            auto r = [] { return 2.0f * R() / 32767.0f - 1.0f; };
            s.x = headPos.x + 16.0f * (r() + r());
            s.y = headPos.y + 16.0f * (r() + r());
            s.age = 0;
            budget -= kSpawnInterval;
        }
        s.age += s.rate * dt;
        s.angle -= 64.0f * dt;
        // Falls from 1 to 0 as the age goes from 0 to 0.5, which takes between a quarter of a
        // second and one second depending on the rate. Speed, size and opacity all follow it.
        const float f = std::clamp(1.0f - 2.0f * s.age, 0.0f, 1.0f);
        s.x += W / 2 * f * f * dt;
        s.y += 16.0f * dt;

        const float e = 2.0f + 16.0f * f * f;
        // Sine and cosine already carry the size, so each corner below is turned and scaled in one
        // step.
        const float ca = std::cos(s.angle) * e, sa = std::sin(s.angle) * e;
        // Opacity falls slowly at first: at f = 0.5 it is still 0.75.
        const float alpha = 1.0f - (1.0f - f) * (1.0f - f);
        const float corners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}};
        for (const auto& k : corners) {
            ImmediateDraw::TexCoord2(k[2], k[3]);
            Vertex(s.x + k[0] * ca - k[1] * sa, s.y + k[0] * sa + k[1] * ca, kGold & 0xFFFFFF,
                   alpha);
        }
    }
    ImmediateDraw::End();
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void DrawFadeShade(FloatPair position, FloatPair size) {
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::Begin(IM_QUADS);
    // Black at two thirds opacity (170 of 255) along the top, fading to nothing at the bottom.
    Vertex(position.x, position.y, 0, 0xAA / 255.0f);
    Vertex(position.x + size.x, position.y, 0, 0xAA / 255.0f);
    Vertex(position.x + size.x, position.y + size.y, 0, 0);
    Vertex(position.x, position.y + size.y, 0, 0);
    ImmediateDraw::End();
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void TopBar::DrawStatusLine(FloatPair p) {
    const float W = float(UIVirtualSize.x);
    const std::string status = TopBarStatusText();
    DrawTextAtPixelARGB(p.x + 16, p.y + 16, 0xFFFFFFFFu, status.c_str());
    // Fitting is done in text units, so the pixel width between two equal margins is divided by
    // kUiTextPixels, and the resulting x is multiplied by it again for drawing.
    const TopBarPlace place = FitTopBarPlace(
        TopBarPlaceName(), Font::Measure(status), (W - 2 * (p.x + 16)) / kUiTextPixels,
        [](std::string_view text) { return Font::Measure(text); });
    const Game* game = GetGame();
    const bool town = game && game->GetViewedTown();
    if (!place.text.empty())
        DrawTextAtPixelARGB(p.x + 16 + float(place.x) * kUiTextPixels, p.y + 16,
                            town ? 0xFFEEDD77u : 0xFFFFFFFFu, place.text.c_str());
}

namespace {

// The newest messages at the bottom left, above the bar.
void DrawMessageLines(FloatPair p, float H) {
    const CMessageStream* stream = GetMessageStream();
    if (!stream) return;
    int n = 0;
    const std::string text = TopBarMessageText(*stream, &n);
    if (n <= 0) return;
    // LineSpacing is shared by all text, so it is set back to 0.75 after the messages.
    Font::LineSpacing = 1.0f;
    // The block starts (n - 1) bar heights above H - 8, so it grows upward: four messages start at
    // H - 74.
    DrawTextAtPixelARGB(p.x + 194, H - float(n - 1) * kBar - 8, 0xFFFFFFFFu, text.c_str());
    Font::LineSpacing = 0.75f;
}

// "New Orders" for each opened group not yet read, newest first, with the pointer swinging
// beside it; a group whose goals are all closed counts as read.
void DrawOrderNotices(GoalList& goals, float W, int& line) {
    for (int g = int(goals.groups.size()) - 1; g >= 0 && line < kMaxOrderLine; --g) {
        GoalGroup* group = goals.groups[size_t(g)];
        if (!group->IsOpened() || group->viewed) continue;
        // The test for an empty list is needed because all_of is true for an empty range, and a
        // group without goals would otherwise count as read.
        const bool allClosed =
            !group->goalIds.empty() && std::all_of(group->goalIds.begin(), group->goalIds.end(),
                                                   [&](int id) { return goals.IsGoalClosed(id); });
        if (allClosed) {
            // Takes up no line, and lets the group's goals through the viewed test in
            // DrawGoalNotices in the same frame.
            group->viewed = true;
            continue;
        }
        ++line;
        group->noticeX = -0.0f;
        group->noticeY = float(line) * kBar;
        const std::string text = "<#ED7><r>" + SmallLink(kCommandOrders, g) + "New Orders " +
                                 group->date + "  " + AtTag(20) + "<!><#>";
        DrawTextAtPixelARGB(W - 8 + group->noticeX, group->noticeY + kBar, 0xFFFFFFFFu,
                            text.c_str());
        // Only the fraction of the animation time is used, so the pointer makes one full swing of
        // 8 pixels to either side per unit of time.
        const double frac = GetAnimTime() - std::floor(GetAnimTime());
        const std::string pointer = "<#ED7>" + AtTag(1) + "<#>";
        DrawTextAtPixelARGB(
            W - 234 - 8 * float(std::sin(2 * std::numbers::pi * frac)) + group->noticeX,
            group->noticeY + kBar, 0xFFFFFFFFu, pointer.c_str());
    }
}

// The goals of read groups (and loose goals) fading out after they changed, newest first.
void DrawGoalNotices(GoalList& goals, float W, int& line) {
    for (int i = int(goals.goals.size()) - 1; i >= 0 && line < kMaxNoticeLine; --i) {
        Goal* goal = goals.goals[size_t(i)];
        if (goal->fade >= 5.0f) continue;
        const int g = goals.FindGroupOfGoal(goal->id);
        // Goals of an unread group wait behind its order notice; a goal without a group has index
        // -1 and passes.
        if (g != -1 && !goals.groups[size_t(g)]->viewed) continue;
        std::string text = "<r>" + goal->title;
        if (!goal->progress.empty()) text += " " + goal->progress;
        // Only a goal with a group gets the link.
        if (g != -1) text += "  " + SmallLink(kCommandGoal, goal->id) + AtTag(20) + "<!>";
        if (goal->state == GOAL_DONE) text = "<#ED7>" + text + "<#>";
        if (goal->state == GOAL_FAILED) text = "<#F00>" + text + "<#>";
        ++line;
        goal->noticeX = -0.0f;
        goal->noticeY = float(line) * kBar;
        // Opacity falls evenly to zero at a fade of 5: a fade of 2.5 gives 0.5, which becomes an
        // alpha byte of 127.
        const float alpha = std::clamp(1.0f - goal->fade / 5.0f, 0.0f, 1.0f);
        const uint32_t argb = (uint32_t(alpha * 255.0f) << 24) | 0xFFFFFFu;
        DrawTextAtPixelARGB(W - 8 + goal->noticeX, goal->noticeY + kBar, argb, text.c_str());
    }
}

} // namespace

void TopBar::Draw(FloatPair p) {
    const HUD* hud = GetHUD();
    const float W = float(UIVirtualSize.x), H = float(UIVirtualSize.y);
    // The default of -100 tells DrawBarBackdrop that no side panel is open. If both bars are
    // visible, the side bar's width is used because it is tested last.
    float side = -100.0f;
    if (hud && hud->worldBar && hud->worldBar->visible) side = hud->worldBar->w;
    if (hud && hud->sideBar && hud->sideBar->visible) side = hud->sideBar->w;
    DrawBarBackdrop(p, side, kBar, 0.25f);
    DrawTopBarOrnament(p);

    // The shade and the word appear for speed 0 alone, not while IsGamePaused reports a pause.
    if (GetGameSpeed() == 0 && !IsGamePaused()) {
        DrawFadeShade({0, 0}, {W, H});
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        DrawCentredTextAtPixel("PAUSED", float(int(W) / 2), float(int(H) / 4), 2.0f * kBar);
    }

    DrawStatusLine(p);

    // Returning before the notices also stops the upgrade gain's timer, so a gain is not used up
    // behind an open panel.
    if (hud && hud->IsPanelOpen()) return;
    DrawMessageLines(p, H);

    // Notices at the top right, counted by line.
    int line = 0;
    if (IsBuildingTypeUnlocked(kUpgradeBuilding)) {
        DrawTextAtPixelARGB(W - 8, 44, 0xFFFFFFFFu, UpgradeNoticeText(GetFrameSeconds()).c_str());
        line = 1;
    }
    GoalList* goals = GetGoalList();
    if (!goals) return;
    DrawOrderNotices(*goals, W, line);
    DrawGoalNotices(*goals, W, line);
}
