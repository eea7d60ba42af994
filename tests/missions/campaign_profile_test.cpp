#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/token_file.h"
#include "mission_fixture.h"

namespace {

using namespace missiontest;

class ProfileTest : public MissionWorld {
protected:
    // Starts mission m as the current one without generating a world or running its script.
    void Enter(int m) {
        GetGame()->missionIndex = m;
        GetGame()->scenario = &unscripted;
        GetCurrentScenario()->ResetLists();
        Goals().Clear();
        game->missionState = MISSION_RUNNING;
    }
    void TearDown() override {
        if (GetCurrentScenario() == &unscripted) GetGame()->scenario = nullptr;
        MissionWorld::TearDown();
    }
    void Win() {
        Goals().AddGroup("MISSION SUCCESS!", -1);
        Goals().OpenLastGroup();
        EndMission(MISSION_WON);
    }
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(ProfilePath().parent_path());
        std::ofstream(ProfilePath(), std::ios::binary) << text;
    }

    Unscripted unscripted;
};

TEST(Scoring, CoarsenNumber) {
    const int cases[][2] = {{5, 5}, {7, 6}, {21, 20}, {23, 20}, {27, 25}, {51, 50}, {57, 50}};
    for (const auto& c : cases) EXPECT_EQ(CoarsenNumber(c[0]), c[1]) << c[0];
}

TEST_F(ProfileTest, PointsOfEveryMissionMatchTheCampaignTable) {
    const struct {
        int objectives, value, bonus, scoreMax, awardMax;
    } rows[21] = {{14, 0, 5, 10, 20},   {24, 0, 6, 12, 24},    {6, 1, 8, 28, 44},
                  {9, 1, 8, 34, 50},    {2, 5, 10, 40, 60},    {10, 1, 12, 44, 68},
                  {9, 1, 14, 46, 74},   {5, 3, 14, 58, 86},    {7, 2, 16, 60, 92},
                  {6, 3, 18, 72, 108},  {5, 5, 20, 90, 130},   {7, 3, 20, 82, 122},
                  {4, 6, 20, 88, 128},  {3, 10, 20, 100, 140}, {2, 16, 25, 114, 164},
                  {8, 4, 25, 114, 164}, {5, 8, 30, 140, 200},  {5, 8, 30, 140, 200},
                  {5, 8, 30, 140, 200}, {5, 8, 30, 140, 200},  {0, 50, 35, 70, 140}};
    for (int m = 0; m < 21; ++m) {
        EXPECT_EQ(MissionObjectiveCount(m), rows[m].objectives) << m;
        EXPECT_EQ(ObjectiveValue(m), rows[m].value) << m;
        EXPECT_EQ(WinBonus(m), rows[m].bonus) << m;
        int maximum = 0;
        EXPECT_EQ(MissionScore(m, &maximum), 0) << m;
        EXPECT_EQ(maximum, rows[m].scoreMax) << m;
        EXPECT_EQ(2 * WinBonus(m) + maximum, rows[m].awardMax) << m;
    }
}

TEST_F(ProfileTest, ObjectivesThenAWinPayEverythingAtOnce) {
    Enter(7); // five objectives worth 3, win bonus 14
    for (int n = 0; n < 5; ++n) Goals().SetGoalState(n, true);
    EXPECT_EQ(Tree().unspentPoints, 30);
    Win();
    // The first win (28) and the all-objectives part (28) are both paid at the win.
    EXPECT_EQ(Tree().unspentPoints, 86);
    EXPECT_EQ(TotalEarnedPoints(), 86) << "a refund hands back exactly what was paid";
    const std::string& award = Goals().groups.back()->message;
    EXPECT_NE(award.find("<#ED7>\t  Total Mission Points: 86/86\n\n<#>"), std::string::npos);
    EXPECT_NE(award.find("Mission Complete"), std::string::npos);

    // A replay won again pays nothing more.
    Enter(7);
    Win();
    EXPECT_EQ(Tree().unspentPoints, 86);
}

