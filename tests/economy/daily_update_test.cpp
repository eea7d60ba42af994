// The town's daily update: its order, efficiency, construction, hiring and growth limits, inputs,
// defence and unit recovery, appeal and visitors, caravans.

#include "daily_fixture.h"

#include <algorithm>
#include <cmath>

#include "economy/goods.h"

using namespace dailytest;

namespace {

struct EfficiencyCase {
    int strike, riot;
    float health;
    float efficiency;
    std::vector<std::string> lines;
    int strikeAfter, riotAfter;
};

} // namespace

TEST_F(DailyGame, EfficiencyLinesAndCounters) {
    const std::vector<EfficiencyCase> cases = {
        {3, 2, 1.0f, 0.5f, {"    Strike\t\t<r>-25%\n", "    Riot\t\t<r>-50%\n"}, 2, 1},
        {3, 0, 1.0f, 0.75f, {"    Strike\t\t<r>-25%\n"}, 2, 0},
        {0, 0, 0.75f, 0.75f, {"    Sickness\t\t<r>-25%\n"}, 0, 0},
        {0, 0, 1.0f, 1.0f, {"    No efficiency losses to report."}, 0, 0},
    };
    for (const EfficiencyCase& c : cases) {
        SCOPED_TRACE(c.efficiency);
        town->StrikeDays = c.strike;
        town->RiotDays = c.riot;
        town->HealthFactor = c.health;
        town->UpdateDaily();
        EXPECT_FLOAT_EQ(town->Efficiency, c.efficiency);
        std::string expected;
        for (const std::string& l : c.lines) expected += l;
        EXPECT_EQ(town->EfficiencyReport, expected);
        EXPECT_EQ(town->StrikeDays, c.strikeAfter);
        EXPECT_EQ(town->RiotDays, c.riotAfter);
    }
}

TEST_F(DailyGame, FirstFourSitesAdvanceAndANewTownBuildsNothingOnDayOne) {
    std::vector<Building*> sites;
    for (int i = 0; i < 6; ++i) sites.push_back(AddSite(town, BT_Market));
    ASSERT_FLOAT_EQ(town->BuilderFactor, 0.0f);
    town->UpdateDaily();
    for (Building* b : sites) EXPECT_EQ(b->Progress, 0);
    EXPECT_FLOAT_EQ(town->BuilderFactor, 1.0f);
    town->UpdateDaily();
    for (size_t i = 0; i < sites.size(); ++i) EXPECT_EQ(sites[i]->Progress, i < 4 ? 1 : 0) << i;
}

TEST_F(DailyGame, BuildingYardsRaiseTomorrowsPoints) {
    Building* yard = Add(town, BT_BuildingYard, 8);
    std::vector<Building*> sites;
    for (int i = 0; i < 10; ++i) sites.push_back(AddSite(town, BT_Market));
    town->BuilderFactor = 1.0f;
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(town->BuilderFactor, 2.0f); // the base 1 and one fully staffed yard
    town->UpdateDaily();
    int advanced = 0;
    for (Building* b : sites) advanced += b->Progress;
    EXPECT_EQ(advanced, 4 + 9); // 5 points give four days; 10 points give nine
    EXPECT_EQ(yard->Workers, 8);
}

TEST_F(DailyGame, CompletionMessageOnlyForLongBuildsAndNeverForInstantOnes) {
    struct Case {
        int buildTime;
        int messages;
    };
    for (const Case c : {Case{40, 0}, Case{41, 1}}) {
        stream.Clear();
        scenario.events.clear();
        Building* b = AddSite(town, BT_Market);
        b->BuildTime = c.buildTime;
        b->Progress = c.buildTime - 1;
        town->BuilderFactor = 1.0f;
        town->UpdateDaily();
        EXPECT_TRUE(b->IsComplete());
        EXPECT_EQ(CountMessages(" construction complete."), c.messages) << c.buildTime;
        EXPECT_EQ(std::count(scenario.events.begin(), scenario.events.end(),
                             std::make_pair(7, int(BT_Market))),
                  1);
    }
    scenario.events.clear();
    Building* instant = Add(town, BT_Market);
    town->UpdateDaily();
    EXPECT_EQ(instant->Progress, instant->BuildTime + 2);
    EXPECT_EQ(std::count(scenario.events.begin(), scenario.events.end(),
                         std::make_pair(7, int(BT_Market))),
              0);
}

