// Diplomacy: the random pool and its record, the cooldown, the prices, and every dialog with its
// texts, options and outcomes. Outcomes are steered by writing the pool entries the next draws
// take.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "unit_fixture.h"

#include "core/random.h"
#include "core/sarc.h"
#include "core/text_format.h"
#include "core/ui_command.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/town.h"
#include "world/diplomacy.h"
#include "world/game.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/sector.h"
#include "world/world_map.h"

namespace {

class Diplo : public unittest::UnitWorld {
protected:
    Diplo() {
        Desert(24, 16);
        AI(3).SetName("Scythia");
        AI(3).defeated = false;
    }
    PlayerAI& AI(int i) { return *static_cast<PlayerAI*>(game.players[size_t(i)]); }
    Diplomacy& D() { return game.diplomacy; }
    Town* Settle(int owner, int x, int y) {
        EXPECT_TRUE(map->FoundTown(CellAt(x, y), owner, true));
        return map->TownAt(CellAt(x, y));
    }
    // The next draws of the pool.
    void NextDraws(std::initializer_list<int> values) {
        int i = D().poolIndex;
        for (int v : values) D().pool[size_t(i++ % 64)] = v;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const DialogOption& o : game.diplomacy.options) {
            std::string l = o.label;
            l = l.substr(0, l.find('\t'));
            if (l.rfind("<#888>", 0) == 0) l = l.substr(6);
            out.push_back(l + "=" + std::to_string(o.command));
        }
        return out;
    }
    // Puts up buildings of the type until the owner's assets reach the value.
    void AssetsOf(Town* t, float value) {
        while (GetPlayerAssetValue(t->Owner) < value)
            t->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
    }
};

TEST_F(Diplo, ThePoolCyclesAndItsRecordReplaysTheSameDraws) {
    Diplomacy& d = D();
    const int first = d.pool[0];
    EXPECT_EQ(d.NextRandom(), first);
    const int refill = d.pool[0];
    for (int i = 1; i < 64; ++i) d.NextRandom();
    EXPECT_EQ(d.poolIndex, 0);
    EXPECT_EQ(d.NextRandom(), refill); // the 65th draw: what the first put in

    d.cooldown = 37;
    auto out = SArc::ForMemorySave();
    d.Serialize(*out);
    EXPECT_EQ(out->Bytes().size(), 4u + 4u + 4u + 64u * 4u);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(d.NextRandom());

    Diplomacy loaded;
    auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(out->Bytes().begin(), out->Bytes().end()));
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_EQ(loaded.cooldown, 37);
    EXPECT_EQ(loaded.poolIndex, 1);
    for (int v : expected) EXPECT_EQ(loaded.NextRandom(), v);

    // A pool of another size is refused.
    std::vector<uint8_t> bad(out->Bytes().begin(), out->Bytes().end());
    bad[8] = 63;
    Diplomacy refused;
    auto badIn = SArc::ForMemoryLoad(bad);
    refused.Serialize(*badIn);
    EXPECT_TRUE(badIn->Failed());

    d.cooldown = 2;
    d.TickCooldown();
    d.TickCooldown();
    d.TickCooldown();
    EXPECT_EQ(d.cooldown, 0);
}

TEST_F(Diplo, PricesFollowTheStanceAndTheMorale) {
    Town* town = PlaceTown(3, 6, 6, "Tamir"); // no buildings: worth 0
    struct Case {
        int stance, price;
    };
    for (const Case c : {Case{RELATION_NEUTRAL, 41 * 5000}, Case{RELATION_TRUCE, 31 * 5000},
                         Case{RELATION_ALLIANCE, 26 * 5000}, Case{RELATION_WAR, 21 * 5000},
                         Case{RELATION_UNKNOWN, 21 * 5000}}) {
        AI(3).relations[0] = uint8_t(c.stance);
        EXPECT_EQ(TownPurchasePrice(town), c.price) << c.stance;
    }
    town->GetHazard(HZ_Morale)->SetRatio(0.75f, 1.0f);
    EXPECT_EQ(RevoltPrice(town), 55000);
}