TEST_F(ProfileTest, AWinWithSomeObjectivesAndTheRestLater) {
    Enter(7);
    Goals().SetGoalState(0, true);
    Goals().SetGoalState(1, true);
    Win();
    EXPECT_EQ(Tree().unspentPoints, 12 + 28);
    const std::string& award = Goals().groups.back()->message;
    EXPECT_NE(award.find("+40  Upgrade Points "), std::string::npos);
    EXPECT_NE(award.find("\t<r>\b  <#888>All Objectives Complete<#>"), std::string::npos);
    EXPECT_NE(award.find("Total Mission Points: 40/86"), std::string::npos);
    // The replay completes the rest: 3 x 6, then the all-objectives 28.
    Enter(7);
    for (int n = 2; n < 5; ++n) Goals().SetGoalState(n, true);
    EXPECT_EQ(Tree().unspentPoints, 40 + 18 + 28);
    EXPECT_EQ(MissionPercent(7), 100);
}

TEST_F(ProfileTest, FailedGoalsAndTutorialsPayNothing) {
    Enter(1); // objective value 0
    Goals().SetGoalState(3, true);
    EXPECT_EQ(Tree().unspentPoints, 0);
    Enter(7);
    Goals().SetGoalState(2, false);
    EXPECT_EQ(Profile().ObjectivePoints(7), 0);
    Goals().SetGoalState(2, true);
    EXPECT_EQ(Profile().ObjectivePoints(7), 0) << "a failed goal stays failed";
}

TEST_F(ProfileTest, PercentagesAndHardFlags) {
    Enter(7);
    for (int n = 0; n < 3; ++n) Goals().SetGoalState(n, true);
    EXPECT_EQ(MissionPercent(7), 60);
    EXPECT_EQ(MissionPercentText(7), "60%");
    Profile().Record(7, true)->done = {0, 1, 2, 3, 4, 5}; // a bonus beyond the count
    EXPECT_EQ(MissionPercent(7), 99);
    EXPECT_EQ(MissionPercent(20), 0);

    GetGame()->difficulty = 1;
    Enter(4);
    Goals().SetGoalState(1, true);
    EXPECT_EQ(Profile().Record(4, false)->State(1), 1);
    EXPECT_EQ(Profile().Record(4, false)->done.count(1), 1u);
    const int resets = Tree().resetsLeft;
    Win();
    EXPECT_EQ(Profile().MissionFlags(4), 3);
    EXPECT_EQ(Tree().resetsLeft, resets + 1) << "the first win of mission 4 gives a reset";
    EXPECT_NE(Goals().groups.back()->message.find("+1 Upgrade Reset!"), std::string::npos);
    Enter(4);
    Win();
    EXPECT_EQ(Tree().resetsLeft, resets + 1) << "a second win gives none";
    EXPECT_TRUE(IsMissionUnlocked(5));
    EXPECT_FALSE(IsMissionUnlocked(6));
}

TEST_F(ProfileTest, WrittenAndReadBack) {
    GetGame()->difficulty = 1;
    Enter(3);
    Goals().SetGoalState(2, true);
    Profile().AddPlayTime(2.5f);
    Profile().AddPlayTime(0.75f);
    EXPECT_EQ(Profile().totalPlaySeconds, 3);
    Win();
    Tree().unspentPoints = 11;
    ASSERT_TRUE(Profile().Save());
    GetGame()->difficulty = 0;
    Profile().records.clear();
    Profile().Load();
    EXPECT_EQ(CurrentDifficulty(), 1);
    EXPECT_EQ(Profile().totalPlaySeconds, 3);
    ASSERT_NE(Profile().Record(3), nullptr);
    EXPECT_EQ(Profile().Record(3)->flags, 3);
    EXPECT_EQ(Profile().Record(3)->playSeconds, 3);
    EXPECT_EQ(Profile().Record(3)->done, std::set<int>{2});
    EXPECT_EQ(Profile().Record(3)->doneOnHard, std::set<int>{2});
    EXPECT_EQ(Tree().unspentPoints, 11);
}

