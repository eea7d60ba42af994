// How the population and town hazards judge a town: smoothing, demands, health, morale, the
// weighted town means and the town-wide lights.

#include "daily_fixture.h"

#include <cmath>

using namespace dailytest;

namespace {

// Sets up a town by hand, runs one hazard's daily judgement and compares the outcome with the
// formula written out as numbers. Class hazards read the head count and the other hazards of their
// class or town, and town hazards combine the class results or weigh town services against need.
// Several values are smoothed, so a test either runs many days or works back from a single day's
// step. Inputs must be in place before Evaluate, since that call turns them into demand, ratio and
// level.
template <class T>
T* ClassHz(Town* t, int c, int id) {
    // The cast is unchecked, so T has to be the class the population really holds for this id, or
    // one of its bases.
    return static_cast<T*>(t->GetPopulation(c)->GetHazard(id));
}

} // namespace

TEST_F(DailyGame, FoodSmoothsTowardsTheSupplyOnePercentADay) {
    SetClass(town, PopCitizens, 60.0f);
    auto* food = ClassHz<HazardFood>(town, PopCitizens, HZ_Food);
    // No food at all: from 1.0 it stays POOR for 104 days and is AWFUL on the 105th.
    for (int day = 1; day <= 105; ++day) {
        // Without supply each day multiplies the satisfaction by 0.99, and the ratio is twice the
        // satisfaction. Day 104 gives 0.3516 and ratio 0.703, still POOR; day 105 gives 0.3481 and
        // 0.696, below the 0.7 limit.
        food->Evaluate(town);
        EXPECT_FLOAT_EQ(food->Demand(), 1.0f);
        if (day == 104) {
            EXPECT_EQ(food->Level(), LevelPoor);
        }
    }
    EXPECT_EQ(food->Level(), LevelAwful);
    EXPECT_NEAR(food->Satisfaction(), std::pow(0.99, 105), 1e-4);
    // Exactly the demand every day: back towards 1.0 (GREAT).
    for (int day = 0; day < 1500; ++day) {
        // Supply has to come before Evaluate, which uses up the day's delivery; a day without a
        // new one counts as a day without food.
        food->AddSupply(town, food->Demand());
        food->Evaluate(town);
    }
    EXPECT_NEAR(food->Satisfaction(), 1.0f, 1e-3);
    EXPECT_GE(food->Level(), LevelGood); // GREAT is reached only in the limit
    // A class without people: N/A with nothing owed.
    SetClass(town, PopCitizens, 0.0f);
    food->Evaluate(town);
    EXPECT_EQ(food->Level(), LevelNA);
    // An empty class keeps a ratio of 1.5 although its level is N/A, so check the level before
    // using the ratio.
    EXPECT_FLOAT_EQ(food->Ratio(), 1.5f);
}

TEST_F(DailyGame, DailyDemandsByClass) {
    struct Case {
        int cls;
        int id;
        float demand;
    };
    // The demands are for 60 heads each: 60 Citizens want 1.0 Goods a day, 60 Nobles three times
    // that.
    const Case cases[] = {
        {PopCitizens, HZ_Goods, 1.0f},  {PopNobles, HZ_Goods, 3.0f},
        {PopVisitors, HZ_Goods, 0.5f},  {PopSlaves, HZ_Luxuries, 0.5f},
        {PopNobles, HZ_Luxuries, 4.0f}, {PopNobles, HZ_Food, 2.0f},
    };
    for (const Case& c : cases) {
        // Empties all classes first, so no people from the previous case remain in the town.
        for (int k = 0; k < PopClassCount; ++k) SetClass(town, k, 0.0f);
        SetClass(town, c.cls, 60.0f);
        Hazard* h = town->GetPopulation(c.cls)->GetHazard(c.id);
        // Demand is worked out by Evaluate and would be out of date if read before it.
        h->Evaluate(town);
        EXPECT_FLOAT_EQ(h->Demand(), c.demand) << c.cls << " " << c.id;
    }
}

