/*
 * Runs a dialog of simple controls, kept in one list, from SDL events and draws it through a
 * painter. MsgProc hands each event to a mouse or key handler, which finds the control by position
 * or focus, changes its state and reports through Notify to the one callback. The public setters
 * change the same state without notifying, so a callback can call them without triggering itself.
 * Focus and press are indices into the list, so the order of adding fixes both the tab order and
 * the stacking. Control positions are relative to the dialog's corner: MouseMove subtracts it from
 * the pointer and DrawControl adds it back.
 */
#include "platform/app/dialog_kit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
// The dialogs' palette: sand text on dark brown, a brass edge, a warm highlight.
constexpr uint32_t kText = 0xFFF0E2C4;
constexpr uint32_t kTextDisabled = 0xFF8A7F70;
// Colours are ARGB with alpha in the top byte: the box fills carry 0xD8, 216 of 255, while text
// and edges are fully opaque.
constexpr uint32_t kBox = 0xD8302418;
constexpr uint32_t kBoxHover = 0xE04A3824;
constexpr uint32_t kButton = 0xE0684A2A;
constexpr uint32_t kButtonPressed = 0xF0886038;
constexpr uint32_t kEdge = 0xFFB08A4E;
constexpr uint32_t kEdgeDefault = 0xFFE8C070;
constexpr uint32_t kFocus = 0xFFFFD878;
constexpr uint32_t kMark = 0xFFF2C060;
constexpr uint32_t kCaption = 0xE0583C20;
// VisibleRows, DropRow and DrawControl all use this height; a different value in one of them would
// make clicks land on another row than the one drawn.
constexpr float kRowHeight = 21.0f;

// The four bars lie inside the rectangle and overlap at the corners. That does not show because
// the edge colours passed in are opaque.
void Frame(DialogPainter& p, float x, float y, float w, float h, uint32_t argb, float t = 1.0f) {
    p.Fill(x, y, w, t, argb);
    p.Fill(x, y + h - t, w, t, argb);
    p.Fill(x, y, t, h, argb);
    p.Fill(x + w - t, y, t, h, argb);
}

// Takes dialog coordinates. The right and bottom edges are excluded, so two controls that touch
// never both claim a point: x 10 with width 20 covers 10 up to but not including 30.
bool Inside(const DialogControl& c, float x, float y) {
    return x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
}
} // namespace

// Stops the build if the kit's own key constant ever differs from SDL's.
static_assert(kDialogKeyF2 == SDLK_F2);

// Auto-repeat counts as no press, so holding a key yields its symbol once. The type is tested
// first because SDL_Event is a union and the key fields mean something only for key events.
int KeyPressSymbol(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && !event.key.repeat ? event.key.keysym.sym : 0;
}

// There are two font slots; another index is ignored here, while Font answers it with slot 0.
void CDialog::SetFont(int index, DialogFont font) {
    if (index >= 0 && index < 2) m_fonts[index] = std::move(font);
}

const DialogFont& CDialog::Font(int index) const { return m_fonts[index == 1 ? 1 : 0]; }

// The reference points into the control list, and a later Add may move the list's storage, so
// finish setting up one control before adding the next.
DialogControl& CDialog::Add(int id, ControlType type, std::string text, float x, float y, float w,
                            float h) {
    DialogControl c;
    c.id = id;
    c.type = type;
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    m_controls.push_back(std::move(c));
    return m_controls.back();
}

DialogControl& CDialog::AddStatic(int id, std::string text, float x, float y, float w, float h) {
    return Add(id, ControlType::Static, std::move(text), x, y, w, h);
}

DialogControl& CDialog::AddButton(int id, std::string text, float x, float y, float w, float h,
                                  bool isDefault) {
    DialogControl& c = Add(id, ControlType::Button, std::move(text), x, y, w, h);
    c.isDefault = isDefault;
    return c;
}

DialogControl& CDialog::AddCheckBox(int id, std::string text, float x, float y, float w, float h,
                                    bool checked) {
    DialogControl& c = Add(id, ControlType::CheckBox, std::move(text), x, y, w, h);
    c.checked = checked;
    return c;
}

DialogControl& CDialog::AddRadioButton(int id, int group, std::string text, float x, float y,
                                       float w, float h, bool checked) {
    DialogControl& c = Add(id, ControlType::RadioButton, std::move(text), x, y, w, h);
    c.group = group;
    c.checked = checked;
    return c;
}

