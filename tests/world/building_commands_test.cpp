// The building commands: upgrade and repair of the selected building with their floating texts,
// the refusals that change nothing, and the owner check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/money_fixture.h"

#include "core/text_format.h"
#include "missions/tech_tree.h"
#include "render/floating_text.h"
#include "render/particles.h"
#include "sound/sound_type.h"
#include "ui/ui_root.h"
#include "world/player_commands.h"

namespace {

// Node 40 reaches level 4 and every other node answers -1. The fixture makes 40 the Workshop's
// upgrade node, so level 4 is the top for the building under test.
class FullTree : public TechTree {
public:
    int Level(int node) const override { return node == 40 ? 4 : -1; }
};

// Stands in for the particle system and stores each request, so the tests can check the emitter,
// place and direction without drawing.
class RecordingParticles : public CParticleSystem {
public:
    void Spawn(int emitter, ParticleVec position, ParticleVec direction) override {
        spawns.push_back({emitter, position, direction});
    }
    struct Spawned {
        int emitter;
        ParticleVec at, dir;
    };
    std::vector<Spawned> spawns;
};

class BuildingCommands : public moneytest::MoneyGame {
protected:
    // Installs the tree and the particles as the global ones, then adds a Workshop and selects it
    // in the current town. Its three coordinates differ, so a mixed-up axis would show.
    BuildingCommands() {
        oldTree = GetTechTree();
        SetTechTree(&tree);
        CParticleSystem::Set(&particles);
        BuildingTypes()[BT_Workshop].UpgradeNode = 40; // cost 1000 in the fixture
        game.currentTown = 0;
        building = Add(town, BT_Workshop);
        building->Position[0] = 3.0f;
        building->Position[1] = 4.0f;
        building->Position[2] = 5.0f;
        town->SelectedBuilding = building;
        scenario.events.clear(); // the placement's own event
        // Starts the tests with no requested sound, which RequestedUISound reports as -1.
        CancelUISound();
    }
    // The globals point at members of this object, so they are reset here, before those members
    // are destroyed.
    ~BuildingCommands() override {
        CParticleSystem::Set(nullptr);
        SetTechTree(oldTree);
        CancelUISound();
    }
    std::vector<std::string> Floated() const {
        std::vector<std::string> texts;
        for (const FloatingTextEntry& e : floating.location) texts.emplace_back(e.text);
        return texts;
    }
    // Reads one label from expense group 4 of the human's ledger for the month. Spending is
    // negative there, so an upgrade for 600 adds -600.
    double Posted(const std::string& label) {
        return Human().ledger.Get(LedgerMonth).Expense(4).LabelAmount(label);
    }