TEST_F(DailyGame, MedicalNeedOfNoblesAndOfYoungTowns) {
    SetClass(town, PopCitizens, 50.0f);
    SetClass(town, PopNobles, 50.0f);
    town->RiskFactor = 1.0f;
    auto* citizens = ClassHz<HazardMedical>(town, PopCitizens, HZ_Medical);
    auto* nobles = ClassHz<HazardMedical>(town, PopNobles, HZ_Medical);
    town->PeakResidents = 500;
    // Each class is half of the residents, hence the share 0.5: 0.5 * 824 * 500 / 2000 = 103.
    // Nobles need three times as much, 309.
    EXPECT_FLOAT_EQ(citizens->MonthlyNeed(*town), 0.5f * 824.0f * 500.0f / 2000.0f);
    EXPECT_FLOAT_EQ(nobles->MonthlyNeed(*town), 3.0f * citizens->MonthlyNeed(*town));
    town->PeakResidents = 125; // half of 250: half again
    // Below a peak of 250 the need is also scaled by peak / 250: 25.75 * 0.5 = 12.875.
    EXPECT_FLOAT_EQ(citizens->MonthlyNeed(*town), 0.5f * 824.0f * 125.0f / 2000.0f * 0.5f);
    // Water counts every head, without shares.
    EXPECT_FLOAT_EQ(ClassHz<HazardWater>(town, PopCitizens, HZ_Water)->MonthlyNeed(*town),
                    50.0f * 464.0f / 2000.0f);
}

TEST_F(DailyGame, HealthCombinesMedicalFoodAndWater) {
    SetClass(town, PopCitizens, 100.0f);
    struct Case {
        float medical, food, water;
        bool waterNA;
        float ratio;
        int level;
    };
    // The second row gives 0.5 * (0.9 * 0.5 + 0.1) = 0.275, so poor food drags down the medical
    // ratio. In the third, water at 0.8 holds back a class that is otherwise well supplied, while
    // water at N/A in the first two has no influence.
    const Case cases[] = {
        {2.0f, 2.0f, 0.0f, true, 2.0f, LevelGreat},
        {0.5f, 0.5f, 0.0f, true, 0.5f * (0.9f * 0.5f + 0.1f), LevelAwful},
        {2.0f, 2.0f, 0.8f, false, 0.8f, LevelPoor},
    };
    for (const Case& c : cases) {
        // The inputs are set directly and only Health is evaluated, so the result depends on these
        // three ratios and not on supply or smoothing.
        ClassHz<Hazard>(town, PopCitizens, HZ_Medical)->SetRatio(c.medical, 1.0f);
        ClassHz<Hazard>(town, PopCitizens, HZ_Food)->SetRatio(c.food, 1.0f);
        Hazard* water = town->GetHazard(HZ_Water);
        if (c.waterNA)
            water->SetLevel(LevelNA);
        else
            water->SetRatio(c.water, 1.0f);
        auto* health = ClassHz<HazardHealth>(town, PopCitizens, HZ_Health);
        health->Evaluate(town);
        EXPECT_NEAR(health->Ratio(), c.ratio, 1e-5);
        EXPECT_EQ(health->Level(), c.level);
    }
    // A single person is too few to be judged, so Health becomes N/A whatever its inputs say.
    SetClass(town, PopCitizens, 1.0f);
    ClassHz<HazardHealth>(town, PopCitizens, HZ_Health)->Evaluate(town);
    EXPECT_EQ(ClassHz<HazardHealth>(town, PopCitizens, HZ_Health)->Level(), LevelNA);
}