TEST_F(Diplo, TheEnvoyOffersWhatTheStanceAllows) {
    Town* town = PlaceTown(3, 6, 6, "Tamir");
    Human().cash = 1000000;
    // First contact: a greeting, and both sides become neutral.
    D().ShowEnvoyDialog(3);
    EXPECT_EQ(D().text.find("Your envoy approaches <#"), 0u);
    EXPECT_NE(D().text.find("Scythia<#>\n\nGreetings! We, the people of "), std::string::npos);
    EXPECT_NE(D().text.find("Current Relations: Neutral\n\n"), std::string::npos);
    EXPECT_EQ(AI(3).relations[0], RELATION_NEUTRAL);
    EXPECT_EQ(Human().relations[3], RELATION_NEUTRAL);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Request Truce=85", "Demand Tribute=88",
                                                  "Become HOSTILE=91", "Cancel=83"}));
    EXPECT_FALSE(D().dateText.empty());

    game.selectedCell = town->cell;
    struct Case {
        int stance;
        std::vector<std::string> labels;
    };
    for (const Case& c :
         {Case{RELATION_WAR, {"Request Ceasefire=86", "Incite Revolt=90", "Cancel=83"}},
          Case{RELATION_HOSTILE, {"Request Ceasefire=86", "Incite Revolt=90", "Cancel=83"}},
          Case{RELATION_TRUCE,
               {"Request Alliance=87", "Demand Tribute=88", "Purchase Camp=89", "Incite Revolt=90",
                "Become HOSTILE=91", "Cancel=83"}},
          Case{RELATION_ALLIANCE,
               {"Demand Tribute=88", "Purchase Camp=89", "Incite Revolt=90", "Become HOSTILE=91",
                "Cancel=83"}}}) {
        AI(3).relations[0] = uint8_t(c.stance);
        D().ShowEnvoyDialog(3);
        EXPECT_EQ(Labels(), c.labels) << c.stance;
    }
    // Priced options carry the price; grey when the cash falls short, still usable.
    EXPECT_NE(
        D().options[1].label.find("\t\t\t<r>$" + MoneyText(TownPurchasePrice(town)) + "    \x08"),
        std::string::npos);
    EXPECT_EQ(D().options[1].label.rfind("<#888>", 0), std::string::npos);
    Human().cash = 10;
    D().ShowEnvoyDialog(3);
    EXPECT_EQ(D().options[1].label.rfind("<#888>", 0), 0u);
    D().HandleCommand(CMD_DIPLO_PURCHASE_TOWN, -1);
    EXPECT_EQ(D().text.find("You do not have the $"), 0u);
    EXPECT_EQ(D().cooldown, 0);
    EXPECT_EQ(town->Owner, 3);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"OK=84"}));
}

TEST_F(Diplo, RequestsAreWeighedByTheHumansAssets) {
    Town* mine = Settle(0, 3, 3);
    AssetsOf(mine, 1000.0f);
    AI(3).relations[0] = RELATION_WAR;
    Human().relations[3] = RELATION_WAR;
    Unit* attacker = AddUnit(3, UNIT_PATROL, Centre(9, 9), 5);
    attacker->home = Centre(12, 12);
    attacker->state = UNIT_ATTACKING_LOCATION;
    mine->targetMarks[3] = TARGET_ATTACK;
    D().SetFaction(3);
    NextDraws({32767}); // r = 1: refused
    D().HandleCommand(CMD_DIPLO_REQUEST_CEASEFIRE, -1);
    EXPECT_NE(D().text.find(" rejects your offer of Ceasefire."), std::string::npos);
    EXPECT_EQ(AI(3).relations[0], RELATION_WAR);
    EXPECT_EQ(D().cooldown, 120);
    NextDraws({0}); // r = 0: accepted, the attackers are called home
    D().HandleCommand(CMD_DIPLO_REQUEST_CEASEFIRE, -1);
    EXPECT_NE(D().text.find(" accepts your offer of Ceasefire.\n\nCurrent Relations: Neutral"),
              std::string::npos);
    EXPECT_EQ(AI(3).relations[0], RELATION_NEUTRAL);
    EXPECT_EQ(Human().relations[3], RELATION_NEUTRAL);
    EXPECT_EQ(attacker->state, UNIT_GOING);
    EXPECT_EQ(attacker->goalPoint, Centre(12, 12));
    EXPECT_EQ(mine->targetMarks[3], TARGET_NONE);
    NextDraws({0});
    D().HandleCommand(CMD_DIPLO_REQUEST_ALLIANCE, -1);
    EXPECT_EQ(AI(3).relations[0], RELATION_ALLIANCE);

    D().HandleCommand(CMD_DIPLO_BECOME_HOSTILE, -1);
    EXPECT_EQ(Human().relations[3], RELATION_HOSTILE);
    EXPECT_NE(D().text.find(" Caravans will be ambushed and looted."), std::string::npos);
    EXPECT_NE(D().text.find("Current Relations: HOSTILE"), std::string::npos);
}

