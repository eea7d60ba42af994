// The top bar's texts: the status line with its date and gold edges and the speed marks, the
// newest message lines, and the upgrade-point notice.
#include <gtest/gtest.h>

#include <string>

#include "missions/tech_tree.h"
#include "ui/message_stream.h"
#include "ui/top_bar.h"
#include "ui/ui_harness.h"
#include "world/player.h"

namespace {

class TopBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false); // no test of this fixture looks at pixels
        ui.game->CreatePlayers();
        ui.Frame();
    }
    UiHarness ui;
};

std::string Between(const std::string& s, const std::string& from, const std::string& to) {
    const size_t a = s.find(from);
    if (a == std::string::npos) return "<missing " + from + ">";
    const size_t b = s.find(to, a + from.size());
    return s.substr(a + from.size(),
                    b == std::string::npos ? std::string::npos : b - a - from.size());
}

} // namespace

TEST_F(TopBarTest, StatusLineDateGoldPopulationAndPlace) {
    PlayerHuman* human = ui.game->GetHuman();
    ASSERT_NE(human, nullptr);
    struct Case {
        double day;
        double cash;
        const char* date;
        const char* gold;
    };
    const Case cases[] = {
        {0, 1234.9, "1/1/1696", "<#ED7>$1,234<#>"},
        {359, 0.0, "30/12/1696", "<#f00>$0<#>"},
        {360, -50.5, "1/1/1697", "<#f00>$-50<#>"},
        {735.7, 0.4, "16/1/1698", "<#ED7>$0<#>"},
    };
    for (const Case& c : cases) {
        ui.game->dayClock = c.day;
        human->cash = c.cash;
        human->population = 12345.6f;
        const std::string s = TopBarStatusText();
        EXPECT_EQ(Between(s, "Date: <#ED7>", "<#>"), c.date) << c.day;
        EXPECT_EQ(Between(s, "Gold: ", "\t"), c.gold) << c.cash;
        EXPECT_EQ(Between(s, "Total Population: <#ED7>", "<#>"), "12,345");
    }
    // The menu link opens the in-mission page; each speed is a hover area around a link.
    SetGameSpeed(2);
    const std::string s = TopBarStatusText();
    EXPECT_EQ(s.rfind("</30,1><@12><!>     ", 0), 0u) << s;
    EXPECT_NE(s.find("<?14,2></63,2><#ED7><@2><#><!><?>   "), std::string::npos);
    EXPECT_NE(s.find("<?14,3></63,3><#888><@3><#><!><?>   "), std::string::npos);
}

TEST_F(TopBarTest, ThePlayerHoldingTimeShowsOnlyThePauseMark) {
    ui.game->orderMode = ORDER_PLACE_CAMP; // an order mode holds the game
    ASSERT_TRUE(IsGamePaused());
    const std::string s = TopBarStatusText();
    EXPECT_NE(s.find("<?14,0>"), std::string::npos);
    EXPECT_EQ(s.find("<?14,1>"), std::string::npos);
    ui.game->orderMode = ORDER_NONE;
}

// The place name's spot, measured in a font one em per byte (so "\u00e9" is two em wide), with
// the status line ending at 20 em: at its tab stop when it fits, else pulled left, else cut
// short on a character boundary.
TEST(TopBarPlaceName, FitsBeforeTheRightEdge) {
    const auto measure = [](std::string_view t) { return double(t.size()); };
    struct Case {
        const char* name;
        double right;
        double x;
        const char* shown;
    };
    const Case cases[] = {
        {"Oasis", 46, kPlaceTabStop, "Oasis"},             // room at the tab stop
        {"Foothills", 44, kPlaceTabStop - 1, "Foothills"}, // pulled one em left
        {"Saint-Calix", 30, 21, "Saint-..."},              // cut to fit after the figures
        {"D\u00e9sert", 26, 21, "D..."},                   // never splits a character
        {"Oasis", 22, 21, ""},                             // no room at all
    };
    for (const Case& c : cases) {
        const TopBarPlace p = FitTopBarPlace(c.name, 20, c.right, measure);
        EXPECT_EQ(p.text, c.shown) << c.name << " in " << c.right;
        if (!p.text.empty()) {
            EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
            EXPECT_LE(p.x + measure(p.text), c.right) << c.name;
        }
    }
}

TEST(TopBarMessages, TheNewestSixOldestOfThemOnTop) {
    CMessageStream stream;
    int n = -1;
    EXPECT_EQ(TopBarMessageText(stream, &n), "");
    EXPECT_EQ(n, 0);
    for (int i = 1; i <= 3; ++i) AddMessage("m" + std::to_string(i));
    EXPECT_EQ(TopBarMessageText(stream, &n), "m1\nm2\nm3\n");
    EXPECT_EQ(n, 3);
    for (int i = 4; i <= 8; ++i) AddMessage("m" + std::to_string(i));
    EXPECT_EQ(TopBarMessageText(stream, &n), "m3\nm4\nm5\nm6\nm7\nm8\n");
    EXPECT_EQ(n, 6);
}

TEST_F(TopBarTest, UpgradePointsNoticeCountsAndForgetsTheGain) {
    TechTree* tree = GetTechTree();
    ASSERT_NE(tree, nullptr);
    struct Case {
        int points;
        const char* tail;
    };
    for (const Case c : {Case{0, "0 Upgrade Points <&3>"}, Case{1, "1 Upgrade Point <&3>"},
                         Case{2, "2 Upgrade Points <&3>"}}) {
        tree->unspentPoints = c.points;
        EXPECT_NE(UpgradeNoticeText(0).find(std::string("</30,7>") + c.tail), std::string::npos)
            << c.points;
    }
    tree->recentGain = 3;
    tree->recentGainTimer = 0;
    EXPECT_NE(UpgradeNoticeText(4.0f).find("+3 "), std::string::npos);
    EXPECT_EQ(UpgradeNoticeText(1.5f).find("+3"), std::string::npos) << "past five seconds";
    EXPECT_EQ(tree->recentGain, 0);
}
