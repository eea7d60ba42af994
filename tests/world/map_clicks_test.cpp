// Clicks on the map with the pointer put on a chosen point: the popup texts and their links, the
// order modes started, confirmed and cancelled, the location view's placement and the drag.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/money_fixture.h"
#include "world_fixture.h"

#include "core/text_format.h"
#include "render/floating_text.h"
#include "render/picking.h"
#include "ui/hud.h"
#include "ui/panel_type.h"
#include "ui/ui_root.h"
#include "world/camp.h"
#include "world/player_commands.h"
#include "world/unit.h"

namespace {

// Substring test for popups where only certain entries matter; tests that fix the whole text
// compare with EXPECT_EQ instead.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class MapClicks : public moneytest::MoneyGame {
protected:
    // The map is 8 by 6 with a border of x cells, which the tests treat as off the map. Open cells
    // therefore run from x 1 to 6 and y 1 to 4, in coordinates that count the border. The town
    // pointer is reset along with the list so that it does not go on naming a town that was
    // removed.
    MapClicks() {
        hud = CreateGameAndHUD();
        FillMap(*GetRenderMap(),
                {"xxxxxxxx", "x......x", "x......x", "x......x", "x......x", "xxxxxxxx"});
        game.towns.clear(); // the fixture's town stands on no cell; this test founds its own
        town = nullptr;
        Human().cash = 100000;
    }
    ~MapClicks() override {
        delete hud;
        ClearHUD();
        // PickRay is shared state that outlives the fixture. Without the reset, the next test
        // would start with the pointer where this one left it.
        PickRay = PickRayInfo{};
    }
    // The pointer over the centre of a cell (the world-map view's ray, injected).
    void PointAt(int cell) {
        // The ray has no sideways part, so it meets the centre of the cell at whatever height the
        // ground lies. The hover cell is set to the same cell, so code reading either one gets a
        // consistent answer; moving only one would split them.
        const WorldPos p = CellId::Centre(cell);
        PickRay.origin[0] = p.x;
        PickRay.origin[1] = p.y;
        PickRay.origin[2] = 1.0f;
        PickRay.direction[0] = PickRay.direction[1] = 0.0f;
        PickRay.direction[2] = 1.0f;
        const HexXY h = CellId::ToXY(cell);
        game.hoverCellX = h.x;
        game.hoverCellY = h.y;
    }
    int Cell(int x, int y) const { return CellId::FromXY(x, y); }
    // A settlement founded on the cell with its sector, raised to the level.
    Town* Found(int owner, int cell, int level) {
        // A refused founding is recorded as a test failure, and the null check then avoids a crash
        // here. The result can still be null in that case.
        EXPECT_TRUE(GetWorldMap()->FoundTown(cell, owner, true));
        Town* t = GetWorldMap()->TownAt(cell);
        if (t) t->RaiseLevel(level);
        return t;
    }
    Unit* UnitAt(int owner, int kind, int cell) {
        // The game's list owns the unit; the returned pointer is only borrowed and must not be
        // deleted by a test.
        Unit* u = game.units.push_back(std::make_unique<Unit>());
        u->Init(owner, kind, CellId::Centre(cell));
        u->camels = 10;
        u->daysSinceSeen = 0.0f;
        return u;
    }
    std::vector<std::string> MapTexts() const {
        std::vector<std::string> texts;
        // Keeps the order of the entries, so tests read back() for the latest text.
        for (const FloatingTextEntry& e : floating.map) texts.emplace_back(e.text);
        return texts;
    }

    HUD* hud = nullptr;
    // Receives the floating texts raised by clicks: map holds those of the world map, location
    // those of the location view.
    CFloatingText floating;
};

TEST_F(MapClicks, PopupForOpenLandOffersTheCampEvenWhenShort) {
    const int c = Cell(2, 2);
    PointAt(c);
    EXPECT_EQ(game.LocationMenuText(c), "<!75>Setup Camp $10,000<!>\n\n");
    Human().cash = 9999;
    // Being one dollar short turns the entry grey but keeps its link, so it can still be followed.
    EXPECT_EQ(game.LocationMenuText(c), "<!75><#888>Setup Camp $10,000<#><!>\n\n");
    // Following the grey link tells the player what is missing.
    game.selectedCell = c;
    // The command names no cell, which is why selectedCell is set before it.
    game.HandleCommand(UICommand{CMD_SET_UP_CAMP, 0}, 1);
    EXPECT_EQ(CountMessages("Need $10,000 to setup a camp."), 1);
    // The refusal must leave the cell empty as well as show the message.
    EXPECT_EQ(GetWorldMap()->TownAt(c), nullptr);
    // Off the map nothing is offered and nothing is shown.
    EXPECT_EQ(game.LocationMenuText(Cell(0, 0)), "");
}