TEST_F(Diplo, TributeDemandsAndTheirAnswers) {
    Town* theirs = Settle(3, 12, 8);
    D().SetFaction(3);
    D().HandleCommand(CMD_DIPLO_DEMAND_TRIBUTE, 0);
    EXPECT_EQ(Labels(),
              (std::vector<std::string>{"Demand $5,000=88", "Demand $20,000=88",
                                        "Demand $45,000=88", "Demand $80,000=88",
                                        "Demand $125,000=88", "Demand $180,000=88", "CANCEL=83"}));
    EXPECT_EQ(D().options[2].value, 45000);
    EXPECT_EQ(D().cooldown, 0);

    struct Case {
        int stance, after;
    };
    // One in six: refused and relations worsen, never below war.
    for (const Case c : {Case{RELATION_HOSTILE, RELATION_WAR}, Case{RELATION_WAR, RELATION_WAR},
                         Case{RELATION_NEUTRAL, RELATION_HOSTILE}}) {
        AI(3).relations[0] = uint8_t(c.stance);
        NextDraws({6});
        D().HandleCommand(CMD_DIPLO_DEMAND_TRIBUTE, 5000);
        EXPECT_NE(D().text.find(" rejects your demands.\n\nRelations have worsened!"),
                  std::string::npos);
        EXPECT_EQ(AI(3).relations[0], c.after);
    }
    // Both draws pass; the faction's assets decide.
    AI(3).relations[0] = RELATION_ALLIANCE;
    NextDraws({1, 0});
    D().HandleCommand(CMD_DIPLO_DEMAND_TRIBUTE, 45000);
    EXPECT_NE(D().text.find(" can not afford to meet your demands."), std::string::npos);
    AssetsOf(theirs, 50000.0f);
    const double cash = Human().cash;
    NextDraws({1, 0});
    D().HandleCommand(CMD_DIPLO_DEMAND_TRIBUTE, 5000);
    EXPECT_NE(D().text.find(" graciously pays you Tribute of $5,000."), std::string::npos);
    EXPECT_EQ(Human().cash, cash + 5000);
    EXPECT_EQ(CountMessages("Receive $5,000 Tribute from "), 1);
    EXPECT_EQ(AI(3).wealth, 0); // the faction's own wealth is not touched
    EXPECT_EQ(D().cooldown, 120);
}

TEST_F(Diplo, PurchaseAndRevoltHandTownsOver) {
    Town* town = Settle(3, 12, 8);
    Town* other = Settle(3, 4, 4);
    game.selectedCell = town->cell;
    Human().cash = 1000000;
    AI(3).relations[0] = RELATION_TRUCE;
    D().ShowEnvoyDialog(3);
    const int price = TownPurchasePrice(town);
    D().HandleCommand(CMD_DIPLO_PURCHASE_TOWN, -1);
    EXPECT_EQ(town->Owner, 0);
    EXPECT_EQ(Human().cash, 1000000 - price);
    EXPECT_NE(D().text.find(" agrees to sell their Camp.\n\n"), std::string::npos);
    EXPECT_EQ(Human().ledger.Get(LedgerAllTime).SumLabel("Purchase Camp"), -price);
    // The human's new sector is known to it, resources and all.
    const int sectorCell = SectorAt(town->cell)->homeCell;
    EXPECT_TRUE(map->Cell(sectorCell).flags & CELL_SURVEYED);

    // A crushed revolt leaves the town with its owner, who goes to war.
    game.selectedCell = other->cell;
    D().ShowEnvoyDialog(3);
    NextDraws({2});
    D().HandleCommand(CMD_DIPLO_INCITE_REVOLT, -1);
    EXPECT_EQ(other->Owner, 3);
    EXPECT_NE(D().text.find("The Revolt is Crushed!"), std::string::npos);
    EXPECT_EQ(AI(3).relations[0], RELATION_WAR);
    EXPECT_NE(D().text.find(" declares War!\n\n"), std::string::npos);
    // A successful one hands it over; already at war, nothing more is declared.
    D().ShowEnvoyDialog(3);
    NextDraws({7});
    D().HandleCommand(CMD_DIPLO_INCITE_REVOLT, -1);
    EXPECT_EQ(other->Owner, 0);
    EXPECT_NE(D().text.find(" is now under your control."), std::string::npos);
    EXPECT_EQ(D().text.find(" declares War!"), std::string::npos);
}

