#pragma once
// The reusable widgets beyond buttons: a vertically scrolling list whose rows are its children, a
// scroll bar bound to such a list, the text widgets, and a scrolling text box that word-wraps a long
// markup text into list rows. Sizes are UI virtual pixels.

#include <cstdint>
#include <string>

#include "core/ui_command.h"
#include "ui/ui_rect.h"

// Rows are the children, laid out every frame: row i sits at y = (i - first) x row height and shows
// while at least half of it lies inside the list. The wheel scrolls a hovered list two rows a notch.
class InterfaceScrollList : public UIRect {
public:
    InterfaceScrollList() = default;
    // Moves the first row by n, kept within 0 .. rows - whole rows shown.
    void Scroll(int n);
    int RowCount() const { return int(Children().size()); }
    // Rows that fit (not rounded), as the scroll bar sizes its thumb.
    float VisibleRows() const { return rowHeight > 0 ? h / rowHeight : 0; }

    int GetClickSound() const override { return -1; }
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "InterfaceScrollList"; }

    int first = 0;
    float rowHeight = 24.0f;
};

// A bar beside a list: the wheel scrolls the list, a left drag moves its thumb.
class InterfaceScrollBar : public UIRect {
public:
    explicit InterfaceScrollBar(InterfaceScrollList* list);
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "InterfaceScrollBar"; }
    InterfaceScrollList* target; // not owned
};

class UIText : public UIRect {
public:
    UIText() = default;
    explicit UIText(std::string t) : text(std::move(t)) {}
    const char* ClassName() const override { return "UIText"; }
    std::string Label() const override { return text; }
    std::string text;
};

// A line of a list: a plain text, or a row with a command drawn on a panel that sends it when
// clicked. The selected row takes the highlight colour.
class InterfaceLeftAlignedText : public UIText {
public:
    InterfaceLeftAlignedText();
    explicit InterfaceLeftAlignedText(std::string t, UICommand c = {});
    void Draw(FloatPair p) override;
    void OnMouseButton(int button) override;
    void OnHover() override;
    const char* ClassName() const override { return "InterfaceLeftAlignedText"; }
    const UICommand* Command() const override { return &command; }

    bool highlighted = false;
    uint32_t highlightColour = 0xFFFFFFFFu; // 0 counts as none
    float scale = 1.0f;                     // of the UI font size
    UICommand command;                      // (0, 0) or a command <= 0: a plain text line

private:
    void DrawCaravanRow(FloatPair p, float size);
};

// White text centred on the widget's own x (not on its middle).
class InterfaceCentreAlignedText : public UIText {
public:
    using UIText::UIText;
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "InterfaceCentreAlignedText"; }
};

// White text from the top-left corner, wrapped to the widget's width, lines a little apart.
class InterfaceCornerAlignedText : public UIText {
public:
    using UIText::UIText;
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "InterfaceCornerAlignedText"; }
};

// A long markup text shown as wrapped lines in a scrolling list.
class InterfaceScrollingText : public InterfaceScrollList {
public:
    InterfaceScrollingText();
    // Rebuilds the rows from the text at the current width (nothing below 1 pixel).
    void Reflow();
    const char* ClassName() const override { return "InterfaceScrollingText"; }
    std::string text;
};
