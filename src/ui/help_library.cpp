/*
 * Turns the play guide's text into topics with viewer markup and tracks which topic is current.
 * Load fetches the file and the marker text and passes both to Parse, which rebuilds the topic
 * list line by line. ShowTopic passes a change of topic on to the registered viewer. The
 * constructor sets the process-wide pointer before it loads.
 */
#include "ui/help_library.h"

#include <cstdint>

#include "core/pak_file.h"
#include "shell/callbacks.h"
#include "ui/menu_help.h"

namespace {

HelpLibrary* g_helpLibrary = nullptr;

// A line without its line end: every trailing '\n' and '\r' goes, and stray '\r' inside too.
std::string CleanLine(std::string_view raw) {
    std::string line;
    line.reserve(raw.size());
    for (char c : raw)
        if (c != '\r' && c != '\n') line.push_back(c);
    return line;
}

bool IsHeading(const std::string& line) {
    // The length test keeps a lone ":" or ")" as ordinary text.
    return line.size() >= 2 && (line.back() == ':' || IsNumberedHeading(line));
}

} // namespace

bool IsNumberedHeading(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    return i < line.size() && line[i] == ')';
}

std::string QuoteMarkup(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 16);
    bool open = false;
    for (char c : line) {
        if (c == '"') {
            out += open ? "<#>" : "<#ED7>";
            open = !open;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

HelpLibrary::HelpLibrary() {
    g_helpLibrary = this;
    Load();
}

HelpLibrary::~HelpLibrary() {
    if (m_viewer) m_viewer->DetachLibrary();
    // Another library may have taken over the global pointer, which must then stay.
    if (g_helpLibrary == this) g_helpLibrary = nullptr;
}

void HelpLibrary::Load() {
    std::vector<uint8_t> bytes;
    const std::string marker = LookupText(kHelpMarkerTextId, "PLAY GUIDE");
    if (!PakReadAll(kHelpFileName, bytes)) {
        m_topics.clear();
        return;
    }
    Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), marker);
}

void HelpLibrary::Parse(std::string_view text, const std::string& marker) {
    // The old topics are destroyed here, so pointers from FindTopic or Topic do not outlive a new
    // parse.
    m_topics.clear();
    m_current = 0;
    bool afterMarker = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = CleanLine(text.substr(at, end - at));
        at = end + 1;
        if (!afterMarker) {
            // The marker line itself is skipped too, and an empty marker matches nothing, which
            // leaves no topics.
            afterMarker = !marker.empty() && line.compare(0, marker.size(), marker) == 0;
            continue;
        }
        if (!line.empty() && line[0] == '*') {
            auto topic = std::make_unique<HelpTopic>();
            topic->title = line.size() > 2 ? line.substr(2) : std::string();
            topic->index = int(m_topics.size());
            m_topics.push_back(std::move(topic));
            continue;
        }
        if (m_topics.empty()) continue;
        HelpTopic& topic = *m_topics.back();
        // Blank lines before the first body line are dropped.
        if (line.empty() && topic.body.empty()) continue;
        if (!line.empty() && line[0] == '.') {
            // With the body lines "Bakes bread." and "Needs grain.", fullText gets both and
            // summary only the first. Later lines still join body but not fullText, unless another
            // dot line copies it again.
            topic.fullText = topic.body;
            topic.summary = topic.body.substr(0, topic.body.find('\n'));
            topic.body += '\n';
        } else if (IsHeading(line)) {
            topic.body += "<#ED7>" + line + "\n<#>";
        } else {
            topic.body += QuoteMarkup(line) + "\n";
        }
    }
}

const HelpTopic* HelpLibrary::FindTopic(std::string_view title) const {
    for (const auto& topic : m_topics)
        if (topic->title == title) return topic.get();
    return nullptr;
}

const HelpTopic* HelpLibrary::Topic(int n) const {
    return n >= 0 && n < TopicCount() ? m_topics[size_t(n)].get() : nullptr;
}

void HelpLibrary::ShowTopic(int n) {
    // The viewer gets the old index along with the new topic, so m_current may change only after
    // this call.
    if (m_viewer) m_viewer->Show(m_current, Topic(n));
    m_current = n;
}

void HelpLibrary::ShowNextTopic() {
    if (TopicCount() == 0) return;
    // With three topics, 2 wraps to 0; a negative current index also leads to 0.
    ShowTopic(m_current >= 0 ? (m_current + 1) % TopicCount() : 0);
}

HelpLibrary* GetHelpLibrary() { return g_helpLibrary; }
