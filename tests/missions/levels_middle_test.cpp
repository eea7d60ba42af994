// Missions 6 to 13 on the game's own tables: the rules each mission adds to the game -- raider
// waves and bounties, the rival's reactions and income, the route search between the supply
// points, camp distances, silk's availability, the time limit of the gold mission -- driven
// through the game's entry points (events, attacks, ledger postings, passes of days).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "economy/goods.h"
#include "economy/population.h"
#include "economy/supply_point.h"
#include "missions/levels_middle.h"
#include "missions/scripted_player.h"
#include "ui/message_stream.h"
#include "world/game_stats.h"
#include "world/unit.h"

namespace {

using missiontest::ScriptedPlayer;

// The stream the application root keeps in the game, for the lines the missions post.
class Messages {
public:
    CMessageStream stream;
};

int CountMessages(const std::string& part) {
    int n = 0;
    if (const CMessageStream* s = GetMessageStream())
        for (const auto& line : s->Lines()) n += line.text.find(part) != std::string::npos;
    return n;
}

std::vector<const Unit*> Raiders() {
    std::vector<const Unit*> out;
    for (const Unit* u : GetGame()->units)
        if (u->owner == BANDIT_OWNER && u->kind == UNIT_RAIDER) out.push_back(u);
    return out;
}

// Money the economy posts under a label, as the human player's own postings do.
void Post(const std::string& label, float amount) {
    GetPlayer(HUMAN_PLAYER)->AddMoney(nullptr, amount, LedgerTotal, label);
}

// --- mission 12: raider waves and bounties

TEST(RaiderWinters, WavesComeEveryOtherYearAfterTheTenthWithGrowingStrength) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(12));
    const struct {
        int year; // whole years passed when the year turns
        int raiders;
        float weakest, strongest; // (rand() % 7 + a / 2 + 1) x 1.5
    } cases[] = {
        {9, 0, 0, 0},         {10, 0, 0, 0},        {11, 2, 1.5f, 10.5f},  {12, 0, 0, 0},
        {13, 4, 3.0f, 12.0f}, {15, 6, 4.5f, 13.5f}, {21, 12, 9.0f, 18.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("year " + std::to_string(c.year));
        const size_t before = Raiders().size();
        p.game->lastYear = c.year;
        GetCurrentScenario()->OnNewYear();
        const std::vector<const Unit*> all = Raiders();
        ASSERT_EQ(all.size() - before, size_t(c.raiders));
        for (size_t i = before; i < all.size(); ++i) {
            const Unit* u = all[i];
            EXPECT_GE(u->strength, c.weakest);
            EXPECT_LE(u->strength, c.strongest);
            EXPECT_EQ(std::fmod(u->strength, 1.5f), 0.0f);
            EXPECT_EQ(u->size, int(u->strength));
            // Near one of the northern bases: at most four cells off in each direction.
            float nearest = 1e9f;
            for (int base : SLevelUtopia::kRaiderBases) {
                const WorldPos b = p.Map().CellCentre(base);
                nearest = std::min(nearest, std::hypot(u->position.x - b.x, u->position.y - b.y));
            }
            EXPECT_LT(nearest, 12.0f);
        }
    }
}

TEST(RaiderWinters, EachRaiderBeatenPaysABountyByYearAndCounts) {
    Messages messages;
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(12));
    const double cash0 = p.Human().GetCash();
    // The first year: nothing paid, but the line is shown and the raider counts.
    RaiseScenarioEvent(EVENT_RAIDER_DEFEATED, -1);
    EXPECT_EQ(p.Human().GetCash(), cash0);
    EXPECT_EQ(CountMessages("$0 Raider Bounty!"), 1);
    EXPECT_EQ(GetGameStats().Get(STAT_MISSION), 1.0f);
    p.game->lastYear = 12;
    RaiseScenarioEvent(EVENT_RAIDER_DEFEATED, -1);
    EXPECT_DOUBLE_EQ(p.Human().GetCash(), cash0 + 600.0);
    EXPECT_EQ(CountMessages("$600 Raider Bounty!"), 1);
    EXPECT_DOUBLE_EQ(HumanLedgerTotal("Raider Bounty"), 600.0);
}

