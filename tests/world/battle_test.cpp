// Battles: the duels of a round, the end of a battle and the fate of its loser (loot, camps
// destroyed, towns raided, captured or destroyed), removal of a side mid-battle and the record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "unit_fixture.h"

#include "core/random.h"
#include "core/sarc.h"
#include "economy/building.h"
#include "economy/population.h"
#include "economy/town.h"
#include "platform/audio/fake_sound_device.h"
#include "sound/sound_bank.h"
#include "world/battle.h"
#include "world/player.h"
#include "world/sector.h"

namespace {

using unittest::UnitWorld;

// A recording scenario whose answer to whether towns may be destroyed is a plain field, so a test
// can change the mission's rule between two battles. It starts as true, and the conquest test sets
// it for each of its cases.
class BattleScenario : public econtest::RecordingScenario {
public:
    bool AllowTownDestruction() const override { return destruction; }
    bool destruction = true;
};

class Battles : public UnitWorld {
protected:
    // The game is pointed at this class's own scenario before a test founds towns or starts
    // battles, so its events and its destruction rule are the ones in force. The two faction names
    // are set because reports and messages are matched by their text.
    Battles() {
        Desert(24, 16);
        GetGame()->scenario = &scenario;
        AI(3).SetName("Scythia");
        AI(4).SetName("Persia");
    }

