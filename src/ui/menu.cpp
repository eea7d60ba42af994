/*
 * Provides what the full-screen menu pages share: a screen-filling widget with button rows, three
 * vertical layouts, the commands a page handles itself, and the dimmed backdrop and drifting
 * smoke. NewMenu creates a page and has it build its content. Rows are first added at a
 * provisional height, and a layout call then sets their y from their order among the children, so
 * it has to follow the last row it should place. The smoke lives in one static slot rather than in
 * a page, so its wisps carry on from one page to another until ForgetMenuSmoke empties it.
 */
#include "ui/menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/random.h"
#include "platform/os/os.h"
#include "render/icon_atlas.h"
#include "render/immediate_draw.h"
#include "render/textures.h"
#include "ui/help_library.h"
#include "ui/hud.h"
#include "ui/menu_pages.h"
#include "ui/story.h"
#include "ui/ui_button.h"
#include "world/command_type.h"
#include "world/game.h"

namespace {

constexpr float kRowHeight = 48.0f;
constexpr float kButtonWidth = 200.0f;
constexpr float kSpacerHeight = 24.0f;

float ScreenW() { return float(UIVirtualSize.x); }
float ScreenH() { return float(UIVirtualSize.y); }

// One wisp of the smoke behind the portraits. y below -10000 asks for the first spawn.
struct SmokeParticle {
    float x = 0.0f, y = -1e9f;
    float age = 0.0f; // 0..1 over the wisp's life
    float angle = 0.0f;
    float size = 1.0f;
};

float Cosmetic01() { return float(CosmeticRand()) / 32767.0f; }

// The wisps start at random points of their lives, drawn when the smoke is first shown.
std::optional<std::array<SmokeParticle, 64>>& SmokeSlot() {
    static std::optional<std::array<SmokeParticle, 64>> particles;
    return particles;
}

// Draws age, angle and size on the first call after the slot was emptied. Position is left to
// DrawMenuSmoke, which knows the screen size and recognises an unplaced wisp by its y of -1e9.
std::array<SmokeParticle, 64>& Smoke() {
    std::optional<std::array<SmokeParticle, 64>>& slot = SmokeSlot();
    if (!slot) {
        slot.emplace();
        for (SmokeParticle& s : *slot) {
            s.age = Cosmetic01();
            s.angle = (Cosmetic01() * 2.0f - 1.0f) * std::numbers::pi_v<float>;
            s.size = 0.3f + 0.9f * Cosmetic01();
        }
    }
    return *slot;
}

void Vertex(float x, float y, float u, float v) {
    const FloatPair p = PixelsToUnits({x, y});
    ImmediateDraw::TexCoord2(u, v);
    ImmediateDraw::Vertex2(p.x, p.y);
}

} // namespace

void ForgetMenuSmoke() { SmokeSlot().reset(); }

Menu::Menu(int page) : page(page) {
    SetRect(0, 0, ScreenW(), ScreenH());
    // The page takes every click that misses its buttons: nothing reaches the map behind it.
    hitTestable = true;
}

void Menu::OnCommand(int command, int) {
    HUD* hud = GetHUD();
    switch (command) {
        case CMD_MENU_BACK: {
            if (!hud) return;
            const Game* game = GetGame();
            // The remembered page wins. Without one, a running mission gets its map back, and
            // otherwise the title opens, so leaving a page never ends on a bare screen with no
            // mission running.
            if (hud->backPage != MENU_NONE)
                hud->OpenMenu(hud->backPage);
            else if (game && game->missionState == MISSION_RUNNING)
                hud->OpenMenu(MENU_NONE);
            else
                hud->OpenMenu(MENU_TITLE);
            return; // this page may be gone
        }
        case CMD_MENU_NEXT_TOPIC:
            if (HelpLibrary* help = GetHelpLibrary()) help->ShowNextTopic();
            return;
        case CMD_WEB_SITE: OpenWithDesktop(kGameWebAddress); return;
        case CMD_STORY_NEXT: StorySequencer::RequestNextPage(); return;
        case CMD_STORY_SKIP: StorySequencer::SkipToEnd(); return;
        default: return;
    }
}

UIButton* Menu::AddButton(const std::string& label, GameCommand command, int value) {
    auto* b = new UIButton(label, command, value);
    // The y is provisional until a layout runs. A button added after the layout stays here unless
    // its caller sets a rectangle, as the title page does for its address button.
    b->SetRect(ScreenW() / 2 - kButtonWidth / 2, ScreenH() / 2, kButtonWidth, kRowHeight);
    b->largeText = true;
    b->centred = true;
    AddChild(b);
    return b;
}

UILevelButton* Menu::AddLevelButton(const std::string& label, GameCommand command, int value) {
    auto* b = new UILevelButton(label, command, value);
    b->SetRect(ScreenW() / 2 - kButtonWidth / 2, ScreenH() / 2, kButtonWidth, kRowHeight);
    b->largeText = true;
    AddChild(b);
    return b;
}

UIRect* Menu::AddSpacer() {
    auto* spacer = new UIRect(0, 0, 0, kSpacerHeight);
    AddChild(spacer);
    return spacer;
}

void Menu::LayoutCentred() {
    // Where the rows do not fit (a short window), each takes an equal share of the height.
    const float n = float(Children().size());
    // At H = 600, 10 children keep the pitch of 48, while 15 get floor(600 / 15) = 40 and fill the
    // screen exactly, from y = 0 to 600. The n > 0 test avoids dividing by zero on an empty page.
    const float pitch = n > 0 ? std::min(kRowHeight, std::floor(ScreenH() / n)) : kRowHeight;
    float i = 0;
    for (UIRect* child : Children()) {
        child->y = (i++ - n / 2) * pitch + ScreenH() / 2;
        // Trims a row to the pitch so that it does not overlap the next one; a row already lower
        // than the pitch keeps its height.
        child->h = std::min(child->h, pitch);
    }
}

