#pragma once
// Building types: the rows of the "Buildings" table, held for the whole run and addressed by
// type number. Types 0-37 are buildings; rows 38 and above are scenery and construction props
// of the town view (40 the scaffold, 41 trunks, 42-44 rocks).

#include <string>
#include <vector>

#include "render/model_handle.h"

inline constexpr int BuildingTypeCount = 38; // types 0..37 are buildings
inline constexpr int BuildingTableRows = 45; // rows the game reads: 0..44

// Every row of the table by its key.
enum BuildingTypeId : int {
    BT_Tent = 0,
    BT_House = 1,
    BT_Apartment = 2,
    BT_Mansion = 3,
    BT_Palace = 4,
    BT_Inn = 5,
    BT_TeaHouse = 6,
    BT_Saloon = 7,
    BT_Casino = 8,
    BT_DrugDen = 9,
    BT_Theatre = 10,
    BT_TradePost = 11,
    BT_Market = 12,
    BT_SlaveMarket = 13,
    BT_SlaveQuarters = 14,
    BT_Workshop = 15,
    BT_Factory = 16,
    BT_BuildingYard = 17,
    BT_Warehouse = 18,
    BT_CamelYard = 19,
    BT_Stables = 20,
    BT_Chapel = 21,
    BT_Church = 22,
    BT_Cathedral = 23,
    BT_Shrine = 24,
    BT_Monastery = 25,
    BT_Baracks = 26,
    BT_ScoutHut = 27,
    BT_GuardPost = 28, // the watchhouse
    BT_Armory = 29,
    BT_Fortress = 30,
    BT_TownHall = 31,
    BT_Surgery = 32,
    BT_Hospital = 33,
    BT_Well = 34,
    BT_Farm = 35,
    BT_Mine = 36,
    BT_ResOffice = 37, // the Lodge
    BT_Rubble = 38,
    BT_Cairn = 39,
    BT_Scaffold = 40,
    BT_Trunk = 41,
    BT_RockFirst = 42,
    BT_RockLast = 44,
};

// Keyword indices of "IncomeType": also the index of the town's seventeen daily service amounts.
enum IncomeTypeId : int {
    IT_None = 0,
    IT_Banditry = 1,
    IT_Medical = 2,
    IT_Health = 3,
    IT_Housing = 4,
    IT_Ind = 5,
    IT_VPop = 6,
    IT_Pop = 7,
    IT_Repairs = 8,
    IT_Security = 9,
    IT_Smuggling = 10,
    IT_Spirit = 11,
    IT_Support = 12,
    IT_Trade = 13,
    IT_SlaveTrade = 14,
    IT_Water = 15,
    IT_Morale = 16,
    IncomeTypeCount = 17,
};

enum InputKindId : int {
    IN_None = 0,
    IN_Food = 1,
    IN_Minerals = 2,
    IN_Goods = 3,
    IN_Routes = 4,
    IN_Traders = 5,
    IN_Slavers = 6,
    IN_FarmSite = 7,
    IN_MineSite = 8,
    InputKindCount = 9,
};

inline constexpr int BuildingCategoryCount = 12;

struct BuildingType {
    std::string Name;
    float Cost = 0.0f;
    int FinalNumber = 0;
    int Capacity = 0;
    int WorkerSupply = 0;
    int JobSupply = 0;
    int IncomeType = IT_None;  // always 0..16 after loading
    int BuildTime = 0;         // days
    float Productivity = 0.0f; // output of a fully staffed building per 30 days
    int Input = IN_None;       // always 0..8 after loading
    float Upkeep = 0.0f;
    int BuildingSize = 1; // side of the square footprint in site cells
    int Category = 11;    // 0..11 after loading (11 the empty category)
    int InputGood = -1;
    int Rank = 0;         // 0 any level, 1 Camp, 2 Town, 3 City
    int UpgradeNode = -1; // tech node governing the maximum level; set by the tech tree
    int UnlockNode = -1;  // tech node that unlocks the type; set by the tech tree
    bool IsHousing = false;
    int PopType = -1;       // 0 Slaves, 1 Citizens, 2 Nobles, 3 Visitors, -1 none
    RenderItemHandle Model; // render model (the render context owns it); set by LoadBuildingModels
};

// The process-wide table, indexed by type. Always holds at least BuildingTableRows rows after
// LoadBuildingTypes, so every type number the game uses addresses a row.
std::vector<BuildingType>& BuildingTypes();
// Row t, or null outside the table.
const BuildingType* GetBuildingType(int type);
BuildingType* GetBuildingTypeMutable(int type);

// Fills the table from the "Buildings" table (load the goods first: "InputGood" names a good).
// Bad rows are reported on stderr and skipped; an unknown keyword reads as the empty keyword.
// Returns false when the table is missing.
bool LoadBuildingTypes();

// Keyword lists (null-terminated), exposed for the tech-tree loader and the texts.
extern const char* const IncomeTypeKeywords[];
extern const char* const InputKeywords[];
extern const char* const CategoryKeywords[];
extern const char* const CategoryNames[];
extern const char* const RankKeywords[];
extern const char* const PopTypeKeywords[];

// Display name of a category 0..11 ("" outside).
const char* CategoryName(int category);