TEST_F(DailyGame, MoraleTargetsOfSlavesAndCitizens) {
    struct Case {
        int cls;
        float target;
    };
    for (const Case c :
         {Case{PopSlaves, 0.92f}, Case{PopCitizens, (1.6f + 6.0f + 1.0f + 1.6f) / 9.0f}}) {
        SetClass(town, c.cls, 50.0f);
        for (int id :
             {HZ_Food, HZ_Goods, HZ_Luxuries, HZ_Recreation, HZ_Spiritual, HZ_Health, HZ_Medical})
            town->GetPopulation(c.cls)->GetHazard(id)->SetRatio(1.0f, 1.0f);
        // Water and Security belong to the town, not to the class, so they are set separately.
        town->GetHazard(HZ_Water)->SetRatio(1.0f, 1.0f);
        town->GetHazard(HZ_Security)->SetRatio(1.0f, 1.0f);
        auto* morale = ClassHz<HazardMorale>(town, c.cls, HZ_Morale);
        // Starting from zero, one day moves morale by 3 % of the target, so dividing the result by
        // 0.03 gives back the target itself.
        morale->m_smoothed = 0.0f;
        morale->Evaluate(town);
        EXPECT_NEAR(morale->m_smoothed / 0.03f, c.target, 1e-4) << c.cls;
        // A town-wide shift fades by three percent of the gap a day.
        morale->m_smoothed = c.target;
        AddTownMorale(town, -0.1f);
        morale->Evaluate(town);
        // A shift of -0.1 leaves -0.097 after one day; for the Slaves 0.92 becomes 0.823.
        EXPECT_NEAR(morale->m_smoothed, c.target - 0.1f * 0.97f, 1e-4);
    }
    // Nine Nobles are too few for a morale rating.
    SetClass(town, PopNobles, 9.0f);
    ClassHz<HazardMorale>(town, PopNobles, HZ_Morale)->Evaluate(town);
    EXPECT_EQ(ClassHz<HazardMorale>(town, PopNobles, HZ_Morale)->Level(), LevelNA);
}

TEST_F(DailyGame, MetaHazardWeighsPresentClassesAndLeavesNAOut) {
    // Health: Slaves ill (their Medical and Food poor), one lone Citizen whose Health is N/A.
    SetClass(town, PopSlaves, 20.0f);
    SetClass(town, PopCitizens, 1.0f);
    ClassHz<Hazard>(town, PopSlaves, HZ_Medical)->SetRatio(0.5f, 1.0f);
    ClassHz<Hazard>(town, PopSlaves, HZ_Food)->SetRatio(0.5f, 1.0f);
    Hazard* meta = town->GetHazard(HZ_Health);
    // The Slaves' Health was never evaluated here, so the meta hazard must evaluate the classes
    // itself before it averages them: 0.5 * (0.9 * 0.5 + 0.1) = 0.275.
    meta->Evaluate(town);
    EXPECT_EQ(ClassHz<Hazard>(town, PopCitizens, HZ_Health)->Level(), LevelNA);
    EXPECT_NEAR(meta->Ratio(), 0.275f, 1e-5); // the Slaves alone
    EXPECT_EQ(meta->Level(), LevelAwful);
    // Every present class N/A: the town's light is N/A too.
    SetClass(town, PopSlaves, 1.0f);
    meta->Evaluate(town);
    EXPECT_EQ(meta->Level(), LevelNA);
    // With no class to average, the ratio falls back to 1.0 instead of dividing by a zero weight.
    EXPECT_FLOAT_EQ(meta->Ratio(), 1.0f);

    // Weighted means: 10 Slaves at AWFUL and 10 Nobles at GREAT give GREAT (226.25 / 52.5).
    Town* t = AddTown(3, "Means");
    SetClass(t, PopSlaves, 10.0f);
    SetClass(t, PopNobles, 10.0f);
    t->RiskFactor = 1.0f;
    t->PeakResidents = 500;
    // Satisfaction counts double in the ratio: 0.1 becomes 0.2 (AWFUL) and 1.2 becomes 2.4
    // (GREAT).
    ClassHz<HazardSmooth>(t, PopSlaves, HZ_Goods)->m_satisfaction = 0.1f;
    ClassHz<HazardSmooth>(t, PopNobles, HZ_Goods)->m_satisfaction = 1.2f;
    for (int c : {PopSlaves, PopNobles}) {
        auto* g = ClassHz<HazardSmooth>(t, c, HZ_Goods);
        // Evaluating the town hazard also runs the classes' daily smoothing; a supply equal to
        // satisfaction times demand makes the day's target the current value, so nothing drifts.
        g->m_supply = g->m_satisfaction * g->DailyDemand(*t); // keeps its satisfaction
    }
    t->GetHazard(HZ_Goods)->Evaluate(t);
    EXPECT_EQ(t->GetHazard(HZ_Goods)->Level(), LevelGreat);
    // A Slave weighs 0.25 and a Noble 5, so the weights are 2.5 and 50, and the ratio is 120.5 /
    // 52.5 = 2.295. The mean level is 200 / 52.5 = 3.81, which rounds to 4.
    EXPECT_NEAR(t->GetHazard(HZ_Goods)->Ratio(), (0.25f * 10 * 0.2f + 5.0f * 10 * 2.4f) / 52.5f,
                1e-4);
}

