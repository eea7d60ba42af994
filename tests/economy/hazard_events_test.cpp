// What the hazards make happen, with a seeded generator: fires that burn out or bring a building
// down, fire drills, collapses, plague, storage losses, evictions, notices and raids.

#include "daily_fixture.h"

#include <algorithm>

using namespace dailytest;

namespace {

HazardRepairs* Repairs(Town* t) { return static_cast<HazardRepairs*>(t->GetHazard(HZ_Repairs)); }

// One day of the events that wear and burn buildings: the Repairs event, then Security counting
// the fires down, as the town's event pass runs them.
void BurnDay(Town* t) {
    t->GetHazard(HZ_Repairs)->DailyEvent(t);
    t->GetHazard(HZ_Security)->DailyEvent(t);
}

} // namespace

TEST_F(DailyGame, AShortFireBurnsOutAndIsRepaired) {
    Building* b = Add(town, TypeTheatre);
    const float cost = b->TypeRow().Cost;
    Repairs(town)->m_repairCapacity = 1e6f; // any damage a day can be mended, but not while burning
    b->FireCounter = 3;
    for (int day = 1; day <= 3; ++day) {
        BurnDay(town);
        EXPECT_NEAR(b->Damage, day * cost / 30.0f, 1e-2) << day;
    }
    EXPECT_EQ(b->FireCounter, 0);
    BurnDay(town);
    EXPECT_LT(b->Damage, 3.0f * cost / 30.0f);
    EXPECT_EQ(stream.Lines().size(), 0u); // no alarm: it never passed three quarters of its value
}

TEST_F(DailyGame, AHeavilyDamagedBuildingCatchesFireOnceAndBurnsDown) {
    Building* first = Add(town, TypeTheatre);
    Building* b = Add(town, TypeTheatre);
    const float cost = b->TypeRow().Cost;
    b->Damage = 0.8f * cost;
    BurnDay(town);
    EXPECT_EQ(b->FireCounter, 9); // set to ten, then counted down by the Security event
    EXPECT_TRUE(b->OutOfUse);
    EXPECT_EQ(Repairs(town)->m_damagedCount, 1);
    EXPECT_EQ(CountMessages(" on Fire!"), 1);
    EXPECT_EQ(game.viewMode, VIEW_LOCATION);
    EXPECT_EQ(game.currentTown, 0);
    EXPECT_EQ(std::count(scenario.events.begin(), scenario.events.end(), std::make_pair(13, -1)),
              1);
    // It keeps burning (the counter is topped up) until its damage passes its value and it sinks.
    for (int day = 0; day < 10 && b->Sink == 0.0f; ++day) BurnDay(town);
    EXPECT_FLOAT_EQ(b->Damage, cost);
    EXPECT_GT(b->Sink, 0.0f);
    EXPECT_EQ(std::count(scenario.events.begin(), scenario.events.end(), std::make_pair(13, -1)),
              1);
    // Sinking through the demolition step it collapses and leaves the town.
    while (b->Sink < 1.0f) town->AdvanceDemolitions(1.0f);
    BurnDay(town);
    ASSERT_EQ(town->Buildings.size(), 1u);
    EXPECT_EQ(town->Buildings[0], first);
    EXPECT_EQ(CountMessages(" Collapsed!"), 1);
}

TEST_F(DailyGame, FireDrillNeverDestroysAndNeverBurnsOut) {
    scenario.fireDrill = true;
    Building* b = Add(town, TypeTheatre);
    const float cost = b->TypeRow().Cost;
    b->Damage = 0.8f * cost;
    for (int day = 0; day < 100; ++day) BurnDay(town);
    EXPECT_LE(b->Damage, 0.76f * cost + 1e-3f);
    EXPECT_FLOAT_EQ(b->Sink, 0.0f);
    EXPECT_EQ(b->FireCounter, 10);
}

TEST_F(DailyGame, SunkBuildingsCollapseOneADayInListOrder) {
    Building* a = Add(town, TypeTheatre);
    Building* keep = Add(town, TypeInn);
    Building* c = Add(town, BT_Market);
    a->Sink = c->Sink = 1.0f;
    Repairs(town)->DailyEvent(town);
    ASSERT_EQ(town->Buildings.size(), 2u);
    EXPECT_EQ(town->Buildings[0], keep);
    EXPECT_EQ(town->Buildings[1], c);
    Repairs(town)->DailyEvent(town);
    ASSERT_EQ(town->Buildings.size(), 1u);
    EXPECT_EQ(town->Buildings[0], keep);
}

