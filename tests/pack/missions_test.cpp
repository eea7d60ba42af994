// The shipped mission table and tech tree through the game itself: every mission starts headless
// from our data, names its rival factions from the faction table, and the campaign's points buy
// about two thirds of the tree.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "missions/campaign_profile.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/temp_home.h"
#include "pack_fixture.h"
#include "render/image_fixture.h"
#include "shell/options_dialogs.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player.h"

namespace {

class ShippedMissions : public BuiltPack {
protected:
    void SetUp() override {
        BuiltPack::SetUp();
        home = std::make_unique<missiontest::TempHome>(); // a profile of our own
        ResetGameClockState();
        lib = new CSLibrary;
        root = new UIRoot;
        game = new Game;
        CreateGameAndHUD();
    }
    void TearDown() override {
        delete game;
        delete root;
        ClearHUD();
        delete lib;
        ResetGameClockState();
        home.reset();
    }
    std::unique_ptr<missiontest::TempHome> home;
    CSLibrary* lib = nullptr;
    UIRoot* root = nullptr;
    Game* game = nullptr;
};

TEST_F(ShippedMissions, EveryMissionStartsHeadlessWithItsTexts) {
    InitOptionDialogs();
    for (int m = 0; m < MissionCount(); ++m) {
        // The sandbox asks for its choices first; confirmed, it starts like the others.
        if (m == MissionCount() - 1) {
            EXPECT_FALSE(StartMission(m, true, false));
            EXPECT_TRUE(GetOptionsDialogs().open);
            GetOptionsDialogs().open = false;
            GetGame()->sandboxChoicesSet = true;
        }
        ASSERT_TRUE(StartMission(m, true, false)) << m;
        const Scenario* s = GetMission(m);
        EXPECT_FALSE(s->Name().empty()) << m;
        EXPECT_FALSE(s->BriefingText().empty()) << m;
        EXPECT_EQ(s->params.portrait.rfind("Heads/", 0), 0u) << m;
        PakHandle portrait = PakOpen(s->params.portrait);
        EXPECT_NE(portrait, nullptr) << s->params.portrait << " is not in the pack";
        if (portrait) PakClose(portrait);
        EXPECT_NE(s->params.DimX, 0) << m;
        EXPECT_EQ(game->missionState, MISSION_RUNNING) << m;
        EXPECT_GT(GetPlayer(0)->GetCash(), 0.0f) << m;
        for (const std::string& ai : s->params.AI)
            if (!ai.empty()) {
                EXPECT_GE(FactionNameIndex(ai), 0) << m << " " << ai;
            }
    }
    EXPECT_EQ(GetMission(7)->params.AI[0], "Kashgar");
    EXPECT_EQ(GetMission(10)->params.AI[0], "Bharat");
    EXPECT_EQ(GetMission(14)->params.AI[0], "Mongolia");
    GetGame()->sandboxChoicesSet = false;
}

// A Quote cell is a key into the quote list (the first quote that contains it, any letter case);
// once the list ships, every key must find its quote there.
TEST_F(ShippedMissions, QuoteKeysFindTheirQuotes) {
    std::vector<uint8_t> bytes;
    if (!PakReadAll("Words/Quotes.txt", bytes)) GTEST_SKIP() << "no quote list in the pack yet";
    std::string quotes(bytes.begin(), bytes.end());
    for (char& c : quotes) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (int m = 0; m < MissionCount(); ++m) {
        std::string key = GetMission(m)->params.Quote;
        if (key.empty()) continue;
        for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(quotes.find(key), std::string::npos) << "mission " << m << ": " << key;
    }
}

// Every briefing has its own speaker: the missions name different portraits, each a square
// picture large enough for the briefing's full-height page, opaque over the figure and clear in
// the sky's top corners, and no two alike.
TEST_F(ShippedMissions, EachBriefingHasItsOwnSpeaker) {
    std::vector<std::string> names;
    std::vector<BmpImage> colours;
    for (int m = 0; m < MissionCount(); ++m) {
        const std::string& name = GetMission(m)->params.portrait;
        for (const std::string& seen : names) EXPECT_NE(seen, name) << "mission " << m;
        names.push_back(name);
        const BmpImage c = ReadBmp(name);
        const BmpImage a = ReadBmp(name.substr(0, name.size() - 4) + "_A.BMP");
        ASSERT_FALSE(c.Empty()) << name;
        ASSERT_FALSE(a.Empty()) << name;
        EXPECT_EQ(c.width, c.height) << name;
        EXPECT_GE(c.width, 512) << name << " is blurred at the briefing's size";
        // The alpha picture is stored at half size or less (it doubled the pack's portraits at
        // full size); the loader scales it up to the picture's.
        EXPECT_LE(a.width * 2, c.width) << name;
        const TexelBuffer t = ComposeBmpTexels(name);
        ASSERT_EQ(t.width, c.width) << name;
        const int s = c.width;
        auto alpha = [&](int x, int row) { return Texel(t, x, row)[3]; };
        EXPECT_EQ(alpha(s / 2, s / 2), 255) << name << ": the face is opaque";
        EXPECT_EQ(alpha(s / 2, s / 16), 255) << name << ": the chest is opaque";
        EXPECT_EQ(alpha(2, s - 3), 0) << name << ": the sky is clear";
        EXPECT_EQ(alpha(s - 3, s - 3), 0) << name << ": the sky is clear";
        colours.push_back(c);
    }
    // Pairs differ over the figure: not one face under different hats.
    for (size_t i = 0; i < colours.size(); ++i)
        for (size_t j = i + 1; j < colours.size(); ++j) {
            const BmpImage &p = colours[i], &q = colours[j];
            if (p.width != q.width) continue;
            long sum = 0, n = 0;
            for (int y = p.height / 8; y < p.height * 7 / 8; y += 3)
                for (int x = p.width / 4; x < p.width * 3 / 4; x += 3, ++n)
                    for (int k = 0; k < 3; ++k)
                        sum += std::abs(p.Pixel(x, y)[k] - q.Pixel(x, y)[k]);
            EXPECT_GT(double(sum) / double(n), 40.0)
                << names[i] << " and " << names[j] << " look alike";
        }
}

TEST_F(ShippedMissions, TheTreeHoldsEveryUpgradeTheGameReads) {
    const TechTree* t = GetTechTree();
    ASSERT_NE(t, nullptr);
    for (int id = 0; id <= 32; ++id) {
        const TechNode* n = t->Node(id);
        ASSERT_NE(n, nullptr) << id;
        EXPECT_EQ(n->SID, id);
        EXPECT_EQ(n->Type, TECH_SKILL) << n->Name;
        EXPECT_GT(n->Base, 0.0f) << n->Name;
    }
    for (int j = 0; j < TechColumnCount; ++j) EXPECT_GE(t->columnRoots[j], 0) << "column " << j;
    for (int i = 0; i < t->NodeCount(); ++i) {
        EXPECT_NE(t->Node(i)->Availability, 12345678) << t->Node(i)->Name;
        if (t->Node(i)->Type != TECH_SKILL) {
            EXPECT_GE(t->Node(i)->Target, 0) << t->Node(i)->Name << " names nothing";
        }
        EXPECT_GE(t->ColumnOf(i), 0) << t->Node(i)->Name;
    }
}

TEST_F(ShippedMissions, AFullCampaignBuysAboutTwoThirdsOfTheTree) {
    int earned = 0;
    for (int m = 0; m < CampaignMissionCount(); ++m) {
        int maximum = 0;
        MissionScore(m, &maximum);
        earned += 2 * WinBonus(m) + maximum; // the first win and the whole score
    }
    int price = 0;
    const TechTree* t = GetTechTree();
    for (int i = 0; i < t->NodeCount(); ++i) {
        const TechNode* n = t->Node(i);
        const int first = n->IsOffered() ? 1 : 2; // granted nodes start at level 1
        const int last = n->IsOneStep() ? 1 : TechMaxLevel;
        for (int l = first; l <= last; ++l) price += n->CostOfLevel(l);
    }
    const double share = double(earned) / double(price);
    EXPECT_GT(share, 0.58) << earned << " of " << price;
    EXPECT_LT(share, 0.75) << earned << " of " << price;
}

} // namespace
