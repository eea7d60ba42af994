#include "world/word_library.h"

#include <cstdio>

#include "core/pak_file.h"
#include "core/random.h"
#include "core/sarc.h"

namespace {

WordLibrary* g_words = nullptr;

std::string ReadText(const char* name) {
    std::vector<uint8_t> bytes;
    if (!PakReadAll(name, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

// Lines split at line feeds; the part after the last line feed is a line when not empty.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

int32_t WordLibrary::StartCounter() {
    // The start of the counter only varies the names from game to game: it comes from the clock
    // through a generator of its own, so creating a Game never disturbs the game's random sequence.
    uint32_t state = ClockSeed();
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7fffu) % 512;
}

WordLibrary::WordLibrary() {
    g_words = this;
    counter = StartCounter();
    ReadQuotes(ReadText("Words/Quotes.txt"));
    ReadPlaceNames(ReadText("Words/PlaceNames.txt"));
}

WordLibrary::~WordLibrary() {
    if (g_words == this) g_words = nullptr;
}

WordLibrary* WordLibrary::Get() { return g_words; }

void WordLibrary::ReadPlaceNames(const std::string& text) {
    lists.clear();
    std::vector<std::string>* current = nullptr;
    int orphans = 0;
    for (std::string line : Lines(text)) {
        if (line.empty() || line[0] == '\r' || line[0] == ' ') continue;
        std::erase(line, '\r');
        if (line[0] == '*') {
            std::erase(line, '*');
            current = &List(line);
        } else if (current) {
            current->push_back(line);
        } else {
            ++orphans; // a name before any key belongs to no list
        }
    }
    if (orphans > 0)
        std::fprintf(stderr, "Words/PlaceNames.txt: %d name(s) before the first key ignored\n",
                     orphans);
}

void WordLibrary::ReadQuotes(const std::string& text) {
    quotes.clear();
    std::string collected;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            collected += collected.empty() ? "<#ED7><i1>" : "\n";
            collected += line;
        } else {
            quotes.push_back(collected + "<i0>\n\n" + line + "<#>");
            collected.clear();
        }
    }
}

std::vector<std::string>& WordLibrary::List(const std::string& key) { return lists[key]; }

std::string WordLibrary::NextWord(const std::string& key) {
    const int32_t i = counter;
    counter = int32_t(uint32_t(counter) + 1u) & 0x7fffffff;
    const std::vector<std::string>& list = List(key);
    if (list.empty()) return key + " " + std::to_string(i % 1000 + 1);
    return list[size_t(i) % list.size()];
}

void WordLibrary::SerializeCounter(SArc& archive, int32_t& value) {
    archive.Serialize4(&value);
    if (archive.IsLoading() && value < 0) value = 0;
}

void WordLibrary::Serialize(SArc& archive) { SerializeCounter(archive, counter); }
