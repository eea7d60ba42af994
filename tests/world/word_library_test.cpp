/*
 * Checks how place names and quotes are parsed from text and how words are then handed out. Parsed
 * names land in lists by key, and NextWord picks from a list with a counter that all lists share,
 * so a draw from one list shifts the next draw from another. Only that counter goes into a save;
 * the lists have to be read from text again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/sarc.h"
#include "world/word_library.h"

namespace {

using Lists = std::map<std::string, std::vector<std::string>>;

TEST(WordLibrary, PlaceNameBlocks) {
    const struct {
        const char* why;
        std::string text;
        Lists expected;
    } cases[] = {
        {"two keys, three words and one",
         "*Rebels*\nAsh Hollow\nRedwater\nCinder Gate\n*Scythia\nTamir\n",
         {{"Rebels", {"Ash Hollow", "Redwater", "Cinder Gate"}}, {"Scythia", {"Tamir"}}}},
        {"a key seen again continues its list",
         "*Persia\nAnar\n*Arabia\nQasr\n*Persia\nBidar",
         {{"Persia", {"Anar", "Bidar"}}, {"Arabia", {"Qasr"}}}},
        {"carriage returns are dropped from keys and words",
         "*Bharat\r\nKesra\r\nMandu\r\n",
         {{"Bharat", {"Kesra", "Mandu"}}}},
        {"empty lines and lines starting with a space or a carriage return are skipped",
         "*Numidia\n\n  a note\nThala\n\r\n\rNot a name\nCirta\n",
         {{"Numidia", {"Thala", "Cirta"}}}},
        {"words before any key belong to no list",
         "Stray\nAnother\n*Kashgar\nYarkan\n",
         {{"Kashgar", {"Yarkan"}}}},
        {"an empty file", "", {}},
    };
    WordLibrary words;
    // One library serves all the cases, so each read must replace the lists of the one before. The
    // empty file comes last and shows that even a text without keys clears them.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        words.ReadPlaceNames(c.text);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(words.lists, c.expected) << c.why;
    }
}

TEST(WordLibrary, OneCounterServesEveryList) {
    WordLibrary words;
    words.ReadPlaceNames("*A\na1\na2\na3\n*B\nb1\nb2\n");
    words.counter = 7;
    EXPECT_EQ(words.NextWord("A"), "a2"); // 7 mod 3
    EXPECT_EQ(words.counter, 8);
    EXPECT_EQ(words.NextWord("B"), "b1"); // 8 mod 2
    EXPECT_EQ(words.NextWord("A"), "a1"); // 9 mod 3: not the word after a2
    // A key without names: the key and a number, the counter still moves, the key is entered.
    EXPECT_EQ(words.NextWord("Faction 3"), "Faction 3 11");
    // The three draws above left the counter at 10. A key without names counts up first and uses
    // the new value, 11, whereas a draw from a list uses the value before the increment.
    EXPECT_EQ(words.counter, 11);
    EXPECT_TRUE(words.lists.count("Faction 3"));
    // The key now exists with an empty list, so the fallback has to depend on the list being empty
    // and not on the key being absent; otherwise the index would be taken modulo zero.
    EXPECT_EQ(words.NextWord("Faction 3"), "Faction 3 12");
}

TEST(WordLibrary, CounterIsSavedAndListsAreNot) {
    WordLibrary words;
    words.ReadPlaceNames("*A\na1\n");
    // A value above 255 would not survive being stored in a single byte.
    words.counter = 300;
    auto out = SArc::ForMemorySave();
    words.Serialize(*out);
    ASSERT_EQ(out->Bytes().size(), 4u);
    WordLibrary loaded;
    auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(out->Bytes().begin(), out->Bytes().end()));
    loaded.Serialize(*in);
    EXPECT_EQ(loaded.counter, 300);
    EXPECT_TRUE(loaded.lists.empty() || !loaded.lists.count("A"));
    // A fresh library starts somewhere in 0..511.
    EXPECT_GE(WordLibrary().counter, 0);
    EXPECT_LT(WordLibrary().counter, 512);
}

TEST(WordLibrary, QuotesCarryTheirMarkup) {
    WordLibrary words;
    words.ReadQuotes(
        "The well is deep,\nthe rope is short.\n - A saying of the road\n\n"
        "Lone line\n - Someone\nUnfinished\n");
    // The line starting with a dash closes a quote, so the next one may follow without a blank
    // line. The last text has no such line and is dropped.
    ASSERT_EQ(words.quotes.size(), 2u);
    EXPECT_EQ(words.quotes[0],
              "<#ED7><i1>The well is deep,\nthe rope is short.<i0>\n\n - A saying of the road<#>");
    EXPECT_EQ(words.quotes[1], "<#ED7><i1>Lone line<i0>\n\n - Someone<#>");
}

} // namespace
