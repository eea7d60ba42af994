// Saving and loading towns: a record read into fresh objects saves to the same bytes.

#include "economy_fixture.h"

#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"

using namespace econtest;

namespace {

// A town with something in every part of its record.
void FillTown(Town& town) {
    // The lengths of this name and of the efficiency report below enter the byte offset that the
    // damaged-record test works out, which reads both from the town.
    town.Name = "Harrowgate";
    town.Owner = 2;
    town.cell = 77;
    town.kind = LOC_TOWN;
    town.targetMarks[3] = 1;
    town.RaiseLevel(TownLevelCamp);
    town.ResourceSites[0] = 2;
    town.ResourceSites[7] = 1;
    EXPECT_TRUE(town.PlaceBuilding(BT_Tent, 42, 42, true));
    // The key 1000 is a farm on the site of good 0, and 2004 below is a workshop making good 4:
    // the thousands choose the kind and the rest is the good. The last argument says whether the
    // building stands complete, so the record holds both finished and unfinished ones.
    EXPECT_TRUE(town.PlaceBuilding(1000, 10, 10, false));
    EXPECT_TRUE(town.PlaceBuilding(2004, 20, 20, true));
    EXPECT_TRUE(town.PlaceBuilding(BT_RockFirst, 60, 60, true));
    EXPECT_TRUE(town.PlaceBuilding(BT_Market, UnplacedCell, UnplacedCell, false));
    // The workshop, third in the order of placing. The tests find buildings by that position, so a
    // new placement belongs at the end, and the count of five they expect must then change too.
    Building* b = town.Buildings[2];
    b->Workers = 7;
    b->Income = 12.5f;
    b->SmoothedIncome = 3.25f;
    b->OutOfUse = true;
    b->FireCounter = 3;
    b->Damage = 44;
    b->Illness = 1;
    b->IllnessDays = 9;
    b->XP = 123.5f;
    b->Level = 2;
    town.EfficiencyReport = "    Strike\t\t<r>-25%\n";
    town.PeakResidents = 61;
    town.EventCounter = 4;
    town.VisitorAttraction = 0.5f;
    town.TotalJobs = 31;
    town.RiskFactor = 0.75f;
    town.CurrentDefence = 17.5f;
    town.DefenceTarget = 22;
    town.Tier = 2;
    town.RiotDays = 3;
    // A loss and a gain, so that both signs pass through the record.
    town.MonthlyResults[4] = -300;
    town.MonthlyResults[11] = 950;
    town.Economy->taxRate = 35;
    town.Economy->SetService(IT_Water, 1.5f);
    town.Economy->ledger.Post(80, LedgerPrimary, "Farm");
    town.Events->Event(3).DayCounter = 6;
    town.Market->SetStock(13, 7.5f);
    // Values depend on c so that two classes exchanged on load would show: class 2 gets a count of
    // 30, a budget of 4 and housing of 42.
    for (int c = 0; c < PopClassCount; ++c) {
        Population* p = town.GetPopulation(c);
        p->count = 10.0f * (c + 1);
        p->dailyBudget = 2.0f + c;
        p->eventAttraction = 0.25f * c;
        p->housing = 40.0f + c;
        p->attractionFlags = 3;
        p->needs[static_cast<size_t>(c)].smoothedSpending = 1.5f;
        p->needs[5].todaySpending = 0.5f;
        p->GetHazard(HZ_Food)->SetRatio(1.2f, 1.0f);
        // The cast is not checked at run time, so the hazard id and the class named here must
        // match. The same holds for the casts below and in the round-trip test.
        static_cast<HazardMorale*>(p->GetHazard(HZ_Morale))->m_cooldown = 30 + c;
    }
    static_cast<HazardSecurity*>(town.GetHazard(HZ_Security))->m_riskAccumulator = 0.125f;
    static_cast<HazardRepairs*>(town.GetHazard(HZ_Repairs))->m_damagedCount = 2;
    town.GetHazard(HZ_Employment)->SetLevel(LevelGood);
}

TEST(TownSave, RoundTripGivesIdenticalBytes) {
    Tables tables;
    // Placing buildings draws from the game's generator, so a fixed seed makes every run fill the
    // same town.
    GameSrand(8);
    Town town;
    FillTown(town);
    const auto first = SaveTown(town);
    auto loaded = LoadTown(first);
    ASSERT_NE(loaded, nullptr);
    // Equal bytes show that whatever is written is also read back. A field left out of both
    // directions would pass this comparison, which is why single fields are checked as well.
    EXPECT_EQ(SaveTown(*loaded), first);

    EXPECT_EQ(loaded->Name, "Harrowgate");
    EXPECT_EQ(loaded->Level, TownLevelCamp);
    EXPECT_EQ(loaded->cell, 77);
    EXPECT_EQ(loaded->targetMarks[3], 1);
    ASSERT_EQ(loaded->Buildings.size(), 5u);
    EXPECT_EQ(loaded->Buildings[1]->SiteGood, 0);
    // Only the farm stands on a resource site, so good 0 has one site in use out of the two the
    // town was given.
    EXPECT_EQ(loaded->SitesInUse[0], 1);
    EXPECT_EQ(loaded->Buildings[2]->ProducedGood, 4);
    EXPECT_TRUE(loaded->Buildings[2]->OutOfUse);
    EXPECT_EQ(loaded->Buildings[2]->IllnessDays, 9);
    EXPECT_EQ(loaded->Buildings[4]->CellX, UnplacedCell);
    // Compared with the source town because FillTown never sets this value itself.
    EXPECT_EQ(loaded->Buildings[0]->Phase, town.Buildings[0]->Phase);
    EXPECT_EQ(loaded->MonthlyResults[11], 950);
    EXPECT_EQ(loaded->Economy->taxRate, 35);
    EXPECT_FLOAT_EQ(loaded->Market->Stock(13), 7.5f);
    EXPECT_EQ(loaded->Events->Event(3).DayCounter, 6);
    for (int c = 0; c < PopClassCount; ++c) {
        const Population* p = loaded->GetPopulation(c);
        EXPECT_EQ(p->ClassIndex(), c);
        EXPECT_FLOAT_EQ(p->count, 10.0f * (c + 1));
        EXPECT_FLOAT_EQ(p->dailyBudget, 2.0f + c);
        EXPECT_FLOAT_EQ(p->housing, 40.0f + c);
        EXPECT_EQ(p->attractionFlags, 0); // set again by the next daily update
        EXPECT_FLOAT_EQ(p->needs[static_cast<size_t>(c)].smoothedSpending, 1.5f);
        EXPECT_EQ(static_cast<HazardMorale*>(p->GetHazard(HZ_Morale))->m_cooldown, 30 + c);
        EXPECT_EQ(p->GetHazard(HZ_Food)->Level(), LevelFair);
    }
    EXPECT_EQ(loaded->GetHazard(HZ_Employment)->Level(), LevelGood);
    EXPECT_EQ(static_cast<HazardRepairs*>(loaded->GetHazard(HZ_Repairs))->m_damagedCount, 2);
}

TEST(TownSave, TransientFieldsComeBackEmptyAndGuardsAreRecounted) {
    Tables tables;
    Town town;
    FillTown(town);
    Unit caravan;
    caravan.kind = UNIT_CARAVAN;
    caravan.size = 7;
    // Turned into a trade post with a caravan of 7 attached, so that the second load pass has lent
    // guards to count.
    town.Buildings[2]->Type = BT_TradePost;
    town.Buildings[2]->LinkedUnit = &caravan;
    town.GuardsLent = 7;
    town.Wealth = 900;
    town.CitizensBlocked = true;
    town.SelectedBuilding = town.Buildings[1];

    // The caravan is registered ahead of the town, so the building's pointer to it can be matched
    // to a known object. Its size is written too, because the guards are counted from it. The load
    // below has to make the same calls in the same order.
    const auto bytes = SaveBytes([&](SArc& a) {
        a.SerializeSelf(&caravan);
        a.Serialize4(&caravan.size);
        town.Serialize(a);
    });
    Unit loadedCaravan;
    loadedCaravan.kind = UNIT_CARAVAN;
    Town loaded;
    auto ar = SArc::ForMemoryLoad(bytes);
    ar->SerializeSelf(&loadedCaravan);
    ar->Serialize4(&loadedCaravan.size);
    loaded.Serialize(*ar);
    ASSERT_FALSE(ar->Failed());
    // Between the two passes the guards are still 0: the links to units are not restored yet, so
    // there is nothing to count from.
    EXPECT_EQ(loaded.GuardsLent, 0);
    EXPECT_EQ(loaded.Wealth, 0.0f);
    EXPECT_FALSE(loaded.CitizensBlocked);
    EXPECT_EQ(loaded.SelectedBuilding, nullptr);
    // Links are resolved in a second pass, after the objects they may point to have been
    // registered and read.
    ar->SetFixUp(true);
    loaded.SerializeReferences(*ar);
    EXPECT_FALSE(ar->Failed());
    EXPECT_EQ(loaded.Buildings[2]->LinkedUnit, &loadedCaravan);
    EXPECT_EQ(loaded.GuardsLent, 7); // not counted twice: the caravan carries them
}

TEST(TownSave, DamagedRecordsFailWithoutCrashing) {
    Tables tables;
    Town town;
    FillTown(town);
    const auto bytes = SaveTown(town);
    // Every truncation either loads (never past the data) or fails cleanly.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_EQ(LoadTown(shorter), nullptr) << cut;
    }
    // A building count far beyond reason is refused before anything is allocated.
    const size_t countAt = 20 + 4 + 4 + 4 + 8 * GoodCount + 4 + (4 + town.Name.size()) + 4 + 4 + 4 +
                           (4 + town.EfficiencyReport.size());
    std::vector<uint8_t> bad = bytes;
    // Confirms the offset before a byte is changed. If the record's layout moves, the test stops
    // here and does not damage some other field.
    ASSERT_EQ(bad[countAt], 5); // the five buildings
    // The highest byte of the count, which turns 5 into 0x7F000005, over two billion buildings.
    bad[countAt + 3] = 0x7F;
    EXPECT_EQ(LoadTown(bad), nullptr);
}