// The start value is clamped, which needs min <= max: 120 in a range of 0 to 100 becomes 100.
DialogControl& CDialog::AddSlider(int id, float x, float y, float w, float h, int min, int max,
                                  int value) {
    DialogControl& c = Add(id, ControlType::Slider, {}, x, y, w, h);
    c.minValue = min;
    c.maxValue = max;
    c.value = std::clamp(value, min, max);
    return c;
}

DialogControl& CDialog::AddComboBox(int id, float x, float y, float w, float h) {
    return Add(id, ControlType::ComboBox, {}, x, y, w, h);
}

// Linear search; with duplicate ids the first control added wins. The accessors below quietly do
// nothing, or return a neutral value, when the id is unknown.
DialogControl* CDialog::Control(int id) {
    for (DialogControl& c : m_controls)
        if (c.id == id) return &c;
    return nullptr;
}

void CDialog::SetEnabled(int id, bool enabled) {
    if (DialogControl* c = Control(id)) {
        c->enabled = enabled;
        // An open list takes clicks and keys ahead of everything else, so a disabled control must
        // not keep one open.
        if (!enabled) c->open = false;
    }
}

bool CDialog::IsEnabled(int id) {
    const DialogControl* c = Control(id);
    return c && c->enabled;
}

void CDialog::SetChecked(int id, bool checked) {
    DialogControl* c = Control(id);
    if (!c) return;
    // Checking a radio button has to clear the rest of its group, so it goes through SelectRadio,
    // told not to notify. Unchecking one touches only that button and can leave the group with
    // none checked.
    if (c->type == ControlType::RadioButton && checked)
        SelectRadio(*c, false);
    else
        c->checked = checked;
}

bool CDialog::IsChecked(int id) {
    const DialogControl* c = Control(id);
    return c && c->checked;
}

void CDialog::SetSliderValue(int id, int value) {
    if (DialogControl* c = Control(id)) c->value = std::clamp(value, c->minValue, c->maxValue);
}

int CDialog::SliderValue(int id) {
    const DialogControl* c = Control(id);
    return c ? c->value : 0;
}

void CDialog::SetText(int id, std::string text) {
    if (DialogControl* c = Control(id)) c->text = std::move(text);
}

// Items are unique by text: a second one with the same text is dropped along with its data. The
// first item added becomes the selection, so a filled list has one without any callback.
void CDialog::AddItem(int id, std::string text, intptr_t data) {
    DialogControl* c = Control(id);
    if (!c || ContainsItem(id, text)) return;
    c->items.push_back({std::move(text), data});
    if (c->selected < 0) c->selected = 0;
}

void CDialog::RemoveAllItems(int id) {
    if (DialogControl* c = Control(id)) {
        c->items.clear();
        // With -1 here the next AddItem selects its item again; an old index could point past the
        // refilled list.
        c->selected = -1;
        c->highlighted = -1;
        c->scroll = 0;
        c->open = false;
    }
}

bool CDialog::ContainsItem(int id, const std::string& text) {
    const DialogControl* c = Control(id);
    if (!c) return false;
    return std::any_of(c->items.begin(), c->items.end(),
                       [&](const ComboItem& item) { return item.text == text; });
}

// Takes the first item with this data and keeps the current selection when none matches.
void CDialog::SelectItemByData(int id, intptr_t data) {
    DialogControl* c = Control(id);
    if (!c) return;
    for (size_t i = 0; i < c->items.size(); ++i)
        if (c->items[i].data == data) {
            c->selected = int(i);
            return;
        }
}

void CDialog::SelectItemByIndex(int id, int index) {
    DialogControl* c = Control(id);
    if (c && index >= 0 && index < int(c->items.size())) c->selected = index;
}

// 0 also stands for no selection, so a list that stores 0 as data needs SelectedIndex to tell the
// two apart.
intptr_t CDialog::SelectedData(int id) {
    const DialogControl* c = Control(id);
    if (!c || c->selected < 0 || c->selected >= int(c->items.size())) return 0;
    return c->items[size_t(c->selected)].data;
}

int CDialog::SelectedIndex(int id) {
    const DialogControl* c = Control(id);
    return c ? c->selected : -1;
}

