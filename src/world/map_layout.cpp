// Mission layout files: the settlements some missions start with, founded on the generated map.
//
//   Town 1234            founds a settlement on cell 1234 and raises it to a Town
//   Camp 977             founds a settlement (a Camp)
//   Name Dunmoor Keep    names the last settlement founded (the rest of the line)
//   Faction 0            the following settlements belong to computer faction 0 (player 2);
//                        before any Faction line they are the human player's
//   Buildings 3, 3, 7    places buildings in the last settlement founded, at sites the town
//                        chooses; resource and industry keys (1005: a lodge on a silk site) too
//
// Keywords are case-sensitive; a line with another first word is ignored, and so are empty lines.
// Numbers are decimal digits (anything else before a number is skipped). A value the game cannot
// use (a faction beyond the players, a building number outside the table, a name or buildings
// before any settlement) is reported on stderr with the file and line, and its line skipped; a
// founding that fails leaves the previous settlement as the last one.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "economy/town.h"
#include "world/game.h"
#include "world/sector.h"
#include "world/world_map.h"
#include "world/game_type.h"

namespace {

// The next number of the text from pos: non-digits are skipped, then the digits are read in
// decimal. -1 when the text has no more digits; -2 when the number is too large for an int.
int ParseNextInt(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] < '0' || text[pos] > '9')) ++pos;
    if (pos >= text.size()) return -1;
    const size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    const std::string digits = text.substr(start, pos - start);
    errno = 0;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value > 0x7fffffffL) return -2;
    return int(value);
}

// One layout file being applied: the owner of the settlements that follow, the last one founded,
// and the line being read for the reports.
struct LayoutReader {
    LayoutReader(CWorldMap& m, const std::string& file) : map(m), fileName(file) {}

    CWorldMap& map;
    const std::string& fileName;
    int owner = 0;
    Town* last = nullptr;
    int lineNumber = 0;
    bool clean = true;

    void Report(const std::string& why) {
        std::fprintf(stderr, "%s:%d: %s; line skipped\n", fileName.c_str(), lineNumber,
                     why.c_str());
        clean = false;
    }

    void Line(const std::string& line) {
        if (line.empty()) return;
        const size_t space = line.find(' ');
        const std::string keyword = line.substr(0, space);
        const std::string rest =
            space == std::string::npos ? std::string() : line.substr(space + 1);
        size_t pos = 0;
        if (keyword == "Town" || keyword == "Camp") {
            Found(keyword == "Town", ParseNextInt(rest, pos), line);
        } else if (keyword == "Name") {
            if (!last)
                Report("a name before any settlement");
            else if (rest.empty())
                Report("an empty name");
            else
                last->Name = rest;
        } else if (keyword == "Faction") {
            const int n = ParseNextInt(rest, pos);
            if (n < 0 || n > 4)
                Report("no computer faction \"" + rest + "\" (0 to 4)");
            else
                owner = n + 2;
        } else if (keyword == "Buildings") {
            Buildings(rest, line);
        }
    }

    void Found(bool asTown, int cell, const std::string& line) {
        if (cell < 0 || cell >= map.CellCount()) {
            Report("no cell of the map in \"" + line + "\"");
            return;
        }
        if (!map.FoundTown(cell, owner, true)) {
            Report("cannot found a settlement on cell " + std::to_string(cell));
            return;
        }
        last = map.TownAt(cell);
        if (!last) return;
        if (asTown) last->RaiseLevel(TownLevelTown);
        if (owner == HUMAN_PLAYER)
            if (Sector* sector = SectorAt(cell))
                sector->RevealCellsWith(CELL_EXPLORED | CELL_SURVEYED);
        map.CountSectorResources();
    }

    // Every key is checked before the first building is placed.
    void Buildings(const std::string& rest, const std::string& line) {
        if (!last) {
            Report("buildings before any settlement");
            return;
        }
        std::vector<int> keys;
        size_t pos = 0;
        for (int v = ParseNextInt(rest, pos); v != -1; v = ParseNextInt(rest, pos)) {
            if (v < 0 || BuildKeyType(v) < 0) {
                Report("no building " + std::to_string(v) + " in \"" + line + "\"");
                return;
            }
            keys.push_back(v);
        }
        for (int key : keys) last->PlaceBuildingAuto(key);
    }
};

} // namespace

bool Game::LoadMapLayout(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (!PakReadAll(fileName, bytes)) {
        std::fprintf(stderr, "%s: no such layout file\n", fileName.c_str());
        return false;
    }
    CWorldMap* map = GetWorldMap();
    if (!map) return false;
    std::string text(bytes.begin(), bytes.end());
    for (char& c : text)
        if (c == '\r') c = '\n';

    LayoutReader reader{*map, fileName};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++reader.lineNumber;
        reader.Line(text.substr(start, end - start));
        start = end + 1;
    }
    return reader.clean;
}