TEST_F(DailyGame, MetaSupplyIsSharedByWeightedDemand) {
    for (int c = 0; c < PopClassCount; ++c)
        ClassHz<HazardSmooth>(town, c, HZ_Water)->m_demand = 1.0f;
    town->GetHazard(HZ_Water)->AddSupply(town, 1.0f);
    // With equal demand the shares follow the class weights 1 : 2 : 4 : 3 and add up to the whole
    // unit delivered.
    const float expected[4] = {0.1f, 0.2f, 0.4f, 0.3f};
    for (int c = 0; c < PopClassCount; ++c)
        EXPECT_NEAR(ClassHz<HazardSmooth>(town, c, HZ_Water)->SuppliedToday(), expected[c], 1e-6)
            << c;
    // Nobody demanding: nothing is handed out.
    Town* t = AddTown(3, "Dry");
    // The total demand is zero, so there is nothing to divide by and the five units reach no
    // class.
    t->GetHazard(HZ_Water)->AddSupply(t, 5.0f);
    for (int c = 0; c < PopClassCount; ++c)
        EXPECT_FLOAT_EQ(ClassHz<HazardSmooth>(t, c, HZ_Water)->SuppliedToday(), 0.0f);
}

TEST_F(DailyGame, SecurityRiskProtectionAndItsSlowDecay) {
    auto* security = static_cast<HazardSecurity*>(town->GetHazard(HZ_Security));
    SetClass(town, PopCitizens, 100.0f);
    town->RiskFactor = 1.0f;
    ClassHz<Hazard>(town, PopCitizens, HZ_Morale)->SetRatio(1.0f, 1.0f);
    town->Economy->SetService(IT_Security, 2.0f);
    security->Evaluate(town);
    // 100 * 1264 / 2250 = 56.18. A service of 2.0 gives 60 protection, so the ratio is 1.068,
    // FAIR.
    EXPECT_NEAR(security->m_crimeRisk, 100.0f * 1264.0f / 2250.0f, 1e-3);
    // The full 60 counts on the first day; only the fall that follows is slow.
    EXPECT_NEAR(security->Ratio(), 60.0f / (100.0f * 1264.0f / 2250.0f), 1e-4);
    EXPECT_EQ(security->Level(), LevelFair);
    // The protection drops to nothing: the smoothed value follows at 1.5 % a day.
    town->Economy->SetService(IT_Security, 0.0f);
    for (int day = 0; day < 20; ++day) security->Evaluate(town);
    // After 20 days 60 * 0.985^20 = 44.35 is left, although the service itself is zero.
    EXPECT_NEAR(security->m_smoothedProtection, 60.0f * std::pow(0.985f, 20.0f), 1e-3);
    // A hamlet has too little crime to judge.
    town->RiskFactor = 0.05f;
    security->Evaluate(town);
    EXPECT_EQ(security->Level(), LevelNA);
}