TEST_F(DailyGame, HiringTakesOnePerFiftyIdleAndNeverOverfills) {
    struct Case {
        float citizens, slaves;
        int startWorkers;
        int expectedHires;
    };
    const Case cases[] = {
        {200.0f, 0.0f, 0, 4},  // 200 idle: four a day
        {20.0f, 0.0f, 0, 1},   // a few idle: still one
        {0.0f, 120.0f, 0, 2},  // slaves work too
        {0.0f, 0.0f, 0, 0},    // nobody to hire
        {200.0f, 0.0f, 50, 0}, // every job filled
    };
    for (const Case& c : cases) {
        Town* t = AddTown(0, "Hiring");
        std::vector<Building*> shops;
        for (int i = 0; i < 5; ++i) shops.push_back(Add(t, BT_Workshop, c.startWorkers / 5));
        if (c.startWorkers == 50) shops[0]->Workers = 17; // above its capacity: trimmed by staffing
        SetClass(t, PopCitizens, c.citizens);
        SetClass(t, PopSlaves, c.slaves);
        t->UpdateDaily();
        int workers = 0;
        for (Building* b : shops) {
            EXPECT_LE(b->Workers, b->JobCapacity());
            workers += b->Workers;
        }
        EXPECT_EQ(workers, std::min(50, c.startWorkers + c.expectedHires))
            << c.citizens << " " << c.slaves;
        EXPECT_EQ(t->TotalWorkers, workers);
        EXPECT_FLOAT_EQ(t->TotalJobs, 50.0f);
    }
}

TEST_F(DailyGame, NoblesNeedATenfoldCitizenryAndMorale) {
    for (int i = 0; i < 3; ++i) Add(town, BT_Mansion);
    for (int i = 0; i < 10; ++i) Add(town, BT_House);
    SetClass(town, PopCitizens, 100.0f);
    SetClass(town, PopNobles, 11.0f);
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(town->ClassCount(PopNobles), 11.0f);
    EXPECT_EQ(Pop(town, PopNobles)->attractionFlags & 1, 1);

    // A small town attracts them at half a head a day whatever its morale.
    Town* small = AddTown(0, "Hamlet");
    Add(small, BT_Mansion);
    SetClass(small, PopCitizens, 20.0f);
    SetClass(small, PopNobles, 1.0f);
    small->UpdateDaily();
    EXPECT_FLOAT_EQ(small->ClassCount(PopNobles), 1.5f);
}

TEST_F(DailyGame, CitizensAboveNineHundredFiftyNeedGreatMorale) {
    struct Case {
        float citizens;
        int moraleLevel;
        bool blocked;
    };
    for (const Case c : {Case{1000.0f, LevelGood, true}, Case{900.0f, LevelGood, false},
                         Case{100.0f, LevelAwful, true}}) {
        Town* t = AddTown(0, "Growth");
        for (int i = 0; i < 26; ++i) Add(t, 2); // 1040 beds
        SetClass(t, PopCitizens, c.citizens);
        auto* morale = static_cast<HazardMorale*>(Pop(t, PopCitizens)->GetHazard(HZ_Morale));
        morale->SetLevel(c.moraleLevel);
        t->UpdateDaily();
        EXPECT_EQ(t->CitizensBlocked, c.blocked) << c.citizens;
        // Popularity is still N/A on the first day: its factor is 1.
        EXPECT_FLOAT_EQ(t->ClassCount(PopCitizens), c.citizens + (c.blocked ? 0.0f : 1.0f))
            << c.citizens;
    }
}

TEST_F(DailyGame, SlavesAreBoughtUpToBedsTenPerCitizenAndStock) {
    struct Case {
        float citizens;
        float stock;
        float expected;
    };
    for (const Case c : {Case{10.0f, 7.0f, 7.0f}, Case{10.0f, 100.0f, 30.0f},
                         Case{2.0f, 100.0f, 20.0f}, Case{0.0f, 100.0f, 0.0f}}) {
        Town* t = AddTown(0, "Bondage");
        Add(t, BT_SlaveQuarters);
        SetClass(t, PopCitizens, c.citizens);
        t->Market->SetStock(GoodSlaves, c.stock);
        t->Market->SetStock(GoodFood, 50.0f); // fed slaves do not dwindle in the pens
        const double cash = Human().cash;
        t->UpdateDaily();
        EXPECT_FLOAT_EQ(t->ClassCount(PopSlaves), c.expected) << c.citizens << " " << c.stock;
        if (c.expected > 0.0f) {
            EXPECT_LT(Human().cash, cash);
        }
    }
}

