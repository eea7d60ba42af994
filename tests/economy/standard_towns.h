#pragma once
// The buildings and people of a camp, a town and a city made from the game's own building table,
// shared by the long runs that drive whole towns (the soak test and the town benchmark). No test
// framework here: the benchmark includes it too.

#include <cstddef>

#include "economy/goods.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"

namespace econtest {

// Keys of the game's own table: resource buildings by good, the rest by type.
namespace gamekey {
constexpr int Farm = 1000, Mine = 1001;
enum : int {
    Tent = 0,
    House = 1,
    Apartments = 2,
    Mansion = 3,
    Palace = 4,
    Inn = 5,
    TeaHouse = 6,
    Theatre = 10,
    TradePost = 11,
    Market = 12,
    SlaveQuarters = 14,
    Workshop = 15,
    BuildingYard = 17,
    Warehouse = 18,
    Chapel = 21,
    Church = 22,
    Barracks = 26,
    Armory = 29,
    Fortress = 30,
    TownHall = 31,
    Surgery = 32,
    Hospital = 33,
    Well = 34
};
} // namespace gamekey

struct StandardPlacement {
    int level; // the least town level that has it
    int key;
    int count;
    int workers;
};

// In the order they are placed: placing draws from the game's generator, so the order is part of
// every seeded run built on it.
inline constexpr StandardPlacement StandardTownLayout[] = {
    {TownLevelCamp, gamekey::Tent, 4, 0},       {TownLevelCamp, gamekey::Farm, 2, 8},
    {TownLevelCamp, gamekey::Well, 1, 2},       {TownLevelCamp, gamekey::TradePost, 1, 5},
    {TownLevelCamp, gamekey::Chapel, 1, 4},     {TownLevelTown, gamekey::TownHall, 1, 6},
    {TownLevelTown, gamekey::House, 10, 0},     {TownLevelTown, gamekey::Farm, 2, 8},
    {TownLevelTown, gamekey::Mine, 1, 10},      {TownLevelTown, gamekey::Workshop, 1, 12},
    {TownLevelTown, gamekey::Warehouse, 2, 4},  {TownLevelTown, gamekey::BuildingYard, 1, 8},
    {TownLevelTown, gamekey::Market, 1, 8},     {TownLevelTown, gamekey::Well, 2, 2},
    {TownLevelTown, gamekey::TeaHouse, 1, 6},   {TownLevelTown, gamekey::Surgery, 1, 6},
    {TownLevelTown, gamekey::Barracks, 1, 10},  {TownLevelTown, gamekey::SlaveQuarters, 1, 0},
    {TownLevelTown, gamekey::Inn, 1, 8},        {TownLevelCity, gamekey::Palace, 1, 20},
    {TownLevelCity, gamekey::Apartments, 6, 0}, {TownLevelCity, gamekey::Mansion, 4, 0},
    {TownLevelCity, gamekey::Hospital, 1, 25},  {TownLevelCity, gamekey::Church, 1, 8},
    {TownLevelCity, gamekey::Theatre, 1, 20},   {TownLevelCity, gamekey::Fortress, 1, 50},
    {TownLevelCity, gamekey::Armory, 1, 6},     {TownLevelCity, gamekey::Warehouse, 3, 4},
};

// Furnishes a town just raised to a camp as a camp, town or city: its resource sites, the
// buildings of the layout up to the level (each through place(town, key, count, workers), so the
// caller decides what a refused placement means), its people, and stores at 0.8 of the reserve.
template <class PlaceFn>
void FurnishStandardTown(Town* t, int level, PlaceFn&& place) {
    t->ResourceSites[0] = 4;
    t->ResourceSites[1] = 2;
    for (const StandardPlacement& p : StandardTownLayout)
        if (level >= p.level) place(t, p.key, p.count, p.workers);
    float slaves = 0, citizens = 40, nobles = 0;
    if (level >= TownLevelTown) slaves = 25, citizens = 150, nobles = 5;
    if (level >= TownLevelCity) slaves = 40, citizens = 380, nobles = 20;
    t->GetPopulation(PopSlaves)->count = slaves;
    t->GetPopulation(PopCitizens)->count = citizens;
    t->GetPopulation(PopNobles)->count = nobles;
    t->PeakResidents = static_cast<int>(slaves + citizens + nobles);
    t->BuilderFactor = 1.0f;
    MarketTown& m = *t->Market;
    m.UpdateStorageCapacity();
    m.UpdateReserves();
    for (int g = 0; g < GoodCount; ++g)
        m.SetStock(g, 0.8f * m.goods[static_cast<size_t>(g)].Reserve);
}

} // namespace econtest