TEST_F(Diplo, RazingATownPaysTheSalvageItsDialogEstimated) {
    Town* town = Settle(0, 12, 8);
    for (int i = 0; i < 3; ++i) town->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
    game.selectedCell = town->cell;
    D().ShowDestroyTownDialog();
    const int estimate = TownSalvage(town, true);
    EXPECT_EQ(D().text, "Order the complete destruction of " + town->Name +
                            "?\n\nEstimated salvage $" + MoneyText(estimate) + "\n\n");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Destroy Camp=92", "Cancel=83"}));
    const double cash = Human().cash;
    D().HandleCommand(CMD_DIPLO_DESTROY_TOWN, -1);
    EXPECT_EQ(Human().cash, cash + estimate);
    EXPECT_EQ(town->CountBuildings(), 0);
    // The daily pass removes the empty town.
    game.UpdateDaily();
    EXPECT_EQ(map->TownAt(CellAt(12, 8)), nullptr);
    EXPECT_FALSE(D().HandleCommand(CMD_CLOSE_PANEL, 0)); // 82: not a dialog option
}

// A location link followed while a dialog is open (a capture posts one before the town changes
// hands) moves the selected cell; the dialog's orders still act on the town it showed, and the
// order to raze never touches a town that is not the human's.
TEST_F(Diplo, OrdersActOnTheTownTheirDialogShowed) {
    Town* mine = Settle(0, 3, 3);
    Town* rival = Settle(3, 12, 8);
    Town* far = Settle(3, 20, 12);
    for (Town* t : {mine, rival, far})
        for (int i = 0; i < 4; ++i) t->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
    while (TownPurchasePrice(far) == TownPurchasePrice(rival)) // a dearer town
        far->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
    // The game's commands; the dialog's options reach the dialog as the open page passes them on.
    auto command = [&](GameCommand c, int value) { game.HandleCommand(UICommand{c, value}, 1); };
    auto option = [&](GameCommand c) { D().HandleCommand(c, -1); };
    auto follow = [&](const Town* t) { command(CMD_VIEW_LOCATION_AT, t->cell); };
    Human().cash = 2000000;

    // "Destroy Camp..." for the human's camp, then the link to the rival's town.
    game.selectedCell = mine->cell;
    game.hoverCellX = 3;
    game.hoverCellY = 3;
    ASSERT_EQ(CellId::FromXY(3, 3), mine->cell);
    command(CMD_DESTROY_TOWN, 0);
    ASSERT_EQ(Labels(), (std::vector<std::string>{"Destroy Camp=92", "Cancel=83"}));
    const int estimate = TownSalvage(mine, true);
    follow(rival);
    ASSERT_EQ(game.selectedCell, rival->cell);
    const double cash = Human().cash;
    option(CMD_DIPLO_DESTROY_TOWN);
    EXPECT_EQ(rival->CountBuildings(), 4);
    EXPECT_EQ(mine->CountBuildings(), 0);
    EXPECT_EQ(Human().cash, cash + estimate);

    // The camp changes hands while its dialog is open: the order is refused. Nor does the dialog
    // open for a town of someone else.
    for (int i = 0; i < 2; ++i) mine->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
    game.selectedCell = mine->cell;
    command(CMD_DESTROY_TOWN, 0);
    ASSERT_EQ(Labels(), (std::vector<std::string>{"Destroy Camp=92", "Cancel=83"}));
    mine->ChangeOwner(3, false);
    option(CMD_DIPLO_DESTROY_TOWN);
    EXPECT_EQ(mine->CountBuildings(), 2);
    game.selectedCell = rival->cell;
    D().BeginDialog();
    D().ShowDestroyTownDialog();
    EXPECT_TRUE(D().options.empty());
    option(CMD_DIPLO_DESTROY_TOWN);
    EXPECT_EQ(rival->CountBuildings(), 4);

    // The envoy prices the rival's town; the link moves to a dearer one; the purchase buys the
    // town shown at the price shown.
    AI(3).relations[0] = RELATION_TRUCE;
    game.selectedCell = rival->cell;
    command(CMD_ENVOY, 3);
    const int shown = TownPurchasePrice(rival);
    ASSERT_NE(shown, TownPurchasePrice(far));
    ASSERT_EQ(D().options[2].command, CMD_DIPLO_PURCHASE_TOWN);
    ASSERT_NE(D().options[2].label.find("$" + MoneyText(shown)), std::string::npos);
    follow(far);
    const double before = Human().cash;
    option(CMD_DIPLO_PURCHASE_TOWN);
    EXPECT_EQ(rival->Owner, 0);
    EXPECT_EQ(far->Owner, 3);
    EXPECT_EQ(Human().cash, before - shown);
    EXPECT_NE(D().text.find(rival->Name + " purchased for $" + MoneyText(shown)),
              std::string::npos);

    // The revolt likewise stirs the town shown, and nothing happens once it changed hands.
    D().cooldown = 0;
    game.selectedCell = far->cell;
    command(CMD_ENVOY, 3);
    const int revolt = RevoltPrice(far);
    follow(rival);
    NextDraws({7});
    option(CMD_DIPLO_INCITE_REVOLT);
    EXPECT_EQ(far->Owner, 0);
    EXPECT_NE(D().text.find(far->Name + " rises in a Bloody Revolt!\n\nDissidents paid $" +
                            MoneyText(revolt)),
              std::string::npos);
    Town* last = Settle(3, 6, 12);
    game.selectedCell = last->cell;
    command(CMD_ENVOY, 3);
    last->ChangeOwner(4, false);
    const double unchanged = Human().cash;
    option(CMD_DIPLO_INCITE_REVOLT);
    EXPECT_EQ(last->Owner, 4);
    EXPECT_EQ(Human().cash, unchanged);
}