    FullTree tree;
    TechTree* oldTree = nullptr;
    RecordingParticles particles;
    CFloatingText floating;
    Building* building = nullptr;
};

// Going from level 1 to 2 costs 600 here. Cash of 599 is one short, and with 100 experience even a
// million does not help, the refusal then naming no price.
TEST_F(BuildingCommands, UpgradePaysOrSaysWhy) {
    struct Case {
        const char* what;
        float xp;
        float cash;
        std::string text;
        int level;
    } cases[] = {
        {"affordable", 8001.0f, 1000.0f, "-$" + MoneyText(600), 2},
        {"one short", 8001.0f, 599.0f, "<#F00>Can't Afford upgrade $" + MoneyText(600) + "<#>", 1},
        {"not enough experience", 100.0f, 1e6f, "<#F00>Can't Upgrade<#>", 1},
    };
    for (const Case& c : cases) {
        // The cases share one building and one player, so whatever an upgrade changes is set back
        // before each.
        building->Level = 1;
        building->XP = c.xp;
        Human().cash = c.cash;
        floating.Clear();
        particles.spawns.clear();
        CancelUISound();
        // The ledger is not cleared between cases, so only the difference made by this call is
        // checked.
        const double postedBefore = Posted("Upgrades");
        game.UpgradeSelectedBuilding();
        EXPECT_EQ(Floated(), std::vector<std::string>{c.text}) << c.what;
        EXPECT_EQ(building->Level, c.level) << c.what;
        const bool paid = c.level == 2;
        EXPECT_FLOAT_EQ(Human().cash, paid ? c.cash - 600 : c.cash) << c.what;
        EXPECT_DOUBLE_EQ(Posted("Upgrades") - postedBefore, paid ? -600.0 : 0.0) << c.what;
        EXPECT_EQ(particles.spawns.size(), paid ? 1u : 0u) << c.what;
        // Only a paid upgrade asks for a sound; a refusal leaves the request at -1.
        EXPECT_EQ(RequestedUISound(), paid ? 14 : -1) << c.what;
        // The text floats half a unit over the model.
        ASSERT_EQ(floating.location.size(), 1u);
        EXPECT_FLOAT_EQ(floating.location.front().z, 5.0f + building->ModelHeight() + 0.5f);
        EXPECT_EQ(floating.location.front().style, 0);
    }
    // The sparkle rises from one unit above the building.
    building->Level = 1;
    // The last case left only 100 experience, too little for the upgrade this part needs.
    building->XP = 8001.0f;
    Human().cash = 1000;
    particles.spawns.clear();
    game.UpgradeSelectedBuilding();
    ASSERT_EQ(particles.spawns.size(), 1u);
    EXPECT_EQ(particles.spawns[0].emitter, EMITTER_UPGRADE);
    EXPECT_FLOAT_EQ(particles.spawns[0].at.x, 3.0f);
    // The building stands at a height of 5, so the sparkle starts at 5 + 1 = 6 and its direction
    // points up.
    EXPECT_FLOAT_EQ(particles.spawns[0].at.z, 6.0f);
    EXPECT_FLOAT_EQ(particles.spawns[0].dir.z, 1.0f);
}

TEST_F(BuildingCommands, RepairPaysClearsTheDamageOrSaysWhy) {
    // Burning, damaged, sinking and out of use: 0.1 x 1000 + 200 + 0.5 x 1000 = 800.
    auto wreck = [&] {
        building->Damage = 200.0f;
        building->FireCounter = 3;
        building->Sink = 0.25f;
        building->OutOfUse = true;
    };
    wreck();
    // One short of the price of 800. The refusal must leave the cash and the fire as they were and
    // raise no event.
    Human().cash = 799.0f;
    game.RepairSelectedBuilding();
    EXPECT_EQ(Floated(),
              std::vector<std::string>{"<#F00>Can't Afford Repair $" + MoneyText(800.0) + "<#>"});
    EXPECT_FLOAT_EQ(Human().cash, 799.0f);
    EXPECT_EQ(building->FireCounter, 3);
    EXPECT_TRUE(scenario.events.empty());

    floating.Clear();
    // The damage is not set up again, as the refusal left it in place. The price is therefore
    // still 800, and cash of exactly that much is enough and ends at 0.
    Human().cash = 800.0f;
    game.RepairSelectedBuilding();
    EXPECT_EQ(Floated(), std::vector<std::string>{"-$" + MoneyText(800.0)});
    EXPECT_FLOAT_EQ(Human().cash, 0.0f);
    EXPECT_DOUBLE_EQ(Posted("Repairs"), -800.0);
    EXPECT_FLOAT_EQ(building->Damage, 0.0f);
    EXPECT_EQ(building->FireCounter, 0);
    EXPECT_FLOAT_EQ(building->Sink, 0.0f);
    EXPECT_FALSE(building->OutOfUse);
    // Since the refusal recorded nothing, this is the single event of both calls.
    EXPECT_EQ(scenario.events, (std::vector<std::pair<int, int>>{{EVENT_REPAIRS_PAID, -1}}));
    EXPECT_EQ(RequestedUISound(), 4);

    // A sound building is not charged the tenth of its cost a repair starts at.
    floating.Clear();
    // A tenth of the cost would be 0.1 x 1000 = 100, so a wrong charge would show in the cash.
    Human().cash = 5000.0f;
    game.RepairSelectedBuilding();
    EXPECT_TRUE(Floated().empty());
    EXPECT_FLOAT_EQ(Human().cash, 5000.0f);
}

TEST_F(BuildingCommands, NothingHappensWithoutATargetOrBeyondTheTopLevel) {
    // Cash, experience and damage are all ample, so a missing target is the one thing that can
    // stop either command.
    Human().cash = 1e6f;
    building->XP = 1e9f;
    building->Damage = 500.0f;
    struct Case {
        const char* what;
        int currentTown;
        bool selected;
    } cases[] = {
        {"no building selected", 0, false}, {"no current town", -1, true}, {"stale town", 9, true}};
    // A town index of 9 lies beyond the towns of this game and must be refused just like -1,
    // without a text.
    for (const Case& c : cases) {
        game.currentTown = c.currentTown;
        town->SelectedBuilding = c.selected ? building : nullptr;
        game.UpgradeSelectedBuilding();
        game.RepairSelectedBuilding();
        EXPECT_FALSE(game.UpgradeSelectedBuilding()) << c.what;
        EXPECT_FALSE(game.RepairSelectedBuilding()) << c.what;
        EXPECT_TRUE(Floated().empty()) << c.what;
        EXPECT_FLOAT_EQ(Human().cash, 1e6f) << c.what;
        EXPECT_EQ(building->Level, 1) << c.what;
    }

    // Never past the top level, whatever the cash.
    game.currentTown = 0;
    town->SelectedBuilding = building;
    // Level 4 is the top that FullTree gives for the Workshop's node.
    building->Level = 4;
    EXPECT_FALSE(game.UpgradeSelectedBuilding());
    EXPECT_EQ(building->Level, 4);
    EXPECT_FLOAT_EQ(Human().cash, 1e6f);
}

} // namespace

