// The sandbox: the five Sandbox Setup choices become the map's parameters, the market depth follows
// the trade conditions, and a confirmed sandbox game starts and runs a year headless.
#include "missions/mission_fixture.h"
#include "missions/mission_table.h"
#include "shell/options_dialogs.h"
#include "world/player.h"

namespace {
using missiontest::MissionWorld;

TEST(SandboxChoices, BecomeTheMapParameters) {
    struct Case {
        int size, bandits, capital, trade;
        int dim;
        const char* supply;
        const char* banditList;
        int minCamps, maxCamps;
        int startingCapital;
    } cases[] = {
        {0, 1, 0, 0, 16, "-", "", 1, 1, 50000},    // tiny, few: exactly one camp; isolation
        {2, 2, 1, 2, 40, "", "", 5, 9, 100000},    // medium, some: 5 to 9 camps
        {4, 3, 3, 3, 90, "", "", 13, 25, 500000},  // huge, plenty
        {1, 0, 2, 1, 25, "", "-", -1, -1, 250000}, // no bandits: no camps at all
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed < 40; ++seed) {
            GameSrand(seed);
            MissionParams p;
            ApplySandboxChoices(p, c.size, c.bandits, c.capital, c.trade);
            EXPECT_EQ(p.DimX, c.dim);
            EXPECT_EQ(p.DimY, c.dim);
            EXPECT_EQ(p.Supply, c.supply);
            EXPECT_EQ(p.Bandits, c.banditList);
            EXPECT_EQ(p.StartingCapital, c.startingCapital);
            if (c.minCamps > 0) {
                EXPECT_GE(p.BanditCount, c.minCamps) << c.size << "," << c.bandits;
                EXPECT_LE(p.BanditCount, c.maxCamps) << c.size << "," << c.bandits;
            }
        }
    }
}

TEST(SandboxChoices, MarketDepthFollowsTheTradeConditions) {
    const float depth[] = {1.0f, 1.0f, 2.0f, 4.0f};
    for (int trade = 0; trade < 4; ++trade) EXPECT_EQ(SandboxMarketDepth(trade), depth[trade]);
}

class SandboxGame : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        InitOptionDialogs();
        GetGame()->sandboxChoicesSet = false;
    }
    void TearDown() override {
        GetOptionsDialogs().open = false;
        GetGame()->sandboxChoicesSet = false;
        MissionWorld::TearDown();
    }
    static constexpr int kSandbox = 20;
};

TEST_F(SandboxGame, WithoutConfirmedChoicesTheSetupDialogOpensInstead) {
    EXPECT_FALSE(StartMission(kSandbox, true, false));
    EXPECT_TRUE(GetOptionsDialogs().open);
    EXPECT_EQ(GetOptionsDialogs().active, DIALOG_SANDBOX_SETUP);
}

TEST_F(SandboxGame, ConfirmedChoicesStartAGameThatRunsAYear) {
    GetGame()->sandboxChoicesSet = true;
    GetGame()->difficulty = 1;
    // Small map, two rivals, rich trade.
    CDialog& d = GetOptionsDialogs().sandboxDialog;
    d.SelectItemByIndex(IDC_SANDBOX_MAP_SIZE, 1);
    d.SelectItemByIndex(IDC_SANDBOX_AI_PLAYERS, 2);
    d.SelectItemByIndex(IDC_SANDBOX_TRADE, 3);
    ASSERT_TRUE(StartMission(kSandbox, true, false));
    const Scenario* s = GetMission(kSandbox);
    EXPECT_EQ(s->Name(), "Sandbox");
    EXPECT_EQ(s->params.DimX, 25);
    EXPECT_EQ(s->ObjectiveCount(), 0);
    EXPECT_EQ(GetPlayer(2)->name, "Faction 0");
    EXPECT_EQ(GetPlayer(3)->name, "Faction 1");
    // The full capital, also on Hard (a campaign mission would pay three quarters).
    EXPECT_GT(GetPlayer(0)->GetCash(), 95000.0f);
    const double start = game->dayClock;
    game->AdvanceDays(360);
    EXPECT_GE(game->dayClock - start, 360.0);
    EXPECT_EQ(game->missionState, MISSION_RUNNING);
}

} // namespace
