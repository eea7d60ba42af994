// Entertainments: their effect curves, costs, cooldowns, halted production and saves.

#include "daily_fixture.h"

using namespace dailytest;

namespace {
// Drives a town's events through their whole cycle: staging takes the cost from the player's cash
// and starts a day counter, each daily update applies that day's effect and moves the counter on,
// and the counter alone decides whether an event is running, cooling down or available again. Some
// tests stage through Activate to cover cash and messages. Others write DayCounter directly to
// reach a given day without paying. The expected figures are worked out from cost, strength,
// duration and cooldown.
constexpr int Boxing = 0, HolyDay = 7, Feast = 3, Circus = 8;
}

TEST_F(DailyGame, BoxingEffectByDay) {
    TownEvent boxing(Boxing);
    // 3750 is the total to hand out, shared over 7 full days plus a linear fade over the other 53
    // days up to half the cooldown, which weighs half as much.
    const float P = 3750.0f / (7.0f + 0.5f * 53.0f);
    struct Case {
        int day;
        float t;
    };
    // The days sit on the edges of the curve: 6 and 7 are both full because the fade starts at
    // 53/53, day 33 has 60 - 33 = 27 parts left, day 59 has one, and day 60 has none.
    for (const Case c : {Case{0, P}, Case{6, P}, Case{7, P}, Case{33, P * 27.0f / 53.0f},
                         Case{59, P / 53.0f}, Case{60, 0.0f}, Case{119, 0.0f}}) {
        boxing.DayCounter = c.day;
        EXPECT_NEAR(boxing.EffectToday(), c.t, 1e-3) << c.day;
    }
    EXPECT_NEAR(P, 111.94f, 0.01f);
}

TEST_F(DailyGame, StagingChargesRunsEndsAndCoolsDown) {
    TownEventList& events = *town->Events;
    const double cash = Human().cash;
    ASSERT_TRUE(events.Activate(town, Boxing));
    EXPECT_DOUBLE_EQ(Human().cash, cash - 250.0);
    EXPECT_EQ(CountMessages("Boxing Begins"), 1);
    auto* recreation =
        static_cast<HazardSmooth*>(town->GetPopulation(PopCitizens)->GetHazard(HZ_Recreation));
    recreation->m_demand = 1.0f;
    auto* morale =
        static_cast<HazardMorale*>(town->GetPopulation(PopCitizens)->GetHazard(HZ_Morale));
    const float before = morale->m_smoothed;
    // This first update applies day 0 and leaves the counter at 1, so the loops below start at day
    // 1.
    events.UpdateDaily(town);
    // Recreation gets the whole day's effect (Citizens the only ones demanding), morale a little.
    EXPECT_NEAR(recreation->SuppliedToday(), 111.94f, 0.01f);
    // About 0.0028, hence the tight tolerance.
    EXPECT_NEAR(morale->m_smoothed - before, 250.0f / 100.0f * 111.94f * 0.1f / 10000.0f, 1e-5);
    // Six more updates bring the counter to 7, which ends the run but not the cooldown.
    for (int day = 1; day < 7; ++day) events.UpdateDaily(town);
    EXPECT_EQ(CountMessages("Boxing Ends"), 1);
    EXPECT_FALSE(events.Activate(town, Boxing)); // still cooling down: nothing charged
    EXPECT_DOUBLE_EQ(Human().cash, cash - 250.0);
    for (int day = 7; day < 120; ++day) events.UpdateDaily(town);
    EXPECT_TRUE(events.Event(Boxing).IsAvailable());
    EXPECT_EQ(events.Event(Boxing).DayCounter, 120);
    events.UpdateDaily(town);
    EXPECT_EQ(events.Event(Boxing).DayCounter, 120); // the counter stops at the cooldown
}

TEST_F(DailyGame, StagingIsRefusedWhenTheCashIsShort) {
    // One short of the cost, then exactly the cost: equal cash is enough, and a refusal leaves
    // both the cash and the event untouched.
    Human().cash = 249.0;
    EXPECT_FALSE(town->Events->Activate(town, Boxing));
    EXPECT_DOUBLE_EQ(Human().cash, 249.0);
    EXPECT_TRUE(town->Events->Event(Boxing).IsAvailable());
    Human().cash = 250.0;
    EXPECT_TRUE(town->Events->Activate(town, Boxing));
    EXPECT_DOUBLE_EQ(Human().cash, 0.0);
}

TEST_F(DailyGame, HolyDayHaltsProductionForItsDay) {
    ASSERT_TRUE(town->Events->Activate(town, HolyDay));
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(town->Efficiency, 0.0f);
    EXPECT_EQ(town->EfficiencyReport, "    Events\t\t<r>-100%\n");
    // The halt is worked out afresh each day, so the second update restores full efficiency.
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(town->Efficiency, 1.0f);
}

