/*
 * Drives the running game by hand: its daily, monthly, yearly and tick passes, and its units,
 * battles, towns, views and selection. The GameTest fixture builds a UI root, a game and a HUD
 * around a fake millisecond timer, so time moves when a test calls Frame or sets the day fields
 * itself. Pass order is checked through the pass trace and through recording players and a
 * recording scenario, which write into one shared log. CheckPass judges the same trace against the
 * day clock instead, for runs of several years. Globals such as the log, the clock state and the
 * trace outlive a test, so SetUp and TearDown put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/land_grid.h"
#include "render/picking.h"
#include "render/render_map.h"
#include "ui/hud.h"
#include "ui/panel_type.h"
#include "ui/ui_root.h"
#include "world/battle.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

// One list for the trace steps and the recorders' entries, so their interleaving shows that a
// player or the scenario ran inside its own pass. Tests clear it between passes to compare whole
// lists.
std::vector<std::string> g_log;

// Handed to SetPassTrace, which then reports the name of each step here.
void Record(const char* step) { g_log.emplace_back(step); }

// The daily, monthly and yearly overrides do not call the base class, so a run with this scenario
// does none of a mission's regular work and leaves just its marks in the log.
class RecordingScenario : public Scenario {
public:
    void UpdateDaily() override { g_log.emplace_back("S:daily"); }
    void OnNewMonth() override { g_log.emplace_back("S:month"); }
    void OnNewYear() override { g_log.emplace_back("S:year"); }
    // Unlike the passes, events are also forwarded to the base class, so its handling still
    // happens. The copy is taken first, which keeps the list in order of arrival.
    void OnEvent(int event, int argument) override {
        events.emplace_back(event, argument);
        Scenario::OnEvent(event, argument);
    }
    std::vector<std::pair<int, int>> events;
};

// Stands in for the human with updates that only log, so a pass over the players changes nothing
// in the game.
class RecordingHuman : public PlayerHuman {
public:
    void UpdateDaily() override { g_log.emplace_back("P0:daily"); }
    void UpdateMonthly() override { g_log.emplace_back("P0:month"); }
};

// The index given to the base class comes back in the log entry, so faction 3 writes "P3:daily".
class RecordingAI : public PlayerAI {
public:
    explicit RecordingAI(int i) : PlayerAI(i) {}
    void UpdateDaily() override { g_log.push_back("P" + std::to_string(index) + ":daily"); }
    void UpdateMonthly() override { g_log.push_back("P" + std::to_string(index) + ":month"); }
};

// Milliseconds as the game clock sees them. Nothing but SetUp and Frame moves the value, which
// makes the tests independent of the machine's speed.
uint32_t g_now = 0;
uint32_t FakeTimer() { return g_now; }
// Reports every key as up, so the keyboard cannot influence the clock during a test.
bool NoKeys(int) { return false; }

class GameTest : public ::testing::Test {
protected:
    // The clock state is cleared before the fake timer goes in, and the game exists before
    // CreateGameAndHUD runs. GetGame() must still answer this same game afterwards, which the
    // first test checks.
    void SetUp() override {
        ResetGameClockState();
        SetGameClockTimer(FakeTimer);
        SetGameClockKeyQuery(NoKeys);
        g_now = 5000;
        g_log.clear();
        root = new UIRoot;
        game = new Game;
        hud = CreateGameAndHUD();
    }
    // The trace goes first, since some tests end with Record still installed and it must not reach
    // into the next one. The real timer and key query come back last, after the clock state is
    // cleared.
    void TearDown() override {
        SetPassTrace(nullptr);
        delete game;
        delete root;
        ClearHUD();
        ResetGameClockState();
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
    }
    // The seven players as recorders; faction 6 stays defeated.
    void UseRecordingPlayers() {
        game->players.clear();
        game->players.push_back(std::make_unique<RecordingHuman>());
        for (int i = 1; i <= 6; ++i) {
            auto* p = new RecordingAI(i);
            // A defeated faction is left out of the player passes, so the expected logs end at P5.
            p->defeated = (i == 6);
            game->players.push_back(std::unique_ptr<Player>(p));
        }
    }
    // The clock must read the new time before the game updates; the other way round the game would
    // work with the previous frame's length. Tests call UpdateGameClock once beforehand, to have a
    // reading to measure from.
    void Frame(uint32_t ms) {
        g_now += ms;
        UpdateGameClock();
        game->Update();
    }
    // The town has no buildings, so a daily pass destroys it unless its level is TownLevelSite or
    // the test adds a building with a cost. The returned pointer is for looking at; the town is
    // then found in the game's own list.
    Town* AddTown(int owner, int cell, int level = TownLevelCamp) {
        auto* t = new Town;
        t->Owner = owner;
        t->Level = level;
        GetRenderMap()->AddLocation(t, LOC_TOWN, cell);
        return t;
    }
    size_t Count(const std::string& step) const {
        return size_t(std::count(g_log.begin(), g_log.end(), step));
    }
    // Matches the start of an entry and keeps the log's order, where Count needs the whole entry
    // to be equal.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& s : g_log)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }

    UIRoot* root = nullptr;
    Game* game = nullptr;
    HUD* hud = nullptr;
    // Belongs to the fixture and so outlives the game deleted in TearDown, which may still point
    // at it.
    RecordingScenario scenario;
};

TEST_F(GameTest, NewGameDefaultsAndTheResetValues) {
    EXPECT_EQ(GetGame(), game);
    EXPECT_EQ(game->viewMode, VIEW_WORLDMAP);
    EXPECT_EQ(game->currentTown, -1);
    EXPECT_EQ(game->selectedCell, -1);
    EXPECT_TRUE(game->caravanListShown);
    EXPECT_EQ(game->reportScope, 4);
    EXPECT_EQ(game->reportSector, 4);
    EXPECT_EQ(game->cursorRotation, 2);
    EXPECT_EQ(game->yearlyRandom, 2);
    EXPECT_EQ(game->selectedCaravan, -1);
    EXPECT_NE(GetRenderMap(), nullptr);

    // A previous game's leftovers, then a reset.
    game->CreatePlayers();
    game->orderMode = ORDER_PLACE_CAMP;
    game->raidSites.push_back(RaidSite{1, 2, 3});
    game->selectedCaravan = 3;
    // The list owns the unit and selectedUnit merely points at it, so a reset that empties the
    // list has to clear the selection as well or it would dangle.
    auto* unit = new Unit;
    game->units.push_back(std::unique_ptr<Unit>(unit));
    game->selectedUnit = unit;
    game->dayClock = 500.0;
    game->Reset();
    // A reset leaves 0 here, not the -1 of a new game. With no towns, index 0 is out of range and
    // GetCurrentTown answers null.
    EXPECT_EQ(game->currentTown, 0);
    EXPECT_EQ(game->GetCurrentTown(), nullptr);
    EXPECT_EQ(game->orderMode, ORDER_NONE);
    EXPECT_TRUE(game->raidSites.empty());
    EXPECT_EQ(game->selectedCaravan, -1);
    EXPECT_EQ(game->selectedUnit, nullptr);
    EXPECT_TRUE(game->players.empty());
    EXPECT_TRUE(game->units.empty());
    // Minus one lies before year 0, so year 0 still counts as a new year; the tests below expect
    // that extra yearly pass at the start of a mission.
    EXPECT_EQ(game->lastYear, -1);
    EXPECT_EQ(game->dayClock, 0.0);
    EXPECT_EQ(game->viewMode, VIEW_WORLDMAP);
}

TEST_F(GameTest, CreatePlayersMakesSevenFactionsWithTheirColours) {
    game->CreatePlayers();
    ASSERT_EQ(game->players.size(), 7u);
    EXPECT_NE(dynamic_cast<PlayerHuman*>(game->players[0]), nullptr);
    EXPECT_EQ(GetHumanPlayer(), game->players[0]);
    for (int i = 1; i < 7; ++i) {
        EXPECT_NE(dynamic_cast<PlayerAI*>(game->players[size_t(i)]), nullptr);
        EXPECT_EQ(game->players[size_t(i)]->index, i);
    }
    EXPECT_EQ(game->players[1]->name, "Rebels");
    EXPECT_EQ(game->players[1]->relations[0], RELATION_NEUTRAL);
    EXPECT_FALSE(game->players[0]->defeated);
    EXPECT_TRUE(game->players[4]->defeated); // until the mission sets the faction up
    EXPECT_FLOAT_EQ(game->players[0]->colour[2], 1.0f);
    EXPECT_FLOAT_EQ(game->players[6]->colour[1], 0.3f);
    // Seven players fill the indices 0 to 6; an index on either side of them gives null.
    EXPECT_EQ(GetPlayer(7), nullptr);
    EXPECT_EQ(GetPlayer(-1), nullptr);
}

TEST_F(GameTest, DailyMonthlyAndYearlyPassesRunInTheirOrder) {
    UseRecordingPlayers();
    GetGame()->scenario = &scenario;
    SetPassTrace(Record);
    game->UpdateDaily();
    // The recorders' entries follow the step that calls them: players after "daily.players", the
    // scenario after "daily.scenario". Goals and tiers come after both, so they see what the day
    // has changed.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{
                  "daily.hud", "daily.diplomacy", "daily.population", "daily.towns",
                  "daily.deadTowns", "daily.workers", "daily.battles", "daily.units",
                  "daily.players", "P0:daily", "P1:daily", "P2:daily", "P3:daily", "P4:daily",
                  "P5:daily", "daily.scenario", "S:daily", "daily.goals", "daily.tiers"}));
    g_log.clear();
    game->UpdateMonthly();
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"monthly.towns", "monthly.camps", "monthly.players",
                                        "P0:month", "P1:month", "P2:month", "P3:month", "P4:month",
                                        "P5:month", "monthly.map", "monthly.scenario", "S:month"}));
    g_log.clear();
    game->lastYear = 2;
    GetGame()->missionIndex = 1;
    game->UpdateYearly();
    EXPECT_EQ(g_log, (std::vector<std::string>{"yearly.message", "yearly.random", "yearly.towns",
                                               "yearly.human", "yearly.scenario", "S:year"}));
    // Each mission index moves the calendar on by three years: mission 1 in its year 2 gives 1696
    // + 3 + 2 = 1701.
    EXPECT_EQ(game->GetYear(), 1696 + 3 + 2);
    // The value is drawn at random, so just its range of 0 to 4 can be checked.
    EXPECT_GE(game->yearlyRandom, 0);
    EXPECT_LE(game->yearlyRandom, 4);
    g_log.clear();
    game->Tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick.hud", "tick.goals", "tick.crowd", "tick.units",
                                               "tick.demolitions", "tick.battles", "tick.raids"}));
}

TEST_F(GameTest, FirstFrameOfChapterTwoRunsDailyMonthlyAndYearlyPasses) {
    ASSERT_TRUE(StartMission(2, true, true));
    EXPECT_EQ(game->startDay, 94);
    EXPECT_EQ(game->dayClock, 94.0);
    EXPECT_EQ(game->players.size(), 7u);
    SetPassTrace(Record);
    UpdateGameClock(); // first reading
    SetGameSpeed(1);
    Frame(10);
    EXPECT_EQ(Only("daily.hud").size(), 1u);
    EXPECT_EQ(Count("monthly.towns"), 1u);
    EXPECT_EQ(Count("yearly.message"), 1u);
    EXPECT_EQ(game->lastDay, 94);
    // Whole months and years since day 0: 94 / 30 = 3 and 94 / 360 = 0. Both differ from the
    // values before the first frame, so the monthly and the yearly pass run although day 94 begins
    // neither.
    EXPECT_EQ(game->lastMonth, 3);
    EXPECT_EQ(game->lastYear, 0);
    g_log.clear();
    while (game->lastDay < 95) Frame(100);
    EXPECT_EQ(Count("daily.hud"), 1u);
    EXPECT_EQ(Count("monthly.towns"), 0u);
    while (game->lastDay < 120) Frame(1000);
    // Days 95 to 120 inclusive, the log not having been cleared at 95. Of these days only 120 is a
    // multiple of 30, hence the single monthly pass.
    EXPECT_EQ(Count("daily.hud"), 26u);
    EXPECT_EQ(Count("monthly.towns"), 1u);
}

// Every day exactly one daily pass, every 30 days one monthly pass, every 360 one yearly pass,
// each on its day, at every speed.
struct PassCheck {
    // The day of the latest daily pass. A test sets it to the game's lastDay before tracing,
    // because the next daily pass must be exactly one day later.
    int lastDaily = -1;
    int dailies = 0, monthlies = 0, yearlies = 0;
    // Once false it stays false until a test starts a new PassCheck, so one bad day in several
    // years is enough to fail.
    bool inOrder = true;
};
PassCheck g_check;

// Recognises a pass by its first step and ignores the other steps, so every pass is counted once.
// It returns nothing; the test reads g_check when the run is over.
void CheckPass(const char* step) {
    const Game* game = GetGame();
    const std::string s = step;
    const int day = int(game->dayClock);
    if (s == "daily.hud") {
        // Catches a skipped day, a repeated day and a lastDay that disagrees with the whole part
        // of the clock.
        if (game->lastDay != g_check.lastDaily + 1 || game->lastDay != day) g_check.inOrder = false;
        g_check.lastDaily = game->lastDay;
        ++g_check.dailies;
    } else if (s == "monthly.towns") {
        // The last condition demands that the day's daily pass came first. On day 60 lastMonth
        // must be 2 and lastDaily already 60.
        if (day % 30 != 0 || game->lastMonth != day / 30 || g_check.lastDaily != day)
            g_check.inOrder = false;
        ++g_check.monthlies;
    } else if (s == "yearly.message") {
        // The same rule for years: day 720 needs lastYear 2 and a daily pass already done. Day 0
        // passes too, as lastDaily was set from the mission's start.
        if (day % 360 != 0 || game->lastYear != day / 360 || g_check.lastDaily != day)
            g_check.inOrder = false;
        ++g_check.yearlies;
    }
}

TEST_F(GameTest, RunsSeveralYearsAtEachSpeedWithEveryPassOnTime) {
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(StartMission(0, true, true));
        GetGame()->scenario = &scenario;
        // Each speed starts from a fresh clock, so nothing built up at the previous level carries
        // over; the reading that follows gives the first frame its starting time.
        ResetGameClockState();
        UpdateGameClock();
        SetGameSpeed(level);
        g_check = PassCheck{};
        g_check.lastDaily = game->lastDay; // the daily pass the mission start ran
        SetPassTrace(CheckPass);
        Frame(10); // the new game's first yearly pass
        // The loop runs one day past 3 * 360 = 1080, so the pass of the last year is surely
        // included. Daily and monthly counts are taken from the day actually reached, which may
        // lie beyond that.
        const int years = 3;
        while (game->dayClock < years * 360.0 + 1.0) Frame(100);
        SetPassTrace(nullptr);
        const int days = game->lastDay;
        EXPECT_TRUE(g_check.inOrder) << "level " << level;
        EXPECT_EQ(g_check.dailies, days) << "level " << level;
        EXPECT_EQ(g_check.monthlies, days / 30) << "level " << level;
        EXPECT_EQ(g_check.yearlies, years + 1)
            << "level " << level; // year 0 at the start, then 1..3
        EXPECT_EQ(game->GetYear(), 1696 + years);
    }
}

// Whole days without frames: the same passes on the same days as frames give, and no tick.
TEST_F(GameTest, AdvanceDaysRunsEveryPassOnTimeWithoutTicks) {
    ASSERT_TRUE(StartMission(0, true, true));
    GetGame()->scenario = &scenario;
    g_check = PassCheck{};
    g_check.lastDaily = game->lastDay;
    // Both checks are needed: CheckPass judges the days, and Record keeps the step names so that
    // the absence of ticks can be shown.
    SetPassTrace([](const char* step) {
        CheckPass(step);
        Record(step);
    });
    const int years = 3;
    // 1080 days, and the run stops exactly there, so the counts can be given outright: 1080 daily,
    // 36 monthly and 4 yearly passes.
    game->AdvanceDays(years * 360);
    SetPassTrace(nullptr);
    EXPECT_TRUE(g_check.inOrder);
    EXPECT_EQ(g_check.dailies, years * 360);
    EXPECT_EQ(g_check.monthlies, years * 12);
    EXPECT_EQ(g_check.yearlies, years + 1); // year 0 before the first day, then 1..3
    EXPECT_EQ(Count("tick.hud"), 0u);
    EXPECT_EQ(game->lastDay, years * 360);
    EXPECT_EQ(game->GetYear(), 1696 + years);
}

TEST_F(GameTest, AtFullSpeedEachFrameAdvancesOneDay) {
    ASSERT_TRUE(StartMission(0, true, true));
    UpdateGameClock();
    SetGameSpeed(3);
    for (int i = 0; i < 200; ++i) Frame(100); // reach the full factor of 150
    const int before = game->lastDay;
    for (int i = 0; i < 10; ++i) {
        // 1/75 s is about 13.3 ms, so 14 ms is just long enough for a full day's step. Ten such
        // frames must then give ten days.
        Frame(14); // a frame of 1/75 s or longer
        EXPECT_FLOAT_EQ(game->dayStep, 1.0f);
    }
    EXPECT_EQ(game->lastDay, before + 10);
}

TEST_F(GameTest, DefenceRanks) {
    GetRenderMap()->SetSize(10, 10);
    struct Case {
        int owner;
        int defence;
        int tier;
    };
    // With seven ranked towns, none or one stronger gives tier 3, two or three give tier 2 and
    // four or more give tier 1. The town of 50 has 60 and 70 above it, so it gets 2.
    const std::vector<Case> sevenRivals = {{2, 10, 1}, {2, 20, 1}, {3, 30, 1}, {3, 40, 2},
                                           {4, 50, 2}, {4, 60, 3}, {5, 70, 3}};
    std::vector<Town*> towns;
    for (size_t i = 0; i < sevenRivals.size(); ++i) {
        towns.push_back(AddTown(sevenRivals[i].owner, int(i) + 1));
        towns.back()->DefenceTarget = sevenRivals[i].defence;
    }
    Town* weak = AddTown(3, 20);
    weak->DefenceTarget = 0;
    // A stale tier, to show that a town without defence is set to 0 and not merely passed over.
    weak->Tier = 2;
    game->UpdateTiers();
    for (size_t i = 0; i < towns.size(); ++i) EXPECT_EQ(towns[i]->Tier, sevenRivals[i].tier) << i;
    EXPECT_EQ(weak->Tier, 0);

    // A human town of 65 ranks among them and pushes the others down.
    Town* human = AddTown(0, 30);
    human->DefenceTarget = 65;
    game->UpdateTiers();
    EXPECT_EQ(human->Tier, 3);
    EXPECT_EQ(towns[6]->Tier, 3);
    EXPECT_EQ(towns[5]->Tier, 2); // 60: two towns stronger
    EXPECT_EQ(towns[3]->Tier, 1); // 40: four towns stronger

    // Thresholds for small counts: with two rivals the stronger gets 2, the weaker 1.
    for (Town* t : towns) t->DefenceTarget = 0;
    towns[0]->DefenceTarget = 5;
    towns[1]->DefenceTarget = 9;
    // Towns at 0 drop out of the ranking, so only 5 and 9 are left to compare.
    human->DefenceTarget = 0;
    game->UpdateTiers();
    EXPECT_EQ(towns[1]->Tier, 2);
    EXPECT_EQ(towns[0]->Tier, 1);
}

TEST_F(GameTest, ComputerFactionsGetTenYearsBeforeDefeat) {
    game->CreatePlayers();
    GetGame()->scenario = &scenario;
    // CreatePlayers leaves computer factions defeated, so the flag is cleared to have something to
    // lose. The faction owns no town here.
    game->players[3]->defeated = false;
    // Year 10 still belongs to the time of grace; 11 is the first year in which the check counts.
    for (int year : {0, 5, 10}) {
        game->lastYear = year;
        game->CheckPlayerDefeated(3);
        EXPECT_FALSE(game->players[3]->defeated) << year;
    }
    game->lastYear = 11;
    game->CheckPlayerDefeated(3);
    // A second check of a faction already defeated must not raise the event again, hence the count
    // of one below.
    game->CheckPlayerDefeated(3);
    EXPECT_TRUE(game->players[3]->defeated);
    EXPECT_EQ(std::count(scenario.events.begin(), scenario.events.end(),
                         std::make_pair(int(EVENT_FACTION_DEFEATED), 3)),
              1);

    // The human falls at once, and loses the mission.
    game->lastYear = 0;
    game->CheckPlayerDefeated(0);
    EXPECT_TRUE(game->players[0]->defeated);
    EXPECT_EQ(game->missionState, MISSION_LOST);
}

TEST_F(GameTest, FindUnitNearTakesTheStrictlyNearestWithinOne) {
    auto add = [this](int owner, float x, float y, float seen) {
        auto* u = new Unit;
        u->Init(owner, UNIT_SCOUT, WorldPos{x, y});
        u->daysSinceSeen = seen;
        game->units.push_back(std::unique_ptr<Unit>(u));
        return u;
    };
    // At a distance of exactly 1 the unit is out of reach, as the limit itself does not count.
    Unit* exactlyOne = add(0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(game->FindUnitNear(WorldPos{0, 0}, false), nullptr);
    Unit* near = add(0, 0.5f, 0.0f, 0.0f);
    add(0, 0.0f, 0.5f, 0.0f); // as near, later: does not replace
    Unit* rival = add(2, 0.2f, 0.0f, 0.0f);
    EXPECT_EQ(game->FindUnitNear(WorldPos{0, 0}, false), rival);
    // With true only the human's own units are considered, so the rival at 0.2 gives way to the
    // first of the two units at 0.5.
    EXPECT_EQ(game->FindUnitNear(WorldPos{0, 0}, true), near);
    rival->daysSinceSeen = 1e9f; // out of sight
    EXPECT_EQ(game->FindUnitNear(WorldPos{0, 0}, false), near);
    (void)exactlyOne;
}

TEST_F(GameTest, FinishedUnitsLeaveOneATick) {
    auto* keep = new Unit;
    keep->Init(BANDIT_OWNER, UNIT_BANDIT, WorldPos{});
    auto* a = new Unit;
    a->Init(BANDIT_OWNER, UNIT_BANDIT, WorldPos{});
    a->state = UNIT_FINISHED;
    auto* b = new Unit;
    b->Init(BANDIT_OWNER, UNIT_BANDIT, WorldPos{});
    b->state = UNIT_FINISHED;
    for (Unit* u : {keep, a, b}) game->units.push_back(std::unique_ptr<Unit>(u));
    // Selecting the first finished unit shows which one leaves first, and that its removal clears
    // the selection.
    game->selectedUnit = a;
    game->UpdateUnits(0.1f);
    EXPECT_EQ(game->units.size(), 2u);
    EXPECT_EQ(game->selectedUnit, nullptr);
    game->UpdateUnits(0.1f);
    EXPECT_EQ(game->units.size(), 1u);
    EXPECT_EQ(game->units.front(), keep);

    // A long step is split into steps of at most a day, each of which may remove one unit.
    for (int i = 0; i < 4; ++i) {
        auto* done = new Unit;
        done->Init(BANDIT_OWNER, UNIT_BANDIT, WorldPos{});
        done->state = UNIT_FINISHED;
        game->units.push_back(std::unique_ptr<Unit>(done));
    }
    game->dayStep = 2.5f; // three sub-steps: 1, 1 and 0.5
    game->Tick();
    // Three of the four finished units went in the three sub-steps, leaving the one to keep and
    // one more.
    EXPECT_EQ(game->units.size(), 2u);
    // Even a step of zero runs the units once, so a finished unit still leaves.
    game->dayStep = 0.0f;
    game->Tick();
    ASSERT_EQ(game->units.size(), 1u);

    // A homeless unit of a player goes too, unless it is a settler, a patrol or the pending army.
    game->CreatePlayers();
    auto* settler = new Unit;
    settler->Init(0, UNIT_SETTLER, WorldPos{});
    auto* army = new Unit;
    army->Init(0, UNIT_ARMY, WorldPos{});
    auto* scout = new Unit;
    scout->Init(0, UNIT_SCOUT, WorldPos{});
    // Being the pending unit is what spares the army; the scout has no such excuse and is the one
    // to go.
    game->players[0]->pendingUnit = army;
    ASSERT_EQ(game->units.pointers(), std::vector<Unit*>{keep});
    for (Unit* u : {settler, army, scout}) game->units.push_back(std::unique_ptr<Unit>(u));
    game->UpdateUnits(0.1f);
    EXPECT_EQ(game->units.size(), 3u);
    EXPECT_EQ(std::find(game->units.begin(), game->units.end(), scout), game->units.end());
}

TEST_F(GameTest, RaidSitesFadeAfter360Days) {
    // One day takes 359.5 to 360.5, past the limit, while 10 becomes 11 and 100 stays far below.
    game->raidSites = {{0, 0, 359.5f}, {1, 1, 10.0f}, {2, 2, 100.0f}};
    game->dayStep = 1.0f;
    game->Tick();
    ASSERT_EQ(game->raidSites.size(), 2u);
    EXPECT_EQ(game->raidSites[0].x, 2.0f); // the last entry filled the freed place
    EXPECT_EQ(game->raidSites[1].age, 11.0f);
}

TEST_F(GameTest, BattlesAreFiledByWhetherTheHumanFightsAndCompletedOnesLeaveOneADay) {
    // The game's list owns the unit and the combatant refers to it. Owner 7 stands for the
    // bandits, so it gets a bandit unit.
    auto side = [this](int owner) {
        auto* u = game->units.push_back(std::make_unique<Unit>());
        u->Init(owner, owner == 7 ? UNIT_BANDIT : UNIT_PATROL, WorldPos{});
        return new CombatantUnit(u);
    };
    Battle* mine = game->StartBattle(side(0), side(7));
    Battle* theirs = game->StartBattle(side(3), side(7));
    Battle* defended = game->StartBattle(side(7), side(0));
    // List 0 holds battles with the human on either side, attacking or defending; list 1 holds the
    // rest.
    EXPECT_EQ(game->battles[0].pointers(), (std::vector<Battle*>{mine, defended}));
    EXPECT_EQ(game->battles[1].pointers(), (std::vector<Battle*>{theirs}));
    mine->state = BATTLE_COMPLETE;
    defended->state = BATTLE_COMPLETE;
    // Both of the human's battles are complete, but one update removes just the first from the
    // list, so the other waits for the next day.
    game->UpdateBattles();
    EXPECT_EQ(game->battles[0].pointers(), (std::vector<Battle*>{defended}));
    EXPECT_EQ(game->battles[1].size(), 1u);
}

TEST_F(GameTest, WithThePanelOpenABattleFightsARoundASecond) {
    ASSERT_TRUE(game->units.empty());
    Unit* a = game->units.push_back(std::make_unique<Unit>());
    a->Init(3, UNIT_PATROL, WorldPos{});
    Unit* d = game->units.push_back(std::make_unique<Unit>());
    d->Init(4, UNIT_PATROL, WorldPos{});
    a->strength = d->strength = 50.0f;
    Battle* b = game->StartBattle(new CombatantUnit(a), new CombatantUnit(d));
    hud->ShowPanel(PANEL_BATTLE_REPORT);
    ASSERT_TRUE(hud->IsPanelOpen());
    UpdateGameClock();
    // Three frames make 750 ms; the fourth brings the full second that starts the first round.
    for (int i = 0; i < 3; ++i) Frame(250);
    EXPECT_EQ(b->state, BATTLE_RUNNING);
    EXPECT_TRUE(b->report.empty()); // three quarters of a second: no round yet
    Frame(250);
    EXPECT_FALSE(b->report.empty());
    EXPECT_EQ(b->attacker->losses + b->defender->losses, 50);
    // Closed, a round runs every frame and the battle is over within a few.
    hud->ClosePanel();
    // Twenty frames of 16 ms are 320 ms, too short for another round at the open panel's pace. The
    // bound also makes a battle that never ends fail the test instead of hanging it.
    for (int i = 0; i < 20 && b->state == BATTLE_RUNNING; ++i) Frame(16);
    EXPECT_NE(b->state, BATTLE_RUNNING);
}

TEST_F(GameTest, ViewSwitchRaisesEventsAndSnapsTheFog) {
    GetGame()->scenario = &scenario;
    GetRenderMap()->SetSize(6, 6);
    game->selectedCell = 7;
    game->buildCursor = 3;
    game->tradeGood = 5;
    // Cleared by hand, so that a later true can only come from the switch back to the world map.
    FogSnap = false;
    game->SetViewMode(VIEW_LOCATION, false);
    EXPECT_EQ(game->viewMode, VIEW_LOCATION);
    EXPECT_EQ(game->buildCursor, BUILD_CURSOR_NONE);
    EXPECT_EQ(game->tradeGood, -1);
    EXPECT_FALSE(FogSnap);
    game->SetViewMode(VIEW_WORLDMAP, false);
    EXPECT_TRUE(FogSnap);
    // Entering builds the land and resets the location camera; its home pose may hang low enough
    // over this land to count as zoomed in, which is the camera's event, not the switch's.
    std::vector<std::pair<int, int>> events;
    for (const auto& e : scenario.events)
        if (e.first != EVENT_LOCATION_ZOOMED_IN) events.push_back(e);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{EVENT_ENTERED_LOCATION_VIEW, -1},
                                                        {EVENT_ENTERED_WORLD_MAP, -1}}));
}

TEST_F(GameTest, MouseMapPositionMeetsTheGround) {
    PickRay.origin[0] = 1.0f;
    PickRay.origin[1] = 2.0f;
    PickRay.origin[2] = 10.0f;
    PickRay.direction[0] = 0.5f;
    PickRay.direction[1] = -0.5f;
    PickRay.direction[2] = -1.0f;
    // The ray falls 10 units to reach height 0, so it moves ten times its sideways direction: 1 +
    // 5 = 6 and 2 - 5 = -3.
    EXPECT_EQ(GetMouseMapPos(), (WorldPos{6.0f, -3.0f}));
    hud->ShowPanel(PanelPage(2));
    // An open panel covers the map; the answer is then a point far off any map, not the ground
    // behind the panel.
    EXPECT_EQ(GetMouseMapPos(), (WorldPos{-1e9f, -1e9f}));
    hud->ShowPanel(PANEL_NONE);
    // The ray is a global, so it is put back for the tests that follow.
    PickRay = PickRayInfo{};
}

TEST_F(GameTest, CurrentTownFollowsTheSelectedCell) {
    GetRenderMap()->SetSize(6, 6);
    AddTown(0, 0);
    AddTown(0, 9);
    // Past the end of a list of two towns, so the lookup must answer null and not read beyond it.
    game->currentTown = 5; // stale
    EXPECT_EQ(game->GetCurrentTown(), nullptr);
    game->selectedCell = 0; // cell 0 is never taken
    game->UpdateCurrentTown();
    EXPECT_EQ(game->currentTown, 5);
    game->selectedCell = 4; // no town
    game->UpdateCurrentTown();
    EXPECT_EQ(game->currentTown, 5);
    game->selectedCell = 9;
    game->UpdateCurrentTown();
    EXPECT_EQ(game->currentTown, 1);
    EXPECT_EQ(game->GetViewedTown(), game->towns[1]);
    game->selectedCell = 3;
    // The viewed town goes by the selected cell alone: cell 3 has no town, although currentTown
    // still names the second one.
    EXPECT_EQ(game->GetViewedTown(), nullptr);
    EXPECT_EQ(game->CountTowns(0), 2);
}

TEST_F(GameTest, SelectNextBuildingLeavesTheTownsListInItsOrder) {
    GetRenderMap()->SetSize(6, 6);
    // The land of cell 8 is laid before the town stands there: entering the view then adds no
    // scenery, whatever an earlier game left in the land grid.
    GetLandGrid()->SelectCell(GetRenderMap()->Cell(8).terrain, 8);
    Town* town = AddTown(0, 8);
    game->currentTown = 0;
    game->selectedCell = 8;
    for (int type : {5, 7}) GetBuildingTypeMutable(type)->Cost = 100.0f;
    GetBuildingTypeMutable(9)->Cost = 0.0f;
    // List index by type: 5 at 1 and 3, 7 at 0 and 4, the free 9 at 2.
    const int types[] = {7, 5, 9, 5, 7};
    for (int type : types) {
        auto* b = new Building;
        b->Type = type;
        town->Buildings.push_back(std::unique_ptr<Building>(b));
    }
    const std::vector<Building*> before = town->Buildings.pointers();

    // From the first 5 (list index 1), the next of the same type is the other 5 (list index 3).
    town->SelectedBuilding = before[1];
    game->SelectNextBuilding(1, false);
    EXPECT_EQ(town->SelectedBuilding, before[3]);
    EXPECT_EQ(town->Buildings.pointers(), before);
    EXPECT_EQ(hud->panelPage, 6);
    // The next of another type skips the free type 9.
    game->SelectNextBuilding(1, true);
    // The walk goes by type and then by place in the list: 1, 3, 0, 4. After index 3 it therefore
    // reaches 0, although the other 7 at index 4 stands next in the list; stepping back from 0
    // returns to 3.
    EXPECT_EQ(town->SelectedBuilding, before[0]);
    game->SelectNextBuilding(-1, true);
    EXPECT_EQ(town->SelectedBuilding, before[3]);
    EXPECT_EQ(town->Buildings.pointers(), before);

    // Only free buildings: no selection, panel closed.
    for (int type : {5, 7}) GetBuildingTypeMutable(type)->Cost = 0.0f;
    game->SelectNextBuilding(1, false);
    EXPECT_EQ(town->SelectedBuilding, nullptr);
    EXPECT_EQ(hud->panelPage, -1);
}

TEST_F(GameTest, SelectBuildingOfTypeTakesTheFirstCostedOneOrLeavesTheSelection) {
    GetRenderMap()->SetSize(6, 6);
    Town* town = AddTown(0, 8);
    game->currentTown = 0;
    game->selectedCell = 8;
    GetBuildingTypeMutable(5)->Cost = 100.0f;
    GetBuildingTypeMutable(9)->Cost = 0.0f;
    for (int type : {9, 5, 5}) {
        auto* b = new Building;
        b->Type = type;
        town->Buildings.push_back(std::unique_ptr<Building>(b));
    }
    // Starts on the second building of type 5, so that choosing the first one later is a visible
    // change.
    town->SelectedBuilding = town->Buildings[2];

    // A type the town lacks, and a type without a cost: nothing changes.
    for (int type : {7, 9}) {
        game->SelectBuildingOfType(type);
        EXPECT_EQ(town->SelectedBuilding, town->Buildings[2]) << type;
        EXPECT_EQ(hud->panelPage, -1) << type;
    }
    EXPECT_EQ(game->viewMode, VIEW_LOCATION); // the hot key shows the town either way

    game->SelectBuildingOfType(5);
    EXPECT_EQ(town->SelectedBuilding, town->Buildings[1]);
    EXPECT_EQ(hud->panelPage, 6);
}

TEST_F(GameTest, ATownWithoutCostedBuildingsIsDestroyedOnTheNextDailyPass) {
    game->CreatePlayers();
    GetRenderMap()->SetSize(6, 6);
    Town* first = AddTown(0, 7);
    first->Name = "Ashford";
    AddTown(0, 14, TownLevelSite)->Name = "Site"; // level 0 stays
    GetBuildingTypeMutable(5)->Cost = 100.0f;
    Town* third = AddTown(2, 21);
    auto* b = new Building;
    b->Type = 5;
    third->Buildings.push_back(std::unique_ptr<Building>(b));
    game->currentTown = 0;
    game->selectedCell = 7;
    game->viewMode = VIEW_LOCATION;
    game->UpdateDaily();
    // Removal keeps the order of the others: the site first, then the rival's town, which has a
    // building with a cost.
    ASSERT_EQ(game->towns.size(), 2u);
    EXPECT_EQ(game->towns[1], third);
    // The destroyed town was the one being looked at, so the current town is cleared and the view
    // falls back to the map.
    EXPECT_EQ(game->currentTown, -1);
    EXPECT_EQ(game->viewMode, VIEW_WORLDMAP);
    EXPECT_EQ(GetRenderMap()->TownAt(7), nullptr);

    // A destroyed town earlier in the list must not shift the current town to another one.
    Town* doomed = AddTown(0, 28);
    Town* viewed = AddTown(2, 30);
    viewed->Buildings.push_back(std::make_unique<Building>());
    viewed->Buildings.back()->Type = 5;
    // The list is now site, third, doomed, viewed. Removing doomed moves the viewed town from
    // index 3 to 2, and currentTown has to follow it.
    game->currentTown = 3;
    ASSERT_EQ(game->GetCurrentTown(), viewed);
    game->UpdateDaily();
    EXPECT_EQ(std::find(game->towns.begin(), game->towns.end(), doomed), game->towns.end());
    EXPECT_EQ(game->GetCurrentTown(), viewed);
}

} // namespace