    // Ticks until the battle is complete (a round each tick while fighting).
    void RunToEnd(Battle* b) {
        // The first tick brings a new battle to running, and a resolved one still needs ticks to
        // become complete, so rounds are run by hand only in the running state. The limit of 200
        // turns a battle that never ends into a failed expectation instead of a hang.
        for (int i = 0; i < 200 && !b->IsComplete(); ++i) {
            b->Tick();
            if (b->state == BATTLE_RUNNING) b->RunRound();
        }
    }
    // A town of the owner founded with its sector at (x, y), with citizens and defence.
    Town* Settle(int owner, int x, int y, float citizens, float defence) {
        // The town is founded through the map and then looked up by its cell. Citizens and defence
        // are written over afterwards, so the tests can reckon with exact numbers.
        EXPECT_TRUE(map->FoundTown(CellAt(x, y), owner, true));
        Town* t = map->TownAt(CellAt(x, y));
        t->GetPopulation(PopCitizens)->count = citizens;
        t->CurrentDefence = defence;
        return t;
    }
    // The cast is unchecked, so the index must be that of a computer player. The tests use 3 and
    // 4; the human is player 0.
    PlayerAI& AI(int i) { return *static_cast<PlayerAI*>(game.players[size_t(i)]); }
    BattleScenario scenario; // hides the fixture's: the mission may forbid destroying towns
    // Matches the event's number only; the second value of the recorded pair is ignored.
    bool Heard(int event) const {
        return std::any_of(scenario.events.begin(), scenario.events.end(),
                           [event](auto e) { return e.first == event; });
    }
};

// Predicts a round by drawing the same random numbers first. It relies on RunRound taking one
// GameRand per duel, in order, and nothing else from the generator; an extra draw would shift the
// sequence and spoil the count.
TEST_F(Battles, DuelsGoToTheAttackerWithTheShareOfTheFactors) {
    struct Case {
        int attacker, defender;
    };
    // An even fight, a stronger attacker and a stronger defender give rounds of 5, 3 and 2 duels,
    // as the smaller side sets the number.
    for (const Case c : {Case{5, 5}, Case{8, 3}, Case{2, 9}}) {
        Unit* a = AddUnit(3, UNIT_PATROL, Centre(5, 5), c.attacker);
        Unit* d = AddUnit(4, UNIT_PATROL, Centre(5, 5), c.defender);
        Battle* b = game.StartBattle(new CombatantUnit(a), new CombatantUnit(d));
        b->Tick();
        ASSERT_EQ(b->state, BATTLE_RUNNING);
        // No home town: both factors are 1, so each duel is won by the attacker when 0.5 > r.
        GameSrand(99);
        int wins = 0;
        const int n = std::min(c.attacker, c.defender);
        for (int i = 0; i < n; ++i)
            if (0.5f > float(GameRand()) / 32767.0f) ++wins;
        // Seeding again rewinds the generator, so the round sees the very numbers just counted.
        GameSrand(99);
        b->RunRound();
        // Each duel costs one side one man. With 8 against 3 and two wins, the attacker loses 3 -
        // 2 = 1 and keeps 7, and the defender keeps 3 - 2 = 1.
        const int left = c.attacker - (n - wins), right = c.defender - wins;
        if (left > 0 && right > 0) {
            // While the battle goes on the losses are kept on the two sides, and the report shows
            // strength less losses.
            EXPECT_EQ(b->attacker->losses, n - wins);
            EXPECT_EQ(b->defender->losses, wins);
            EXPECT_EQ(b->report,
                      "Attacker:\t\tScythia Patrol\t\tGuards: " + std::to_string(left) +
                          "\nDefender:\t\tPersia Patrol\t\tGuards: " + std::to_string(right) + "\n")
                << b->report;
        } else {
            // The battle ended in this round: losses reached the units.
            EXPECT_EQ(b->state, BATTLE_RESOLVED);
            EXPECT_EQ(a->strength, float(std::max(left, 0)));
            EXPECT_EQ(d->strength, float(std::max(right, 0)));
        }
    }
}

TEST_F(Battles, ADrawOfBothSidesToNothingGoesToTheAttacker) {
    Unit* a = AddUnit(3, UNIT_PATROL, Centre(5, 5), 2);
    Unit* d = AddUnit(4, UNIT_CARAVAN, Centre(5, 5), 2);
    Battle* b = game.StartBattle(new CombatantUnit(a), new CombatantUnit(d));
    b->Tick();
    // The losses are planted because duels alone cannot empty both sides: the winner of the last
    // duel is still standing. Here both have 2 - 2 = 0 left before the round begins.
    b->attacker->losses = 2;
    b->defender->losses = 2;
    b->RunRound();
    // The defender keeps a man, yet the attacker wins: the defender's caravan is finished.
    EXPECT_EQ(b->state, BATTLE_RESOLVED);
    EXPECT_EQ(d->strength, 0.0f);
    EXPECT_EQ(d->state, UNIT_FINISHED);
    // The winner is released from the battle but does not act at once: it is idle and retreating
    // with a delay of 2.
    EXPECT_TRUE(a->retreating);
    EXPECT_EQ(a->delay, 2);
    EXPECT_EQ(a->battleCount, 0);
    EXPECT_EQ(a->state, UNIT_IDLE);
}

TEST_F(Battles, BanditsLootAnEighthOfTheCashAtMostInStepsOf25) {
    struct Case {
        double cash;
        int low, high; // the loot's range
    };
    // An eighth of 100000 is 12500, far above the range, so there the roll between 100 and 175
    // decides. An eighth of 400 is 50, below the lowest roll, so the loot is exactly 50. No cash
    // or a debt yields nothing.
    for (const Case c :
         {Case{100000, 100, 175}, Case{400, 50, 50}, Case{0, 0, 0}, Case{-500, 0, 0}}) {
        Human().cash = c.cash;
        Unit* caravan = AddUnit(0, UNIT_CARAVAN, Centre(8, 8), 3);
        caravan->camels = 10.0f;
        caravan->home = Centre(2, 2);
        // Thirty against three makes the bandits' victory practically certain without fixing the
        // seed.
        Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(8, 8), 30);
        // The cases share one scenario, so an event left from the case before would satisfy the
        // check for the looting event below.
        scenario.events.clear();
        // Raid sites pile up over the cases, so the growth is compared and not the total.
        const size_t sites = game.raidSites.size();
        Battle* b = game.StartBattle(new CombatantUnit(bandit), new CombatantUnit(caravan));
        RunToEnd(b);
        // Measured as a difference, which also holds for a debt: -500 less -500 is 0.
        const double loot = c.cash - Human().cash;
        EXPECT_GE(loot, c.low) << c.cash;
        EXPECT_LE(loot, c.high) << c.cash;
        if (c.cash > 1000) {
            EXPECT_EQ(int(loot) % 25, 0);
        }
        EXPECT_TRUE(Heard(EVENT_CARAVAN_LOOTED));
        // The caravan goes home empty-handed and stays; a raid site marks the place.
        EXPECT_EQ(caravan->state, UNIT_IDLE);
        EXPECT_EQ(caravan->strength, 0.0f);
        EXPECT_EQ(caravan->delay, 30);
        EXPECT_EQ(caravan->position, Centre(2, 2));
        EXPECT_EQ(game.raidSites.size(), sites + 1);
        EXPECT_NE(b->report.find("\nBattle Lost!"), std::string::npos) << b->report;
        // The loot line appears only when something was taken, although the looting event is
        // raised even for a loot of 0.
        EXPECT_EQ(b->report.find("Bandits Loot $") != std::string::npos, loot > 0);
    }
    // Messages gather over all four cases, and two of them, with 100000 and 400 in cash, have loot
    // to name.
    EXPECT_GE(CountMessages("Defeat! Burgundy Caravan beaten by Bandits Bandit; Bandits Loot $"),
              2);
}

