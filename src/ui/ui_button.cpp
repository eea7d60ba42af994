/*
 * Draws the buttons and pictures of the HUD and menus, and sends a button's command when it is
 * clicked. At each draw UIButton::DrawButton asks Look for a colour, markup prefix and tooltip,
 * then paints panel, highlight pulse and text in that order, so the later layers lie on top.
 * Nothing of that look is stored, so a change in cash, cursor or speed shows at the next draw. The
 * level and file variants reuse DrawButton and add their marks over it, while the close button and
 * the picture draw on their own.
 */
#include "ui/ui_button.h"

#include <cmath>
#include <numbers>

#include "economy/building_type.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/campaign_profile.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "render/font_face.h"
#include "render/icon_atlas.h"
#include "render/icon_type.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "render/textures.h"
#include "ui/gui_draw.h"
#include "ui/hud.h"
#include "ui/item_ref.h"
#include "ui/ui_root.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/player.h"
#include "world/game_type.h"
#include "world/camp_type.h"

namespace {

float HumanCash() {
    const Player* human = GetPlayer(HUMAN_PLAYER);
    return human ? human->GetCash() : 0.0f;
}

// The HUD's once-a-frame mark: while set, the next " ? " is swallowed and the mark cleared.
bool TakeQuestionMark() {
    // Reading the mark also clears it, so only the first caller after it is set gets false, and
    // asking twice for one button can give two answers. Without a HUD the answer is true.
    HUD* hud = GetHUD();
    if (hud && hud->questionMark) {
        hud->questionMark = false;
        return false;
    }
    return true;
}

// The mask removes the low bit that each channel shifts into the one below it, and alpha is forced
// to opaque: kButtonGold 0xFFEFDF70 becomes 0xFF776F38.
uint32_t Halved(uint32_t colour) { return ((colour >> 1) & 0x7F7F7Fu) | 0xFF000000u; }

void DrawPulse(FloatPair p, FloatPair size) {
    ImmediateDraw::ColourARGB(kButtonGold);
    DrawIcon(ICON_DISC, p, size);
}

} // namespace

// Swings between 0.1 and 0.7 and repeats each time animTime grows by 1; at 0.25 it peaks at 0.4 +
// 0.3 = 0.7.
float PulseScale(double animTime) {
    return float(0.4 + 0.3 * std::sin(2.0 * std::numbers::pi * animTime));
}

UIButton::UIButton(std::string text, GameCommand commandId, int value)
    : UIButton(std::move(text), UICommand{commandId, value}) {}

UIButton::UIButton(std::string text, UICommand c) : label(std::move(text)), command(c) {
    w = 160;
    h = 24;
    hitTestable = true;
}

// The icon's size replaces w and h, so a size set earlier is lost; set a different one after this
// call.
void UIButton::SetIcon(int n) {
    icon = n;
    const FloatPair size = IconSize(n);
    w = size.x;
    h = size.y;
}