TEST_F(DailyGame, PlagueBreaksOutAfterThirtyFourAwfulDaysAndKills) {
    for (int i = 0; i < 4; ++i) Add(town, 2); // 40 beds each
    SetClass(town, PopCitizens, 160.0f);
    auto* health = static_cast<HazardHealth*>(Pop(town, PopCitizens)->GetHazard(HZ_Health));
    health->SetLevel(LevelAwful);
    for (int day = 1; day <= 33; ++day) health->DailyEvent(town);
    EXPECT_EQ(CountMessages("Plague outbreak!"), 0);
    health->DailyEvent(town);
    EXPECT_EQ(CountMessages("Plague outbreak!"), 1);
    EXPECT_GE(health->m_sickness, 120);
    EXPECT_EQ(town->Buildings[0]->Illness, 2);
    EXPECT_EQ(town->Buildings[0]->IllnessDays, 360 - 1); // this day's step already counted
    EXPECT_EQ(town->Buildings[1]->Illness, 0);
    // Deaths: 40 beds give 0.073 a day; a year brings some, each one Citizen fewer.
    for (int day = 0; day < 300 && town->EventCounter < 3; ++day) health->DailyEvent(town);
    ASSERT_GE(town->EventCounter, 3);
    EXPECT_FLOAT_EQ(town->ClassCount(PopCitizens), 160.0f - static_cast<float>(town->EventCounter));
    EXPECT_GE(CountMessages("Citizens Killed by Plague!"), 1);
    // A class in great health shortens the illness by eleven days a day.
    health->SetLevel(LevelGreat);
    const int before = town->Buildings[0]->IllnessDays;
    health->DailyEvent(town);
    EXPECT_EQ(town->Buildings[0]->IllnessDays, std::max(0, before - 11));
}

TEST_F(DailyGame, StorageLosesGoodsOnlyWhenCrowded) {
    for (int g = 0; g < GoodCount; ++g) town->Market->SetStock(g, 600.0f);
    auto* storage = static_cast<HazardStorage*>(town->GetHazard(HZ_Storage));
    auto total = [&] {
        float sum = 0.0f;
        for (int g = 0; g < GoodCount; ++g) sum += town->Market->Stock(g);
        return sum;
    };
    storage->SetRatio(0.5f, 1.0f);
    for (int day = 0; day < 3000; ++day) storage->DailyEvent(town);
    EXPECT_FLOAT_EQ(total(), 600.0f * GoodCount);
    storage->SetRatio(0.2f, 1.0f);
    for (int day = 0; day < 3000; ++day) storage->DailyEvent(town);
    EXPECT_LT(total(), 600.0f * GoodCount);
    EXPECT_GE(stream.Lines().size(), 1u);
}

TEST_F(DailyGame, OnDayTwentyFiveTheHomelessLeave) {
    struct Case {
        float citizens;
        float left;
        int messages;
    };
    for (const Case c : {Case{120.0f, 100.0f, 1}, Case{101.0f, 100.0f, 0}, Case{90.0f, 90.0f, 0}}) {
        stream.Clear();
        Town* t = AddTown(0, "Shelter");
        for (int i = 0; i < 10; ++i) Add(t, BT_House);
        Pop(t, PopCitizens)->housing = 100.0f;
        SetClass(t, PopCitizens, c.citizens);
        SetDay(25);
        Pop(t, PopCitizens)->GetHazard(HZ_Morale)->DailyEvent(t);
        EXPECT_FLOAT_EQ(t->ClassCount(PopCitizens), c.left);
        EXPECT_EQ(CountMessages("20 Citizens had nowhere to live and have left town!"), c.messages);
        SetDay(24);
        SetClass(t, PopCitizens, c.citizens);
        Pop(t, PopCitizens)->GetHazard(HZ_Morale)->DailyEvent(t);
        EXPECT_FLOAT_EQ(t->ClassCount(PopCitizens),
                        c.citizens); // any other day nobody is sent away
    }
}

TEST_F(DailyGame, NoticesComeOnlyOnTheirDay) {
    struct Case {
        int id;
        int popClass;
        int day;
        int level;
    };
    const Case cases[] = {
        {HZ_Popularity, -1, 3, LevelAwful},
        {HZ_Water, PopCitizens, 7, LevelFair},
        {HZ_Luxuries, PopCitizens, 15, LevelPoor},
    };
    SetClass(town, PopCitizens, 50.0f);
    for (const Case& c : cases) {
        Hazard* h = c.popClass < 0 ? town->GetHazard(c.id) : Pop(town, c.popClass)->GetHazard(c.id);
        h->SetLevel(c.level);
        stream.Clear();
        SetDay(c.day + 1);
        for (int i = 0; i < 300; ++i) h->DailyEvent(town);
        EXPECT_EQ(stream.Lines().size(), 0u) << c.id;
        SetDay(c.day);
        for (int i = 0; i < 300; ++i) h->DailyEvent(town);
        EXPECT_GE(stream.Lines().size(), 1u) << c.id;
    }
}