// Month results near the ends of the int range (as a file may hold them) and a month whose books
// run past that range sum in 64 bits and are held at the range's end instead of wrapping.
TEST(TownSave, MonthResultsBeyondTheIntRangeAreHeldAtItsEnds) {
    Tables tables;
    Town town;
    FillTown(town);
    // Twelve of these add up to 25769803764, far outside an int, so the sum must be made in 64
    // bits and cut down afterwards.
    town.MonthlyResults.fill(2147483647);
    auto loaded = LoadTown(SaveTown(town));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->TwelveMonthResult(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written directly as an int.
    loaded->MonthlyResults.fill(-2147483647 - 1);
    EXPECT_EQ(loaded->TwelveMonthResult(), -2147483647 - 1);
    loaded->MonthlyResults.fill(-5);
    // Eleven months of -5 remain, -55 together, so this total fits an int and must not be altered.
    loaded->MonthlyResults[0] = 2147483647;
    EXPECT_EQ(loaded->TwelveMonthResult(), 2147483647 - 55) << "in range: the plain sum";

    // A month of postings worth far more than an int: the month's result is held at the top.
    for (int i = 0; i < 4; ++i) loaded->Economy->ledger.Post(1.5e9, LedgerTertiary, "Trade");
    // Four postings of 1.5e9 make 6e9, nearly three times the largest int. With no game running
    // the month is 0, so the result goes to slot 0.
    loaded->UpdateMonthly();
    EXPECT_EQ(loaded->MonthlyResults[0], 2147483647);
}

// Founds towns, builds in them until each level is reached, saves and reloads them unchanged.
TEST(TownLifecycle, FoundBuildUpSaveAndReload) {
    Tables tables;
    GameSrand(2024);
    Game game;
    game.CreatePlayers();
    // Player 0 is the human, who gets the cash here for the building ordered through QuickBuild.
    static_cast<PlayerHuman*>(game.players[0])->cash = 200000;
    const char* const names[] = {"Saltmarsh", "Redfold", "Cairnby"};
    for (int i = 0; i < 3; ++i) {
        auto* town = new Town;
        town->Name = names[i];
        // The owners come out as 0, 2 and 3.
        town->Owner = i == 0 ? 0 : i + 1;
        town->ResourceSites[0] = 2;
        town->cell = 100 + i; // no town is the one on screen
        // The game owns the town from here on; the plain pointer is only borrowed for the rest of
        // the loop.
        game.towns.push_back(std::unique_ptr<Town>(town));
        EXPECT_EQ(town->RaiseLevel(TownLevelCamp), TownLevelCamp);
        ASSERT_TRUE(town->PlaceBuildingAuto(BT_Tent));
        ASSERT_TRUE(town->PlaceBuildingAuto(1000));
        ASSERT_TRUE(town->PlaceBuildingAuto(BT_Market));
    }
    game.AdvanceDays(30);
    for (Town* t : game.towns) {
        EXPECT_EQ(t->Level, TownLevelCamp);
        for (const Building* b : t->Buildings)
            EXPECT_TRUE(b->IsComplete()) << t->Name << " " << b->Type;
    }

    // The human's town grows by the quick-build command, the others by their planners' placements.
    game.currentTown = 0;
    ASSERT_TRUE(game.QuickBuild(BT_TownHall));
    ASSERT_TRUE(game.towns[1]->PlaceBuildingAuto(BT_TownHall));
    ASSERT_TRUE(game.towns[2]->PlaceBuildingAuto(BT_TownHall));
    // Placing the hall raises the level at once, while the hall itself still has to be built.
    for (Town* t : game.towns) EXPECT_EQ(t->Level, TownLevelTown);
    game.AdvanceDays(120); // the tents sink away and the halls are finished
    for (Town* t : game.towns) {
        EXPECT_EQ(t->CountBuildingsOfType(BT_Tent), 0) << t->Name;
        EXPECT_EQ(t->CountBuildingsOfType(BT_TownHall), 1);
        EXPECT_EQ(t->SitesInUse[0], 1);
    }

    Town* capital = game.towns[0];
    capital->GetPopulation(PopNobles)->count = 100;
    // One town becomes a City by request, the third by placing a palace, and the second does
    // neither and has to stay a Town.
    RequestLevel(game, capital, TownLevelCity);
    EXPECT_EQ(capital->Level, TownLevelCity);
    ASSERT_TRUE(game.towns[2]->PlaceBuildingAuto(BT_Palace));
    game.AdvanceDays(100);
    EXPECT_EQ(game.towns[1]->Level, TownLevelTown);
    EXPECT_EQ(game.towns[2]->Level, TownLevelCity);
    for (Town* t : game.towns)
        for (const Building* b : t->Buildings) EXPECT_TRUE(b->IsComplete());

    // Writes the number of towns, then for each its type id, its identity and its record. The type
    // comes first because a loader must create the right object before it can read into it.
    auto saveAll = [](const std::vector<Town*>& towns) {
        return SaveBytes([&](SArc& a) {
            a.WriteInt(static_cast<int32_t>(towns.size()));
            for (Town* t : towns) {
                int32_t type = t->TypeId();
                a.Serialize4(&type);
                a.SerializeSelf(static_cast<CLoc*>(t));
                t->Serialize(a);
            }
        });
    };
    const auto first = saveAll(game.towns.pointers());

    std::vector<std::unique_ptr<CLoc>> fresh;
    std::vector<Town*> reloaded;
    auto ar = SArc::ForMemoryLoad(first);
    // Stands where saveAll wrote the number of towns, so that the next value read is the first
    // type id. The loop relies on the known three towns and not on that number.
    ar->WriteInt(0);
    for (int i = 0; i < 3; ++i) {
        int32_t type = 0;
        ar->Serialize4(&type);
        // This list owns the new towns, while reloaded only borrows them, so fresh has to live as
        // long as the checks.
        fresh.emplace_back(CreateLocation(type));
        auto* t = dynamic_cast<Town*>(fresh.back().get());
        ASSERT_NE(t, nullptr);
        ar->SerializeSelf(static_cast<CLoc*>(t));
        t->Serialize(*ar);
        reloaded.push_back(t);
    }
    ASSERT_FALSE(ar->Failed()) << ar->ErrorText();
    // Links are resolved only after all three towns are read, so that one may point to a town that
    // comes later in the data.
    ar->SetFixUp(true);
    for (Town* t : reloaded) t->SerializeReferences(*ar);
    EXPECT_EQ(saveAll(reloaded), first);
    EXPECT_EQ(reloaded[0]->Level, TownLevelCity);
    EXPECT_EQ(reloaded[1]->Level, TownLevelTown);
    EXPECT_EQ(reloaded[2]->Name, "Cairnby");
}

} // namespace