TEST_F(DailyGame, EmploymentLevels) {
    struct Case {
        float jobs;
        int workers;
        float slavesCitizens;
        float housing;
        int flags;
        int level;
    };
    // The first five rows lower the level through open jobs, available Citizens and housing. The
    // sixth has all jobs filled, but attraction flag 2 pulls it down to POOR. In the last, half a
    // job is too little to judge.
    const Case cases[] = {
        {50, 50, 0, 0, 0, LevelGreat},  {50, 40, 60, 0, 0, LevelGood},
        {50, 40, 30, 60, 0, LevelFair}, {50, 20, 30, 0, 0, LevelPoor},
        {50, 10, 20, 0, 0, LevelAwful}, {50, 50, 0, 0, 2, LevelPoor},
        {0.5f, 0, 0, 0, 0, LevelNA},
    };
    auto* employment = town->GetHazard(HZ_Employment);
    for (const Case& c : cases) {
        // The cases share one town, so each sets all five inputs again.
        town->TotalJobs = c.jobs;
        town->TotalWorkers = c.workers;
        SetClass(town, PopCitizens, c.slavesCitizens);
        Pop(town, PopCitizens)->housing = c.housing;
        Pop(town, PopCitizens)->attractionFlags = c.flags;
        employment->Evaluate(town);
        EXPECT_EQ(employment->Level(), c.level) << c.jobs << " " << c.workers;
        if (c.level != LevelNA) {
            // The ratio is the level's table value and not workers / jobs; here the level is
            // chosen first.
            EXPECT_FLOAT_EQ(employment->Ratio(), HazardLevels[c.level].ratio);
        }
    }
}

TEST_F(DailyGame, TownsWithoutTheirKeyBuildingAreAwful) {
    town->RaiseLevel(TownLevelTown);
    SetClass(town, PopCitizens, 100.0f);
    // Service and capacity are plentiful on purpose, so the AWFUL rating can only come from the
    // missing buildings.
    town->Economy->SetService(IT_Repairs, 1000.0f);
    town->Market->StorageCapacity = 1000.0f;
    town->GetHazard(HZ_Repairs)->Evaluate(town);
    town->GetHazard(HZ_Storage)->Evaluate(town);
    // Trade is judged in DailyEvent, unlike the other two, which use Evaluate.
    town->GetHazard(HZ_Trade)->DailyEvent(town);
    for (int id : {HZ_Repairs, HZ_Storage, HZ_Trade}) {
        EXPECT_EQ(town->GetHazard(id)->Level(), LevelAwful) << id;
        EXPECT_FLOAT_EQ(town->GetHazard(id)->Ratio(), 0.01f) << id;
    }
    Add(town, BT_BuildingYard);
    Add(town, BT_Warehouse);
    Add(town, BT_TradePost);
    // Gives Repairs a building value and a risk to weigh the service against.
    town->BuildingValue = 1000.0f;
    town->RiskFactor = 1.0f;
    town->GetHazard(HZ_Repairs)->Evaluate(town);
    town->GetHazard(HZ_Storage)->Evaluate(town);
    town->GetHazard(HZ_Trade)->DailyEvent(town);
    for (int id : {HZ_Repairs, HZ_Storage, HZ_Trade})
        EXPECT_GT(town->GetHazard(id)->Level(), LevelAwful) << id;
}

TEST_F(DailyGame, PopularityFollowsMoraleByTheFactionsSize) {
    struct Case {
        float factionPopulation;
        float morale;
        float target;
    };
    // For a faction without people morale counts by half: 0.25 + 0.5 * 1.5 = 1.0, so popularity
    // stays put. At 4000 people the target is the full 1.5, and one day moves it 1 % of the way,
    // to 1.005.
    for (const Case c : {Case{0.0f, 1.5f, 0.25f + 0.5f * 1.5f}, Case{4000.0f, 1.5f, 1.5f}}) {
        // A new town for each case, so the smoothed value starts at 1.0 again.
        Town* t = AddTown(0, "Opinion");
        SetClass(t, PopCitizens, 20.0f);
        Human().population = c.factionPopulation;
        // Popularity reads the town's own Morale light, which is set by hand and not averaged from
        // the classes.
        t->GetHazard(HZ_Morale)->SetRatio(c.morale, 1.0f);
        auto* popularity = static_cast<HazardPopularity*>(t->GetHazard(HZ_Popularity));
        popularity->Evaluate(t);
        EXPECT_NEAR(popularity->m_smoothed, 1.0f + (c.target - 1.0f) * 0.01f, 1e-5);
    }
}