TEST(RaiderWinters, NoWavesOnceAHundredRaidersAreBeaten) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(12));
    p.Days(1);
    for (int i = 0; i < 100; ++i) {
        RaiseScenarioEvent(EVENT_RAIDER_DEFEATED, -1);
        p.Days(1); // the trackers close their goals and open the next groups
    }
    ASSERT_TRUE(p.Done(2)) << p.GoalLine(2);
    p.game->lastYear = 11;
    GetCurrentScenario()->OnNewYear();
    EXPECT_TRUE(Raiders().empty());
}

TEST(RaiderWinters, RivalsExpandOnlyWhileTheHumanOutgrowsThem) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(12));
    Scenario& s = *GetCurrentScenario();
    EXPECT_TRUE(s.AllowAIExpansion()) << "the rival has no town yet";
    // Human towns and a rival town, their people counted by class.
    std::vector<Town*> towns;
    for (int cell = 0; cell < p.Map().CellCount() && towns.size() < 7; ++cell) {
        const int owner = towns.size() < 4 ? HUMAN_PLAYER : 2;
        if (!p.Map().CanFoundTown(cell, owner) || !p.Map().FoundTown(cell, owner, true)) continue;
        towns.push_back(p.Map().TownAt(cell));
    }
    ASSERT_EQ(towns.size(), 7u);
    const auto people = [](Town* t, float n) { t->GetPopulation(PopCitizens)->count = n; };
    for (int i = 0; i < 7; ++i) people(towns[size_t(i)], i < 4 ? 250.0f : 200.0f);
    EXPECT_FALSE(s.AllowAIExpansion()) << "1,000 against 600, four towns against three";
    people(towns[0], 451.0f);
    EXPECT_TRUE(s.AllowAIExpansion()) << "1,201 against 600";
}

// --- mission 10: the rival's income and its answers to attacks

TEST(Thieves, RivalIncomeFollowsTheRaidingIncome) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(10));
    const struct {
        float raided;
        float factor;
    } cases[] = {{0, 0.25f}, {50000, 0.625f}, {100000, 1.0f}, {150000, 1.0f}};
    float total = 0.0f;
    for (const auto& c : cases) {
        Post("Raiding", c.raided - total);
        total = c.raided;
        for (int f = 1; f <= 6; ++f)
            EXPECT_FLOAT_EQ(GetCurrentScenario()->AIIncomeFactor(f), c.factor) << c.raided;
    }
    auto* rival = dynamic_cast<PlayerAI*>(GetPlayer(2));
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->name, "Bharat");
}

TEST(Thieves, TheWarIsOfferedAfterTenYears) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(10));
    const auto offered = [&] { return p.CountGroups("wipe out the Bharat trade route") > 0; };
    p.Days(360 * 11 - int(p.game->dayClock) % 360 - 1);
    EXPECT_EQ(p.game->lastYear, 10);
    EXPECT_FALSE(offered());
    EXPECT_FALSE(GetCurrentScenario()->AllowWarDeclaration(2, HUMAN_PLAYER));
    p.Days(2);
    EXPECT_TRUE(offered());
    EXPECT_EQ(p.CountGroups("wipe out the Bharat trade route"), 1);
    EXPECT_TRUE(GetCurrentScenario()->AllowWarDeclaration(2, HUMAN_PLAYER));
    p.Days(30);
    EXPECT_EQ(p.CountGroups("wipe out the Bharat trade route"), 1) << "offered once";
}