TEST_F(DailyGame, RaidsBurnStealAndLoot) {
    town->Wealth = 10000.0f;
    for (int i = 0; i < 4; ++i) Add(town, TypeTheatre);
    Unit raider;
    raider.Init(4, UNIT_RAIDER, WorldPos{});
    town->targetMarks[4] = 1;
    const double cash = Human().cash;
    GameSrand(7);
    RaidTown(&raider, town);
    EXPECT_EQ(town->targetMarks[4], 0);
    EXPECT_EQ(CountMessages("Town Raided!"), 1);
    const float stolen = 10000.0f - town->Wealth;
    EXPECT_LE(stolen, 5000.0f);
    EXPECT_NEAR(cash - Human().cash, stolen, 1e-2);

    // The human's own raiders on a poor town find nothing.
    Town* poor = AddTown(3, "Poorhouse");
    poor->Wealth = 400.0f;
    poor->targetMarks[0] = 1;
    Unit ours;
    ours.Init(0, UNIT_RAIDER, WorldPos{});
    RaidTown(&ours, poor);
    EXPECT_EQ(poor->targetMarks[0], 0);
    EXPECT_EQ(CountMessages("Raid Over - Nothing to Loot!"), 1);
    // A rich one gives between a half and the whole of half its wealth (plus ten).
    Town* rich = AddTown(3, "Goldhall");
    rich->Wealth = 20000.0f;
    const double before = Human().cash;
    RaidTown(&ours, rich);
    const double loot = Human().cash - before;
    EXPECT_GE(loot, 5000.0 + 10.0 - 1.0);
    EXPECT_LE(loot, 10000.0 + 10.0);
    EXPECT_NEAR(rich->Wealth, 20000.0 - loot, 1e-2);
}

TEST_F(DailyGame, PeopleLeaveOnlyFromTheirClassesOnTheirDay) {
    // hazard, whose hazard, day of month, level, message part, class that loses people
    struct Case {
        int id;
        int owner;
        int day;
        int level;
        const char* text;
        int loses;
    };
    const Case cases[] = {
        {HZ_Luxuries, PopNobles, 15, LevelAwful,
         " people have abandoned the town in search of Luxuries!", PopCitizens},
        {HZ_Water, PopSlaves, 7, LevelAwful, " Slaves have died from drinking Filthy Water!",
         PopSlaves},
        {HZ_Morale, PopCitizens, 3, LevelAwful, " dissidents have fled the town!", PopCitizens},
        {HZ_Morale, PopCitizens, 3, LevelPoor, " refugees have deserted the town!", PopCitizens},
        {HZ_Morale, PopCitizens, 3, LevelFair, " dissatisfied citizens have abandoned the town!",
         PopCitizens},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Town* t = AddTown(0, "Leaving");
        Hazard* h = Pop(t, c.owner)->GetHazard(c.id);
        h->SetLevel(c.level);
        for (int k = 0; k < PopClassCount; ++k) SetClass(t, k, 400.0f);
        stream.Clear();
        SetDay(c.day + 1);
        for (int i = 0; i < 200; ++i) h->DailyEvent(t);
        EXPECT_FLOAT_EQ(t->ClassCount(c.loses), 400.0f);
        SetDay(c.day);
        for (int i = 0; i < 200; ++i) h->DailyEvent(t);
        EXPECT_LT(t->ClassCount(c.loses), 400.0f);
        EXPECT_GE(CountMessages(c.text), 1);
        for (int k = 0; k < PopClassCount; ++k) {
            if (k == c.loses) continue;
            EXPECT_FLOAT_EQ(t->ClassCount(k), 400.0f) << k;
        }
    }
    // Slaves never leave for want of luxuries.
    Town* t = AddTown(0, "Bound");
    Hazard* h = Pop(t, PopSlaves)->GetHazard(HZ_Luxuries);
    h->SetLevel(LevelAwful);
    for (int k = 0; k < PopClassCount; ++k) SetClass(t, k, 400.0f);
    SetDay(15);
    for (int i = 0; i < 200; ++i) h->DailyEvent(t);
    EXPECT_FLOAT_EQ(t->ClassCount(PopCitizens), 400.0f);
}

TEST_F(DailyGame, SecurityCountsFiresDownAndCapsItsRiskByLevel) {
    Building* b = Add(town, TypeTheatre);
    b->FireCounter = 3;
    auto* security = static_cast<HazardSecurity*>(town->GetHazard(HZ_Security));
    security->SetLevel(LevelGood);
    security->DailyEvent(town);
    EXPECT_EQ(b->FireCounter, 2);
    scenario.fireDrill = true;
    security->DailyEvent(town);
    EXPECT_EQ(b->FireCounter, 2);
    scenario.fireDrill = false;

    struct Case {
        int level;
        float cap;
    };
    for (const Case c :
         {Case{LevelAwful, 1000.0f}, Case{LevelPoor, 500.0f}, Case{LevelFair, 200.0f},
          Case{LevelGood, 100.0f}, Case{LevelGreat, 100.0f}, Case{LevelNA, 0.0f}}) {
        security->m_riskAccumulator = 5000.0f;
        security->SetRatio(0.5f, 1.0f);      // short of protection ...
        security->ApplyFloor(c.level, 0.5f); // ... at a level a young town's floor may give
        security->DailyEvent(town);
        EXPECT_FLOAT_EQ(security->m_riskAccumulator, c.cap) << c.level;
    }
    // A ratio of 1 or more clears it.
    security->m_riskAccumulator = 50.0f;
    security->SetRatio(1.0f, 1.0f);
    security->DailyEvent(town);
    EXPECT_FLOAT_EQ(security->m_riskAccumulator, 0.0f);
}