TEST_F(DailyGame, RunningEventsAndCooldownsSurviveASave) {
    ASSERT_TRUE(town->Events->Activate(town, Feast));
    for (int day = 0; day < 3; ++day) town->Events->UpdateDaily(town);
    // Set by hand to a day well inside the cooldown, so a counter that isn't running must survive
    // the save too.
    town->Events->Event(Circus).DayCounter = 500;
    const auto loaded = econtest::LoadTown(econtest::SaveTown(*town));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Events->Event(Feast).DayCounter, 3);
    EXPECT_TRUE(loaded->Events->Event(Feast).IsRunning());
    EXPECT_EQ(loaded->Events->Event(Circus).DayCounter, 500);
    EXPECT_FALSE(loaded->Events->Event(Circus).IsAvailable());
    EXPECT_TRUE(loaded->Events->Event(Boxing).IsAvailable());
}

TEST_F(DailyGame, PanelShowsEachStateOfTheHostsEvents) {
    TownEventList& events = *town->Events;
    events.Event(Feast).DayCounter = 2;
    // The circus has a cooldown of 1440 days, so 1440 - 1000 leaves the 440 shown.
    events.Event(Circus).DayCounter = 1000;
    EXPECT_EQ(events.PanelText(BT_TownHall),
              "Feast:  \t\tACTIVE!\n\nCircus: \t\t\t440 days until available.\n\n");
    events.Event(Feast).DayCounter = 240;
    EXPECT_EQ(events.Event(Feast).StatusText(),
              "Feast:  \t\t<!66,3>\tACTIVATE NOW!\t\t\t<r>$800\t<!>\n\n");
    // The counter is unchanged, so only the lack of cash turns the offer into a refusal.
    Human().cash = 10.0;
    EXPECT_EQ(events.Event(Feast).StatusText(), "Feast: \t\t\tNot enough funds.\t\t\t<r>$800\n\n");
    EXPECT_EQ(events.PanelText(BT_Warehouse), "");
}

TEST_F(DailyGame, EachEffectReachesItsTargetAndTheWholeEventSumsToItsValue) {
    // The day's value goes to the attractions the kind names; an effect never lasts past half
    // the cooldown and adds up to cost x 10 x strength (plus half a day's value: the fade is
    // counted in whole days, its first day at full strength).
    struct Case {
        int kind;
        float citizens;
        float nobles;
        float visitors;
    };
    const Case cases[] = {
        {6, 1, 0, 1},  // Fair: citizens and visitors
        {10, 0, 1, 0}, // Ball: nobles
        {4, 1, 0, 0},  // Festival: citizens
        {0, 0, 0, 0},  // Boxing: morale and recreation only
    };
    for (const Case& c : cases) {
        // A new town for each case keeps one event's attraction out of the next one's figures.
        Town* t = AddTown(0, "Fete");
        TownEvent& e = t->Events->Event(c.kind);
        e.DayCounter = 0;
        // Read before the update, which moves the counter on to the next day's value.
        const float P = e.EffectToday();
        t->Events->UpdateDaily(t);
        SCOPED_TRACE(e.Kind().Name);
        EXPECT_NEAR(Pop(t, PopCitizens)->eventAttraction, c.citizens * P, 1e-3);
        EXPECT_NEAR(Pop(t, PopNobles)->eventAttraction, c.nobles * P, 1e-3);
        EXPECT_NEAR(t->VisitorAttraction, c.visitors * P, 1e-3);

        float sum = 0.0f;
        for (int d = 0; d < e.Kind().Cooldown; ++d) {
            e.DayCounter = d;
            sum += e.EffectToday();
        }
        // For Boxing the days add up to 7P + 27P = 34P, against 33.5P + 0.5P here.
        EXPECT_NEAR(sum, static_cast<float>(e.Kind().Cost) * 10.0f * e.Kind().Strength + 0.5f * P,
                    0.05f * P);
    }
    // A dinner's morale for the nobles counts at least ten of them.
    Town* t = AddTown(0, "Dinner");
    auto* morale = static_cast<HazardMorale*>(Pop(t, PopNobles)->GetHazard(HZ_Morale));
    const float before = morale->m_smoothed;
    t->Events->Event(9).DayCounter = 0;
    const float P = t->Events->Event(9).EffectToday();
    t->Events->UpdateDaily(t);
    EXPECT_NEAR(morale->m_smoothed - before, 50.0f / 10.0f * P / 10000.0f, 1e-5);
}

TEST_F(DailyGame, ThePanelOfABuildingListsWhatItHosts) {
    Building* mansion = Add(town, BT_Mansion);
    const std::string text = town->Events->PanelText(*mansion);
    // Position 0 means the dinner is listed first, with no heading before it.
    EXPECT_EQ(text.find("Dinner: "), 0u);
    EXPECT_NE(text.find("Ball: "), std::string::npos);
    EXPECT_EQ(text.find("Feast"), std::string::npos);
}
