// What unmet needs do to the human player's towns, and never to a computer faction's.

#include "daily_fixture.h"

#include "economy/consequence.h"

using namespace dailytest;

namespace {

// The cast is unchecked and holds only while each class keeps a HazardMorale in its HZ_Morale
// slot.
HazardMorale* Morale(Town* t, int c) {
    return static_cast<HazardMorale*>(t->GetPopulation(c)->GetHazard(HZ_Morale));
}
HazardSecurity* Security(Town* t) {
    return static_cast<HazardSecurity*>(t->GetHazard(HZ_Security));
}

// A town at its worst: starving, goods-less, lawless and miserable in every class.
void Ruin(Town* t) {
    for (int c = 0; c < PopClassCount; ++c) {
        t->GetPopulation(c)->count = 100.0f;
        auto* food = static_cast<HazardSmooth*>(t->GetPopulation(c)->GetHazard(HZ_Food));
        // The smoothed satisfaction is set as well as the ratio, since they are separate values
        // and the food hazard must look bad by both.
        food->m_satisfaction = 0.1f;
        food->SetRatio(0.1f, 0.5f);
        t->GetPopulation(c)->GetHazard(HZ_Goods)->SetLevel(LevelAwful);
        Morale(t, c)->SetRatio(0.1f, 1.0f);
    }
    t->GetHazard(HZ_Goods)->SetLevel(LevelAwful);
    Security(t)->SetRatio(0.1f, 1.0f);
}

} // namespace

TEST_F(DailyGame, TheListHoldsTheSixRulesInOrder) {
    const ConsequenceList* list = GetConsequenceList();
    ASSERT_NE(list, nullptr);
    // Each pair is a hazard and its class mask: 15 has the four lowest bits set, 14 leaves out bit
    // 0 and 0 has none. The order matters to the starvation test, which takes the first rule as
    // the food rule.
    const std::pair<int, int> expected[6] = {{HZ_Food, 15},     {HZ_Goods, 0},   {HZ_Goods, 14},
                                             {HZ_Security, 15}, {HZ_Morale, 15}, {HZ_Health, 0}};
    ASSERT_EQ(list->rules.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list->rules[i]->HazardId(), expected[i].first) << i;
        EXPECT_EQ(list->rules[i]->ClassMask(), expected[i].second) << i;
    }
}

TEST_F(DailyGame, AComputerTownSuffersNothing) {
    Town* t = AddTown(3, "Elsewhere");
    for (int i = 0; i < 5; ++i) Add(t, BT_House);
    Ruin(t);
    // Two years pass over every day of the month, with the cooldowns cleared before each pass, so
    // that neither the calendar nor an earlier event can explain why nothing happens.
    for (int day = 0; day < 720; ++day) {
        SetDay(day % 30);
        Security(t)->m_cooldown = 0;
        for (int c = 0; c < PopClassCount; ++c) Morale(t, c)->m_cooldown = 0;
        Consequence::ApplyAll(t);
    }
    for (int c = 0; c < PopClassCount; ++c) EXPECT_FLOAT_EQ(t->ClassCount(c), 100.0f) << c;
    EXPECT_EQ(t->RiotDays, 0);
    EXPECT_EQ(t->StrikeDays, 0);
    EXPECT_EQ(t->Owner, 3);
    for (const Building* b : t->Buildings) EXPECT_EQ(b->FireCounter, 0);
}