TEST(Thieves, AnAttackGetsOneAnswer) {
    const struct {
        const char* name;
        bool lootedFirst; // goal 1 done before the attack
        uint8_t stance;
        uint8_t after;
        int wars, hostilities;
        bool offer;
    } cases[] = {
        {"at peace, no banditry yet", false, RELATION_NEUTRAL, RELATION_HOSTILE, 0, 1, false},
        {"hostile, no banditry yet", false, RELATION_HOSTILE, RELATION_HOSTILE, 0, 0, false},
        {"at peace after looting", true, RELATION_NEUTRAL, RELATION_WAR, 1, 0, true},
        {"hostile after looting", true, RELATION_HOSTILE, RELATION_WAR, 1, 0, true},
        {"at war after looting", true, RELATION_WAR, RELATION_WAR, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        ScriptedPlayer p;
        ASSERT_TRUE(p.Start(10));
        if (c.lootedFirst) {
            Post("Patrol Loot", 50000.0f);
            GetGoalList()->AddGoal(1); // the group of the town hall opening it
            ASSERT_TRUE(p.Done(1));
        }
        Player* rival = GetPlayer(2);
        rival->relations[HUMAN_PLAYER] = c.stance;
        rival->OnAttacked(HUMAN_PLAYER);
        EXPECT_EQ(int(rival->relations[HUMAN_PLAYER]), int(c.after));
        EXPECT_EQ(CountMessages("Bharat declares War on"), c.wars);
        EXPECT_EQ(CountMessages("Bharat becomes Hostile to"), c.hostilities);
        EXPECT_EQ(p.CountGroups("wipe out the Bharat trade route"), c.offer ? 1 : 0);
        if (c.wars) {
            EXPECT_NE(p.game->diplomacy.text.find("declares War!"), std::string::npos);
        }
        if (c.hostilities) {
            EXPECT_NE(p.game->diplomacy.text.find("becomes Hostile!"), std::string::npos);
        }
        // Anyone else attacked, or attacked by anyone else, answers in its own way.
        EXPECT_FALSE(GetCurrentScenario()->OnFactionAttacked(3, HUMAN_PLAYER));
        EXPECT_FALSE(GetCurrentScenario()->OnFactionAttacked(2, 3));
    }
}

// --- mission 9: the route between the supply points and the holy site's neighbourhood

// A human caravan from one cell to another, as a trade post sends it.
void AddCaravan(int from, int to) {
    auto u = std::make_unique<Unit>();
    u->Init(HUMAN_PLAYER, UNIT_CARAVAN, CellId::Centre(from));
    u->home = CellId::Centre(from);
    u->destination = CellId::Centre(to);
    u->waypointCells = {from, to};
    GetGame()->units.push_back(std::move(u));
}

TEST(PilgrimTrail, CaravanChainsLinkTheFirstSupplyPointToTheSecond) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(9));
    const std::vector<int> points = SLevelEnlightenment::SupplyPointCells();
    ASSERT_EQ(points.size(), 2u);
    const int a = 100, b = 200; // any cells stand for towns here
    EXPECT_FALSE(SLevelEnlightenment::RoutesLinkSupplyPoints());
    AddCaravan(a, points[0]); // town A to the west point: the route runs either way
    AddCaravan(a, b);
    EXPECT_FALSE(SLevelEnlightenment::RoutesLinkSupplyPoints());
    AddCaravan(points[1], b);
    EXPECT_TRUE(SLevelEnlightenment::RoutesLinkSupplyPoints());
    // A rival's caravan never counts.
    p.game->units.clear();
    AddCaravan(points[0], points[1]);
    p.game->units.back()->owner = 2;
    EXPECT_FALSE(SLevelEnlightenment::RoutesLinkSupplyPoints());
}

TEST(PilgrimTrail, NoLinkWithFewerThanTwoSupplyPoints) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(9));
    std::vector<SupplyPoint*>& points = p.Map().supplyPoints;
    ASSERT_EQ(points.size(), 2u);
    const int first = points[0]->cell;
    AddCaravan(first, points[1]->cell);
    ASSERT_TRUE(SLevelEnlightenment::RoutesLinkSupplyPoints());
    p.Map().RemoveLocation(points[1]);
    ASSERT_EQ(SLevelEnlightenment::SupplyPointCells(), std::vector<int>{first});
    EXPECT_FALSE(SLevelEnlightenment::RoutesLinkSupplyPoints());
    p.Map().RemoveLocation(points[0]);
    EXPECT_FALSE(SLevelEnlightenment::RoutesLinkSupplyPoints());
}

