// Caravans: load figures over a route, camels, the texts, destination choice, the round trip
// between two towns, and settlers sent to a new town.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "unit_fixture.h"

#include "economy/building.h"
#include "economy/market.h"
#include "economy/town_economy.h"
#include "world/player.h"

namespace {

using unittest::UnitWorld;

class Caravans : public UnitWorld {
protected:
    // A caravan of the town's trade post with the given camels.
    Unit* Caravan(Town* t, float camels, int wanted) {
        Building* post = Add(t, BT_TradePost, 0);
        auto* u = new Unit;
        u->Init(t->Owner, UNIT_CARAVAN, map->CellCentre(t->cell));
        u->homeBuilding = post;
        post->LinkedUnit = u;
        u->camels = camels;
        u->camelsWanted = wanted;
        game.units.push_back(std::unique_ptr<Unit>(u));
        return u;
    }
};

TEST_F(Caravans, CapacityRoundsHalfACamelUp) {
    struct Case {
        float camels;
        int capacity;
    };
    for (const Case c : {Case{0.4f, 0}, Case{0.5f, 10}, Case{2.49f, 20}, Case{7.5f, 80}}) {
        Unit u;
        u.Init(0, UNIT_CARAVAN, WorldPos{});
        u.camels = c.camels;
        EXPECT_EQ(u.Capacity(), c.capacity) << c.camels;
    }
}

TEST_F(Caravans, SupplyNeedsFollowTheDryStretches) {
    // Desert crossings with foothills (water sources) at chosen places.
    Terrain({"......", ".f.f.f", "ffffff"});
    Unit u;
    u.Init(3, UNIT_CARAVAN, Centre(0, 0));
    const std::vector<WorldPos> dry{Centre(0, 0), Centre(2, 0), Centre(4, 0)};
    float food = 0, water = 0;
    u.SupplyNeeds(dry, &food, &water);
    // Two legs of 3.464 at 0.1 a day: 69.3 days, no water on the way.
    EXPECT_NEAR(food, 69.28203f / 480.0f * 10.0f, 1e-4f);
    EXPECT_NEAR(water, 69.28203f / 240.0f * 10.0f, 1e-4f);
    // Every segment ends at a water source: nothing to carry for thirst.
    const std::vector<WorldPos> wet{Centre(0, 2), Centre(2, 2), Centre(4, 2)};
    u.SupplyNeeds(wet, &food, &water);
    EXPECT_FLOAT_EQ(water, 0.0f);
    // The longest dry run counts, not the sum of them; a stretch ending at water is no dry run.
    const std::vector<WorldPos> mixed{Centre(0, 0), Centre(2, 0), Centre(3, 1), Centre(4, 0)};
    u.SupplyNeeds(mixed, &food, &water);
    EXPECT_NEAR(water, 34.641016f / 240.0f * 10.0f, 1e-4f);

    // Supplies for n camels, scaled down by the home trade post's level.
    Town* t = PlaceTown(0, 0, 2, "Ashwell");
    Unit* c = Caravan(t, 4.0f, 4);
    c->foodPerCamel = 1.0f;
    c->waterPerCamel = 1.6f;
    EXPECT_EQ(c->SuppliesRequired(), 10);
    EXPECT_EQ(c->FreeCapacity(), 30);
    c->homeBuilding->Level = 3; // output factor 1.6
    EXPECT_EQ(c->SuppliesRequired(), 6);
    c->camels = 0.2f; // counts as one camel for the supplies, none for the capacity
    EXPECT_EQ(c->FreeCapacity(), 0);
}

TEST_F(Caravans, CapacityTextsAndTheirWarnings) {
    Desert(8, 4);
    Town* t = PlaceTown(0, 1, 1, "Ashwell");
    Town* far = PlaceTown(0, 6, 1, "Dunmere");
    Unit* c = Caravan(t, 4.0f, 4);
    c->foodPerCamel = 2.0f;
    c->waterPerCamel = 7.5f; // 38 of 40
    EXPECT_EQ(c->CapacityText(true, map->CellCentre(far->cell)),
              "Cargo/Load: <#F80>5%<#>\nCargo: <#F80>2<#>\n");
    c->waterPerCamel = 0.5f; // 10 of 40
    EXPECT_EQ(c->CapacityText(false, map->CellCentre(far->cell)),
              "Total Capacity:\t\t40\t\tSupplies Required:\t\t<#FFF>10<#>\n"
              "Cargo Capacity:\t\t<#FFF>30<#>\t\tCargo/Load:\t\t<#FFF>75%<#>\n");
    // Below half a camel: no capacity, no division by it, and both warnings.
    c->camels = 0.3f;
    const std::string none = c->CapacityText(true, Centre(4, 2));
    EXPECT_EQ(none.rfind("Cargo/Load: <#F00>0%<#>\nCargo: <#F00>0<#>\n", 0), 0u) << none;
    EXPECT_NE(none.find("- Must end on Settlement"), std::string::npos);
    EXPECT_NE(none.find("- Too many supplies required."), std::string::npos);
}

TEST_F(Caravans, BuyingCamelsStopsAtWholeCamelsCashOrStock) {
    Desert(6, 4);
    Town* t = PlaceTown(0, 1, 1, "Ashwell");
    t->Market->SetStock(GOOD_CAMELS, 50.0f);
    struct Case {
        float camels;
        int wanted;
        double cash;
        float stock;
        float after;
    };
    const Case cases[] = {
        {1.5f, 3, 1e5, 50.0f, 2.5f}, // one camel, then half a camel short: stops
        {2.5f, 3, 1e5, 50.0f, 3.0f}, // the missing half is the whole need
        {0.0f, 4, 1e5, 2.0f, 2.0f},  // the market runs dry
        {0.0f, 4, 0.0, 50.0f, 0.0f}, // no cash
        {5.0f, 3, 1e5, 50.0f, 5.0f}, // more than wanted: nothing
    };
    for (const Case& k : cases) {
        Unit* c = Caravan(t, k.camels, k.wanted);
        t->Market->SetStock(GOOD_CAMELS, k.stock);
        Human().cash = k.cash;
        const float before = Human().ledger.AllTimeTotal(4);
        c->BuyCamels(c->home);
        EXPECT_FLOAT_EQ(c->camels, k.after) << k.camels << " of " << k.wanted;
        if (k.after > k.camels) {
            EXPECT_LT(Human().ledger.AllTimeTotal(4), before);
            EXPECT_LT(t->Market->Stock(GOOD_CAMELS), k.stock);
        }
    }
}

TEST_F(Caravans, DestinationChoiceWeighsMarketsDistanceAndOtherCaravans) {
    Desert(30, 6);
    Town* home = PlaceTown(3, 1, 2, "Ashwell");
    Town* nearTown = PlaceTown(3, 8, 2, "Dunmere");
    SupplyPoint* point = map->AddSupplyPoint(CellAt(20, 2));
    Unit* c = Caravan(home, 5.0f, 5);
    // A town of market size 0 scores 1 + nearness, a supply point 2 + nearness: the post wins.
    EXPECT_EQ(c->ChooseTradeDestination(), map->CellCentre(point->cell));
    // Two caravans of the owner already on that pair: the point's score is cut to a third.
    for (int i = 0; i < 2; ++i) {
        Unit* other = Caravan(home, 5.0f, 5);
        other->destination = map->CellCentre(point->cell);
    }
    EXPECT_EQ(c->ChooseTradeDestination(), map->CellCentre(nearTown->cell));

    // The human only trades where the map is known and the cargo leaves room.
    Town* mine = PlaceTown(0, 1, 4, "Saltholm");
    Unit* h = Caravan(mine, 5.0f, 5);
    for (int i = 0; i < map->CellCount(); ++i) map->Cell(i).flags &= ~uint32_t(CELL_EXPLORED);
    EXPECT_EQ(h->ChooseTradeDestination(), h->home);
    EXPECT_GE(h->delay, 30);
    EXPECT_LE(h->delay, 36);
    map->Cell(nearTown->cell).flags |= CELL_EXPLORED;
    h->delay = 0;
    EXPECT_EQ(h->ChooseTradeDestination(), map->CellCentre(nearTown->cell));
    h->camels = 0.5f; // one camel cannot carry its own supplies that far
    map->Cell(point->cell).flags |= CELL_EXPLORED;
    EXPECT_GT(h->CargoShare(mine->cell, nearTown->cell), 0.0f);
    EXPECT_EQ(h->CargoShare(mine->cell, point->cell), 0.0f);
}

// A human caravan shuttles between two towns: it plans its route, waits at each end, trades
// through both markets (posted to the human's and the town's ledgers) and its camels age.
TEST_F(Caravans, RoundTripBetweenTwoTowns) {
    Desert(16, 5);
    Town* home = PlaceTown(0, 2, 2, "Ashwell");
    Town* dest = PlaceTown(0, 9, 2, "Dunmere");
    // Markets give both towns room for goods; each is rich in what the other lacks.
    for (Town* t : {home, dest}) {
        Add(t, BT_Market, 0);
        t->Market->UpdateStorageCapacity();
        t->Market->UpdateReserves();
    }
    for (int g = 0; g < 6; ++g) {
        home->Market->SetStock(g, 1.5f * home->Market->goods[size_t(g)].Reserve);
        dest->Market->SetStock(g + 6, 1.5f * dest->Market->goods[size_t(g + 6)].Reserve);
    }
    ASSERT_GT(home->Market->Stock(0), 10.0f);
    Unit* c = Caravan(home, 6.0f, 6);
    c->destination = map->CellCentre(dest->cell);
    c->waypointCells = {home->cell, dest->cell};
    c->PlanRoute(c->home, c->destination);
    c->outbound = true;
    EXPECT_GT(c->foodPerCamel, 0.0f);

    int leftHome = -1, arrived = -1, backHome = -1;
    for (int day = 0; day < 400 && backHome < 0; ++day) {
        UnitDays(1);
        const bool atDest =
            std::hypot(c->position.x - c->destination.x, c->position.y - c->destination.y) < 0.7f;
        if (leftHome < 0 && !c->AtHome()) leftHome = day;
        if (arrived < 0 && atDest && !c->outbound) arrived = day;
        if (arrived >= 0 && c->AtHome() && c->outbound) backHome = day;
    }
    ASSERT_GE(leftHome, 0);
    ASSERT_GE(arrived, 0);
    ASSERT_GE(backHome, 0);
    // It rested 15 days at the far end before turning back.
    EXPECT_GT(backHome - arrived, 15 + 100);
    EXPECT_EQ(c->state, UNIT_WAITING);
    EXPECT_FALSE(c->reportAtDestination.empty());
    EXPECT_FALSE(c->reportAtHome.empty());
    EXPECT_GT(dest->Market->Stock(0), 0.0f);
    EXPECT_GT(home->Market->Stock(6), 0.0f);
    EXPECT_GT(Human().ledger.AllTimeTotal(2), 0.0f);
    EXPECT_GT(home->Economy->ledger.AllTimeTotal(2), 0.0f);
    EXPECT_GT(c->homeBuilding->Income, 0.0f);
    EXPECT_LT(c->camels, 6.0f);
    EXPECT_NEAR(c->camels, 6.0f * std::pow(0.999658f, float(backHome + 1)), 1e-3f);
    // The route is kept: the next trip goes to the same town.
    EXPECT_EQ(c->destination, map->CellCentre(dest->cell));
}

// A route ordered while the caravan is out starts where it stands. On the way back the caravan
// reaches that start and goes on home, trades there, and its next trip starts from home.
TEST_F(Caravans, ARouteOrderedAwayFromHomeStillBringsTheCaravanHome) {
    Desert(20, 5);
    Town* home = PlaceTown(0, 2, 2, "Ashwell");
    Town* dest = PlaceTown(0, 14, 2, "Dunmere");
    Unit* c = Caravan(home, 6.0f, 6);
    c->position = Centre(6, 2); // out on an earlier trip
    c->destination = map->CellCentre(dest->cell);
    c->waypointCells = {CellAt(6, 2), dest->cell};
    c->BuildPath(c->path, c->waypointCells);
    c->outbound = true;
    int backHome = -1;
    for (int day = 0; day < 600 && backHome < 0; ++day) {
        UnitDays(1);
        if (c->AtHome() && c->outbound && !c->reportAtHome.empty()) backHome = day;
    }
    ASSERT_GE(backHome, 0) << "stranded at " << c->position.x << "," << c->position.y;
    ASSERT_GE(c->waypointCells.size(), 3u);
    EXPECT_EQ(c->waypointCells.front(), home->cell) << "the next trip leaves from home";
    EXPECT_EQ(c->destination, map->CellCentre(dest->cell));
}

TEST_F(Caravans, ALostDestinationSendsTheCaravanHomeToChooseAnew) {
    Desert(20, 5);
    Town* home = PlaceTown(3, 2, 2, "Ashwell");
    SupplyPoint* point = map->AddSupplyPoint(CellAt(14, 2));
    Unit* c = Caravan(home, 6.0f, 6);
    c->destination = Centre(9, 2); // nothing stands there
    c->position = Centre(6, 2);
    c->CaravanStep();
    EXPECT_EQ(c->state, UNIT_GOING);
    EXPECT_EQ(c->goalPoint, c->home);
    EXPECT_TRUE(c->path.empty());
    c->position = c->home;
    c->CaravanStep();
    EXPECT_EQ(c->destination, map->CellCentre(point->cell));
    EXPECT_TRUE(c->outbound);
    EXPECT_EQ(c->state, UNIT_FOLLOWING_PATH);
    // Under half a camel the caravan stays home, idle.
    c->camels = 0.4f;
    c->position = Centre(6, 2);
    c->CaravanStep();
    EXPECT_EQ(c->position, c->home);
    EXPECT_EQ(c->state, UNIT_IDLE);
}

TEST_F(Caravans, SettlersWalkFromTheNearestTownAndSetUpTheirCamp) {
    Desert(20, 6);
    Town* old = PlaceTown(0, 2, 2, "Ashwell");
    PlaceTown(0, 17, 2, "Farhold");
    auto* fresh = new Town;
    fresh->Name = "Newmarsh";
    fresh->Owner = 0;
    map->AddLocation(fresh, LOC_TOWN, CellAt(8, 3));
    map->AddSettlerOnRoute(fresh);
    Unit* s = game.units.back();
    EXPECT_EQ(s->kind, UNIT_SETTLER);
    EXPECT_EQ(s->position, map->CellCentre(old->cell));
    EXPECT_EQ(s->home, map->CellCentre(fresh->cell));
    EXPECT_EQ(s->pathIndex, int(s->path.size()) - 1);
    EXPECT_EQ(CountMessages("New Settler on Route!"), 1);
    for (int d = 0; d < 200 && fresh->Level == TownLevelSite; ++d) UnitDays(1);
    EXPECT_EQ(fresh->Level, TownLevelCamp);
    UnitDays(1); // the absorbed party leaves the list
    for (const Unit* u : game.units) EXPECT_NE(u->kind, UNIT_SETTLER);
    EXPECT_EQ(CountMessages("Made Camp "), 1);
    bool madeCamp = false;
    for (auto [event, argument] : scenario.events)
        madeCamp |= event == EVENT_SETTLER_MADE_CAMP && argument == fresh->cell;
    EXPECT_TRUE(madeCamp);

    // A computer faction's settlers bring eight buildings; with no town of its own the party
    // starts at the nearest supply point.
    map->AddSupplyPoint(CellAt(12, 5));
    auto* rival = new Town;
    rival->Owner = 3;
    map->AddLocation(rival, LOC_TOWN, CellAt(12, 1));
    map->AddSettlerOnRoute(rival);
    Unit* r = game.units.back();
    EXPECT_EQ(r->position, Centre(12, 5));
    r->position = r->home;
    r->Step();
    EXPECT_EQ(rival->Level, TownLevelTown);
    EXPECT_EQ(rival->Buildings.size(), 8u);
}

TEST_F(Caravans, GuardsLentAreTheGuardsTheTownsUnitsCarry) {
    Desert(10, 4);
    Town* t = PlaceTown(0, 2, 2, "Ashwell");
    Town* other = PlaceTown(0, 6, 2, "Dunmere");
    Caravan(t, 3.0f, 3)->size = 4;
    Caravan(t, 3.0f, 3)->size = 5;
    Caravan(other, 3.0f, 3)->size = 7;
    AddUnit(0, UNIT_ARMY, map->CellCentre(t->cell), 6);
    AddUnit(0, UNIT_PATROL, map->CellCentre(t->cell), 20); // sized from the free soldiers
    AddUnit(0, UNIT_SCOUT, map->CellCentre(t->cell), 10);  // scouts carry no guards
    t->RecountGuardsLent();
    other->RecountGuardsLent();
    EXPECT_EQ(t->GuardsLent, 4 + 5 + 6);
    EXPECT_EQ(other->GuardsLent, 7);
}

} // namespace
