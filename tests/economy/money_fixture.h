#pragma once
// A game with its players and one town of the human player for the money tests, with every good
// usable and traded, a scenario that records the events it hears and a message stream to read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy_fixture.h"
#include "town_game_fixture.h"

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

using econtest::RecordingScenario;

class MoneyGame : public econtest::TownGame {
protected:
    MoneyGame() : TownGame(econtest::BuildingsCsv(econtest::StandardBuildingRows()), 500) {
        GetGameStats().Clear();
        town = AddTown(0, "Wellspring");
    }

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

    // What the town's day does with money and goods, standing in for the town's own daily update:
    // services, production, needs and pay, the classes' judgement of what they got against what
    // they want (which sets tomorrow's demand), storage.
    static void TownDay(Town* t) {
        TownEconomy& e = *t->Economy;
        MarketTown& m = *t->Market;
        e.ClearDaily();
        for (Building* b : t->Buildings) {
            if (!b->IsComplete()) continue;
            const BuildingType& row = b->TypeRow();
            const float output = b->Workers > 0 ? row.Productivity / 30.0f : 0.0f;
            m.Produce(*b, output);
            if (row.IncomeType != IT_None) e.AddDaily(row.IncomeType, output);
        }
        e.UpdateNeeds();
        for (int c = 0; c < PopClassCount; ++c)
            for (int need = 0; need < 6; ++need) t->GetPopulation(c)->GetHazard(need)->Evaluate(t);
        e.AccumulateDaily();
        m.CheckStorage();
    }
};

} // namespace moneytest