TEST(PilgrimTrail, CampsKeepSixUnitsFromTheHolySite) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(9));
    const Scenario& s = *GetCurrentScenario();
    const int site = p.game->markers.at(0).cell;
    EXPECT_TRUE(s.AllowCampAt(site));
    const WorldPos c = p.Map().CellCentre(site);
    int near = 0, far = 0;
    for (int cell = 0; cell < p.Map().CellCount(); ++cell) {
        if (cell == site) continue;
        const WorldPos q = p.Map().CellCentre(cell);
        const float d = std::hypot(q.x - c.x, q.y - c.y);
        EXPECT_EQ(s.AllowCampAt(cell), d >= 6.0f) << cell << " at " << d;
        (d < 6.0f ? near : far) += 1;
    }
    EXPECT_GT(near, 6);
    EXPECT_GT(far, 100);
    EXPECT_FALSE(s.AllowAIExpansion());
}

// --- mission 7: silk

TEST(SilkSecret, SilkIsTradedOnlyUntilASilkSiteIsHeld) {
    Messages messages;
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(7));
    EXPECT_EQ(GoodTypes()[5].Availability, 2);
    EXPECT_FALSE(SLevelMulberry::OwnsSilkSite());
    const double cash = p.Human().GetCash();
    RaiseScenarioEvent(EVENT_RESOURCE_DISCOVERED, 5);
    RaiseScenarioEvent(EVENT_RESOURCE_DISCOVERED, 5);
    EXPECT_TRUE(p.Done(0));
    EXPECT_DOUBLE_EQ(p.Human().GetCash(), cash + 100000.0) << "the funds are paid once";
    EXPECT_EQ(CountMessages("$100,000 Mission Funds!"), 1);
    EXPECT_EQ(p.CountGroups("take over a settlement with a <#ED7>Silk Lodge"), 1);
}

// --- mission 6: the time limit

TEST(GoldFever, TheRightsEndAfterFiftyYears) {
    const struct {
        float gold;
        bool won;
        const char* text;
    } cases[] = {{60000, true, "your Gold mines are working well"},
                 {40000, false, "You have failed to meet your objectives in time"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gold);
        ScriptedPlayer p;
        ASSERT_TRUE(p.Start(6));
        Post("Industry Sell Gold Bullion", c.gold);
        p.Days(2);
        EXPECT_EQ(p.Done(0), c.gold >= 50000);
        // The fiftieth year passes quietly; the mission ends when the counter passes 50.
        p.game->dayClock = 360.0 * 51 - 2;
        p.game->lastDay = int(p.game->dayClock);
        p.game->lastMonth = p.game->lastDay / 30;
        p.game->lastYear = 50;
        p.Days(1);
        EXPECT_FALSE(p.Won() || p.Lost());
        EXPECT_EQ(p.Year(), 1764);
        p.Days(3);
        EXPECT_EQ(p.Won(), c.won);
        EXPECT_EQ(p.Lost(), !c.won);
        EXPECT_EQ(p.Done(4), c.won);
        EXPECT_EQ(p.Failed(4), !c.won);
        EXPECT_EQ(p.CountGroups(c.text), 1);
    }
}

TEST(GoldFever, AllTargetsAtOnceWinInOneStep) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(6));
    Post("Industry Sell Gold Bullion", 500000.0f);
    p.Days(1);
    ASSERT_TRUE(p.Done(0));
    p.Days(1); // the group of goals 1 and 6 opens: 1, 2 and 3 close at once
    EXPECT_TRUE(p.Done(1) && p.Done(2) && p.Done(3));
    EXPECT_TRUE(p.Won());
    EXPECT_TRUE(p.Done(4));
    EXPECT_EQ(p.CountGroups("you have this region well under control"), 1);
    EXPECT_FALSE(GetCurrentScenario()->AllowTownDestruction());
}

// --- mission 13: gemstones

TEST(GemChain, FindingGemstonesClosesTheScoutingGoalOnce) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(13));
    ASSERT_EQ(p.game->markers.size(), 1u);
    EXPECT_EQ(p.game->markers[0].flag, 1);
    RaiseScenarioEvent(EVENT_RESOURCE_DISCOVERED, 7);
    EXPECT_FALSE(p.Done(0)) << "gold is not what we look for";
    RaiseScenarioEvent(EVENT_RESOURCE_DISCOVERED, 8);
    RaiseScenarioEvent(EVENT_RESOURCE_DISCOVERED, 8);
    EXPECT_TRUE(p.Done(0));
    EXPECT_EQ(p.game->markers[0].flag, 0);
    EXPECT_EQ(p.CountGroups("discovered <#ED7>Gemstones"), 1);
    float e = 0.0f;
    EXPECT_TRUE(GetCurrentScenario()->ShortageElasticity(8, e));
    EXPECT_EQ(e, 4.0f);
    EXPECT_FALSE(GetCurrentScenario()->ShortageElasticity(7, e));
}