TEST_F(Battles, HumanPatrolsLootComputerCaravansAndTheLedgerKeepsTheTotal) {
    // The patrol's home is set to this town's place, and the loot is expected in this town's
    // ledger.
    Town* home = Settle(0, 3, 3, 0, 0);
    Unit* patrol = AddUnit(0, UNIT_PATROL, Centre(8, 8), 40);
    patrol->home = Centre(3, 3);
    Unit* caravan = AddUnit(3, UNIT_CARAVAN, Centre(8, 8), 1);
    caravan->camels = 10.0f;
    const double before = Human().cash;
    Battle* b = game.StartBattle(new CombatantUnit(patrol), new CombatantUnit(caravan));
    RunToEnd(b);
    const double loot = Human().cash - before;
    // The bounds come to 345 and 665. The loot is random within them, so the total and the ledger
    // are compared with the cash really gained.
    EXPECT_GE(loot, 4 * 80 + 25);
    EXPECT_LE(loot, 4 * 160 + 25);
    EXPECT_EQ(HumanPatrolLoot(), int(loot));
    EXPECT_EQ(home->Economy->ledger.Get(LedgerAllTime).SumLabel("Patrol Loot"), loot);
    // A beaten computer caravan is finished, unlike the human's caravan in the bandit test, which
    // goes home and stays idle.
    EXPECT_EQ(caravan->state, UNIT_FINISHED);
    EXPECT_TRUE(patrol->retreating);
    EXPECT_EQ(CountMessages("Victory! Burgundy Patrol beat Scythia Caravan; Patrol Loots $"), 1);
}

TEST_F(Battles, ACampBeatenAtTheEndOfABattleIsDestroyedWithoutDanglingSides) {
    Camp* camp = PlaceCamp(10, 5, 0); // strength 5
    Unit* bandit = AddUnit(BANDIT_OWNER, UNIT_BANDIT, Centre(10, 5), 5);
    bandit->home = Centre(10, 5);
    Unit* patrol = AddUnit(0, UNIT_PATROL, Centre(10, 5), 60);
    Battle* b = game.StartBattle(new CombatantUnit(patrol), new CombatantCamp(camp));
    // The whole game is ticked here, not the battle alone, so that the pass over the units can
    // also take the finished bandit off the list.
    for (int i = 0; i < 50 && !b->IsComplete(); ++i) game.Tick();
    EXPECT_TRUE(b->IsComplete());
    EXPECT_TRUE(game.camps.empty());
    EXPECT_EQ(map->CampAt(CellAt(10, 5)), nullptr);
    EXPECT_EQ(b->defender, nullptr); // deleted once Finish was done with it
    ASSERT_NE(b->attacker, nullptr);
    EXPECT_EQ(patrol->battleCount, 0);
    // The camp's parties went with it (finished, then taken off the list).
    EXPECT_EQ(std::find(game.units.begin(), game.units.end(), bandit), game.units.end());
    EXPECT_EQ(CountMessages("Camp Destroyed"), 1);
    EXPECT_EQ(CountMessages("Victory! Burgundy Patrol beat Bandit Camp"), 1);
    // The completed battle stays in the list, and so readable through b, until this pass drops it.
    // Nothing may use b afterwards.
    game.UpdateBattles();
    EXPECT_TRUE(game.battles[0].empty());
}

