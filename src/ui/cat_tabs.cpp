/*
 * Draws the strip behind the category tabs and prints the statistics of the current category pair.
 * Both widgets read the HUD and the game afresh on each draw: the side-bar page picks the open
 * column, and the cursor category picks the pair. Neither changes any game state.
 */
#include "ui/cat_tabs.h"

#include "economy/town.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "render/textures.h"
#include "ui/gui_draw.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"

namespace {

constexpr uint32_t kStripColour = 0xAAFFFFFFu;
// The four strip pieces sit side by side in the atlas, centred on column 380 at tab width 38.
constexpr float kStripCentreX = 380.0f, kStripTop = 416.0f;

void BindGui() {
    Texturehandler* textures = Texturehandler::Get();
    ImmediateDraw::Enable(IM_TEXTURE);
    ImmediateDraw::BindTexture(IM_TEXTURE, textures ? textures->gettextureid(TEX_GUI) : -1);
}

void UnbindGui() {
    ImmediateDraw::BindTexture(IM_TEXTURE, -1);
    ImmediateDraw::Disable(IM_TEXTURE);
}

// The category doubles as the index of its tab button among the children, so the buttons must be
// added in category order.
bool TabOffered(const UIRect* tabs, int category) {
    return tabs && category >= 0 && category < int(tabs->Children().size()) &&
           tabs->Children()[size_t(category)]->visible;
}

} // namespace

UICatTabs::UICatTabs(float x, float y, int b)
    : UIRect(x, y, 5.0f * float(b), 2.0f * float(b)), tabWidth(b) {}

// With column 2 open, pieces 0 to 5 show kinds 7, 2, 5, 1, 2 and 3: kinds 5 and 1 form the two
// sides of the open tab.
int UICatTabs::PieceKind(int i, int f) {
    if (i == 0) return f == 0 ? 0 : 7;
    if (i == 5) return f == 4 ? 4 : 3;
    if (i == f + 1) return 1;
    if (i == f) return 5;
    return 2;
}

void UICatTabs::Draw(FloatPair p) {
    const HUD* hud = GetHUD();
    const int f = OpenColumn(hud ? hud->sideBarPage : -1);
    const int b = tabWidth;
    const float bf = float(b), half = float(b / 2);
    BindGui();
    ImmediateDraw::ColourARGB(kStripColour);
    ImmediateDraw::Begin(IM_QUADS);
    for (int i = 0; i < 6; ++i) {
        const int g = PieceKind(i, f);
        // Pieces start half a tab to the left, so five columns need six pieces.
        const float x0 = p.x + float(i * b - b / 2), y0 = p.y - 6;
        // Kinds 4, 5 and 7 reuse atlas columns 0, 1 and 3 mirrored. At width 38, kind 5 spans 399
        // to 437 with its ends swapped.
        float u0 = kStripCentreX - half + float(g % 4) * bf, u1 = u0 + bf;
        if (g == 4 || g == 5 || g == 7) std::swap(u0, u1);
        EmitAtlasQuad(x0, y0, x0 + bf, y0 + 4 * bf, u0, kStripTop, u1, kStripTop + 4 * bf);
    }
    ImmediateDraw::End();
    UnbindGui();
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

std::string CategorySummary::Text() const {
    const Game* game = GetGame();
    const Town* town = game ? game->GetCurrentTown() : nullptr;
    const int c = game ? game->GetCursorCategory() : -1;
    if (!town || c < 0) return {};
    const HUD* hud = GetHUD();
    const UIRect* tabs = hud ? hud->categoryTabs : nullptr;
    // Clearing the lowest bit gives the even member of the pair: categories 6 and 7 both start at
    // 6.
    const int base = c & ~1;
    std::string text;
    for (int category : {base, base + 1})
        if (TabOffered(tabs, category)) text += town->CategoryStatsText(category) + "\n\n";
    return text;
}

void CategorySummary::Draw(FloatPair p) {
    const std::string text = Text();
    if (text.empty()) return;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    DrawTextAtPixel("%s", p.x + 20, p.y + 36, UIFontHeight, w + 512, text.c_str());
}