TEST_F(DailyGame, CitizensStarveOnlyOnTheEleventhOfTheMonth) {
    Ruin(town);
    // With the other classes empty, any loss or message must come from the citizens.
    SetClass(town, PopSlaves, 0.0f);
    SetClass(town, PopNobles, 0.0f);
    SetClass(town, PopVisitors, 0.0f);
    auto* food = town->GetPopulation(PopCitizens)->GetHazard(HZ_Food);
    // The food rule is called directly rather than through ApplyAll, which keeps the other rules
    // of the ruined town from adding messages.
    Consequence* rule = GetConsequenceList()->rules[0].get();
    auto apply = [&] { rule->Apply(town, PopCitizens, food); };
    for (int day = 0; day < 30; ++day) {
        if (day == 11) continue;
        SetDay(day);
        // Starvation is a matter of chance, so a single quiet call on a wrong day would prove
        // little.
        for (int i = 0; i < 50; ++i) apply();
    }
    EXPECT_EQ(stream.Lines().size(), 0u);
    EXPECT_FLOAT_EQ(town->ClassCount(PopCitizens), 100.0f);
    SetDay(11);
    // Stops at the first loss, so the bounds below measure one event and not several added up.
    for (int i = 0; i < 400 && town->ClassCount(PopCitizens) == 100.0f; ++i) apply();
    const float lowest = town->ClassCount(PopCitizens);
    EXPECT_LT(lowest, 100.0f);
    EXPECT_GE(lowest, 75.0f); // at most a quarter of them
    EXPECT_EQ(CountMessages("Starvation! "), 1);
}

TEST_F(DailyGame, OneSecurityEventSilencesAllForNinetyDays) {
    Ruin(town);
    for (int c = 0; c < PopClassCount; ++c)
        Morale(town, c)->SetRatio(1.5f, 1.0f); // content: no morale events
    Security(town)->SetRatio(0.9f, 1.0f);      // right on the goods-theft centre
    // Full stocks give a theft something to take.
    for (int g = 0; g < GoodCount; ++g) town->Market->SetStock(g, 300.0f);
    int firstDay = -1;
    for (int day = 0; day < 2000 && firstDay < 0; ++day) {
        Consequence::ApplyAll(town);
        // The cooldown stands at its full length only straight after an event, before an Evaluate
        // has counted it down, so this catches the very pass in which the event struck.
        if (Security(town)->m_cooldown == HazardCooldownDays) firstDay = day;
    }
    ASSERT_GE(firstDay, 0);
    const size_t lines = stream.Lines().size();
    // After 89 countdowns of a 90-day cooldown one day is left, so the cooldown must still be
    // above zero on the last pass.
    for (int day = 0; day < 89; ++day) {
        Security(town)->Evaluate(town); // counts the cooldown down as the daily pass does
        // The ratio is put back after each Evaluate so that the town stays as open to theft as
        // before and only the cooldown can keep it quiet.
        Security(town)->SetRatio(0.9f, 1.0f);
        Consequence::ApplyAll(town);
        EXPECT_GT(Security(town)->m_cooldown, 0);
    }
    EXPECT_EQ(stream.Lines().size(), lines);
}

TEST_F(DailyGame, CitizensRevoltHandsTheTownToTheRebels) {
    Ruin(town);
    SetClass(town, PopNobles, 0.0f);
    Security(town)->SetRatio(0.0f, 1.0f);
    Morale(town, PopCitizens)->SetRatio(0.0f, 1.0f);
    // Player 1 leads the rebels. Marking it defeated first shows that gaining a town brings it
    // back into the game.
    game.players[1]->defeated = true;
    // The revolt is drawn by chance, hence the many passes. The loop ends with the change of
    // owner, and the limit keeps a rule that never fires from hanging the test.
    for (int day = 0; day < 20000 && town->Owner == 0; ++day) {
        Security(town)->m_cooldown = 0;
        Consequence::ApplyAll(town);
    }
    EXPECT_EQ(town->Owner, 1);
    EXPECT_FALSE(game.players[1]->defeated);
    EXPECT_EQ(CountMessages("Revolution! Your citizens have seized control in a Bloody Coup!"), 1);
}