TEST_F(ProfileTest, ADamagedSignatureGivesAnEmptyProfile) {
    Enter(3);
    Win();
    ASSERT_TRUE(Profile().Save());
    std::string bytes;
    {
        std::ifstream in(ProfilePath(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = bytes.rfind(" 1 ");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = '2'; // one changed number
    WriteFile(bytes);
    Profile().Load();
    EXPECT_TRUE(Profile().records.empty());
}

// A real profile with one number changed and signed again, as a tampering hand could: a value
// no play gives is refused whole -- the profile reads as empty, the tree keeps what it had, and
// the reading never runs on past the file's end (a tree count of two billion took a minute).
TEST_F(ProfileTest, ValuesPlayNeverGivesAreRefusedEvenWhenSigned) {
    Enter(3);
    Win();
    Tree().unspentPoints = 9;
    ASSERT_TRUE(Profile().Save());
    std::string good;
    {
        std::ifstream in(ProfilePath(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The tokens: version, signature, play time, difficulty, records, ..., "U", points, resets,
    // count, levels.
    std::vector<std::string> tokens;
    for (size_t at = 0; at < good.size();) {
        const size_t end = good.find(' ', at);
        tokens.push_back(good.substr(at, end - at));
        at = end + 1;
    }
    const size_t u = size_t(std::find(tokens.begin(), tokens.end(), "U") - tokens.begin());
    ASSERT_LT(u + 3, tokens.size());
    // The tokens written out and signed again.
    auto signedFile = [&](const std::vector<std::string>& t) {
        std::string bytes;
        for (const std::string& s : t) bytes += s + " ";
        WriteFile(bytes);
        CTokenFile file(ProfilePath(), true);
        file.ReadInt();
        file.CheckSignature();
        const std::string signature = file.ComputeSignature();
        bytes.replace(size_t(file.SignaturePosition()), signature.size(), signature);
        return bytes;
    };
    const std::vector<int> levels = [&] {
        std::vector<int> l;
        for (const TechNode& n : Tree().nodes) l.push_back(n.Level);
        return l;
    }();
    struct Case {
        const char* name;
        size_t token;
        std::string value; // empty: the file ends before this token
    };
    for (const Case& c :
         {Case{"tree count two billion", u + 3, "2000000000"},
          Case{"tree count past the tree", u + 3, "9"}, Case{"tree count negative", u + 3, "-1"},
          Case{"tree level 5", u + 4, "5"}, Case{"tree points", u + 1, "2147483647"},
          Case{"resets", u + 2, "-3"}, Case{"play time", 2, "-1"}, Case{"mission flags", 6, "99"},
          Case{"objective count", 8, "1000000"}, Case{"tree cut short", u + 4, ""}}) {
        std::vector<std::string> t = tokens;
        if (c.value.empty())
            t.resize(c.token);
        else
            t[c.token] = c.value;
        WriteFile(signedFile(t));
        Tree().unspentPoints = 4;
        Profile().Load();
        EXPECT_TRUE(Profile().records.empty()) << c.name;
        EXPECT_EQ(Tree().unspentPoints, 4) << c.name;
        for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(Tree().nodes[i].Level, levels[i]);
    }
    // The same file unchanged and signed again reads whole.
    WriteFile(signedFile(tokens));
    Profile().Load();
    EXPECT_EQ(Profile().records.size(), 1u);
    EXPECT_EQ(Tree().unspentPoints, 9);
}

TEST_F(ProfileTest, OlderVersionsAreRead) {
    // Version 2: no signature, no play time, no tree section; the tree is rebuilt by a refund.
    WriteFile("2 1 5 1 2 0 1 0 7 ");
    Tree().resetsLeft = 1;
    Profile().Load();
    ASSERT_NE(Profile().Record(5), nullptr);
    EXPECT_EQ(Profile().Record(5)->flags, 1);
    EXPECT_EQ(Profile().Record(5)->done, (std::set<int>{0, 1}));
    EXPECT_EQ(Profile().reserved, 7);
    EXPECT_EQ(Tree().unspentPoints, 2 * 12 + 2 * 2) << "refunded from the records";
    // The refund saved it again, now as version 3.
    CTokenFile file(ProfilePath(), true);
    EXPECT_EQ(file.ReadInt(), 3);
    EXPECT_TRUE(file.CheckSignature());

    // Version 1: like 2 without the reserved int.
    WriteFile("1 1 6 3 0 0 ");
    Profile().Load();
    ASSERT_NE(Profile().Record(6), nullptr);
    EXPECT_EQ(Profile().Record(6)->flags, 3);
    EXPECT_EQ(Profile().reserved, 0);

    // A count larger than the file holds ends the reading instead of running on.
    WriteFile("2 2000000000 1 1 ");
    Profile().Load();
    EXPECT_LE(Profile().records.size(), 1u);
}

} // namespace
