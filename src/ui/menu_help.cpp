/*
 * Shows the play guide as a list of topics beside the chosen topic's text. The constructor creates
 * the widgets, registers the viewer with the HelpLibrary, adds one row per topic and asks the
 * library for its current topic. Each row carries CMD_HELP_TOPIC with its topic's index, which
 * serves both as the click's command and as the key by which Show finds the row to highlight.
 * Positions are set on drawing, not on construction.
 */
#include "ui/menu_help.h"

#include <cmath>

#include "core/ui_screen.h"
#include "ui/help_library.h"
#include "ui/ui_button.h"
#include "world/command_type.h"

namespace {

constexpr uint32_t kTopicHighlight = 0xFFEFDF70u;

InterfaceLeftAlignedText* TopicRow(const InterfaceScrollList& list, int topic) {
    UIRect* row = list.FindChildByCommand(UICommand{CMD_HELP_TOPIC, topic});
    // The cast holds because the constructor makes every row with this command an
    // InterfaceLeftAlignedText. A row of another type must not carry CMD_HELP_TOPIC.
    return static_cast<InterfaceLeftAlignedText*>(row);
}

UIButton* LargeButton(const char* label, GameCommand command) {
    auto* b = new UIButton(label, command, 0);
    b->largeText = true;
    b->centred = true;
    return b;
}

} // namespace

InterfaceHelp::InterfaceHelp() {
    title = new InterfaceLeftAlignedText("Title");
    title->scale = 2.0f;
    title->hitTestable = false;
    body = new InterfaceScrollingText();
    bodyBar = new InterfaceScrollBar(body);
    back = LargeButton("Back", CMD_MENU_BACK);
    next = LargeButton("Next", CMD_MENU_NEXT_TOPIC);
    topics = new InterfaceScrollList();
    topicsBar = new InterfaceScrollBar(topics);
    for (UIRect* child :
         {static_cast<UIRect*>(title), static_cast<UIRect*>(body), static_cast<UIRect*>(bodyBar),
          static_cast<UIRect*>(back), static_cast<UIRect*>(next), static_cast<UIRect*>(topics),
          static_cast<UIRect*>(topicsBar)})
        AddChild(child);

    HelpLibrary* library = GetHelpLibrary();
    // Without a library the page still has its widgets, only no topics, and m_library stays false
    // so the destructor leaves the library alone.
    if (!library) return;
    library->SetViewer(this);
    m_library = true;
    for (int i = 0; i < library->TopicCount(); ++i) {
        const HelpTopic* topic = library->Topic(i);
        // A title that starts with a digit is indented by one space, any other by six.
        const bool numbered =
            !topic->title.empty() && topic->title[0] >= '0' && topic->title[0] <= '9';
        auto* row = new InterfaceLeftAlignedText((numbered ? " " : "      ") + topic->title,
                                                 UICommand{CMD_HELP_TOPIC, i});
        row->highlightColour = kTopicHighlight;
        topics->AddChild(row);
    }
    // Comes after the rows exist and the viewer is registered, since the highlight needs a row to
    // land on.
    library->ShowTopic(library->CurrentTopic());
}

InterfaceHelp::~InterfaceHelp() {
    if (!m_library) return;
    // If another viewer has registered since, it must stay registered when this one is deleted.
    if (HelpLibrary* library = GetHelpLibrary(); library && library->Viewer() == this)
        library->SetViewer(nullptr);
}

void InterfaceHelp::Draw(FloatPair) {
    // The stored size starts at 0 x 0, so the first draw lays the children out as well.
    if (UIVirtualSize.x != m_width || UIVirtualSize.y != m_height)
        Layout(UIVirtualSize.x, UIVirtualSize.y);
}

void InterfaceHelp::Layout(int width, int height) {
    m_width = width;
    m_height = height;
    const float W = float(width), H = float(height);
    // Whole rows only: a row cut in half by the screen's edge would still show.
    topics->SetRect(0, 0, 280, std::floor(H / topics->rowHeight) * topics->rowHeight);
    topicsBar->SetRect(280, 0, 20, H);
    // The text starts 10 pixels right of the list and its bar. At W = 1000 it spans 310 to 970 and
    // its own bar 980 to 1000.
    title->SetRect(310, 20, W - 340, 40);
    body->SetRect(310, 75, W - 340, H - 150);
    bodyBar->SetRect(W - 20, 75, 20, H - 150);
    back->SetRect(W - 250, H - 50, 200, 50);
    next->SetRect(W / 2 - 100, H - 50, 200, 50);
    // The text has to be broken into lines again, now that the body has its new width.
    body->Reflow();
}

void InterfaceHelp::Show(int previous, const HelpTopic* topic) {
    // Clearing comes first, so showing the same topic again leaves its row highlighted. A null
    // topic clears the old row too.
    if (InterfaceLeftAlignedText* row = TopicRow(*topics, previous)) row->highlighted = false;
    if (!topic) return;
    title->text = topic->title;
    body->text = topic->body;
    if (InterfaceLeftAlignedText* row = TopicRow(*topics, topic->index)) row->highlighted = true;
    body->Reflow();
}

InterfaceHelp* NewInterfaceHelp() { return new InterfaceHelp(); }