// The dialog's orders are commands: a test checks one without touching anything, and the dialog
// answers a refusal in place of its options; nothing is paid, changes hands or waits.
TEST_F(Diplo, RefusedOrdersChangeNothingAndTheDialogSaysWhy) {
    Town* town = Settle(3, 12, 8);
    for (int i = 0; i < 3; ++i) town->PlaceBuilding(2, UnplacedCell, UnplacedCell, true);
    game.selectedCell = town->cell;
    AI(3).relations[0] = RELATION_TRUCE;
    Human().cash = 10;
    struct Case {
        GameCommand command;
        std::function<std::unique_ptr<PlayerCommand>()> make;
        std::string refusal; // empty: a quiet one, and the page closes
    } cases[] = {
        {CMD_DIPLO_PURCHASE_TOWN, [] { return std::make_unique<PurchaseTownCommand>(); },
         "You do not have the $" + MoneyText(TownPurchasePrice(town)) + " required to purchase " +
             town->Name + "."},
        {CMD_DIPLO_INCITE_REVOLT, [] { return std::make_unique<InciteRevoltCommand>(); },
         "You do not have the $" + MoneyText(RevoltPrice(town)) + " required to incite " +
             town->Name + "."},
        {CMD_DIPLO_DESTROY_TOWN, [] { return std::make_unique<DestroyTownCommand>(); }, ""},
        {CMD_DIPLO_DEMAND_TRIBUTE, [] { return std::make_unique<DemandTributeCommand>(-5000); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        D().ShowEnvoyDialog(3);
        const std::optional<Refusal> refusal = c.make()->Check(game);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, c.refusal);
        D().HandleCommand(c.command, c.command == CMD_DIPLO_DEMAND_TRIBUTE ? -5000 : -1);
        EXPECT_EQ(town->Owner, 3);
        EXPECT_EQ(town->CountBuildings(), 3);
        EXPECT_EQ(Human().cash, 10);
        EXPECT_EQ(D().cooldown, 0);
        if (c.refusal.empty()) continue;
        EXPECT_EQ(D().text.rfind(c.refusal + "\n\nCurrent Relations: ", 0), 0u) << D().text;
        EXPECT_EQ(Labels(), (std::vector<std::string>{"OK=84"}));
    }
    // Once the cash is there, the same check lets the purchase go.
    Human().cash = 10000000;
    D().ShowEnvoyDialog(3);
    EXPECT_FALSE(PurchaseTownCommand().Check(game));
    EXPECT_FALSE(DemandTributeCommand(5000).Check(game));
}

TEST_F(Diplo, NoticesShowTheirTexts) {
    D().ShowWarDialog(3, "Go.");
    EXPECT_NE(D().text.find("Scythia<#> declares War!\n\nGo.\n\nCurrent Relations: "),
              std::string::npos);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"OK=83"}));
    D().ShowHostileDialog(3, "Stay.");
    EXPECT_NE(D().text.find("Scythia<#> becomes Hostile!\n\nStay.\n\n"), std::string::npos);
    D().ShowMessageDialog(0, "Note");
    EXPECT_EQ(D().text, "Note\n\n");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"OK=84"}));
    EXPECT_EQ(D().title.find("Burgundy<#>"), D().title.size() - 11);
}

} // namespace
