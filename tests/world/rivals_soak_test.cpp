// Twenty game years of the human and two computer factions on a seeded map: the factions grow,
// trade and go to war, battles resolve, towns change hands and camps fall -- and nothing points
// at a unit, camp, sector or building that is gone, and the human's cash moves exactly by its
// ledger.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "economy/economy_fixture.h"
#include "unit_scene.h"

#include "economy/building.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/battle.h"
#include "world/player.h"
#include "world/sector.h"

namespace {

class QuietScenario : public Scenario {
public:
    void OnEvent(int, int) override {}
};

class RivalsSoak : public ::testing::Test {
protected:
    RivalsSoak() : lib(CSLibrary::Empty{}) {
        econtest::LoadGameTables(lib);
        game.CreatePlayers();
        game.scenario = &scenario;
        GameSrand(20262026);
        Human().cash = 80000.0;
    }

    PlayerHuman& Human() { return *static_cast<PlayerHuman*>(game.players[0]); }
    PlayerAI& AI(int i) { return *static_cast<PlayerAI*>(game.players[size_t(i)]); }

    // Every battle's sides wrap objects that exist; every unit's links lead to live objects.
    void CheckWorld() {
        const CWorldMap& map = *GetWorldMap();
        const std::set<const Unit*> units(game.units.begin(), game.units.end());
        const std::set<const CLoc*> camps(game.camps.begin(), game.camps.end());
        const std::set<const Sector*> sectors(map.sectors.begin(), map.sectors.end());
        std::set<const Building*> buildings;
        for (const Town* t : game.towns)
            for (const Building* b : t->Buildings) {
                buildings.insert(b);
                if (b->LinkedUnit) {
                    ASSERT_TRUE(units.count(b->LinkedUnit)) << t->Name;
                }
            }
        for (const Unit* u : game.units) {
            if (u->target) {
                ASSERT_TRUE(units.count(u->target));
            }
            if (u->homeBuilding) {
                ASSERT_TRUE(buildings.count(u->homeBuilding));
            }
            ASSERT_GE(u->battleCount, 0);
        }
        for (const auto& list : game.battles)
            for (const Battle* b : list)
                for (const Combatant* side : {b->attacker, b->defender}) {
                    if (!side) continue;
                    if (const auto* cu = dynamic_cast<const CombatantUnit*>(side)) {
                        ASSERT_TRUE(units.count(cu->unit));
                    }
                    if (const auto* cc = dynamic_cast<const CombatantCamp*>(side)) {
                        ASSERT_TRUE(camps.count(cc->camp));
                    }
                    if (const auto* cs = dynamic_cast<const CombatantSector*>(side)) {
                        ASSERT_TRUE(sectors.count(cs->sector));
                    }
                }
        for (int i : {3, 4}) ASSERT_GE(AI(i).wealth, 0);
    }

    CSLibrary lib;
    CMessageStream stream;
    QuietScenario scenario; // outlives the game that points at it
    Game game;
};

} // namespace

TEST_F(RivalsSoak, TwentyYearsOfRivalsAtWar) {
    CWorldMap& map = *GetWorldMap();
    unitscene::PaintMap(map);
    auto place = [](Town* t, int key, int count, int workers) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true)) << key;
            t->Buildings.back()->Workers = workers;
        }
    };
    unitscene::Populate(game, map, place);
    // Each town claims its land (a sector can be fought over), and the human's camps raise
    // patrols of their own.
    for (Town* t : game.towns) {
        auto* s = new Sector;
        s->index = int(map.sectors.size());
        s->homeCell = t->cell;
        s->centre = map.IndexToXY(t->cell);
        map.Cell(t->cell).sector = uint8_t(s->index);
        map.sectors.push_back(s);
        GrowSector(s->index, t->Level >= TownLevelTown);
        s->MarkCells();
        if (t->Owner == 0) place(t, econtest::gamekey::Barracks, 1, 10);
    }
    map.RebuildSectors();
    // The two rivals distrust each other and the human; the human orders its patrols against
    // the bandit camps and treats faction 3 as hostile.
    for (int i : {3, 4}) {
        AI(i).wealth = 45000;
        AI(i).relations[size_t(7 - i)] = RELATION_HOSTILE; // 3 toward 4, 4 toward 3
    }
    AI(3).relations[0] = RELATION_HOSTILE;
    Human().relations[3] = RELATION_HOSTILE;
    for (CLoc* camp : game.camps) camp->targetMarks[0] = TARGET_ATTACK;
    const size_t startCamps = game.camps.size();
    int startRivalTowns = game.CountTowns(3) + game.CountTowns(4);

    std::map<const Town*, int> owners;
    for (const Town* t : game.towns) owners[t] = t->Owner;
    std::set<const Battle*> counted;
    int resolved = 0, ownerChanges = 0, campsFallen = 0, maxRivalTowns = startRivalTowns;
    int wars = 0, computerTrips = 0;
    size_t camps = game.camps.size();
    double yearStartCash = Human().cash;
    for (int day = 1; day <= 20 * 360; ++day) {
        unitscene::RunDay(game);
        // Battles that reached their outcome, each counted once.
        std::set<const Battle*> live;
        for (const auto& list : game.battles)
            for (const Battle* b : list) {
                live.insert(b);
                if (b->state >= BATTLE_RESOLVED && b->attacker && b->defender &&
                    counted.insert(b).second)
                    ++resolved;
            }
        for (auto it = counted.begin(); it != counted.end();)
            it = live.count(*it) ? std::next(it) : counted.erase(it);
        // Towns that changed hands; camps that fell.
        for (const Town* t : game.towns) {
            auto [it, added] = owners.emplace(t, t->Owner);
            if (!added && it->second != t->Owner) {
                ++ownerChanges;
                it->second = t->Owner;
            }
        }
        if (game.camps.size() < camps) campsFallen += int(camps - game.camps.size());
        camps = game.camps.size();
        maxRivalTowns = std::max(maxRivalTowns, game.CountTowns(3) + game.CountTowns(4));
        if (AI(3).relations[4] == RELATION_WAR || AI(4).relations[3] == RELATION_WAR) ++wars;
        for (const Unit* u : game.units)
            if (u->kind == UNIT_CARAVAN && (u->owner == 3 || u->owner == 4) &&
                !u->reportAtHome.empty())
                ++computerTrips;
        if (day % 30 == 0) CheckWorld();
        if (day % 360 == 0) {
            // The year just rolled: the cash moved by exactly what the year posted.
            const Ledger& year = Human().ledger.Get(LedgerLastYear);
            ASSERT_NEAR(Human().cash - yearStartCash, year.Net(LedgerTotal), 0.5) << day / 360;
            yearStartCash = Human().cash;
        }
        if (HasFatalFailure()) return;
    }
    CheckWorld();

    EXPECT_GT(resolved, 20);
    EXPECT_GT(ownerChanges, 0);
    EXPECT_GT(campsFallen, 0);
    EXPECT_LT(game.camps.size(), startCamps + 10);
    EXPECT_GT(wars, 0);
    EXPECT_GT(computerTrips, 0);
    EXPECT_GE(maxRivalTowns, startRivalTowns);
    // What the ledger says the human's patrols looted is what the planner reads.
    EXPECT_EQ(HumanPatrolLoot(), int(Human().ledger.Get(LedgerAllTime).SumLabel("Patrol Loot")));
}
