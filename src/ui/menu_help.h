#pragma once
// The play guide's viewer on the help page: the topic titles down the left, the chosen topic's
// title and scrolling body on the right, "Back" and "Next" at the bottom. It registers itself with
// the HelpLibrary while it exists and lays itself out whenever the UI size changes.

#include "ui/ui_kit.h"

class UIButton;
struct HelpTopic;

class InterfaceHelp : public UIRect {
public:
    // Registers with the library, builds the children and shows the library's current topic.
    InterfaceHelp();
    ~InterfaceHelp() override;

    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "InterfaceHelp"; }

    // Lays the children out for the UI size W x H.
    void Layout(int width, int height);
    // Moves the highlight from topic row `previous` to the topic, and shows the topic's title and
    // body (a null topic leaves both as they were).
    void Show(int previous, const HelpTopic* topic);
    // The library is going away before this viewer.
    void DetachLibrary() { m_library = false; }

    InterfaceLeftAlignedText* title = nullptr;
    InterfaceScrollingText* body = nullptr;
    InterfaceScrollBar* bodyBar = nullptr;
    UIButton* back = nullptr;
    UIButton* next = nullptr;
    InterfaceScrollList* topics = nullptr;
    InterfaceScrollBar* topicsBar = nullptr;

private:
    int m_width = 0, m_height = 0; // the size the children were laid out for
    bool m_library = false;        // registered with the library
};

// The viewer menu page 4 appends.
InterfaceHelp* NewInterfaceHelp();
