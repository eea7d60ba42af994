#pragma once
// The framework's small dialog kit: modal dialogs of statics, buttons, check boxes, radio buttons,
// sliders and combo boxes, laid out in dialog pixels, driven by window events and keyboard focus
// (Tab and the arrow keys), reporting changes through one event callback with the control's id.
//
// The kit knows nothing of the game: it draws through a DialogPainter the program supplies (fills,
// frames and text in back-buffer pixels), and it takes SDL events in window pixels.
//
//   CDialog dialog;
//   dialog.SetCallback([](int event, int id, CDialog& d) { ... });
//   dialog.AddButton(1, "OK", 230, 392, 73, 31);
//   ...
//   if (dialog.MsgProc(event)) ...   // taken
//   dialog.OnRender(painter, elapsed);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

// The key symbol of a key press (not a repeat), 0 for any other event; the constants callers
// compare it with are SDL's key symbols.
int KeyPressSymbol(const SDL_Event& event);
inline constexpr int kDialogKeyF2 = 0x4000003B;

// Where the dialogs draw. Rectangles are back-buffer pixels, origin top-left.
class DialogPainter {
public:
    virtual ~DialogPainter() = default;
    virtual void Fill(float x, float y, float w, float h, uint32_t argb) = 0;
    // Text in one of the dialog's fonts; align 0 left, 1 centred, 2 right; vertically centred.
    virtual void Text(int font, const std::string& text, float x, float y, float w, float h,
                      uint32_t argb, int align) = 0;
    // The width a text takes in a font.
    virtual float TextWidth(int font, const std::string& text) = 0;
};

struct DialogFont {
    std::string face;
    int height = 15;
    int weight = 400;
};

enum class ControlType { Static, Button, CheckBox, RadioButton, Slider, ComboBox };

// Events a control reports.
enum DialogEvent {
    EVENT_BUTTON_CLICKED = 0x101,
    EVENT_COMBOBOX_SELECTION_CHANGED = 0x201,
    EVENT_RADIOBUTTON_CHANGED = 0x301,
    EVENT_CHECKBOX_CHANGED = 0x401,
    EVENT_SLIDER_VALUE_CHANGED = 0x501,
};

struct ComboItem {
    std::string text;
    intptr_t data = 0;
};

struct DialogControl {
    int id = -1;
    ControlType type = ControlType::Static;
    std::string text;
    float x = 0, y = 0, w = 0, h = 0; // dialog pixels
    bool enabled = true;
    bool visible = true;
    bool isDefault = false;
    int font = 0;
    // Check boxes and radio buttons.
    bool checked = false;
    int group = 0;
    // Sliders.
    int minValue = 0, maxValue = 100, value = 50;
    // Combo boxes.
    std::vector<ComboItem> items;
    int selected = -1;
    float dropHeight = 100;
    bool open = false;
    int highlighted = -1;
    int scroll = 0;

    bool CanFocus() const { return visible && enabled && type != ControlType::Static; }
};

class CDialog {
public:
    using Callback = std::function<void(int event, int controlId, CDialog& dialog)>;

    void SetCallback(Callback callback) { m_callback = std::move(callback); }
    void SetFont(int index, DialogFont font);
    const DialogFont& Font(int index) const;
    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    void EnableKeyboardInput(bool on) { m_keyboard = on; }
    void SetLocation(float x, float y) {
        m_x = x;
        m_y = y;
    }
    void SetSize(float w, float h) {
        m_w = w;
        m_h = h;
    }
    float X() const { return m_x; }
    float Y() const { return m_y; }

    DialogControl& AddStatic(int id, std::string text, float x, float y, float w, float h);
    DialogControl& AddButton(int id, std::string text, float x, float y, float w, float h,
                             bool isDefault = false);
    DialogControl& AddCheckBox(int id, std::string text, float x, float y, float w, float h,
                               bool checked = false);
    DialogControl& AddRadioButton(int id, int group, std::string text, float x, float y, float w,
                                  float h, bool checked = false);
    DialogControl& AddSlider(int id, float x, float y, float w, float h, int min, int max,
                             int value);
    DialogControl& AddComboBox(int id, float x, float y, float w, float h);

    DialogControl* Control(int id);
    const std::vector<DialogControl>& Controls() const { return m_controls; }

    // Values; setters never report an event.
    void SetEnabled(int id, bool enabled);
    bool IsEnabled(int id);
    void SetChecked(int id, bool checked);
    bool IsChecked(int id);
    void SetSliderValue(int id, int value);
    int SliderValue(int id);
    void SetText(int id, std::string text);
    // Combo boxes: an item whose text is already listed is not added twice.
    void AddItem(int id, std::string text, intptr_t data);
    void RemoveAllItems(int id);
    bool ContainsItem(int id, const std::string& text);
    void SelectItemByData(int id, intptr_t data);
    void SelectItemByIndex(int id, int index);
    // The selected item's data, 0 when none.
    intptr_t SelectedData(int id);
    int SelectedIndex(int id);

    // A window event; true when the dialog took it (an open dialog takes every event of input).
    bool MsgProc(const SDL_Event& event);
    // Keys and pointer in back-buffer pixels, for callers that have them already.
    bool KeyDown(int sdlKey, bool shift);
    void MouseMove(float x, float y);
    void MouseDown(float x, float y);
    void MouseUp(float x, float y);
    void MouseWheel(int notches);

    // Draws the caption bar and the controls, the focused control last. No background panel.
    void OnRender(DialogPainter& painter, float elapsedSeconds);

    int FocusedId() const;
    void FocusControl(int id);
    void ClearFocus();

private:
    DialogControl& Add(int id, ControlType type, std::string text, float x, float y, float w,
                       float h);
    DialogControl* At(float x, float y);
    void Notify(int event, DialogControl& control);
    void MoveFocus(int step);
    void Activate(DialogControl& control);
    void SelectRadio(DialogControl& control, bool notify);
    void SetSliderFromX(DialogControl& control, float x);
    void ChooseComboItem(DialogControl& control, int index);
    void DrawControl(DialogPainter& painter, const DialogControl& control, bool focused);
    // Row rectangle of a drop-down list item.
    bool DropRow(const DialogControl& control, float x, float y, int* row) const;
    int VisibleRows(const DialogControl& control) const;

    std::vector<DialogControl> m_controls;
    DialogFont m_fonts[2];
    Callback m_callback;
    std::string m_caption;
    bool m_keyboard = false;
    float m_x = 0, m_y = 0, m_w = 640, m_h = 480;
    int m_focus = -1;   // index into m_controls
    int m_pressed = -1; // the control that took the press
    float m_pointerX = 0, m_pointerY = 0;
    bool m_dragging = false;
};