ButtonLook UIButton::Look() const {
    ButtonLook look;
    const Game* game = GetGame();
    const int value = command.value;
    switch (command.command) {
        case CMD_ORDER_PLACE_CAMP:
            // Cash is tested first, so a player who is short sees grey even while the order mode
            // is active.
            if (HumanCash() < CAMP_COST)
                look.colour = kButtonGrey;
            else if (game && game->orderMode == ORDER_PLACE_CAMP)
                look.colour = kButtonGold;
            break;
        case CMD_TRADE_GOOD:
            if (value >= 0 && !IsGoodSupplied(value)) {
                look.prefix = AtTag(SYM_UNAVAILABLE);
                look.colour = kButtonGrey;
                look.question = true;
            }
            // Gold overrides the grey of an unsupplied good, but the unavailable mark and the
            // question stay.
            if (game && !game->caravanListShown && value == game->tradeGood)
                look.colour = kButtonGold;
            break;
        case CMD_CARAVAN_LIST:
            if (game && game->caravanListShown) look.colour = kButtonGold;
            break;
        case CMD_SIDE_BAR_PAGE:
            // Integer division puts the pages in pairs: values 6 and 7 both give 3, so either
            // button is gold while the cursor's category is 6 or 7.
            look.colour =
                (game && value / 2 == game->GetCursorCategory() / 2) ? kButtonGold : kButtonFaded;
            break;
        case CMD_TECH_TAB:
            if (const TechTree* tree = GetTechTree(); tree && value == tree->currentTab)
                look.colour = kButtonGold;
            break;
        case CMD_GAME_SPEED:
            if (value == GetGameSpeed()) look.colour = kButtonGold;
            break;
        case CMD_BUILD_CURSOR: {
            // Demolishing leaves before the item lookup, so it gets no cost or availability test
            // and keeps the button's own tooltip.
            if (value == BUILD_CURSOR_DEMOLISH) {
                if (game && game->buildCursor == BUILD_CURSOR_DEMOLISH) look.colour = kButtonGold;
                break;
            }
            const ItemRef item(value);
            const BuildingType* type = item.BuildingTypeRecord();
            if (!type) break;
            look.tooltipKind = TOOLTIP_BUILD_ITEM;
            bool unlocked = false;
            if (IsBuildItemAvailable(value, &unlocked)) {
                if (game && game->buildCursor == value)
                    look.colour = kButtonGold;
                else if (HumanCash() < type->Cost)
                    look.colour = kButtonGrey;
                const Town* town = game ? game->GetCurrentTown() : nullptr;
                // Darkening comes after the choice of gold or grey, so a chosen item whose good
                // has no site in the current town still differs from an unchosen one.
                if (item.GoodA() >= 0 && town && !town->HasResourceSite(item.GoodA()))
                    look.colour = Halved(look.colour);
            } else {
                look.prefix = AtTag(SYM_UNAVAILABLE);
                look.colour = kButtonGrey;
                // An item that is unlocked but unavailable gets the barred tooltip; a locked one
                // gets the locked tooltip and asks for the question.
                look.tooltipKind = unlocked ? TOOLTIP_BUILD_ITEM_BARRED : TOOLTIP_BUILD_ITEM_LOCKED;
                look.question = look.tooltipKind == TOOLTIP_BUILD_ITEM_LOCKED;
            }
            break;
        }
        default: break;
    }
    return look;
}

std::string UIButton::DrawnText(const ButtonLook& look) const {
    std::string text = look.prefix + label;
    // The test of look.question must come first: a button that shows no question then leaves the
    // HUD's mark for one that does.
    if (look.question && TakeQuestionMark()) text += " ? ";
    return text;
}

void UIButton::Draw(FloatPair p) { DrawButton(p, hovered); }

void UIButton::DrawButton(FloatPair p, bool showHover) {
    const ButtonLook look = Look();
    TooltipSubject tip = tooltip;
    // A tooltip from the game state wins over the button's own and carries the command's value.
    if (look.tooltipKind != TOOLTIP_NONE) tip = {look.tooltipKind, command.value};

    if (showHover) {
        if (icon >= 0) {
            ImmediateDraw::ColourARGB(kButtonWhite);
            DrawIcon(ICON_DISC, p, {w, h});
        }
        if (tip.kind != TOOLTIP_NONE)
            if (HUD* hud = GetHUD()) hud->tooltip.SetSubject(tip.kind, tip.value);
    }

    ImmediateDraw::ColourARGB(look.colour);
    if (icon >= 0) {
        // Hover grows the icon by 4 pixels on each side about its centre, so 36 x 36 is drawn as
        // 44 x 44 while w and h stay as they are.
        if (showHover)
            DrawIcon(icon, {p.x - 4, p.y - 4}, {w + 8, h + 8});
        else
            DrawIcon(icon, p, {w, h});
    } else if (!label.empty()) {
        const uint32_t d = look.colour;
        // The panel's alpha is 0x80 whatever the look's alpha is. Gold gives 0x80EFDF70 under the
        // pointer and the halved 0x80776F38 otherwise.
        const uint32_t panelColour =
            showHover ? ((d & 0xFFFFFFu) | 0x80000000u) : (((d >> 1) & 0x7F7F7Fu) | 0x80000000u);
        ImmediateDraw::ColourARGB(panelColour);
        if (panel) DrawPanel(p.x - h / 2, p.y, w + h, h);
        // Each disc outgrows the button by an amount that follows s, and half of that is taken off
        // its position to keep it centred. At s = 0.4 a 160 x 24 page button gets a disc 224 wide
        // that starts 32 to its left. The discs for the camp order and the build items are also
        // shifted left, by 0.1 w and 0.33 w.
        const float s = PulseScale(GetAnimTime());
        if (command.command == CMD_SIDE_BAR_PAGE && IsBuildTabHighlighted(command.value))
            DrawPulse({p.x - s * w / 2, p.y - s * h / 2}, {w + s * w, h + s * h});
        if (command.command == CMD_ORDER_PLACE_CAMP && IsObjectivesButtonHighlighted())
            DrawPulse({p.x - s * h / 2 - 0.1f * w - 40, p.y - s * h / 2},
                      {w + s * h + 80, h + s * h});
        if (command.command == CMD_BUILD_CURSOR) {
            const int type = ItemRef(command.value).BuildingType();
            if (type >= 0 && IsBuildItemHighlighted(type) && IsBuildItemAvailable(command.value))
                DrawPulse({p.x - s * h / 2 - 0.33f * w, p.y - s * h / 2}, {w + s * h, h + s * h});
        }
    }

    // The panel and the pulse have changed the current colour, so it must be set again before the
    // text.
    ImmediateDraw::ColourARGB(look.colour);
    if (icon < 0 && !label.empty()) {
        const float size = UIFontHeight * (largeText ? 2.0f : 1.0f);
        const std::string text = DrawnText(look);
        if (centred)
            DrawCentredTextAtPixel(text, p.x + w / 2, p.y + h / 2 + size / 4, size);
        else
            DrawTextAtPixel("%s", p.x, p.y + h / 2 + 6, size, 100000.0f, text.c_str());
    }
    ImmediateDraw::ColourARGB(kButtonWhite);
}

