#pragma once
// The names new towns take and the quotes shown with mission briefings, read from two text files
// when the Game is created:
//
//   "Words/PlaceNames.txt"  blocks of names, each under a key line "*Key" (the name of the faction
//                           whose towns take them); a key seen again continues its block; lines
//                           that are empty or start with a space or a carriage return are
//                           skipped; carriage returns elsewhere are dropped
//   "Words/Quotes.txt"      quotes of one or more lines, each closed by its attribution, a line
//                           that starts with a space; empty lines are skipped
//
// A quote is stored with its markup: "<#ED7><i1>" + lines joined by "\n" + "<i0>\n\n" +
// attribution (with its leading space) + "<#>".
//
// One pick counter serves every list: NextWord takes the word at counter mod the list's length
// and advances the counter, which the saved game keeps (the lists are read again from the files).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SArc;

class WordLibrary {
public:
    // Registers the global, starts the counter at a clock-chosen 0..511 and reads both files
    // (a missing file leaves its part empty).
    WordLibrary();
    ~WordLibrary(); // clears the registration
    // Where a game's counter starts: clock-chosen, 0..511. Each new game starts there again.
    static int32_t StartCounter();
    WordLibrary(const WordLibrary&) = delete;
    WordLibrary& operator=(const WordLibrary&) = delete;

    static WordLibrary* Get();

    // Replace the lists with those of the given file texts.
    void ReadPlaceNames(const std::string& text);
    void ReadQuotes(const std::string& text);

    // The list of the key (case-sensitive), entered empty when the key is new.
    std::vector<std::string>& List(const std::string& key);
    // The next name for the key. A key without names gives the key and a number (its towns stay
    // told apart), and still advances the counter.
    std::string NextWord(const std::string& key);

    // The counter as one 4-byte int. The static form reads it apart from the library (a load
    // checks the whole file before it changes anything); a negative counter loads as 0.
    static void SerializeCounter(SArc& archive, int32_t& counter);
    // The counter as one 4-byte int.
    void Serialize(SArc& archive);

    int32_t counter = 0;
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<std::string> quotes;
};