// --- mission 8: the quarters hint and the debts

TEST(Chains, QuartersHintOpensAboveFifteenThousand) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(8));
    Post("Trade Slaves", 15000.0f);
    p.Days(1);
    EXPECT_EQ(p.CountGroups("Build <#ED7>Slave Quarters<#>"), 0);
    Post("Trade Slaves", 1.0f);
    p.Days(1);
    EXPECT_EQ(p.CountGroups("Build <#ED7>Slave Quarters<#>"), 1);
}

TEST(Chains, TheDebtGoalFollowsTheLoanAndTheRepaymentWins) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(8));
    PlayerHuman& human = *GetHumanPlayer();
    human.ChangeLoan(12000);
    ASSERT_EQ(human.loanBalance, 12000);
    // Both trackers met: the slave trade's income and the slaves at work in a town.
    Post("Trade Slaves", 350000.0f);
    p.Days(2); // the quarters hint opens with goal 3; goal 1 closes
    ASSERT_TRUE(p.Done(1));
    ASSERT_TRUE(p.Open(3));
    Town* town = nullptr;
    for (int c = 0; c < p.Map().CellCount() && !town; ++c)
        if (p.Map().CanFoundTown(c, HUMAN_PLAYER) && p.Map().FoundTown(c, HUMAN_PLAYER, true))
            town = p.Map().TownAt(c);
    ASSERT_NE(town, nullptr);
    town->GetPopulation(PopSlaves)->count = 500.0f;
    p.Days(1);
    ASSERT_TRUE(p.Done(3));
    EXPECT_TRUE(p.Open(5));
    EXPECT_EQ(p.GoalLine(5), "Pay off all Debts ($12,000)");
    EXPECT_EQ(p.CountGroups("Please ensure all Loans you have taken out are repaid"), 1);
    EXPECT_FALSE(p.Won());
    human.ChangeLoan(-12000);
    p.Days(1);
    EXPECT_TRUE(p.Done(5));
    EXPECT_TRUE(p.Won());
}

TEST(Nobility, OnlyTheLargestTownCountsAndNoblesOpenTheHints) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(11));
    std::vector<Town*> towns;
    for (int c = 0; c < p.Map().CellCount() && towns.size() < 2; ++c)
        if (p.Map().CanFoundTown(c, HUMAN_PLAYER) && p.Map().FoundTown(c, HUMAN_PLAYER, true))
            towns.push_back(p.Map().TownAt(c));
    ASSERT_EQ(towns.size(), 2u);
    towns[0]->GetPopulation(PopCitizens)->count = 300.0f;
    towns[1]->GetPopulation(PopCitizens)->count = 300.0f;
    p.Days(2);
    EXPECT_EQ(LargestTownPopulation(), 300);
    EXPECT_TRUE(p.Open(0)) << "600 in two towns is not a town of 400";
    towns[1]->GetPopulation(PopCitizens)->count = 400.0f;
    p.Days(1);
    EXPECT_TRUE(p.Done(0));
    // The tenth noble: the apartment hint waits ten days; the thirtieth: the stables hint.
    towns[1]->GetPopulation(PopNobles)->count = 10.0f;
    p.Days(1);
    ASSERT_EQ(p.CountGroups("Build Apartments to grow your town"), 1);
    p.Days(9);
    EXPECT_FALSE(p.Has(5));
    p.Days(2);
    EXPECT_TRUE(p.Has(5));
    EXPECT_EQ(p.CountGroups("Build Stables to breed"), 0);
    towns[0]->GetPopulation(PopNobles)->count = 20.0f;
    p.Days(1);
    EXPECT_EQ(p.CountGroups("Build Stables to breed"), 1) << "nobles count over every town";
}

} // namespace