TEST_F(DailyGame, InputsAreWithdrawnOnlyWhenPaidFor) {
    struct Case {
        int type;
        int good;
        float stock;
        double cash;
        float output;
        bool withdrawn;
    };
    const Case cases[] = {
        {TypeCopperWorks, 7, 5.0f, 1e6, 0.9f, true},  // enough stock and money
        {TypeCopperWorks, 7, 0.0f, 1e6, 0.0f, false}, // nothing to buy
        {TypeRopeWorks, 3, 0.0f, 1e6, 0.45f, false},  // rope shortage still leaves half
        {TypeCopperWorks, 7, 5.0f, 0.0, 0.0f, false}, // the owner cannot pay: the goods stay
        {TypeRopeWorks, 3, 5.0f, 0.0, 0.45f, false},
    };
    for (const Case& c : cases) {
        Town* t = AddTown(0, "Works");
        Building* b = Add(t, c.type, 5);
        t->Market->UpdateStorageCapacity();
        t->Market->UpdateReserves();
        t->Market->SetStock(c.good, c.stock);
        Human().cash = c.cash;
        const float need = GetBuildingType(c.type)->Cost * 0.005f / 30.0f / GoodBasePrice(c.good);
        t->UpdateDaily();
        SCOPED_TRACE(std::to_string(c.type) + " stock " + std::to_string(c.stock) + " cash " +
                     std::to_string(c.cash));
        EXPECT_NEAR(t->Economy->Service(IT_Ind), c.output, 1e-5);
        EXPECT_NEAR(t->Market->Stock(c.good), c.withdrawn ? c.stock - need : c.stock, 1e-5);
        EXPECT_EQ(b->Workers, 5);
    }
}

TEST_F(DailyGame, StepsRunInTheirOrder) {
    // Yesterday's water reaches the people before the services are cleared (4 before 5); tents'
    // repair work of the buildings step is what Repairs judges (7 before 16); Employment sees
    // today's hires (14 before 16); payday sees today's income (7 before 23).
    SetClass(town, PopCitizens, 100.0f);
    town->PeakResidents = 150;
    town->DaysAtLevel = 400;
    for (int i = 0; i < 3; ++i) Add(town, BT_Tent);
    Add(town, BT_Workshop, 9);
    Building* theatre = Add(town, TypeTheatre, 20);
    theatre->Income = 10.7f;
    theatre->Payday = 4;
    SetDay(4);

    town->UpdateDaily();
    auto* repairs = static_cast<HazardRepairs*>(town->GetHazard(HZ_Repairs));
    EXPECT_NEAR(repairs->m_repairCapacity, 3 * 0.1f * 30.0f * 100.0f / 30.0f, 1e-3);
    EXPECT_EQ(town->GetHazard(HZ_Employment)->Level(), LevelGreat);
    EXPECT_FLOAT_EQ(theatre->Income, 0.0f);
    EXPECT_FLOAT_EQ(theatre->SmoothedIncome, 0.5f * 11.0f);       // 10.7 + today's 0.9
    EXPECT_NEAR(town->Economy->MonthService(IT_Pop), 0.9f, 1e-5); // accumulated after the buildings

    // The demands are known from the first day; the water of the day before counts today.
    auto* water = static_cast<HazardSmooth*>(Pop(town, PopCitizens)->GetHazard(HZ_Water));
    ASSERT_GT(water->Demand(), 0.0f);
    water->m_satisfaction = 0.5f;
    town->Economy->SetService(IT_Water, 1000.0f);
    town->UpdateDaily();
    EXPECT_GT(water->Satisfaction(), 0.5f);
}

TEST_F(DailyGame, DefenceRecoversAtTheOwnersExpense) {
    struct Case {
        int owner;
        double cash;
        int wealth; // of faction 3, which pays its towns' recoveries
        float defence;
    };
    for (const Case c : {Case{0, 1e6, 0, 0.5f}, Case{0, 50.0, 0, 0.0f}, Case{0, 51.0, 0, 0.5f},
                         Case{3, 0.0, 50, 0.5f}, Case{3, 0.0, 49, 0.0f}}) {
        // Off the map every town stands at one point: the patrols of the last case are not ours.
        while (!game.units.empty()) game.DeleteUnit(game.units.front());
        Town* t = AddTown(c.owner, "Keep");
        Add(t, BT_Fortress, 50); // its 50 guards and 30 for the walls
        Add(t, BT_Armory, 6);
        Add(t, BT_Armory, 4);
        Human().cash = c.cash;
        auto& faction = *static_cast<PlayerAI*>(game.players[3]);
        faction.wealth = c.wealth;
        t->UpdateDaily();
        EXPECT_EQ(t->DefenceTarget, 90);
        EXPECT_FLOAT_EQ(t->CurrentDefence, c.defence) << c.owner << " " << c.cash;
        if (c.owner == 3) {
            EXPECT_EQ(faction.wealth, c.defence > 0 ? 0 : c.wealth);
        }
    }
    // Above its target the defence drops to it at once.
    Town* t = AddTown(0, "Drop");
    Add(t, BT_Armory, 6);
    t->CurrentDefence = 400.0f;
    t->UpdateDaily();
    EXPECT_FLOAT_EQ(t->CurrentDefence, 6.0f);
}

