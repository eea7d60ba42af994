// Ten game years of a seeded map with towns, caravans, patrols, scouts and bandit camps: caravans
// trade between towns and supply points, bandits spawn and roam, and nothing leaves the map or
// points at a unit or building that is gone.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "economy/economy_fixture.h"
#include "unit_scene.h"

#include "economy/building.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/player.h"

namespace {

class TradeScenario : public Scenario {
public:
    void OnEvent(int, int) override {}
    void OnCaravanTrade(int fromCell, int toCell, float) override {
        trades.insert({fromCell, toCell});
    }
    std::set<std::pair<int, int>> trades;
};

class UnitSoak : public ::testing::Test {
protected:
    UnitSoak() : lib(CSLibrary::Empty{}) {
        econtest::LoadGameTables(lib);
        game.CreatePlayers();
        game.scenario = &scenario;
        GameSrand(17171717);
        static_cast<PlayerHuman*>(game.players[0])->cash = 60000.0;
    }

    // Every unit stands on the map and points only at things that exist; every building's unit
    // is in the list.
    void CheckWorld() {
        const CWorldMap& map = *GetWorldMap();
        std::set<const Unit*> live(game.units.begin(), game.units.end());
        std::set<const Building*> buildings;
        for (const Town* t : game.towns)
            for (const Building* b : t->Buildings) {
                buildings.insert(b);
                if (b->LinkedUnit) {
                    ASSERT_TRUE(live.count(b->LinkedUnit)) << t->Name;
                }
            }
        for (const Unit* u : game.units) {
            ASSERT_TRUE(std::isfinite(u->position.x) && std::isfinite(u->position.y));
            ASSERT_GE(map.CellAtWorld(u->position), 0)
                << UnitKindName(u->kind) << " at " << u->position.x << "," << u->position.y;
            if (u->target) {
                ASSERT_TRUE(live.count(u->target)) << UnitKindName(u->kind);
            }
            if (u->homeBuilding) {
                ASSERT_TRUE(buildings.count(u->homeBuilding));
            }
            ASSERT_TRUE(u->morale >= 0.0f && u->morale <= 1.0f);
            ASSERT_TRUE(std::isfinite(u->camels) && u->camels >= 0.0f);
        }
    }

    CSLibrary lib;
    CMessageStream stream;
    TradeScenario scenario; // outlives the game that points at it
    Game game;
};

} // namespace

TEST_F(UnitSoak, TenYearsOfUnitsOnTheMap) {
    CWorldMap& map = *GetWorldMap();
    unitscene::PaintMap(map);
    unitscene::Populate(game, map, [](Town* t, int key, int count, int workers) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true)) << key;
            t->Buildings.back()->Workers = workers;
        }
    });
    std::set<int> supplyCells;
    for (const SupplyPoint* p : map.supplyPoints) supplyCells.insert(p->cell);

    std::set<const Unit*> banditsSeen;
    int roamingDays = 0, computerTrips = 0, maxKinds[UNIT_KIND_COUNT] = {};
    for (int day = 1; day <= 10 * 360; ++day) {
        unitscene::RunDay(game);
        int kinds[UNIT_KIND_COUNT] = {};
        for (const Unit* u : game.units) {
            ++kinds[u->kind];
            if (u->kind == UNIT_BANDIT) {
                banditsSeen.insert(u);
                if (u->state == UNIT_ROAMING && !u->AtHome()) ++roamingDays;
            }
            if (u->kind == UNIT_CARAVAN && u->owner != 0 && !u->reportAtHome.empty())
                ++computerTrips;
        }
        for (int k = 0; k < UNIT_KIND_COUNT; ++k) maxKinds[k] = std::max(maxKinds[k], kinds[k]);
        if (day % 30 == 0) CheckWorld();
        if (HasFatalFailure()) return;
    }
    CheckWorld();

    // Every kind a town fits out took the field, and the camps sent more bandits.
    EXPECT_GE(maxKinds[UNIT_CARAVAN], 12);
    EXPECT_GE(maxKinds[UNIT_PATROL], 4);
    EXPECT_GT(banditsSeen.size(), 4u);
    EXPECT_GT(roamingDays, 100);
    // The human's caravans traded both with towns and with supply points; the computer's too.
    bool withSupply = false, withTown = false;
    for (auto [from, to] : scenario.trades) {
        const bool supply = supplyCells.count(from) || supplyCells.count(to);
        withSupply |= supply;
        withTown |= !supply;
    }
    EXPECT_TRUE(withSupply);
    EXPECT_TRUE(withTown);
    EXPECT_GT(computerTrips, 0);
    // Trade paid: the human's all-time income from goods sold by its caravans.
    double trade = 0;
    const auto& income = static_cast<PlayerHuman*>(game.players[0])->ledger.Get(LedgerAllTime);
    for (const auto& [label, amount] : income.Income(2).Labels)
        if (label.rfind("Trade ", 0) == 0) trade += amount;
    EXPECT_GT(trade, 0.0);
}
