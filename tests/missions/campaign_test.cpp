// The machinery the campaign missions share: hints offered once, the victory and defeat routines,
// plan hints, supply tuning, raider waves and layout files.
#include <gtest/gtest.h>

#include <array>

#include "core/random.h"
#include "economy/market.h"
#include "economy/markup.h"
#include "economy/supply_point.h"
#include "mission_fixture.h"
#include "missions/campaign.h"
#include "render/render_map.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

using namespace missiontest;

// Every test here starts inside a running mission 7 with an empty goal list, so group counts and
// indices start from zero unless a test restarts the mission itself.
class Campaign : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        ASSERT_TRUE(StartMission(7, true, true));
        // The mission's own groups would otherwise add to the counts and could already hold the
        // goal ids used below.
        Goals().Clear();
    }
};

TEST_F(Campaign, AHintOpensOnlyForAGoalNotYetInPlay) {
    // Already a goal, promised by a waiting group, or new.
    Goals().AddGoal(1);
    // The countdown keeps this group waiting, so goal 2 is promised but not yet in play.
    Goals().AddGroup("later", 2, -1, -1, -1)->countdown = 5;
    EXPECT_TRUE(HasGoalOrGroup(1));
    EXPECT_TRUE(HasGoalOrGroup(2)) << "a group that has not opened yet still holds its goal";
    EXPECT_FALSE(HasGoalOrGroup(3));
    EXPECT_EQ(AddHint("again", 1), nullptr);
    EXPECT_EQ(AddHint("again", 2), nullptr);

    // The third argument becomes the group's countdown; the building adds its info line to the
    // message after a blank line.
    GoalGroup* hint = AddHint("Build a well.", 3, 30, BT_TownHall);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->countdown, 30);
    EXPECT_EQ(hint->goalIds, std::vector<int>{3});
    EXPECT_EQ(hint->message, "Build a well.\n\n" + BuildingInfoLine(BT_TownHall));
    EXPECT_EQ(AddHint("Build a well.", 3), nullptr) << "shown once";
    // The waiting group and one hint: the three refused calls added nothing.
    EXPECT_EQ(Goals().groups.size(), 2u);

    GoalGroup* now = AddHint("Now.", 4);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->message, "Now.") << "no building line asked for";
}

TEST_F(Campaign, PlanHintsEndWithTheUpgradePageIcon) {
    // The caller leaves its colour and style tags open and ends with a space; the icon and both
    // closing tags are appended.
    EXPECT_EQ(PlanHint("<i1>Obtain the Chapel Plans from the <#ED7>Upgrade Page "),
              "<i1>Obtain the Chapel Plans from the <#ED7>Upgrade Page " + IconTag(3) + "<#><i0>");
}

TEST_F(Campaign, TheMissionEndsOnceWithItsText) {
    const struct {
        void (*end)(const std::string&);
        int state;
    } cases[] = {{WinMission, MISSION_WON}, {LoseMission, MISSION_LOST}};
    for (const auto& c : cases) {
        // Each case needs a fresh mission, because a result once set blocks the other routine. The
        // goal list is not cleared this time, so the checks count from its size after the restart.
        ASSERT_TRUE(StartMission(7, true, true));
        const size_t groups = Goals().groups.size();
        c.end("MISSION OVER!\n\nDone.");
        EXPECT_EQ(game->missionState, c.state);
        ASSERT_EQ(Goals().groups.size(), groups + 1);
        const GoalGroup* last = Goals().groups.back();
        EXPECT_EQ(last->message.rfind("MISSION OVER!\n\nDone.", 0), 0u) << "the report follows";
        EXPECT_TRUE(last->goalIds.empty());
        EXPECT_TRUE(last->IsOpened()) << "opened on the goals page at once";
        EXPECT_EQ(Goals().selectedGroup, int(groups));

        // Over is over: neither routine adds a group or changes the result.
        WinMission("again");
        // One of these two calls repeats the routine that ended the mission and the other
        // contradicts it, so both kinds of late call are covered.
        LoseMission("again");
        EXPECT_EQ(game->missionState, c.state);
        EXPECT_EQ(Goals().groups.size(), groups + 1);
    }
}

class CampaignMarkets : public Campaign {
protected:
    void SetUp() override {
        Campaign::SetUp();
        GetRenderMap()->SetSize(8, 8);
        for (int cell : {9, 20}) points.push_back(GetRenderMap()->AddSupplyPoint(cell));
        // The first good's span serves as the baseline that every good is reset to.
        span = points[0]->market->goods[0].SurplusSpan;
    }
    std::vector<SupplyPoint*> points;
    float span = 0.0f;
};

