/*
 * Turns pointer events into widget calls, commands and sounds, and runs the frame of the widget
 * tree. The press, release and move handlers look up the widget under the pointer and also inform
 * the map handler; Update then frees closed widgets, plays the requested sound and renews the
 * hover item. BeginFrame and Draw rebuild the links and areas that later input reads. The root
 * pointer, hover items and command observer are shared by the whole file, so the free functions
 * work without being handed a UIRoot.
 */
#include "ui/ui_root.h"

#include "render/font.h"
#include "render/screen_text.h"
#include "shell/input.h"
#include "sound/sound_bank.h"
#include "ui/hud.h"
#include "ui/pointer_state.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {
UIRoot* g_uiRoot = nullptr;
HoverItem g_hoverItem;
HoverItem g_previousHoverItem;
std::function<void(UICommand, int)> g_commandObserver;

} // namespace

float UIFontHeight = kUiTextPixels;

UIRoot::UIRoot() : m_root(new UIRect()) { g_uiRoot = this; }

UIRoot::~UIRoot() { Destroy(); }

void UIRoot::Destroy() {
    if (g_uiRoot == this) g_uiRoot = nullptr;
    // The font holds a plain pointer into this object, so it must be cut before the object goes;
    // the comparison spares a list that belongs to another root.
    if (Font::Hotspots == &m_hotspots) Font::Hotspots = nullptr;
    m_pressed = nullptr;
    // With the global already null, the widget destructors skip their call to Forget. A second
    // Destroy, as from the destructor, deletes null and does nothing.
    delete m_root;
    m_root = nullptr;
    FlushClosedWidgets();
}

UIRect* UIRoot::FindAt(float x, float y) const {
    UIRect* found = nullptr;
    if (m_root) m_root->HitTest({x, y}, {0, 0}, found);
    return found;
}

void UIRoot::OnMouseDown(int button, int x, int y) {
    // A press that finds no widget leaves the remembered one unchanged; the release is what clears
    // it.
    if (UIRect* w = UIHidden ? nullptr : FindAt(float(x), float(y))) m_pressed = w;
    if (m_map) m_map->MouseDrag(MapPointerHandler::Press, button, x, y);
}

void UIRoot::OnMouseUp(int button, int x, int y) {
    UIRect* pressed = m_pressed;
    RequestUISound(SoundId(pressed ? pressed->GetClickSound() : SOUND_PRESS));
    // Forgotten before anything is delivered: the command may delete the widget.
    m_pressed = nullptr;

    // Other buttons fall through to the widgets even over a link. The early return also keeps this
    // release from the map handler.
    if (const UICommand link = m_hotspots.HoveredLink(); !link.IsNone() && button == 1) {
        SendUICommand(link, 1);
        return;
    }

    UIRect* w = UIHidden ? nullptr : FindAt(float(x), float(y));
    if (!w) {
        if (m_map) m_map->OnMapClick(button);
    } else {
        // Only a release on the widget that took the press acts; a drag that ends over a
        // widget (a middle-button camera drag, a press on another button) does not.
        if (w == pressed) w->OnMouseButton(button);
        // The branch above has already passed on a right release over no widget, so the map gets
        // one click either way.
        if (button == 4 && m_map) m_map->OnMapClick(4);
    }
    if (m_map) m_map->MouseDrag(MapPointerHandler::Release, button, x, y);
}

void UIRoot::OnMouseMove(int x, int y) {
    MousePosition = {x, y};
    PointerOverUI = m_root && m_root->UpdateHovered({float(x), float(y)}, {0, 0});
    if (m_map) m_map->MouseDrag(MapPointerHandler::Move, 0, x, y);
}

void UIRoot::Update() {
    // The input of the frame has been dispatched: widgets closed by it can go.
    FlushClosedWidgets();
    const int speed = GetGameSpeed();
    // A speed change sounds only when nothing else asked for a sound. Going from speed 2 to 1
    // requests the down sound; the first update has no earlier speed to compare with.
    if (RequestedUISound() == -1 && m_lastSpeed != -1) {
        if (speed < m_lastSpeed) RequestUISound(SOUND_SPEED_DOWN);
        if (speed > m_lastSpeed) RequestUISound(SOUND_SPEED_UP);
    }
    m_lastSpeed = speed;

    if (RequestedUISound() != -1) {
        PlaySound(RequestedUISound(), true);
        CancelUISound();
    }

    // The old item is saved before the reset, and dispatch then fills the new one. Resting on the
    // same item compares equal and stays silent, but leaving it for a frame makes it sound again.
    g_previousHoverItem = g_hoverItem;
    g_hoverItem = {};
    DispatchHover(MousePosition.x, MousePosition.y);
    if (g_hoverItem.source != HOVER_NONE && !(g_hoverItem == g_previousHoverItem)) {
        // The toggle starts at 0, so the first change plays 2, the next 1.
        m_hoverToggle = (m_hoverToggle + 1) % 2;
        PlaySound(m_hoverToggle + 1, false);
    }
}

void UIRoot::DispatchHover(int x, int y) {
    if (const UICommand link = m_hotspots.HoveredLink(); !link.IsNone()) {
        SetHoverItem(HOVER_LINK, link);
        return;
    }
    UIRect* w = UIHidden ? nullptr : FindAt(float(x), float(y));
    if (!w) {
        if (m_map) m_map->UpdateHoverInfo();
    } else {
        w->OnHover();
    }
}

void UIRoot::BeginFrame() {
    const FloatPair p = PixelsToUnits({float(MousePosition.x), float(MousePosition.y)});
    m_hotspots.Clear(p.x, p.y);
    Font::Hotspots = &m_hotspots;
}

void UIRoot::Draw() {
    if (m_root) m_root->DrawTree({0, 0});
    // Drawing can close widgets too, such as list rows being rebuilt; here the tree walk has
    // returned, so they can be freed.
    FlushClosedWidgets();
    if (HUD* hud = GetHUD())
        for (const TooltipSubject& area : m_hotspots.HoveredAreas())
            hud->tooltip.SetSubject(area.kind, area.value);
}

void UIRoot::Forget(const UIRect* widget) {
    if (m_pressed == widget) m_pressed = nullptr;
}

void UIRoot::PlaySound(int id, bool restart) {
    if (m_sound) {
        m_sound(id, restart);
        return;
    }
    if (CSoundBank* bank = GetSoundBank()) bank->PlayEffect(SoundId(id), restart);
}

UIRoot* GetUIRoot() { return g_uiRoot; }

void SetHoverItem(HoverSource source, int32_t id, int32_t value) {
    // Returning early leaves the item Update has just cleared, so such a link makes no hover
    // sound.
    if (id == CMD_GOAL_GROUP)
        if (const HUD* hud = GetHUD(); hud && hud->IsPanelOpen()) return;
    g_hoverItem = {source, id, value};
}

HoverItem CurrentHoverItem() { return g_hoverItem; }
HoverItem PreviousHoverItem() { return g_previousHoverItem; }

void SendUICommand(UICommand command, int button) {
    // The observer runs before the game acts, and sees the command even when there is no game.
    if (g_commandObserver) g_commandObserver(command, button);
    if (Game* game = GetGame()) game->HandleCommand(command, button);
}

void SetUICommandObserver(std::function<void(UICommand, int)> observer) {
    g_commandObserver = std::move(observer);
}

void ResetUIRootState() {
    CancelUISound();
    g_hoverItem = {};
    g_previousHoverItem = {};
    g_commandObserver = nullptr;
}