TEST_F(Battles, ATownConqueredIsCapturedOrDestroyed) {
    struct Case {
        float citizens;
        bool destructionAllowed;
        bool destroyed;
    };
    // With 1000 citizens k < 600 always: captured. With none, k >= 0 = c: destroyed when the
    // mission allows it, else captured with nobody to lose.
    for (const Case c : {Case{1000, true, false}, Case{0, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.citizens);
        scenario.destruction = c.destructionAllowed;
        Town* town = Settle(0, 12, 8, c.citizens, 0);
        // These placements bring the town to the 25 buildings that the fire check below counts on.
        for (int i = 0; i < 24; ++i) town->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
        // Marks other than zero, so that their clearing on capture can be seen.
        town->targetMarks = {1, 1, 1, 1, 1, 1, 1, 1};
        // Kept apart because the town may be deleted by the battle, while its cell is still needed
        // to look it up.
        const int cell = town->cell;
        Unit* guard = AddUnit(0, UNIT_PATROL, Centre(12, 8), 5);
        guard->home = Centre(12, 8);
        guard->homeBuilding = *town->Buildings.begin();
        Unit* attacker = AddUnit(3, UNIT_PATROL, Centre(12, 8), 20);
        Battle* b = game.StartBattle(new CombatantUnit(attacker),
                                     new CombatantSector(SectorAt(cell), false));
        RunToEnd(b);
        ASSERT_TRUE(b->IsComplete());
        // The defending side is deleted together with a destroyed town; a captured town keeps its
        // side in the battle.
        EXPECT_EQ(b->defender == nullptr, c.destroyed);
        EXPECT_EQ(guard->state, UNIT_FINISHED); // the town's patrols go either way
        if (c.destroyed) {
            EXPECT_EQ(map->TownAt(cell), nullptr);
            // Finished but still listed until the next unit pass: its building is forgotten, so
            // a save now does not follow a pointer into the deleted town.
            EXPECT_EQ(guard->homeBuilding, nullptr);
            EXPECT_EQ(std::find(game.towns.begin(), game.towns.end(), town), game.towns.end());
        } else {
            ASSERT_EQ(map->TownAt(cell), town);
            EXPECT_EQ(town->Owner, 3);
            // Fewer than 600 of the 1000 citizens are lost, so more than 400 must remain. An empty
            // town stays at 0, which the bound of -1 lets pass.
            EXPECT_GT(town->ClassCount(PopCitizens), c.citizens > 0 ? 400.0f : -1.0f);
            EXPECT_EQ(town->targetMarks, (std::array<uint8_t, 8>{}));
            EXPECT_EQ(AI(3).daysSinceFounding, -60);
            int burning = 0;
            for (const Building* b2 : town->Buildings) burning += b2->FireCounter > 0 ? 1 : 0;
            EXPECT_GE(burning, 1); // 25 buildings: fires for the first two
            // The next case founds its town on the same cell, so a captured town has to be cleared
            // away first.
            DestroyTown(town);
        }
        game.UpdateBattles();
    }
}

TEST_F(Battles, ARaidFightsAQuarterOfTheDefenceAndPlunders) {
    Town* town = Settle(0, 12, 8, 100, 7);
    Unit* raider = AddUnit(3, UNIT_RAIDER, Centre(12, 8), 10);
    auto* side = new CombatantSector(SectorAt(town->cell), true);
    // A quarter of 7 is 1.75, cut down to 1 defender.
    EXPECT_EQ(side->GetStrength(), 1);
    Battle* b = game.StartBattle(new CombatantUnit(raider), side);
    RunToEnd(b);
    EXPECT_EQ(town->Owner, 0); // raided, not taken
    // The one defender lost in the raid is taken from the town's own defence: 7 - 1 = 6.
    EXPECT_EQ(town->Defence(), 6);
    EXPECT_EQ(CountMessages("Town Raided!"), 1);
    town->CurrentDefence = 3;
    // A quarter of 3 is 0.75, which is cut to 0, so a weak town meets a raid with nobody.
    EXPECT_EQ(CombatantSector(SectorAt(town->cell), true).GetStrength(), 0);
}

TEST_F(Battles, RemovingASideMidBattleCompletesItAndFreesTheOther) {
    Unit* a = AddUnit(3, UNIT_PATROL, Centre(5, 5), 50);
    Unit* d = AddUnit(4, UNIT_PATROL, Centre(5, 5), 50);
    Battle* b = game.StartBattle(new CombatantUnit(a), new CombatantUnit(d));
    // The units count as engaged from StartBattle on, before the first tick.
    EXPECT_EQ(d->battleCount, 1);
    game.DeleteUnit(a);
    // The side is cleared along with its unit, so the battle keeps no pointer to a deleted one. It
    // completes without a winner and releases the other unit.
    EXPECT_EQ(b->attacker, nullptr);
    EXPECT_EQ(b->state, BATTLE_COMPLETE);
    EXPECT_EQ(d->battleCount, 0);
    // No round was run, so the text is the state's name followed by an empty report.
    EXPECT_EQ(b->GetReportText(), "COMPLETE\n\n");
}

TEST_F(Battles, AttackingAComputerTownDeclaresWar) {
    Town* town = Settle(3, 12, 8, 100, 30);
    AI(3).defeated = false;
    Unit* mine = AddUnit(0, UNIT_PATROL, Centre(12, 8), 5);
    // Starting the battle is enough to bring war; it is never ticked here.
    game.StartBattle(new CombatantUnit(mine), new CombatantSector(SectorAt(town->cell), false));
    EXPECT_EQ(AI(3).relations[0], RELATION_WAR);
    EXPECT_EQ(CountMessages("Scythia Declares War on Burgundy!"), 1);
    EXPECT_NE(game.diplomacy.text.find(" declares War!\n\nYour attack on us will be avenged!"),
              std::string::npos);
    // Another computer faction's attack brings war without a word.
    Unit* theirs = AddUnit(4, UNIT_PATROL, Centre(12, 8), 5);
    game.StartBattle(new CombatantUnit(theirs), new CombatantSector(SectorAt(town->cell), false));
    EXPECT_EQ(AI(3).relations[4], RELATION_WAR);
    // The count is still the one message from the human's attack, which shows that the second war
    // was announced to nobody.
    EXPECT_EQ(CountMessages("Declares War"), 1);
}

TEST_F(Battles, OnlyBattlesOfTheHumanAreHeard) {
    // The bank makes itself the game's current one when constructed, which the next line confirms
    // before any battle starts.
    CSoundBank bank(std::make_unique<FakeSoundDevice>());
    ASSERT_EQ(GetSoundBank(), &bank);
    Unit* a = AddUnit(3, UNIT_PATROL, Centre(5, 5), 10);
    Unit* d = AddUnit(4, UNIT_PATROL, Centre(5, 5), 1);
    RunToEnd(game.StartBattle(new CombatantUnit(a), new CombatantUnit(d)));
    EXPECT_EQ(bank.CurrentTrack(), 0); // two computer factions: no music
    Unit* mine = AddUnit(0, UNIT_PATROL, Centre(6, 6), 10);
    Unit* theirs = AddUnit(4, UNIT_PATROL, Centre(6, 6), 1);
    Battle* b = game.StartBattle(new CombatantUnit(mine), new CombatantUnit(theirs));
    // The music begins with StartBattle, before any round.
    EXPECT_EQ(bank.CurrentTrack(), 1); // the battle music
    RunToEnd(b);
    EXPECT_EQ(bank.CurrentTrack(), 10); // the victory
}

TEST_F(Battles, TheRecordKeepsBothSidesAndResolvesTheirObjects) {
    Camp* camp = PlaceCamp(10, 5, 12);
    Unit* raider = AddUnit(3, UNIT_RAIDER, Centre(10, 5), 9);
    // This battle stands outside the game's lists and is started directly. Its fields then get
    // values a fresh battle is unlikely to hold, so a field lost in the record would show.
    Battle b;
    b.Start(new CombatantUnit(raider), new CombatantCamp(camp));
    b.frameCount = 4;
    b.state = BATTLE_RUNNING;
    b.roundTimer = 1.5f;
    b.report = "Attacker:\t\tx\n";
    b.attacker->losses = 3;
    auto out = SArc::ForMemorySave();
    // The raider and the camp are declared to the archive before the battle that refers to them.
    // Loading must declare the same objects in the same order, or the references would resolve to
    // the wrong ones.
    out->SerializeSelf(raider);
    out->SerializeSelf(static_cast<CLoc*>(camp));
    b.Serialize(*out);
    const std::vector<uint8_t> bytes(out->Bytes().begin(), out->Bytes().end());

    auto in = SArc::ForMemoryLoad(bytes);
    in->SerializeSelf(raider);
    in->SerializeSelf(static_cast<CLoc*>(camp));
    Battle copy;
    copy.Serialize(*in);
    // References are resolved in a second pass: Serialize reads the record, and
    // SerializeReferences, with fix-up on, turns the stored ids into pointers.
    in->SetFixUp(true);
    copy.SerializeReferences(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_EQ(copy.frameCount, 4);
    EXPECT_EQ(copy.state, BATTLE_RUNNING);
    EXPECT_EQ(copy.roundTimer, 1.5f);
    EXPECT_EQ(copy.report, b.report);
    ASSERT_NE(copy.attacker, nullptr);
    EXPECT_EQ(copy.attacker->GetUnit(), raider);
    EXPECT_EQ(copy.attacker->losses, 3);
    auto* side = dynamic_cast<CombatantCamp*>(copy.defender);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->camp, camp);
    // The 12 given to PlaceCamp comes on top of the 5 a camp has when given 0.
    EXPECT_EQ(side->strength, 17);
    // Gives back the engagements counted at the start, since this battle is never fought to its
    // end.
    b.attacker->AddEngagement(-1);
    b.defender->AddEngagement(-1);

    // A side of a type the game does not know loads as no side; the file carries nothing for it.
    std::vector<uint8_t> odd(bytes.begin(), bytes.begin() + 8); // the two declared ids
    // Appends the value as its four raw bytes, so a record can be put together field by field. A
    // zero also serves for the float timer, whose bits are all zero too.
    auto add = [&odd](int32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        odd.insert(odd.end(), p, p + 4);
    };
    add(0);  // frame count
    add(2);  // state
    add(0);  // timer
    add(0);  // empty report
    add(2);  // two sides
    add(99); // an unknown attacker
    add(0);  // no defender
    auto odd_in = SArc::ForMemoryLoad(odd);
    odd_in->SerializeSelf(raider);
    odd_in->SerializeSelf(static_cast<CLoc*>(camp));
    Battle strange;
    strange.Serialize(*odd_in);
    // An unknown type is no archive error: loading goes on to the defender's entry and leaves both
    // sides null.
    EXPECT_FALSE(odd_in->Failed());
    EXPECT_EQ(strange.attacker, nullptr);
    EXPECT_EQ(strange.defender, nullptr);
    EXPECT_EQ(strange.state, BATTLE_RESOLVED);
}

} // namespace