TEST_F(DailyGame, CaravanIsFittedOutOnlyWhileNoneExists) {
    Building* post = Add(town, BT_TradePost, 6);
    town->UpdateDaily();
    ASSERT_EQ(game.units.size(), 1u);
    Unit* caravan = game.units.front();
    EXPECT_EQ(caravan->kind, UNIT_CARAVAN);
    EXPECT_EQ(caravan->homeBuilding, post);
    EXPECT_EQ(post->LinkedUnit, caravan);
    EXPECT_EQ(caravan->camelsWanted, 10);
    EXPECT_EQ(CountMessages("New Caravan Ready!"), 1);
    town->UpdateDaily();
    EXPECT_EQ(game.units.size(), 1u);
    game.DeleteUnit(caravan);
    EXPECT_EQ(post->LinkedUnit, nullptr);
    town->UpdateDaily();
    EXPECT_EQ(game.units.size(), 1u);
    EXPECT_EQ(CountMessages("New Caravan Ready!"), 1); // an equal line replaces the old one
}

TEST_F(DailyGame, UnitStrengthRecoversTowardsItsSize) {
    Building* post = Add(town, BT_TradePost, 0);
    auto* unit = new Unit;
    unit->Init(0, UNIT_CARAVAN, WorldPos{});
    unit->size = 90;
    unit->homeBuilding = post;
    post->LinkedUnit = unit;
    game.units.push_back(std::unique_ptr<Unit>(unit));
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(unit->strength, 0.5f);
    unit->strength = 95.0f;
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(unit->strength, 90.0f);
}

TEST_F(DailyGame, PatrolsFollowTheSoldiers) {
    Add(town, BT_Baracks, 20);
    town->UpdateDaily();
    int patrols = 0;
    for (const Unit* u : game.units) {
        if (u->kind == UNIT_PATROL && u->state != UNIT_FINISHED) {
            ++patrols;
            EXPECT_EQ(u->size, 10);
        }
    }
    EXPECT_EQ(patrols, 2);
    // The new patrols share the circle around the town.
    std::vector<float> phases;
    for (const Unit* u : game.units)
        if (u->kind == UNIT_PATROL) phases.push_back(u->circlePhase);
    EXPECT_EQ(phases, (std::vector<float>{0.0f, 0.5f}));
    // Out on guard (off the town's cell) they are still the town's: no new ones are fitted out.
    for (Unit* u : game.units) u->position.x += 7.0f;
    town->UpdateDaily();
    EXPECT_EQ(game.units.size(), 2u);
    town->GetPopulation(PopCitizens)->count = 0.0f;
    for (Building* b : town->Buildings) b->Workers = 0;
    town->UpdateDaily();
    for (const Unit* u : game.units) {
        if (u->kind == UNIT_PATROL) {
            EXPECT_EQ(u->state, UNIT_FINISHED);
        }
    }
}

TEST_F(DailyGame, AppealAndVisitors) {
    struct Case {
        float pop, vpop, moraleRatio;
    };
    // A morale below nothing keeps the visitors away; it never drives their number below zero
    // (which would turn the town's food demand, reserves and stocks negative).
    for (const Case c : {Case{10.0f, 4.0f, 1.0f}, Case{10.0f, 4.0f, 0.5f}, Case{10.0f, 0.5f, 1.0f},
                         Case{10.0f, 4.0f, -0.3f}}) {
        Town* t = AddTown(3, "Fairground");
        t->Economy->SetService(IT_Pop, c.pop);
        t->Economy->SetService(IT_VPop, c.vpop);
        t->GetHazard(HZ_Morale)->SetRatio(c.moraleRatio, 1.0f);
        t->UpdateAppeal();
        const float raw = 30.0f * c.pop * 440.0f / 1360.0f * std::clamp(c.moraleRatio, 0.0f, 1.0f);
        const float appeal = (1.0f - std::pow(0.25f, raw / 500.0f)) * 500.0f;
        const float beds = 30.0f * c.vpop * 500.0f / 400.0f;
        EXPECT_NEAR(t->Market->Appeal, appeal, 1e-3);
        EXPECT_NEAR(t->VisitorTarget, std::min(beds, appeal), 1e-3);
        EXPECT_NEAR(t->ClassCount(PopVisitors), std::min(beds, appeal) / 60.0f, 1e-4);
    }
}