namespace {

TEST_F(BuildingCommands, ForeignTownsAreQuietlyRefused) {
    Human().cash = 1e6f;
    building->XP = 1e9f;
    building->Damage = 500.0f;
    town->Owner = 2; // captured
    UpgradeBuildingCommand upgrade;
    // A refusal with an empty text is still a refusal: the command is stopped, but there is
    // nothing to float over the building.
    EXPECT_EQ(upgrade.Check(game)->text, "");
    EXPECT_FALSE(game.UpgradeSelectedBuilding());
    EXPECT_FALSE(game.RepairSelectedBuilding());
    EXPECT_FALSE(game.DemolishSelectedBuilding());
    EXPECT_FALSE(game.QuickBuild(BT_Market));
    EXPECT_TRUE(Floated().empty());
    EXPECT_FLOAT_EQ(Human().cash, 1e6f);
    // Neither the demolition nor the quick build went through, so the Workshop is still the only
    // building.
    EXPECT_EQ(town->Buildings.size(), 1u);
    EXPECT_EQ(building->Level, 1);
}

TEST_F(BuildingCommands, CheckChangesNothingAndNamesTheRefusal) {
    building->XP = 8001.0f;
    Human().cash = 10.0f;
    UpgradeBuildingCommand upgrade;
    // Check returns the refusal instead of showing it, so the text is found here while nothing
    // floats.
    const auto refusal = upgrade.Check(game);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, "<#F00>Can't Afford upgrade $" + MoneyText(600) + "<#>");
    EXPECT_TRUE(Floated().empty());
    Human().cash = 600.0f;
    // No refusal at all means the command may run; cash equal to the price is enough.
    EXPECT_FALSE(upgrade.Check(game));
    // The leading colons are needed because the test class inherits a member named Run from
    // googletest, which would hide the free function.
    const CommandResult result = ::Run(game, upgrade);
    EXPECT_TRUE(result.done);
    // What was said is kept with the result: the price, the sparkle, the sound.
    ASSERT_EQ(result.said.Items().size(), 3u);
    EXPECT_EQ(result.said.Items()[0].text, "-$" + MoneyText(600));
    EXPECT_EQ(result.said.Items()[1].kind, Announcement::Sparkle);
    EXPECT_EQ(result.said.Items()[2].id, SOUND_UPGRADE);
}

} // namespace