TEST_F(CampaignMarkets, TuningScalesEverySupplyPoint) {
    // The spans factor applies to all goods, the rest only to the chosen one: upper widens its
    // surplus span, lower its shortage span. In the second case good 7 ends at 2 * 20 = 40
    // baseline surplus spans and 2 shortage spans, while the others have 2 of each.
    struct Case {
        float spans;
        int good;
        float price, upper, lower;
    } cases[] = {
        {3.0f, -1, 1.0f, 1.0f, 1.0f},  // spans only
        {2.0f, 7, 1.5f, 20.0f, 1.0f},  // a dear good that sells without moving its price
        {3.0f, 1, 0.6f, 1.0f, 20.0f},  // a cheap good that can be bought without moving it
        {1.0f, 99, 5.0f, 20.0f, 1.0f}, // no such good: only the spans
    };
    for (const Case& c : cases) {
        // Reset before each case, so that factors left by the previous one cannot leak into the
        // expected products.
        for (SupplyPoint* p : points)
            for (SupplyGood& g : p->market->goods) g = SupplyGood{0.0f, 1.0f, span, span};
        TuneSupplyMarkets(c.spans, c.good, c.price, c.upper, c.lower);
        for (SupplyPoint* p : points)
            for (int g = 0; g < GoodCount; ++g) {
                const SupplyGood& r = p->market->goods[size_t(g)];
                // Never true for -1 or 99, so those cases expect price factor 1 and the plain
                // spans throughout.
                const bool special = g == c.good;
                EXPECT_FLOAT_EQ(r.PriceFactor, special ? c.price : 1.0f) << g;
                EXPECT_FLOAT_EQ(r.SurplusSpan, span * c.spans * (special ? c.upper : 1.0f)) << g;
                EXPECT_FLOAT_EQ(r.ShortageSpan, span * c.spans * (special ? c.lower : 1.0f)) << g;
            }
    }
}

TEST_F(Campaign, RaidersDrawTheirBaseOffsetAndStrengthInOrder) {
    GetRenderMap()->SetSize(40, 40);
    const std::array<int, 3> bases = {443, 733, 1070};
    // The replay must take its draws in exactly the routine's order, since each depends on those
    // before it.
    for (uint32_t seed : {1u, 7u, 99u, 1234u}) {
        // The draws a raider takes, replayed: base, r1..r4, then the strength's own draw.
        GameSrand(seed);
        const int base = bases[size_t(GameRand()) % bases.size()];
        int r[4];
        for (int& v : r) v = GameRand() % 5;
        const int extra = GameRand() % 7;
        // One draw past the raider's last, kept to show later that the generator stopped at the
        // same place.
        const int after = GameRand();
        // Each offset is a difference of two draws from 0 to 4, so it runs from -4 to 4. Draws 1,
        // 0, 3, 2 give ox = 2 - 0 = 2 and oy = 3 - 1 = 2.
        const int ox = r[3] - r[1], oy = r[2] - r[0];
        WorldPos expected = CellId::Centre(base);
        // With either offset negative the raider stands on the base's own centre. Even offset 0, 0
        // adds the centre of cell 0.
        if (ox >= 0 && oy >= 0) { // on the map: the offset cell's centre is added
            expected.x += CellId::Centre(CellId::FromXY(ox, oy)).x;
            expected.y += CellId::Centre(CellId::FromXY(ox, oy)).y;
        }

        GameSrand(seed);
        const size_t before = game->units.size();
        const int wave = 9;
        // The strength is a callback because it draws too, and that draw must come after the base
        // and offsets. Wave 9 halves to 4 in integers, so an extra of 2 gives 7 * 1.5 = 10.5 and a
        // size of 10.
        Unit* u = SpawnRaider(bases, [&] { return (GameRand() % 7 + wave / 2 + 1) * 1.5f; });
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(game->units.size(), before + 1);
        EXPECT_EQ(game->units.back(), u) << "appended to the unit list";
        EXPECT_EQ(u->owner, BANDIT_OWNER);
        EXPECT_EQ(u->kind, UNIT_RAIDER);
        EXPECT_FLOAT_EQ(u->position.x, expected.x) << seed;
        EXPECT_FLOAT_EQ(u->position.y, expected.y) << seed;
        EXPECT_EQ(u->size, int((extra + 4 + 1) * 1.5f)) << "the strength truncated";
        EXPECT_EQ(GameRand(), after) << "no draw more or less than the routine's";
    }
    // With no bases there is nothing to pick from, and the result is null.
    EXPECT_EQ(SpawnRaider({}, [] { return 3.0f; }), nullptr);
}

TEST_F(Campaign, ALayoutNamesTheFirstRivalBeforeFoundingItsSettlements) {
    GetCurrentScenario()->params.AI[0] = "Kashgar";
    // A placeholder, so the name checked below can only come from the layout call. The scenario's
    // AI entry 0 belongs to player 2.
    GetPlayer(2)->name = "?";
    EXPECT_FALSE(LoadMissionLayout("Outlines/NoSuchFile.txt"));
    EXPECT_EQ(GetPlayer(2)->name, "Kashgar") << "the rival is named even when the file is missing";
}

} // namespace
