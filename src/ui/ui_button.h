#pragma once
// Buttons, pictures and their variants. A button carries a UICommand and sends it, with the mouse
// button code, when a press and release land on it; it has no callback of its own. Its colour
// follows the game state that the command stands for (the chosen speed is gold, a build item the
// player cannot afford is grey, ...), decided again every frame in Draw.

#include <string>

#include "core/ui_command.h"
#include "ui/tooltip_subject.h"
#include "ui/ui_rect.h"

// Button colours (ARGB).
inline constexpr uint32_t kButtonWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kButtonGold = 0xFFEFDF70u;
inline constexpr uint32_t kButtonGrey = 0xFF888888u;
inline constexpr uint32_t kButtonFaded = 0x88FFFFFFu;

// The look a button has this frame, from the game state its command stands for.
struct ButtonLook {
    uint32_t colour = kButtonWhite;
    std::string prefix;                     // markup put before the label (the "unavailable" mark)
    bool question = false;                  // " ? " follows the label in the drawn text
    TooltipKind tooltipKind = TOOLTIP_NONE; // none keeps the button's own tooltip
};

class UIButton : public UIRect {
public:
    UIButton(std::string label, GameCommand command, int value);
    UIButton(std::string label, UICommand command);

    // Draws the icon instead of a panel and label, and takes the icon's size.
    void SetIcon(int n);
    void SetTooltip(TooltipKind kind, int value) { tooltip = {kind, value}; }

    void Draw(FloatPair p) override;
    void OnMouseButton(int button) override;
    void OnHover() override;
    const char* ClassName() const override { return "UIButton"; }
    std::string Label() const override { return label; }
    const UICommand* Command() const override { return &command; }

    // The colour, prefix and tooltip the command's game state gives this frame.
    ButtonLook Look() const;
    // The text drawn this frame: prefix, label and the " ? " mark; the label itself never changes.
    std::string DrawnText(const ButtonLook& look) const;

    std::string label;
    int icon = -1;
    UICommand command;
    TooltipSubject tooltip;
    bool centred = false;
    bool largeText = false;
    bool panel = true;

protected:
    void DrawButton(FloatPair p, bool showHover);
};

// A menu list entry (chapters, save slots): CMD_INERT shows no hover and takes no click; a right
// click does nothing.
class UILevelButton : public UIButton {
public:
    using UIButton::UIButton;
    void Draw(FloatPair p) override;
    void OnMouseButton(int button) override;
    const char* ClassName() const override { return "UILevelButton"; }

protected:
    void DrawLevelMarks(FloatPair p);
};

// A save-slot entry: a level button with the slot's date line at its right.
class UIFileButton : public UILevelButton {
public:
    UIFileButton(std::string label, GameCommand command, int value)
        : UILevelButton(std::move(label), command, value) {}
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UIFileButton"; }
    std::string dateLine;
};

// The close cross of a panel: command 82 (close the panel), 36 x 36 at (0, 0), tooltip (21, -1).
class UICloseButton : public UIButton {
public:
    UICloseButton();
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UICloseButton"; }
};

// A picture file drawn over the whole rectangle through the texture cache; a negative width
// mirrors it left to right.
class UIImage : public UIRect {
public:
    UIImage() = default;
    explicit UIImage(std::string file) : imageFile(std::move(file)) {}
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "UIImage"; }
    std::string Label() const override { return imageFile; }
    std::string imageFile;
};

// The pulse of a highlighted button: s = 0.4 + 0.3 sin(2 pi t) over the animation clock t.
float PulseScale(double animTime);
