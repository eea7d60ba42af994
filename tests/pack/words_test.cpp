// The shipped word lists: every faction that can found a town has its own block of names, every
// name can be drawn by the game's fonts, and the quotes are complete.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/utf8.h"
#include "pack_fixture.h"
#include "world/word_library.h"

namespace {

class ShippedWords : public BuiltPack {};

// The fonts hold the printable Latin-1 range; line breaks are layout.
bool Drawable(const std::string& text) {
    const char* p = text.c_str();
    while (*p) {
        const uint32_t c = Utf8NextChar(p);
        if (c != '\n' && !((c >= 32 && c <= 126) || (c >= 160 && c <= 255))) return false;
    }
    return true;
}

TEST_F(ShippedWords, EveryFactionHasItsOwnTownNames) {
    WordLibrary words;
    // The human, the rebels, every name of the faction-name table, and the fallback names of
    // computer factions that no mission names.
    const char* const factions[] = {"Burgundy",  "Prussia",  "Moldavia",  "Kashgar",   "Tyrenean",
                                    "Arabia",    "Numidia",  "Persia",    "Mongolia",  "Bharat",
                                    "Scythia",   "Rebels",   "Faction 0", "Faction 1", "Faction 2",
                                    "Faction 3", "Faction 4"};
    std::set<std::string> everyName;
    size_t total = 0;
    for (const char* faction : factions) {
        ASSERT_TRUE(words.lists.count(faction)) << faction;
        const auto& names = words.lists.at(faction);
        EXPECT_GE(names.size(), 30u) << faction;
        for (const std::string& name : names) {
            EXPECT_TRUE(Drawable(name)) << faction << ": " << name;
            EXPECT_FALSE(name.empty());
            EXPECT_NE(name.back(), ' ') << name;
            everyName.insert(name);
        }
        total += names.size();
    }
    EXPECT_EQ(everyName.size(), total) << "a town name appears twice";
}

TEST_F(ShippedWords, QuotesAreCompleteAndDrawable) {
    WordLibrary words;
    EXPECT_GE(words.quotes.size(), 25u);
    for (const std::string& q : words.quotes) {
        EXPECT_EQ(q.rfind("<#ED7><i1>", 0), 0u) << q;
        const size_t attribution = q.find("<i0>\n\n ");
        ASSERT_NE(attribution, std::string::npos) << q;
        EXPECT_GT(q.size(), attribution + 10) << "empty attribution: " << q;
        EXPECT_TRUE(Drawable(q)) << q;
    }
}

} // namespace
