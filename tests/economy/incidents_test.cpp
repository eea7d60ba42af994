// Fires, collapses, unrest, people leaving and the population milestones.

#include "economy_fixture.h"

#include "economy/population.h"
#include "ui/message_stream.h"

using namespace econtest;

namespace {

// Builds small towns and triggers fires, collapses, unrest, departures and milestones by calling
// the Town methods directly. Each test then checks the state left on the buildings and
// populations, and the text that reached the message stream. Owner 0 is the human player, whose
// town is the one that announces a fire, so tests about messages set the owner first. The random
// seed is fixed in the constructor, which makes the choice of buildings and texts repeatable.
class Incidents : public testing::Test {
protected:
    Incidents() {
        town.Name = "Dunmere";
        town.Level = TownLevelCamp;
        GameSrand(21);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : stream.Lines()) out.push_back(l.text);
        return out;
    }
    // Searches for part of a line, so the town name and markup around the text do not matter.
    bool AnyLineHas(const std::string& text) const {
        for (const auto& l : stream.Lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    Building* Add(int type, int x, int y) {
        EXPECT_TRUE(town.PlaceBuilding(type, x, y, true));
        // Relies on PlaceBuilding appending the new building at the end of the list.
        return town.Buildings.back();
    }
    // Members are destroyed in reverse order, so the tables and the stream outlive the town.
    Tables tables;
    CMessageStream stream;
    Town town;
};

TEST_F(Incidents, NoCandidateNoIncident) {
    Add(BT_TownHall, 0, 0);
    Add(BT_Tent, 10, 10);
    Add(BT_Tent, 12, 12);
    // The human owns this town, so a message would appear if any of the calls did something.
    town.Owner = 0;
    // The Town Hall and Tents are never picked; with nothing else built the index is -1, and the
    // callers must cope with that.
    EXPECT_EQ(town.RandomBuildingIndex(), -1);
    EXPECT_EQ(town.StartFire(false), nullptr);
    EXPECT_EQ(town.CollapseRandomBuilding(), nullptr);
    town.UnrestIncident(0);
    for (const Building* b : town.Buildings) {
        EXPECT_EQ(b->FireCounter, 0);
        EXPECT_EQ(b->Sink, 0.0f);
        EXPECT_EQ(b->Damage, 0.0f);
    }
    EXPECT_TRUE(stream.Lines().empty());
}

TEST_F(Incidents, RandomChoiceIsUniformOverCandidates) {
    Add(BT_TownHall, 0, 0);
    Add(BT_Market, 10, 10);
    Add(BT_Tent, 20, 20);
    Add(BT_Workshop, 30, 30);
    int counts[4] = {};
    // The Market and the Workshop are candidates, so the index is never -1 here and can be used
    // directly.
    for (int i = 0; i < 2000; ++i) ++counts[town.RandomBuildingIndex()];
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[2], 0);
    // Each candidate expects about 1000 of the 2000 draws; 800 leaves room for chance.
    EXPECT_GT(counts[1], 800);
    EXPECT_GT(counts[3], 800);
}

TEST_F(Incidents, FireInAComputerTownIsQuiet) {
    Add(BT_Market, 10, 10);
    town.Owner = 3;
    Building* b = town.StartFire(false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FireCounter, 40);
    town.StartFire(false);
    // A second fire in the same building adds another 40 instead of restarting the counter.
    EXPECT_EQ(b->FireCounter, 80);
    EXPECT_TRUE(stream.Lines().empty());
}

TEST_F(Incidents, FireInTheHumansTownIsAnnouncedUnlessQuiet) {
    Add(BT_Market, 10, 10);
    town.Owner = 0;
    town.StartFire(true);
    EXPECT_TRUE(stream.Lines().empty());
    town.StartFire(false);
    // The quiet fire counted too: 40 + 40 = 80. The flag suppresses only the message.
    EXPECT_EQ(town.Buildings[0]->FireCounter, 80);
    EXPECT_TRUE(AnyLineHas("Bazaar on Fire!"));
}

TEST_F(Incidents, CollapseStartsSinking) {
    Building* b = Add(BT_Market, 10, 10);
    EXPECT_EQ(town.CollapseRandomBuilding(), b);
    EXPECT_FLOAT_EQ(b->Sink, 0.1f);
    town.AdvanceDemolitions(1.0f);
    // The collapse starts the sinking at 0.1, and AdvanceDemolitions carries it on, by 0.2 for a
    // step of 1.0.
    EXPECT_FLOAT_EQ(b->Sink, 0.3f);
}

TEST_F(Incidents, UnrestDamagesAndNamesTheBuilding) {
    Building* b = Add(BT_Market, 10, 10);
    town.Owner = 0;
    // Alternates between severity 1 and 3, 15 times each, so that both groups of texts come up in
    // full.
    for (int i = 0; i < 30; ++i) town.UnrestIncident(i % 2 == 0 ? 1 : 3);
    // Each incident adds 300 damage whatever its severity, 9000 in all.
    EXPECT_FLOAT_EQ(b->Damage, 30 * 300.0f);
    const char* const mild[] = {"Protestors storm Bazaar!", "Saboteur attacks Bazaar!",
                                "Militants vandalise Bazaar!"};
    const char* const harsh[] = {"Vandals damage Bazaar!", "Bazaar raided by Looters!",
                                 "Bazaar blockaded by Dissidents!"};
    for (const char* text : mild) EXPECT_TRUE(AnyLineHas(text)) << text;
    for (const char* text : harsh) EXPECT_TRUE(AnyLineHas(text)) << text;
    // The reverse check: no line may carry a text outside the two lists.
    for (const auto& line : Lines()) {
        const bool known =
            std::any_of(std::begin(mild), std::end(mild),
                        [&](const char* t) { return line.find(t) != std::string::npos; }) ||
            std::any_of(std::begin(harsh), std::end(harsh),
                        [&](const char* t) { return line.find(t) != std::string::npos; });
        EXPECT_TRUE(known) << line;
    }
}

TEST_F(Incidents, RemovingMoreThanArePresentRemovesThosePresent) {
    town.GetPopulation(PopCitizens)->count = 25;
    town.RemovePeople(PopCitizens, 30);
    EXPECT_EQ(town.GetPopulation(PopCitizens)->count, 0.0f);
    town.GetPopulation(PopNobles)->count = 12.7f;
    town.RemovePeople(PopNobles, 20);
    // Only whole people leave: 12 of the 12.7 go, and the fraction 0.7 stays.
    EXPECT_NEAR(town.GetPopulation(PopNobles)->count, 0.7f, 1e-5);
    // A negative number is ignored and does not add people.
    town.RemovePeople(PopNobles, -5);
    EXPECT_NEAR(town.GetPopulation(PopNobles)->count, 0.7f, 1e-5);
    town.RemovePeople(7, 5); // no such class
}

TEST_F(Incidents, LosingCitizensDismissesWorkersAndTheirExperience) {
    town.Owner = 0;
    Building* shops[10];
    for (int i = 0; i < 10; ++i) {
        shops[i] = Add(BT_Workshop, 3 * i, 0); // 10 jobs each
        shops[i]->Workers = 10;
        shops[i]->XP = 1000;
    }
    Building* unfinished = Add(BT_Workshop, 0, 10);
    unfinished->Progress = 0;
    unfinished->Workers = 4;
    // 100 Citizens fill exactly the 100 jobs in the finished shops, so each one who leaves costs a
    // worker.
    town.GetPopulation(PopCitizens)->count = 100;
    stream.AddLine("</67,5>Elsewhere<!>: Harvest festival");
    town.RemovePeople(PopCitizens, 10);
    int workers = 0;
    float xp = 0;
    for (Building* b : shops) {
        workers += b->Workers;
        xp += b->XP;
        // A shop loses experience in step with its workers: from 10 to 9 it drops from 1000 to
        // 900. The total is therefore 9000 however the dismissals are spread.
        EXPECT_FLOAT_EQ(b->XP, 1000.0f * b->Workers / 10.0f);
    }
    EXPECT_EQ(workers, 90);
    EXPECT_FLOAT_EQ(xp, 9000.0f);
    EXPECT_EQ(unfinished->Workers, 4); // under construction: untouched
    // The loss gets its own line; the other town's line is left as it was.
    EXPECT_EQ(Lines().front(), "</67,5>Elsewhere<!>: Harvest festival");
    EXPECT_TRUE(AnyLineHas("Lost 1,000 XP") || AnyLineHas("Lost 1000 XP")) << Lines().back();
}

TEST_F(Incidents, LosingSlavesOnlyWhenTheWorkforceIsShort) {
    Building* b = Add(BT_Workshop, 0, 0);
    b->Workers = 10;
    b->XP = 500;
    town.GetPopulation(PopCitizens)->count = 10;
    town.GetPopulation(PopSlaves)->count = 5;
    // 15 people stand behind 10 workers, so losing 5 Slaves still leaves enough and nobody is
    // dismissed.
    town.RemovePeople(PopSlaves, 5);
    EXPECT_EQ(b->Workers, 10);
    EXPECT_FLOAT_EQ(b->XP, 500.0f);
    town.RemovePeople(PopCitizens, 4);
    // Now only 6 people remain for 10 workers: 4 are dismissed, and the experience falls to 500 *
    // 6 / 10 = 300.
    EXPECT_EQ(b->Workers, 6);
    EXPECT_FLOAT_EQ(b->XP, 300.0f);
}

TEST_F(Incidents, MilestonesPostOnceForTheHighestReached) {
    town.Owner = 0;
    EXPECT_EQ(MilestoneIndex(49), -1);
    // The limit is inclusive: 49 has no milestone, 50 has the first.
    EXPECT_EQ(MilestoneIndex(50), 0);
    EXPECT_EQ(MilestoneIndex(2500), 5);
    auto grow = [&](float citizens) {
        town.GetPopulation(PopCitizens)->count = citizens;
        town.CheckMilestones();
    };
    grow(240);
    // Drops whatever the growth to 240 posted, so the next count covers the step past 250 alone.
    stream.Clear();
    grow(260);
    ASSERT_EQ(stream.Lines().size(), 1u);
    EXPECT_TRUE(AnyLineHas("Population Milestone - 250 Inhabitants!"));
    // 262 is a new peak but crosses no further milestone, so no line is added.
    grow(262);
    EXPECT_EQ(stream.Lines().size(), 1u);
    EXPECT_EQ(town.PeakResidents, 262);
    grow(100); // falling back changes nothing
    EXPECT_EQ(town.PeakResidents, 262);

    Town young;
    young.Owner = 0;
    young.Name = "Fallow";
    young.GetPopulation(PopCitizens)->count = 45;
    young.CheckMilestones();
    stream.Clear();
    // The jump from 45 to 120 passes both 50 and 100, but only the higher one is announced.
    young.GetPopulation(PopCitizens)->count = 120;
    young.CheckMilestones();
    ASSERT_EQ(stream.Lines().size(), 1u);
    EXPECT_TRUE(AnyLineHas("Population Milestone - 100 Inhabitants!"));
}

} // namespace
