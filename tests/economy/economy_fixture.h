#pragma once
// Small hand-written "Goods" and "Buildings" tables for the economy tests, loaded into a library
// of their own, and a few helpers for towns and saves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "core/pak_file.h"
#include "core/random.h"
#include "core/sarc.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "world/player_command.h"
#include "world/player_commands.h"

namespace econtest {

// Loads csv text as the named table of the registered library.
inline void LoadCsvText(CSLibrary& lib, const std::string& table, const std::string& csv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelv-econ-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    close(fd);
    { std::ofstream(pattern, std::ios::binary) << csv; }
    CSTable* t = lib.GetOrCreate(GetStringRegistry().Intern(table));
    ASSERT_NE(t, nullptr);
    PakHandle h = PakOpenDisk(pattern, "rb");
    ASSERT_NE(h, nullptr);
    CsvLoader(*t, table).LoadFrom(h);
    PakClose(h);
    std::filesystem::remove(pattern);
    ForgetTableViews();
}

// A table of the game's own data (data/tables/<name>), for the long runs on the real tables.
inline std::string ReadGameTable(const char* name) {
    std::ifstream in(std::string(KELV_SOURCE_DIR) + "/data/tables/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's own goods and building tables loaded into lib, every good usable and traded.
inline void LoadGameTables(CSLibrary& lib) {
    LoadCsvText(lib, "Goods", ReadGameTable("Goods.csv"));
    LoadCsvText(lib, "Buildings", ReadGameTable("Buildings.csv"));
    EXPECT_TRUE(LoadGoods());
    EXPECT_TRUE(LoadBuildingTypes());
    for (GoodType& g : GoodTypes()) g.Availability = 3;
}

// Goods of the fixture: our own invented names and prices.
inline std::string GoodsCsv() {
    static const char* const names[GoodCount] = {
        "Millet", "Slate", "Pottery", "Rope",     "Lamps",       "Furs",  "Amber",
        "Copper", "Tin",   "Figs",    "Saffron",  "Indigo",      "Honey", "Wine",
        "Cotton", "Tea",   "Perfume", "Bondsmen", "Dromedaries", "Ponies"};
    std::string csv = "Key,Index,Name,BasePrice\n";
    for (int i = 0; i < GoodCount; ++i)
        csv += "G" + std::to_string(i) + "," + std::to_string(i) + "," + names[i] + "," +
               std::to_string(5 + 3 * i) + "\n";
    return csv;
}

struct BRow {
    BRow(int i, std::string n) : index(i), name(std::move(n)) {}
    int index;
    std::string name;
    std::string cost = "100";
    int capacity = 0;
    std::string income;
    int buildTime = 10;
    std::string input;
    int size = 2;
    std::string category = "INDUSTRY";
    std::string pop;
    std::string inputGood;
    std::string rank;
};

inline std::string BuildingsHeader() {
    return "Key,Index,Name,Cost,FinalNumber,Capacity,WorkerSupply,JobSupply,IncomeType,"
           "Productivity,"
           "BuildTime,Input,Upkeep,BuildingSize,Category,PopType,InputGood,Rank\n";
}

inline std::string BuildingsLine(const BRow& r) {
    return "T" + std::to_string(r.index) + "," + std::to_string(r.index) + "," + r.name + "," +
           r.cost + ",0," + std::to_string(r.capacity) + ",0,0," + r.income + ",30," +
           std::to_string(r.buildTime) + "," + r.input + ",5," + std::to_string(r.size) + "," +
           r.category + "," + r.pop + "," + r.inputGood + "," + r.rank + "\n";
}

// The fixture's 45 rows: the types with roles have their role's shape; the rest are plain.
inline std::vector<BRow> StandardBuildingRows() {
    std::vector<BRow> rows;
    for (int k = 0; k < BuildingTableRows; ++k) {
        BRow r(k, "Kind" + std::to_string(k));
        r.cost = std::to_string(100 * (k + 1));
        if (k >= 38) {
            r.cost = "0";
            r.size = 1;
            r.category = "";
        }
        rows.push_back(r);
    }
    auto set = [&](int k, const char* name, const char* cost, int size, int time) {
        rows[static_cast<size_t>(k)].name = name;
        rows[static_cast<size_t>(k)].cost = cost;
        rows[static_cast<size_t>(k)].size = size;
        rows[static_cast<size_t>(k)].buildTime = time;
    };
    set(BT_Tent, "Bivouac", "0", 1, 2);
    rows[0].category = "HOUSING";
    rows[0].pop = "Citizens";
    rows[0].capacity = 8;
    set(BT_House, "Cottage", "300", 2, 12);
    rows[1].category = "HOUSING";
    rows[1].pop = "Citizens";
    rows[1].capacity = 10;
    set(BT_Mansion, "Villa", "2500", 3, 30);
    set(BT_Palace, "Citadel", "20000", 4, 90);
    rows[BT_Palace].rank = "TOWN";
    set(BT_TradePost, "Caravanserai", "800", 2, 20);
    rows[BT_TradePost].capacity = 6;
    set(BT_Market, "Bazaar", "600", 2, 15);
    set(BT_Workshop, "Atelier", "1000", 2, 25);
    rows[BT_Workshop].inputGood = "Slate";
    rows[BT_Workshop].capacity = 10;
    set(BT_TownHall, "Moot Hall", "5000", 3, 60);
    rows[BT_TownHall].rank = "CAMP";
    set(BT_Farm, "Homestead", "400", 2, 10);
    rows[BT_Farm].input = "FARMSITE";
    rows[BT_Farm].capacity = 10;
    set(BT_Mine, "Quarry", "500", 2, 10);
    set(BT_ResOffice, "Lodge", "450", 2, 10);
    return rows;
}

inline std::string BuildingsCsv(const std::vector<BRow>& rows) {
    std::string csv = BuildingsHeader();
    for (const BRow& r : rows) csv += BuildingsLine(r);
    return csv;
}

// A library holding the fixture tables, loaded into the global goods and building-type tables.
class Tables {
public:
    Tables() : Tables(BuildingsCsv(StandardBuildingRows())) {}
    explicit Tables(const std::string& buildingsCsv) : lib(CSLibrary::Empty{}) {
        LoadCsvText(lib, "Goods", GoodsCsv());
        LoadCsvText(lib, "Buildings", buildingsCsv);
        EXPECT_TRUE(LoadGoods());
        EXPECT_TRUE(LoadBuildingTypes());
    }
    CSLibrary lib;
};

inline std::vector<uint8_t> SaveBytes(const std::function<void(SArc&)>& fn) {
    auto ar = SArc::ForMemorySave();
    fn(*ar);
    EXPECT_FALSE(ar->Failed()) << ar->ErrorText();
    const std::string& b = ar->Bytes();
    return std::vector<uint8_t>(b.begin(), b.end());
}

inline std::vector<uint8_t> SaveTown(Town& town) {
    return SaveBytes([&](SArc& a) { town.Serialize(a); });
}

// Loads bytes into a fresh town and runs the reference pass. Null when the load failed.
inline std::unique_ptr<Town> LoadTown(const std::vector<uint8_t>& bytes) {
    auto town = std::make_unique<Town>();
    auto ar = SArc::ForMemoryLoad(bytes);
    town->Serialize(*ar);
    if (ar->Failed()) return nullptr;
    ar->SetFixUp(true);
    town->SerializeReferences(*ar);
    if (ar->Failed()) return nullptr;
    return town;
}

// The player's order for a town level, as the town's button sends it.
inline CommandResult RequestLevel(Game& game, Town* town, int level) {
    TownLevelCommand command(level, town);
    return Run(game, command);
}

} // namespace econtest