TEST_F(DailyGame, RiskGrowsWithValueAgeAndPeople) {
    Add(town, TypeTheatre);
    town->PeakResidents = 75;
    town->DaysAtLevel = 90;
    town->UpdateRisk();
    const float value = GetBuildingType(TypeTheatre)->Cost;
    EXPECT_FLOAT_EQ(town->BuildingValue, value);
    const float m = value / 1000000.0f;
    EXPECT_NEAR(town->RiskFactor, (0.5f + 0.5f * m * m) * 0.5f * 0.5f, 1e-6);
    EXPECT_NEAR(town->Wealth, static_cast<float>(static_cast<int>(value / 5.0f)) / 1440.0f, 1e-4);
}

TEST_F(DailyGame, ChangeOfOwnerCostsTheTownItsUnitsAndBuildings) {
    // Ten buildings: the first tenth (one) sets a building on fire, the rest of the first third
    // (two) start one collapsing each; the trade post's caravan and the patrols are finished.
    Building* post = Add(town, BT_TradePost, 6);
    Add(town, BT_Baracks, 20);
    for (int i = 0; i < 8; ++i) Add(town, BT_Workshop, 0);
    town->UpdateDaily();
    ASSERT_NE(post->LinkedUnit, nullptr);
    town->targetMarks[3] = 1;
    auto* morale = static_cast<HazardMorale*>(Pop(town, PopCitizens)->GetHazard(HZ_Morale));
    const float before = morale->m_smoothed;
    const int units = static_cast<int>(game.units.size());
    ASSERT_GE(units, 2);

    town->ChangeOwner(1, true);
    EXPECT_EQ(town->Owner, 1);
    EXPECT_EQ(town->targetMarks[3], 0);
    EXPECT_NEAR(morale->m_smoothed, before - 0.5f, 1e-5);
    for (const Unit* u : game.units) EXPECT_EQ(u->state, UNIT_FINISHED) << u->kind;
    int burning = 0, sinking = 0;
    for (const Building* b : town->Buildings) {
        burning += b->FireCounter > 0;
        sinking += b->Sink > 0.0f;
    }
    EXPECT_EQ(burning, 1);
    EXPECT_GE(sinking, 1); // the same building may be drawn twice
    EXPECT_LE(sinking, 2);

    // A crushed revolt leaves the owner but not the losses; a purchase has none.
    Town* other = AddTown(1, "Stays");
    for (int i = 0; i < 10; ++i) Add(other, BT_Workshop, 0);
    other->ChangeOwner(1, true);
    int hurt = 0;
    for (const Building* b : other->Buildings) hurt += b->FireCounter > 0 || b->Sink > 0.0f;
    EXPECT_GE(hurt, 1);
    Town* bought = AddTown(2, "Bought");
    for (int i = 0; i < 10; ++i) Add(bought, BT_Workshop, 0);
    bought->ChangeOwner(0, false);
    EXPECT_EQ(bought->Owner, 0);
    for (const Building* b : bought->Buildings) EXPECT_TRUE(b->FireCounter == 0 && b->Sink == 0.0f);
}

namespace dailytest {

// Camps left without a building are removed in the daily pass, several in the same pass, and the
// pass goes on with the towns that remain.
TEST_F(DailyGame, BareCampsAreRemovedTogetherAndTheRestCarryOn) {
    Add(town, BT_Workshop);
    AddTown(0, "Dustfall");
    AddTown(2, "Saltmarsh");
    ASSERT_EQ(game.towns.size(), 3u);
    game.UpdateDaily();
    ASSERT_EQ(game.towns.size(), 1u);
    EXPECT_EQ(game.towns[0], town);
    for (int d = 0; d < 5; ++d) game.UpdateDaily();
    EXPECT_EQ(game.towns.size(), 1u);
}

} // namespace dailytest