TEST_F(DailyGame, WitchHuntsAndDefectionsTellWhatTheyTake) {
    // With 24 Citizens the draw is 0 or 1: nobody is ever put to death. With 48 every hunt takes
    // exactly as many as it reports, never fewer than two.
    struct Case {
        int cls;
        float head;
        float centre;
        const char* text;
        bool any;
    };
    const Case cases[] = {
        {PopCitizens, 24.0f, 0.6f, "Witch-hunt! ", false},
        {PopCitizens, 48.0f, 0.6f, "Witch-hunt! ", true},
        {PopNobles, 4.0f, 0.3f, " Nobles Defect!", false},
        {PopNobles, 40.0f, 0.3f, " Nobles Defect!", true},
    };
    for (const Case& c : cases) {
        stream.Clear();
        Town* t = AddTown(0, "Gallows");
        auto* morale = Morale(t, c.cls);
        int seen = 0;
        for (int i = 0; i < 20000 && seen < 5; ++i) {
            // Head count, morale and cooldown are restored before each try, so the loss measured
            // below belongs to this one pass.
            t->GetPopulation(c.cls)->count = c.head;
            morale->SetRatio(c.centre, 1.0f);
            morale->m_cooldown = 0;
            const size_t before = stream.Lines().size();
            Consequence::ApplyAll(t);
            const std::string last = stream.Lines().empty() ? "" : stream.Lines().back().text;
            // Other rules may post lines of their own in the same pass; a try counts only if a
            // line was added and the newest one is the expected kind.
            if (stream.Lines().size() == before || last.find(c.text) == std::string::npos) continue;
            ++seen;
            const int removed = static_cast<int>(c.head - t->ClassCount(c.cls));
            EXPECT_GE(removed, 2);
            const std::string told =
                c.cls == PopCitizens
                    ? "Witch-hunt! " + std::to_string(removed) + " Citizens put to death!"
                    : std::to_string(removed) + " Nobles Defect!";
            EXPECT_NE(last.find(told), std::string::npos) << last;
            // An equal line replaces the old one in the stream instead of adding to it. Without
            // clearing, a second hunt with the same toll would not raise the line count and would
            // be missed.
            stream.Clear();
        }
        EXPECT_EQ(seen > 0, c.any) << c.head;
    }
}

TEST_F(DailyGame, CitizensStrikeCutsEfficiencyByAQuarter) {
    SetClass(town, PopCitizens, 50.0f);
    auto* morale = Morale(town, PopCitizens);
    for (int i = 0; i < 20000 && town->StrikeDays == 0; ++i) {
        // Low morale and a cleared cooldown are set anew for each pass, so every one of them can
        // bring the strike.
        morale->SetRatio(0.2f, 1.0f);
        morale->m_cooldown = 0;
        Consequence::ApplyAll(town);
    }
    ASSERT_EQ(town->StrikeDays, 30);
    EXPECT_EQ(CountMessages("Citizens Strike!"), 1);
    // The strike itself only sets the day counter; the next daily update turns it into the loss of
    // efficiency, 1 - 0.25.
    town->UpdateDaily();
    EXPECT_FLOAT_EQ(town->Efficiency, 0.75f);
}

TEST_F(DailyGame, HealthFactorCountsHousedWorkersAndIsWholeWithoutThem) {
    struct Case {
        std::vector<std::pair<int, int>> housing;
        float factor;
    }; // (type, illness)
    const Case cases[] = {
        {{}, 1.0f},                                     // nobody housed: nobody ill
        {{{BT_Mansion, 1}}, 1.0f},                      // nobles do not count
        {{{BT_House, 0}, {BT_Tent, 1}}, 10.0f / 18.0f}, // 10 healthy beds, 8 sick
        {{{BT_House, 2}}, 0.0f},
    };
    for (const Case& c : cases) {
        Town* t = AddTown(0, "Wards");
        SetClass(t, PopCitizens, 5.0f);
        for (const auto& [type, illness] : c.housing) Add(t, type)->Illness = illness;
        // Starts from a value that no case expects, so a rule that left the factor untouched would
        // fail in each of them, the empty town included.
        t->HealthFactor = 0.5f;
        Consequence::ApplyAll(t);
        EXPECT_FLOAT_EQ(t->HealthFactor, c.factor) << c.housing.size();
    }
}