TEST_F(MapClicks, PopupForTheHumansTownCampAndCaravan) {
    const int home = Cell(3, 2);
    Found(0, home, TownLevelCamp);
    PointAt(home);
    const std::string t = game.LocationMenuText(home);
    EXPECT_TRUE(Has(t, "<!1>View Camp<!>\n\n")) << t;
    EXPECT_TRUE(Has(t, "<!74>Destroy Camp...<!>\n\n")) << t;
    EXPECT_FALSE(Has(t, "<!75>")) << "a taken cell offers no camp";

    const int den = Cell(5, 4);
    auto* camp = new Camp;
    GetWorldMap()->AddLocation(camp, LOC_CAMP, den);
    PointAt(den);
    const std::string c = game.LocationMenuText(den);
    // The amount is read from the camp, so the test does not depend on a particular tribute. Once
    // it is paid, the link's argument changes from 0 to 1 along with the wording.
    EXPECT_TRUE(Has(c, "<!51,0>Pay Tribute $" + std::to_string(camp->TributeAmount()) + "<!>"))
        << c;
    camp->tributePaid = true;
    EXPECT_TRUE(Has(game.LocationMenuText(den), "<!51,1>Stop Paying Tribute $"));

    const int road = Cell(1, 4);
    Unit* caravan = UnitAt(0, UNIT_CARAVAN, road);
    PointAt(road);
    // The full comparison fixes the order of the entries, and shows that a caravan on open land
    // does not hide the camp offer.
    EXPECT_EQ(game.LocationMenuText(road),
              "<!56>Caravan Details<!>\n\n<!55>Set Caravan Destination<!>\n\n"
              "<!75>Setup Camp $10,000<!>\n\n");
    // Building the menu text has a side effect: it selects the unit near the pointer. The caravan
    // orders work on selectedUnit, so the links depend on this.
    EXPECT_EQ(game.selectedUnit, caravan);
}

TEST_F(MapClicks, ForeignTownHasOneDiplomacyEntry) {
    const int cell = Cell(4, 3);
    Found(3, cell, TownLevelCamp);
    UnitAt(3, UNIT_CARAVAN, cell);
    PointAt(cell);
    const std::string t = game.LocationMenuText(cell);
    // One diplomacy entry, first; the foreign caravan near the pointer adds no second one.
    EXPECT_EQ(t.rfind("<!53,3>Diplomacy...<!>\n\n", 0), 0u) << t;
    // The link tag takes seven characters, so the first "Diplomacy" starts at position 7.
    // Searching from 10 begins inside that word and can find only a second entry.
    EXPECT_EQ(t.find("Diplomacy", 10), std::string::npos) << t;
    EXPECT_TRUE(Has(t, "<!49,0>Attack Town<!>\n\n")) << t;
    EXPECT_FALSE(Has(t, "<!49,1>")) << "no mark yet: nothing to stop";
    game.diplomacy.cooldown = 1;
    // The text shows one day more than the stored cooldown, 2 for a value of 1, and the entry has
    // no link while waiting.
    EXPECT_EQ(game.LocationMenuText(cell).rfind("<#888>Diplomacy Ready in 2 Days  <#>\n\n", 0), 0u);
}

TEST_F(MapClicks, SecondClickOnTheSameTownEntersIt) {
    const int home = Cell(3, 2);
    Found(0, home, TownLevelCamp);
    PointAt(home);
    // Button 1 selects the town and opens its popup but stays on the world map. The second click
    // finds the same cell already selected, and that is what makes it enter.
    game.OnMapClick(1);
    EXPECT_EQ(game.selectedCell, home);
    EXPECT_TRUE(hud->IsPopupMenuOpen());
    EXPECT_EQ(game.viewMode, VIEW_WORLDMAP);
    game.OnMapClick(1);
    EXPECT_FALSE(hud->IsPopupMenuOpen());
    EXPECT_EQ(game.viewMode, VIEW_LOCATION);
}

TEST_F(MapClicks, RouteModeAddsRemovesAndCancels) {
    const int start = Cell(1, 1);
    Unit* caravan = UnitAt(0, UNIT_CARAVAN, start);
    // The route command names no unit; it works on the selected one, which must be set first.
    game.selectedUnit = caravan;
    game.HandleCommand(UICommand{CMD_ORDER_CARAVAN_ROUTE, 0}, 1);
    ASSERT_EQ(game.orderMode, ORDER_CARAVAN_ROUTE);
    // Starting the order already puts one waypoint in the list, so the counts below begin at 1.
    ASSERT_EQ(caravan->waypointCells.size(), 1u);

    PointAt(Cell(0, 3)); // off the map: ignored, still routing
    game.OnMapClick(1);
    EXPECT_EQ(caravan->waypointCells.size(), 1u);
    EXPECT_EQ(game.orderMode, ORDER_CARAVAN_ROUTE);

    PointAt(Cell(3, 3));
    game.OnMapClick(1);
    EXPECT_EQ(caravan->waypointCells.size(), 2u);
    // Comparing the whole list also proves that the ignored click before it showed no text.
    EXPECT_EQ(MapTexts(), std::vector<std::string>{"Waypoint Added"});

    game.OnMapClick(4); // two waypoints: the last goes
    EXPECT_EQ(caravan->waypointCells.size(), 1u);
    EXPECT_EQ(game.orderMode, ORDER_CARAVAN_ROUTE);
    // A route is never stepped back to zero waypoints here: with one left, the same button ends
    // the order mode instead.
    game.OnMapClick(4); // one left: the route is cancelled
    EXPECT_EQ(game.orderMode, ORDER_NONE);
    EXPECT_EQ(MapTexts().back(), "Route Cancelled");

    // A known market completes the route.
    Found(0, Cell(5, 3), TownLevelCamp);
    game.HandleCommand(UICommand{CMD_ORDER_CARAVAN_ROUTE, 0}, 1);
    PointAt(Cell(5, 3));
    // Drops whatever the earlier steps recorded, so the exact comparison below sees only the event
    // of the completing click.
    scenario.events.clear();
    game.OnMapClick(1);
    EXPECT_EQ(game.orderMode, ORDER_NONE);
    EXPECT_EQ(CountMessages("Changed Caravan Route"), 1);
    EXPECT_EQ(MapTexts().back(), "Route Complete!");
    EXPECT_EQ(scenario.events,
              (std::vector<std::pair<int, int>>{{EVENT_CARAVAN_ROUTE_CHANGED, Cell(5, 3)}}));
}

