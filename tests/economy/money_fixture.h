#pragma once
// A game with its players and one town of the human player for the money tests, with every good
// usable and traded, a scenario that records the events it hears and a message stream to read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy_fixture.h"

#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace moneytest {

class RecordingScenario : public Scenario {
public:
    void OnEvent(int event, int argument) override { events.emplace_back(event, argument); }
    bool ConsequencesActive() const override { return consequences; }
    std::vector<std::pair<int, int>> events;
    bool consequences = false;
};

class MoneyGame : public ::testing::Test {
protected:
    MoneyGame() {
        game.CreatePlayers();
        for (GoodType& g : GoodTypes()) g.Availability = 3;
        oldScenario = CurrentScenario;
        CurrentScenario = &scenario;
        ResetWageMessageMonth();
        GetGameStats().Clear();
        town = AddTown(0, "Wellspring");
    }
    ~MoneyGame() override { CurrentScenario = oldScenario; }

    Town* AddTown(int owner, const std::string& name) {
        auto* t = new Town;
        t->Name = name;
        t->Owner = owner;
        t->cell = 500 + static_cast<int>(game.towns.size()); // never the town on screen
        t->RaiseLevel(TownLevelCamp);
        for (int g = 0; g < GoodCount; ++g) t->Market->SetStock(g, 0.0f);
        game.towns.push_back(t);
        return t;
    }

    // A complete building of the type with the given workers.
    Building* Add(Town* t, int key, int workers = 0) {
        EXPECT_TRUE(t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true));
        Building* b = t->Buildings.back();
        b->Workers = workers;
        return b;
    }

    PlayerHuman& Human() { return *static_cast<PlayerHuman*>(game.players[0]); }
    void SetClass(Town* t, int c, float count) { t->GetPopulation(c)->count = count; }
    // A need of the class with the given demand and, so far, nothing of it enjoyed.
    static void SetDemand(Population* p, int need, float demand) {
        if (auto* h = dynamic_cast<HazardSmooth*>(p->GetHazard(need))) {
            h->m_demand = demand;
            h->m_satisfaction = 0.0f;
        }
    }
    static float Supplied(Population* p, int need) {
        const auto* h = dynamic_cast<const PopHazard*>(p->GetHazard(need));
        return h ? h->SuppliedToday() : 0.0f;
    }
    int CountMessages(const std::string& part) const {
        int n = 0;
        for (const auto& line : stream.Lines())
            if (line.text.find(part) != std::string::npos) ++n;
        return n;
    }

    econtest::Tables tables;
    CMessageStream stream;
    Game game;
    RecordingScenario scenario;
    Scenario* oldScenario = nullptr;
    Town* town = nullptr;
};

} // namespace moneytest