int CDialog::FocusedId() const {
    return m_focus >= 0 && m_focus < int(m_controls.size()) ? m_controls[size_t(m_focus)].id : -1;
}

// A control that is unable to take focus leaves the focus where it was.
void CDialog::FocusControl(int id) {
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].id == id && m_controls[i].CanFocus()) m_focus = int(i);
}

// Drops all input in progress: open lists close, and a button held down or a slider being dragged
// is forgotten, so the later release does nothing.
void CDialog::ClearFocus() {
    for (DialogControl& c : m_controls) c.open = false;
    m_focus = -1;
    m_pressed = -1;
    m_dragging = false;
}

void CDialog::Notify(int event, DialogControl& control) {
    // The callback may rebuild lists or close the dialog; it gets the id, not the control.
    const int id = control.id;
    if (m_callback) m_callback(event, id, *this);
}

// Disabled controls are still found and so shield whatever lies beneath them; the caller checks
// CanFocus.
DialogControl* CDialog::At(float x, float y) {
    // The last control added lies on top.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (it->visible && Inside(*it, x, y)) return &*it;
    return nullptr;
}

// Walks the list in steps of +1 or -1, wraps at the ends and skips controls that cannot take
// focus. After at most n tries it gives up and leaves the focus unchanged.
void CDialog::MoveFocus(int step) {
    const int n = int(m_controls.size());
    if (n == 0) return;
    // Without a focus the walk starts just outside the list, so the first step lands on an end:
    // with n = 5, forward gives (-1 + 1 + 5) % 5 = 0 and backward (5 - 1 + 5) % 5 = 4.
    int i = m_focus < 0 ? (step > 0 ? -1 : n) : m_focus;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from going negative when stepping back from index 0.
        i = (i + step + n) % n;
        if (m_controls[size_t(i)].CanFocus()) {
            m_focus = i;
            return;
        }
    }
}

void CDialog::SelectRadio(DialogControl& control, bool notify) {
    // Read before the loop, which clears this control along with its group. Choosing the button
    // that is already checked therefore sends no event.
    const bool changed = !control.checked;
    for (DialogControl& c : m_controls)
        if (c.type == ControlType::RadioButton && c.group == control.group) c.checked = false;
    control.checked = true;
    if (notify && changed) Notify(EVENT_RADIOBUTTON_CHANGED, control);
}

// The common path for a click and for Enter or Space. State changes before Notify, so the callback
// reads the new value.
void CDialog::Activate(DialogControl& control) {
    if (!control.CanFocus()) return;
    switch (control.type) {
        case ControlType::Button: Notify(EVENT_BUTTON_CLICKED, control); break;
        case ControlType::CheckBox:
            control.checked = !control.checked;
            Notify(EVENT_CHECKBOX_CHANGED, control);
            break;
        case ControlType::RadioButton: SelectRadio(control, true); break;
        case ControlType::ComboBox:
            // Toggles the list, but an empty one never opens. The highlight starts on the current
            // selection.
            control.open = !control.open && !control.items.empty();
            control.highlighted = control.selected;
            break;
        default: break;
    }
}

// Maps a dialog x to a value, rounding to the nearest: on a slider 200 wide from 0 to 100, 50 from
// its left edge gives 0.25 and so 25. Positions beyond the ends clamp to the limits, and a zero
// width gives the minimum.
void CDialog::SetSliderFromX(DialogControl& c, float x) {
    const float t = c.w > 0 ? std::clamp((x - c.x) / c.w, 0.0f, 1.0f) : 0.0f;
    const int value = c.minValue + int(std::lround(t * float(c.maxValue - c.minValue)));
    // Pointer moves arrive far more often than the value changes; only a real change is reported.
    if (value == c.value) return;
    c.value = value;
    Notify(EVENT_SLIDER_VALUE_CHANGED, c);
}

void CDialog::ChooseComboItem(DialogControl& c, int index) {
    // Closed before the notification, so the callback never sees the list still open. Picking the
    // current item again just closes it.
    c.open = false;
    if (index < 0 || index >= int(c.items.size()) || index == c.selected) return;
    c.selected = index;
    Notify(EVENT_COMBOBOX_SELECTION_CHANGED, c);
}