// A locked building refuses the click here, as Look only changes its appearance. Cash is not
// tested, so an item that is grey for its price still sends its command.
void UIButton::OnMouseButton(int button) {
    if (command.command == CMD_BUILD_CURSOR &&
        IsBuildingLocked(ItemRef(command.value).BuildingType()))
        return;
    SendUICommand(command, button);
}

void UIButton::OnHover() { SetHoverItem(HOVER_WIDGET, command); }

void UILevelButton::Draw(FloatPair p) {
    // Passing false for an inert entry also keeps its tooltip from reaching the HUD.
    DrawButton(p, hovered && command.command != CMD_INERT);
    DrawLevelMarks(p);
}

// The chapter's star and its objectives' percentage, from the campaign profile.
void UILevelButton::DrawLevelMarks(FloatPair p) {
    // An entry with value -1 has no chapter and gets neither star nor percentage.
    if (command.value == -1) return;
    const float size = UIFontHeight * (largeText ? 2.0f : 1.0f);
    const CampaignProfile* profile = GetCampaignProfile();
    // Any non-zero flags give a star: 1 shows the plain mark, 2 or 3 the hard one. A null profile
    // counts as 0.
    if (const int flags = profile ? profile->MissionFlags(command.value) : 0) {
        ImmediateDraw::ColourARGB(kButtonWhite);
        DrawCentredTextAtPixel(AtTag((flags & 2) ? SYM_WON_HARD : SYM_WON), p.x + 15,
                               p.y + h / 2 + 0.3f * size, size);
    }
    if (profile && profile->ObjectivePoints(command.value) != 0)
        DrawRightTextAtPixel(MissionPercentText(command.value), p.x + w - 12, p.y + h / 2 + 6,
                             size);
}

void UILevelButton::OnMouseButton(int button) {
    // The base method would send an inert command too, so the click has to stop before it.
    if (command.command == CMD_INERT || button == 4) return;
    UIButton::OnMouseButton(button);
}

// A save slot has no chapter marks: its value is a slot number, not a chapter.
void UIFileButton::Draw(FloatPair p) {
    DrawButton(p, hovered && command.command != CMD_INERT);
    if (dateLine.empty()) return;
    DrawRightTextAtPixel(dateLine, p.x + w - 16, p.y + h / 2 + UIFontHeight / 4, UIFontHeight);
}

UICloseButton::UICloseButton() : UIButton("", CMD_CLOSE_PANEL, -1) {
    // The base constructor has already set 160 x 24, so this must come after it.
    SetRect(0, 0, 36, 36);
    tooltip = {TOOLTIP_CLOSE_BUTTON, -1};
}

// This bypasses DrawButton, so it has to hand its tooltip to the HUD itself.
void UICloseButton::Draw(FloatPair p) {
    DrawCloseButtonFrame(p, hovered);
    if (hovered)
        if (HUD* hud = GetHUD()) hud->tooltip.SetSubject(tooltip.kind, tooltip.value);
}

void UIImage::Draw(FloatPair p) {
    Texturehandler* textures = Texturehandler::Get();
    if (!textures || imageFile.empty()) return;
    ImmediateDraw::ColourARGB(kButtonWhite);
    ImmediateDraw::Enable(IM_TEXTURE);
    // The picture is looked up by name at each draw, so a changed imageFile takes effect at the
    // next one.
    ImmediateDraw::BindTexture(IM_TEXTURE, textures->LoadCached(imageFile));
    DrawImage(p, {w, h}, {0, 0}, {1, 1});
}