TEST_F(MapClicks, CampAndTargetModes) {
    game.HandleCommand(UICommand{CMD_ORDER_PLACE_CAMP, 0}, 1);
    ASSERT_EQ(game.orderMode, ORDER_PLACE_CAMP);
    // No cell has been pointed at yet in this test, so cancelling must not need one.
    game.OnMapClick(4); // cancelled
    EXPECT_EQ(game.orderMode, ORDER_NONE);

    game.HandleCommand(UICommand{CMD_ORDER_PLACE_CAMP, 0}, 1);
    const int site = Cell(4, 4);
    PointAt(site);
    game.OnMapClick(1);
    EXPECT_EQ(game.orderMode, ORDER_NONE);
    ASSERT_NE(GetWorldMap()->TownAt(site), nullptr);
    EXPECT_EQ(GetWorldMap()->TownAt(site)->Owner, 0);
    // 100000 - 10000 = 90000, which also shows that the cancelled attempt before it cost nothing.
    EXPECT_DOUBLE_EQ(Human().cash, 90000);
    EXPECT_EQ(hud->sideBarPage, 0);

    Unit* scout = UnitAt(0, UNIT_SCOUT, Cell(1, 1));
    game.selectedUnit = scout;
    game.HandleCommand(UICommand{CMD_ORDER_UNIT_TARGET, 0}, 1);
    PointAt(Cell(2, 3));
    game.OnMapClick(1);
    EXPECT_EQ(game.orderMode, ORDER_NONE);
    // The order stores a world position rather than a cell index; with the pointer on the cell's
    // centre, the two can be compared.
    EXPECT_FLOAT_EQ(scout->targetPoint.x, CellId::Centre(Cell(2, 3)).x);
    EXPECT_EQ(MapTexts().back(), "Orders Sent!");
}

TEST_F(MapClicks, LocationViewPlacesWithExactCashAndSaysWhatIsMissing) {
    Town* t = Found(0, Cell(3, 3), TownLevelCamp);
    game.selectedCell = t->cell;
    // Takes no argument, so selectedCell has to name the town before this call.
    game.UpdateCurrentTown();
    game.viewMode = VIEW_LOCATION;
    game.buildCursor = BT_Market; // 600 in the fixture
    // Placement in the location view goes by this building site, so the test never calls PointAt.
    game.hoverSiteX = 10;
    game.hoverSiteY = 12;
    Human().cash = 599;
    const size_t before = t->Buildings.size();
    game.OnMapClick(1);
    EXPECT_EQ(t->Buildings.size(), before);
    ASSERT_FALSE(floating.location.empty());
    // The text names the full price, not the single dollar that is missing. The purchase is all or
    // nothing: with 599 no building is added, while exactly 600 is enough and leaves 0.
    EXPECT_EQ(floating.location.back().text, "<#F00>Need $600<#>");
    Human().cash = 600;
    game.OnMapClick(1);
    EXPECT_EQ(t->Buildings.size(), before + 1);
    EXPECT_EQ(floating.location.back().text, "-$600");
    EXPECT_DOUBLE_EQ(Human().cash, 0);
    EXPECT_EQ(game.buildCursor, BT_Market); // stays armed

    // A right click with a panel open only closes it and clears the cursor.
    hud->ShowPanel(PANEL_TOWN_OVERVIEW);
    game.OnMapClick(4);
    EXPECT_FALSE(hud->IsPanelOpen());
    EXPECT_EQ(game.buildCursor, -1);
}

TEST_F(MapClicks, EveryReleaseResetsTheIdleTime) {
    for (int button : {1, 2, 4}) {
        // Set again for each button, so that every pass has to do its own reset and cannot profit
        // from the one before.
        game.idleSeconds = 30.0f;
        game.HandleMouseDrag(1, button);
        EXPECT_FLOAT_EQ(game.idleSeconds, 0.0f) << button;
    }
}

} // namespace
