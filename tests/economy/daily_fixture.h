#pragma once
// A game with its players and one human town for the daily-life tests. The building table has
// the shapes those rules look at: housing of each class, staffed services of each income type,
// input-consuming workshops (one of them on a good whose shortage is floored at one half).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "economy_fixture.h"
#include "town_game_fixture.h"

#include "core/random.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"

namespace dailytest {

inline constexpr int TypeRopeWorks = 6; // needs Rope (good 3): a shortage still leaves half output
inline constexpr int TypeCopperWorks = 7; // needs Copper (good 7): no floor
inline constexpr int TypeTheatre = 10;    // POP service, recreation
inline constexpr int TypeInn = 5;         // VPOP
inline constexpr int TypeWell = 34;       // WATER
inline constexpr int TypeHospital = 33;   // MEDICAL

inline std::string DailyBuildingsCsv() {
    std::vector<econtest::BRow> rows = econtest::StandardBuildingRows();
    auto row = [&](int k) -> econtest::BRow& { return rows[static_cast<size_t>(k)]; };
    auto housing = [&](int k, const char* pop, int capacity) {
        row(k).category = "HOUSING";
        row(k).pop = pop;
        row(k).capacity = capacity;
        row(k).income = "HOUSING";
    };
    housing(BT_Tent, "Citizens", 8);
    housing(BT_House, "Citizens", 10);
    housing(2, "Citizens", 40);
    housing(BT_Mansion, "Nobles", 6);
    housing(BT_SlaveQuarters, "Slaves", 30);
    auto service = [&](int k, const char* income, const char* category, int capacity) {
        row(k).income = income;
        row(k).category = category;
        row(k).capacity = capacity;
    };
    service(TypeRopeWorks, "IND", "INDUSTRY", 5);
    row(TypeRopeWorks).cost = "3000";
    row(TypeRopeWorks).inputGood = "Rope";
    service(TypeCopperWorks, "IND", "INDUSTRY", 5);
    row(TypeCopperWorks).cost = "3000";
    row(TypeCopperWorks).inputGood = "Copper";
    service(TypeTheatre, "POP", "RECREATION", 20);
    service(TypeInn, "VPOP", "VISITORS", 8);
    service(TypeWell, "WATER", "HEALTH", 2);
    service(TypeHospital, "MEDICAL", "HEALTH", 10);
    service(BT_BuildingYard, "REPAIRS", "ADMINISTRATION", 8);
    service(BT_Fortress, "SECURITY", "SECURITY", 50);
    service(BT_Armory, "SECURITY", "SECURITY", 6);
    service(BT_Baracks, "SECURITY", "SECURITY", 20);
    service(BT_Shrine, "SPIRIT", "SPIRITUAL", 2);
    row(BT_Warehouse).capacity = 4;
    row(BT_Workshop).income = "IND";
    return econtest::BuildingsCsv(rows);
}

using econtest::RecordingScenario;

class DailyGame : public econtest::TownGame {
protected:
    DailyGame() : TownGame(DailyBuildingsCsv(), 700) {
        GameSrand(12345);
        Human().cash = 1000000.0;
        town = AddTown(0, "Brackenford");
    }

    // A building just begun.
    Building* AddSite(Town* t, int type) {
        EXPECT_TRUE(t->PlaceBuilding(type, UnplacedCell, UnplacedCell, false));
        return t->Buildings.back();
    }

    Population* Pop(Town* t, int c) { return t->GetPopulation(c); }
    // Sets the game's day so that the next town update sees day-of-month d.
    void SetDay(int d) { game.lastDay = 30 * 7 + d; }
};

} // namespace dailytest