void Menu::LayoutFromThird(int k) {
    float i = 0;
    // The number of children plays no part, so a page with an optional row keeps its first row in
    // place: with k = 6 and H = 600 the rows start at 204, 252, 300.
    for (UIRect* child : Children()) child->y = (i++ - float(k) / 3) * kRowHeight + ScreenH() / 2;
}

void Menu::LayoutStacked() {
    // At H = 768 the first child starts at 73; a 48 pixel row puts the next at 121, and a 24 pixel
    // spacer the one after at 145.
    float y = ScreenH() / 2 - 311;
    for (UIRect* child : Children()) {
        child->y = y;
        y += child->h;
    }
}

Menu* NewMenu(int page) {
    Menu* menu = MakeMenuPage(page);
    // Build is virtual and is called on the finished object, because a call from the Menu
    // constructor would not reach the page's override.
    if (menu) menu->Build();
    return menu;
}

void DrawMenuBackdrop() {
    Texturehandler* textures = Texturehandler::Get();
    if (!textures) return;
    const float a = ScreenW() / ScreenH();
    // Clamping has to be off because the texture coordinates run past 1 to repeat the image every
    // 64 pixels: a width of 1280 gives 20 repeats.
    SetTextureClamp(false);
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, textures->gettextureid(TEX_BACK));
    ImmediateDraw::Colour4(0.3f, 0.3f, 0.3f, 1.0f);
    ImmediateDraw::Begin(IM_QUADS);
    EmitTexturedQuad({0, 0}, {float(UIVirtualSize.x / 64), float(UIVirtualSize.y / 64)}, {-a, -1},
                     {a, 1});
    ImmediateDraw::End();
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
    // Back to opaque white, or the dim grey would tint whatever is drawn next without a colour of
    // its own.
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void DrawMenuSmoke(float dt) {
    Texturehandler* textures = Texturehandler::Get();
    if (!textures) return;
    const float W = ScreenW(), H = ScreenH();
    // The two bands match the portraits placed by FrontMenu::AddDecoration, 0.8 H wide and centred
    // on 0.15 W and 0.85 W. At 1000 x 500 they span -50 to 350 and 650 to 1050. Change both places
    // together.
    const float b = 0.8f * H;
    const float left = 0.15f * W - b / 2, right = 0.85f * W + b / 2;
    // Depth testing off for the wisps, restored to what it was afterwards.
    Device* device = ImmediateDraw::GetDevice();
    const uint32_t depthFunc = device ? device->GetRenderState(RenderState::ZFunc) : 0;
    ImmediateDraw::Disable(IM_DEPTH_TEST);
    SetTextureClamp(true);
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, textures->LoadCached("Particles/Smoke.BMP"));
    ImmediateDraw::Begin(IM_QUADS);
    for (SmokeParticle& s : Smoke()) {
        s.age += 0.03f * dt;
        // Wisps in the left half turn one way and those in the right half the other, so the two
        // sides mirror each other.
        s.angle += (s.x < W / 2 ? 0.1f : -0.1f) * dt;
        const bool first = s.y < -10000.0f;
        if (first || s.age > 1.0f) {
            // The first spawn keeps its random age, so the wisps do not all fade in together. A
            // later spawn starts at age 0, where alpha is 0, so the jump to a new place does not
            // show.
            if (!first) s.age = 0.0f;
            s.y = (first ? 0.6f + 0.8f * Cosmetic01() : 0.75f + 0.3f * Cosmetic01()) * H;
            const float r1 = Cosmetic01(), r2 = Cosmetic01();
            // The difference of two draws gathers the wisps around the middle of the band, and
            // dividing by size keeps large ones closer to it: size 1.2 strays at most 0.25 b from
            // the middle, size 0.3 up to a whole b.
            const float k = ((0.6f * r1 - 0.6f * r2) / (2.0f * s.size) + 0.5f) * b;
            s.x = CosmeticRand() % 2 == 0 ? right - k : left + k;
        }
        s.y -= H * dt / 50.0f;
        // Height as a fraction: 0 from y = H - 100 downwards, 1 at y = -100. Squared below, it
        // thins a wisp slowly at first and faster near the top.
        const float rise = 1.0f - std::clamp((s.y + 100.0f) / H, 0.0f, 1.0f);
        const float f = 1.0f - rise * rise;
        // The age term is 0 at birth and death and 1 halfway, so a wisp fades in and out. At age
        // 0.5 and f = 0.75 alpha is 0.75 * 0.6 = 0.45; 0.6 is the ceiling.
        const float alpha = std::clamp(4.0f * s.age * (1.0f - s.age) * f, 0.0f, 1.0f) * 0.6f;
        ImmediateDraw::Colour4(0xC5 / 255.0f, 0xBB / 255.0f, 0x91 / 255.0f, alpha);
        const float a = s.size * H / 10.0f;
        const float c = std::cos(s.angle) * a, sn = std::sin(s.angle) * a;
        // The corners (-a, -a), (-a, a), (a, a), (a, -a) turned by the angle about the centre.
        Vertex(s.x - c + sn, s.y - sn - c, 0, 0);
        Vertex(s.x - c - sn, s.y - sn + c, 0, 1);
        Vertex(s.x + c - sn, s.y + sn + c, 1, 1);
        Vertex(s.x + c + sn, s.y + sn - c, 1, 0);
    }
    ImmediateDraw::End();
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
    SetTextureClamp(false);
    if (device) device->SetRenderState(RenderState::ZFunc, depthFunc);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}
