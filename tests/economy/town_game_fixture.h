#pragma once
// What the money and daily-life fixtures share: a game with its players, every good usable and
// traded, the fixture tables, a scenario that records the events it hears and a message stream to
// read, and helpers to found camps and put up buildings in them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "economy_fixture.h"

#include "economy/building.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace econtest {

class RecordingScenario : public Scenario {
public:
    void OnEvent(int event, int argument) override { events.emplace_back(event, argument); }
    bool ConsequencesActive() const override { return consequences; }
    bool FireDrillActive() const override { return fireDrill; }
    std::vector<std::pair<int, int>> events;
    bool consequences = false;
    bool fireDrill = false;
};

class TownGame : public ::testing::Test {
protected:
    // Towns get cells from firstCell on: each fixture keeps its own, off the town on screen, and
    // the cells are part of what a town saves.
    TownGame(const std::string& buildingsCsv, int firstCell)
        : tables(buildingsCsv), firstCell_(firstCell) {
        game.CreatePlayers();
        for (GoodType& g : GoodTypes()) g.Availability = 3;
        game.scenario = &scenario;
        ResetWageMessageMonth();
    }
    // A derived fixture's own scenario is gone before the game is: the game's teardown must not
    // report to it.
    ~TownGame() override { game.scenario = nullptr; }

    // A camp of the owner with empty stores.
    Town* AddTown(int owner, const std::string& name) {
        auto* t = new Town;
        t->Name = name;
        t->Owner = owner;
        t->cell = firstCell_ + static_cast<int>(game.towns.size());
        t->RaiseLevel(TownLevelCamp);
        for (int g = 0; g < GoodCount; ++g) t->Market->SetStock(g, 0.0f);
        game.towns.push_back(std::unique_ptr<Town>(t));
        return t;
    }

    // A complete building of the type with the given workers.
    Building* Add(Town* t, int type, int workers = 0) {
        EXPECT_TRUE(t->PlaceBuilding(type, UnplacedCell, UnplacedCell, true));
        Building* b = t->Buildings.back();
        b->Workers = workers;
        return b;
    }

    PlayerHuman& Human() { return *static_cast<PlayerHuman*>(game.players[0]); }
    void SetClass(Town* t, int c, float count) { t->GetPopulation(c)->count = count; }
    int CountMessages(const std::string& part) const {
        int n = 0;
        for (const auto& line : stream.Lines())
            if (line.text.find(part) != std::string::npos) ++n;
        return n;
    }

    Tables tables;
    CMessageStream stream;
    RecordingScenario scenario; // outlives the game that points at it
    Game game;
    Town* town = nullptr;

private:
    int firstCell_;
};

} // namespace econtest