// Whole rows that fit the drop height, at least one, but no more than there are items: a height of
// 100 fits int(100 / 21) = 4 rows, and with three items it is 3.
int CDialog::VisibleRows(const DialogControl& c) const {
    const int fit = std::max(1, int(c.dropHeight / kRowHeight));
    return std::min(fit, int(c.items.size()));
}

// Finds the item under a point of the open list, which hangs directly below the box. For a box at
// y 10 and 20 high, y 75 is int(45 / 21) = 2 rows down; scrolled by 3, that is item 5. Outside the
// list, row is left untouched.
bool CDialog::DropRow(const DialogControl& c, float x, float y, int* row) const {
    const float top = c.y + c.h;
    if (x < c.x || x >= c.x + c.w || y < top || y >= top + float(VisibleRows(c)) * kRowHeight)
        return false;
    *row = c.scroll + int((y - top) / kRowHeight);
    return *row < int(c.items.size());
}

// True means the dialog consumed the event. Mouse, key and text events all count as consumed, even
// when they hit no control or KeyDown had no use for the key.
bool CDialog::MsgProc(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: MouseMove(float(event.motion.x), float(event.motion.y)); return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                MouseDown(float(event.button.x), float(event.button.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                MouseUp(float(event.button.x), float(event.button.y));
            return true;
        case SDL_MOUSEWHEEL: MouseWheel(event.wheel.y); return true;
        case SDL_KEYDOWN:
            KeyDown(event.key.keysym.sym, (event.key.keysym.mod & KMOD_SHIFT) != 0);
            return true;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: return true;
        default: return false;
    }
}

bool CDialog::KeyDown(int key, bool shift) {
    if (!m_keyboard) return false;
    DialogControl* focused = m_focus >= 0 ? &m_controls[size_t(m_focus)] : nullptr;
    // An open list takes every key, so Tab or the arrows cannot move the focus away while it is
    // showing.
    if (focused && focused->type == ControlType::ComboBox && focused->open) {
        const int last = int(focused->items.size()) - 1;
        if (key == SDLK_UP)
            focused->highlighted = std::max(0, focused->highlighted - 1);
        else if (key == SDLK_DOWN)
            focused->highlighted = std::min(last, focused->highlighted + 1);
        else if (key == SDLK_RETURN || key == SDLK_SPACE || key == SDLK_KP_ENTER)
            ChooseComboItem(*focused, focused->highlighted);
        else if (key == SDLK_ESCAPE)
            focused->open = false;
        // Keep the highlighted row in the list's window.
        if (focused->open) {
            const int rows = VisibleRows(*focused);
            // With 4 rows showing, a highlight on 6 allows a scroll of 3 to 6, so 0 becomes 3 and
            // item 6 is the bottom row. Moving up to 2 from a scroll of 3 allows at most 2, which
            // puts it at the top.
            focused->scroll = std::clamp(focused->scroll, focused->highlighted - rows + 1,
                                         std::max(0, focused->highlighted));
        }
        return true;
    }
    switch (key) {
        case SDLK_TAB: MoveFocus(shift ? -1 : 1); return true;
        case SDLK_LEFT:
        case SDLK_RIGHT:
            if (focused && focused->type == ControlType::Slider) {
                // A twentieth of the range per press, at least 1: a range of 100 moves by 5, while
                // a range of 10 would give 0 and moves by 1 instead.
                const int step = std::max(1, (focused->maxValue - focused->minValue) / 20);
                const int value = std::clamp(focused->value + (key == SDLK_LEFT ? -step : step),
                                             focused->minValue, focused->maxValue);
                if (value != focused->value) {
                    focused->value = value;
                    Notify(EVENT_SLIDER_VALUE_CHANGED, *focused);
                }
                // A focused slider keeps left and right even at its limit; only other controls let
                // them move the focus.
                return true;
            }
            MoveFocus(key == SDLK_LEFT ? -1 : 1);
            return true;
        case SDLK_UP: MoveFocus(-1); return true;
        case SDLK_DOWN: MoveFocus(1); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            if (focused) Activate(*focused);
            return true;
        default: return false;
    }
}

void CDialog::MouseMove(float x, float y) {
    m_pointerX = x - m_x;
    m_pointerY = y - m_y;
    // A drag follows the pointer even when it leaves the slider's box, until the button is
    // released.
    if (m_dragging && m_pressed >= 0) SetSliderFromX(m_controls[size_t(m_pressed)], m_pointerX);
    for (DialogControl& c : m_controls) {
        int row = 0;
        // Off the rows the last highlight stays, so the keyboard can carry on from it.
        if (c.open && DropRow(c, m_pointerX, m_pointerY, &row)) c.highlighted = row;
    }
}

void CDialog::MouseDown(float x, float y) {
    // Brings the pointer up to date in dialog coordinates first; the rest of the method reads it
    // from there.
    MouseMove(x, y);
    const float lx = m_pointerX, ly = m_pointerY;
    // An open list takes the click: a row chooses, anything else closes it.
    for (DialogControl& c : m_controls) {
        if (!c.open) continue;
        int row = 0;
        if (DropRow(c, lx, ly, &row))
            ChooseComboItem(c, row);
        else
            c.open = false;
        // The click ends here. Otherwise a click on the box of an open list would close it and
        // then open it again below.
        return;
    }
    DialogControl* c = At(lx, ly);
    if (!c || !c->CanFocus()) return;
    // The index is the distance from the start of the list's storage, so the control must be an
    // element of the list and not a copy.
    m_focus = int(c - m_controls.data());
    m_pressed = m_focus;
    if (c->type == ControlType::Slider) {
        m_dragging = true;
        SetSliderFromX(*c, lx);
    } else if (c->type == ControlType::ComboBox) {
        // Combo boxes open on the press, and MouseUp leaves them out, since a second Activate on
        // release would close the list again.
        Activate(*c);
    }
}

void CDialog::MouseUp(float x, float y) {
    // Runs while the drag is still on, so a slider takes its final value from the point of
    // release.
    MouseMove(x, y);
    const int pressed = m_pressed;
    m_pressed = -1;
    m_dragging = false;
    // Nothing was pressed here, for example when the press chose a row of an open list.
    if (pressed < 0 || pressed >= int(m_controls.size())) return;
    DialogControl& c = m_controls[size_t(pressed)];
    // A press that slides off its control does nothing when released elsewhere.
    if (!Inside(c, m_pointerX, m_pointerY) || !c.CanFocus()) return;
    if (c.type == ControlType::Button || c.type == ControlType::CheckBox ||
        c.type == ControlType::RadioButton)
        Activate(c);
}

void CDialog::MouseWheel(int notches) {
    for (DialogControl& c : m_controls) {
        if (!c.open) continue;
        const int maxScroll = std::max(0, int(c.items.size()) - VisibleRows(c));
        // Wheel up is positive and moves towards the first item. With 12 items and 4 rows showing,
        // the scroll stays within 0 and 8, so the last page is always full.
        c.scroll = std::clamp(c.scroll - notches, 0, maxScroll);
    }
}

void CDialog::OnRender(DialogPainter& painter, float) {
    if (!m_caption.empty()) {
        // The caption bar sits above the dialog's own top edge, so controls at y 0 start right
        // below it.
        painter.Fill(m_x, m_y - 24, m_w, 24, kCaption);
        painter.Text(0, m_caption, m_x + 8, m_y - 24, m_w - 16, 24, kText, 0);
    }
    // The focused control is drawn last. A combo box gains the focus when it opens, so its list
    // covers the controls beneath it.
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (int(i) != m_focus && m_controls[i].visible) DrawControl(painter, m_controls[i], false);
    if (m_focus >= 0 && m_controls[size_t(m_focus)].visible)
        DrawControl(painter, m_controls[size_t(m_focus)], true);
}

void CDialog::DrawControl(DialogPainter& p, const DialogControl& c, bool focused) {
    const float x = m_x + c.x, y = m_y + c.y;
    const uint32_t text = c.enabled ? kText : kTextDisabled;
    const bool hovered = Inside(c, m_pointerX, m_pointerY) && c.CanFocus();
    switch (c.type) {
        case ControlType::Static: p.Text(c.font, c.text, x, y, c.w, c.h, text, 0); break;
        case ControlType::Button: {
            // A held button looks pressed only while the pointer is on it, matching MouseUp, where
            // a release elsewhere does nothing. The address comparison needs c to be the list's
            // own element.
            const bool pressed = m_pressed >= 0 && &m_controls[size_t(m_pressed)] == &c && hovered;
            p.Fill(x, y, c.w, c.h, pressed ? kButtonPressed : (hovered ? kBoxHover : kButton));
            Frame(p, x, y, c.w, c.h, c.isDefault ? kEdgeDefault : kEdge, c.isDefault ? 2.0f : 1.0f);
            p.Text(c.font, c.text, x, y, c.w, c.h, text, 1);
            break;
        }
        case ControlType::CheckBox:
        case ControlType::RadioButton: {
            // The box is at most 16 and centred in the height: a control 24 high puts it 4 down.
            // The mark is then 10 wide in a check box and 6 in a radio button.
            const float box = std::min(c.h, 16.0f);
            const float by = y + (c.h - box) / 2;
            p.Fill(x, by, box, box, hovered ? kBoxHover : kBox);
            Frame(p, x, by, box, box, kEdge);
            if (c.checked) {
                const float inset = c.type == ControlType::RadioButton ? 5.0f : 3.0f;
                p.Fill(x + inset, by + inset, box - 2 * inset, box - 2 * inset,
                       c.enabled ? kMark : kTextDisabled);
            }
            p.Text(c.font, c.text, x + box + 8, y, c.w - box - 8, c.h, text, 0);
            break;
        }
        case ControlType::Slider: {
            p.Fill(x, y + c.h / 2 - 2, c.w, 4, kBox);
            Frame(p, x, y + c.h / 2 - 2, c.w, 4, kEdge);
            // At least 1, so a slider whose limits are equal does not divide by zero.
            const float range = float(std::max(1, c.maxValue - c.minValue));
            const float t = float(c.value - c.minValue) / range;
            p.Fill(x, y + c.h / 2 - 1, t * c.w, 2, c.enabled ? kMark : kTextDisabled);
            const float thumb = 10.0f;
            // The thumb travels the width less its own, so it stays inside at both ends. At half
            // of a 110 wide slider it starts at 50, and its middle, 55, meets the end of the
            // filled track.
            p.Fill(x + t * (c.w - thumb), y, thumb, c.h, hovered ? kButtonPressed : kButton);
            Frame(p, x + t * (c.w - thumb), y, thumb, c.h, kEdge);
            break;
        }
        case ControlType::ComboBox: {
            p.Fill(x, y, c.w, c.h, hovered ? kBoxHover : kBox);
            Frame(p, x, y, c.w, c.h, kEdge);
            const float arrow = c.h;
            p.Fill(x + c.w - arrow, y, arrow, c.h, kButton);
            Frame(p, x + c.w - arrow, y, arrow, c.h, kEdge);
            // A small downward wedge, three bars narrowing to its point.
            for (int bar = 0; bar < 3; ++bar) {
                // Half widths of 0.24, 0.16 and 0.08 of the arrow button: 4.8, 3.2 and 1.6 on a
                // box 20 high.
                const float half = arrow * (0.24f - 0.08f * float(bar));
                p.Fill(x + c.w - arrow / 2 - half, y + c.h * 0.4f + float(bar) * 2.0f, 2 * half,
                       2.0f, text);
            }
            if (c.selected >= 0 && c.selected < int(c.items.size()))
                p.Text(c.font, c.items[size_t(c.selected)].text, x + 6, y, c.w - arrow - 8, c.h,
                       text, 0);
            if (c.open) {
                const int rows = VisibleRows(c);
                const float top = y + c.h;
                p.Fill(x, top, c.w, float(rows) * kRowHeight, 0xF0281C10);
                Frame(p, x, top, c.w, float(rows) * kRowHeight, kEdge);
                for (int r = 0; r < rows; ++r) {
                    // The same scroll offset as in DropRow, so the row drawn is the row a click
                    // chooses.
                    const int item = c.scroll + r;
                    if (item >= int(c.items.size())) break;
                    const float ry = top + float(r) * kRowHeight;
                    if (item == c.highlighted) p.Fill(x + 1, ry, c.w - 2, kRowHeight, kButton);
                    p.Text(c.font, c.items[size_t(item)].text, x + 6, ry, c.w - 8, kRowHeight,
                           kText, 0);
                }
            }
            break;
        }
    }
    if (focused && c.type != ControlType::Static) Frame(p, x - 2, y - 2, c.w + 4, c.h + 4, kFocus);
}
