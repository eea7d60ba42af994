#pragma once
// The play guide: the topics of "readme.dat", shown on the help page (menu page 4).
//
// The file is plain text. Everything up to and including the first line that begins with the
// marker ("PLAY GUIDE") is a preamble and ignored. After it:
//
//   * Title        a line starting with "* " opens a topic titled with the rest of the line
//   Heading:       a body line ending with a colon, or starting with digits and ")" ("12) ..."),
//                  is drawn as a heading in the highlight colour
//   "word"         quoted words in any other body line are highlighted (the quotes disappear)
//   .              a line starting with "." completes the topic: its text so far becomes the full
//                  text, and the first body line becomes the summary that tooltips and the tech
//                  tree quote
//
// Blank lines before a topic's first body line are dropped. Lines before the first topic are
// ignored. Line ends ("\n", "\r\n") never reach the titles or the body lines.
//
// A building type's topic is titled exactly with the type's display name, so tooltips and the
// tech tree find it with FindTopic. A topic titled "12. Credits" gives the title menu its Credits
// button.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class InterfaceHelp;

struct HelpTopic {
    std::string title;
    std::string fullText; // the body as it stood when the topic's "." line was read
    std::string summary;  // the first line of the full text
    std::string body;     // markup shown in the viewer
    int index = -1;       // position in the topic list
};

class HelpLibrary {
public:
    // Registers the process-wide library and reads "readme.dat".
    HelpLibrary();
    ~HelpLibrary();
    HelpLibrary(const HelpLibrary&) = delete;
    HelpLibrary& operator=(const HelpLibrary&) = delete;

    // Reads "readme.dat" through the pack; a missing file or one without the marker gives no
    // topics. Replaces whatever was loaded before.
    void Load();
    // The same rules over a text already in memory (the file's whole content).
    void Parse(std::string_view text, const std::string& marker);

    // The topic whose title equals the text exactly, or null.
    const HelpTopic* FindTopic(std::string_view title) const;
    int TopicCount() const { return int(m_topics.size()); }
    // Topic n, or null outside the list.
    const HelpTopic* Topic(int n) const;
    int CurrentTopic() const { return m_current; }

    // Selects topic n in the viewer (when one exists); the current topic becomes n in any case.
    void ShowTopic(int n);
    // The next topic after the current one, wrapping to the first; nothing without topics.
    void ShowNextTopic();

    // The help page's viewer registers itself while it exists (not owned).
    void SetViewer(InterfaceHelp* viewer) { m_viewer = viewer; }
    InterfaceHelp* Viewer() const { return m_viewer; }

private:
    std::vector<std::unique_ptr<HelpTopic>> m_topics;
    InterfaceHelp* m_viewer = nullptr;
    int m_current = 0;
};

HelpLibrary* GetHelpLibrary();

// Whether a body line is a numbered heading: digits (possibly none) followed by ')'.
bool IsNumberedHeading(std::string_view line);
// Replaces the double quotes of a line in turn by "<#ED7>" and "<#>".
std::string QuoteMarkup(std::string_view line);

// The play guide's file in the pack, and the text id of its marker line.
inline constexpr const char* kHelpFileName = "readme.dat";
inline constexpr int kHelpMarkerTextId = 10742;
// The topic the title menu's Credits button opens.
inline constexpr const char* kCreditsTopicTitle = "12. Credits";
