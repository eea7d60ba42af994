// Validates the four tables of the built pack through the game's own loaders: the game reads a
// missing or mistyped cell quietly as 0, so this is what keeps the shipped tables whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "core/pak_file.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "pack_fixture.h"

namespace {

class ShippedTables : public BuiltPackTables {
protected:
    // Rows of a table in view order.
    static std::vector<CSTable*> Rows(CTableView& view) {
        std::vector<CSTable*> rows;
        for (int i = 0; i < view.Count(); ++i) rows.push_back(view.Row(i));
        return rows;
    }
    static bool IsInt(const CSTable* row, const char* column) {
        return boost::any_cast<int32_t>(&row->Get(column)) != nullptr;
    }
    static bool IsNumber(const CSTable* row, const char* column) {
        return IsInt(row, column) || boost::any_cast<float>(&row->Get(column)) != nullptr;
    }
    // A text cell, or an empty one (which reads as the empty text).
    static bool IsTextOrEmpty(const CSTable* row, const char* column) {
        const boost::any& v = row->Get(column);
        return v.empty() || boost::any_cast<uint32_t>(&v) != nullptr;
    }
    static bool InList(const std::string& text, const char* const* list) {
        return FindNameIndex(text.c_str(), list, -1) >= 0;
    }
    static std::vector<std::string> GoodNames() {
        std::vector<std::string> names(20);
        for (CSTable* row : Rows(GoodsView())) {
            int i = row->GetInt("Index");
            if (i >= 0 && i < 20) names[static_cast<size_t>(i)] = row->GetText("Name");
        }
        return names;
    }
    static std::vector<std::string> BuildingNames() {
        std::vector<std::string> names(45);
        for (CSTable* row : Rows(BuildingsView())) {
            int i = row->GetInt("Index");
            if (i >= 0 && i < 45) names[static_cast<size_t>(i)] = row->GetText("Name");
        }
        return names;
    }
};

TEST_F(ShippedTables, PackIndexNamesAreLowerCaseWithSlashes) {
    ASSERT_FALSE(GetPakFile().Index().empty());
    for (const auto& [name, entry] : GetPakFile().Index()) {
        EXPECT_EQ(name, LowerCaseName(name));
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        EXPECT_NE(name.front(), '/') << name;
    }
    for (const char* table : {"Buildings.csv", "Goods.csv", "MissionTech.csv", "TechTree.csv"})
        EXPECT_TRUE(GetPakFile().Locate(LowerCaseName(table))) << table;
}

TEST_F(ShippedTables, RowCounts) {
    EXPECT_EQ(GoodsRowCount(), 20);
    EXPECT_EQ(BuildingsRowCount(), 45);
    EXPECT_EQ(MissionTechRowCount(), 17 + 20); // mission parameters, then one row per good
    EXPECT_GE(TechTreeRowCount(), 36);
}

// A text cell that begins like a number (a digit, a sign, "inf", "nan") reads as that number, and
// its text is lost to every reader.
TEST_F(ShippedTables, TextColumnsHoldText) {
    struct Case {
        CTableView& view;
        std::vector<const char*> columns;
    } cases[] = {
        {GoodsView(), {"Name"}},
        {BuildingsView(), {"Name"}},
        {MissionTechView(), {"Name"}},
        {TechTreeView(),
         {"Name", "Type", "Availability", "PreReq", "Description", "Effect0", "Effect1",
          "Effect2"}},
    };
    for (auto& c : cases) {
        for (CSTable* row : Rows(c.view)) {
            for (const char* col : c.columns)
                EXPECT_TRUE(IsTextOrEmpty(row, col)) << row->GetText("Name") << " " << col;
            EXPECT_FALSE(row->GetText("Name").empty());
        }
    }
}

TEST_F(ShippedTables, GoodsAreDenseNamedAndPriced) {
    std::set<int> seen;
    for (CSTable* row : Rows(GoodsView())) {
        ASSERT_TRUE(IsInt(row, "Index"));
        seen.insert(row->GetInt("Index"));
        EXPECT_TRUE(IsNumber(row, "BasePrice")) << row->GetText("Name");
        EXPECT_GT(row->GetFloat("BasePrice"), 0.0f) << row->GetText("Name");
        EXPECT_FALSE(row->GetText("Name").empty());
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 19);

    // Names the code, the missions and the tutorials rely on.
    const std::map<int, std::string> bound = {
        {0, "Food"}, {1, "Ore"},      {2, "Goods"},        {3, "Tools"},     {4, "Weapons"},
        {5, "Silk"}, {6, "Furs"},     {7, "Gold Bullion"}, {8, "Gemstones"}, {13, "Opium"},
        {14, "Tea"}, {15, "Alcohol"}, {17, "Slaves"},      {18, "Camels"},   {19, "Horses"}};
    auto names = GoodNames();
    for (const auto& [i, name] : bound)
        EXPECT_EQ(names[static_cast<size_t>(i)], name) << "good " << i;
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 20u)
        << "good names must differ";

    ASSERT_TRUE(LoadGoods());
    // Reserves add food money to food units, so food stays cheap; the goods good the same way,
    // within the bound below.
    EXPECT_GE(GoodTypes()[0].BasePrice, 1.0f);
    EXPECT_LE(GoodTypes()[0].BasePrice, 2.0f);
    EXPECT_LE(GoodTypes()[2].BasePrice, 8.0f);
    // A new map's supply points price every good but food and tools at the base price times 1,
    // 1 + 10 / price or 1 - 5 / price: at 5 or less a supply point would give the good away or
    // pay caravans to take it, and their trade would live on that.
    for (int g = 0; g < 20; ++g) {
        if (g == 0 || g == 3) continue;
        const float v = GoodTypes()[static_cast<size_t>(g)].BasePrice;
        EXPECT_GE((1.0f - 5.0f / v) * v, 1.0f) << "good " << g << " priced " << v;
    }
}

TEST_F(ShippedTables, BuildingsAreDenseTypedAndUseKnownKeywords) {
    const char* intColumns[] = {"Index",        "Cost",        "FinalNumber",  "Capacity",
                                "WorkerSupply", "JobSupply",   "Productivity", "BuildTime",
                                "Upkeep",       "BuildingSize"};
    const auto goods = GoodNames();
    std::set<int> seen;
    for (CSTable* row : Rows(BuildingsView())) {
        const std::string name = row->GetText("Name");
        const int index = row->GetInt("Index");
        seen.insert(index);
        EXPECT_FALSE(name.empty()) << "type " << index;
        for (const char* col : intColumns) EXPECT_TRUE(IsInt(row, col)) << name << " " << col;
        for (const char* col : {"IncomeType", "Input", "Category", "PopType", "InputGood", "Rank"})
            EXPECT_TRUE(IsTextOrEmpty(row, col)) << name << " " << col;
        EXPECT_TRUE(InList(row->GetText("IncomeType"), IncomeTypeKeywords)) << name;
        EXPECT_TRUE(InList(row->GetText("Input"), InputKeywords)) << name;
        EXPECT_TRUE(InList(row->GetText("Category"), CategoryKeywords)) << name;
        EXPECT_TRUE(InList(row->GetText("Rank"), RankKeywords)) << name;
        const std::string pop = row->GetText("PopType");
        EXPECT_TRUE(pop.empty() || InList(pop, PopTypeKeywords)) << name;
        const std::string input = row->GetText("InputGood");
        EXPECT_TRUE(input.empty() || std::find(goods.begin(), goods.end(), input) != goods.end())
            << name << " " << input;
        EXPECT_GE(row->GetInt("BuildingSize"), 1) << name;
        EXPECT_LE(row->GetInt("BuildingSize"), 3) << name;

        if (index < BuildingTypeCount) {
            EXPECT_GT(row->GetInt("Cost"), 0)
                << name; // a town whose buildings all cost 0 is removed
            EXPECT_GT(row->GetInt("BuildTime"), 0) << name;
            EXPECT_NE(row->GetText("Category"), "CRIME")
                << name << ": that category has no build tab";
            EXPECT_NE(row->GetText("Category"), "") << name;
            // A service reaches the town only as the building's daily output: without productivity
            // the keyword does nothing.
            static const std::set<std::string> services = {
                "WATER", "POP", "VPOP", "SPIRIT", "MEDICAL", "REPAIRS", "SECURITY"};
            if (services.count(row->GetText("IncomeType"))) {
                EXPECT_GT(row->GetInt("Productivity"), 0)
                    << name << " serves " << row->GetText("IncomeType");
            }
            // Running costs are a small share of what a building is worth: at 6-10 % of the cost
            // a year, every grown town paid out more than it took in.
            EXPECT_GT(row->GetInt("Upkeep"), 0) << name;
            EXPECT_LE(12 * row->GetInt("Upkeep"), row->GetInt("Cost") * 3 / 100) << name;
        } else {
            EXPECT_EQ(row->GetInt("Cost"), 0) << name << " is scenery";
        }
    }
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 44);
}

TEST_F(ShippedTables, BuildingNamesAndRolesMatchTheMissionTexts) {
    const std::map<int, std::string> bound = {
        {0, "Tent"},          {1, "House"},           {2, "Apartments"},
        {3, "Mansion"},       {4, "Palace"},          {5, "Inn"},
        {7, "Saloon"},        {8, "Casino"},          {9, "Drug Den"},
        {10, "Theatre"},      {11, "Trade Post"},     {12, "Market"},
        {13, "Slave Market"}, {14, "Slave Quarters"}, {15, "Workshop"},
        {16, "Factory"},      {17, "Builders' Yard"}, {18, "Warehouse"},
        {19, "Camel Yard"},   {20, "Stables"},        {21, "Chapel"},
        {23, "Cathedral"},    {24, "Shrine"},         {25, "Monastery"},
        {26, "Barracks"},     {27, "Scout Hut"},      {28, "Watchhouse"},
        {29, "Armory"},       {30, "Fortress"},       {31, "Town Hall"},
        {32, "Surgery"},      {33, "Hospital"},       {34, "Well"},
        {35, "Farm"},         {36, "Mine"},           {37, "Lodge"}};
    auto names = BuildingNames();
    for (const auto& [i, name] : bound)
        EXPECT_EQ(names[static_cast<size_t>(i)], name) << "type " << i;
    std::set<std::string> buildable(names.begin(), names.begin() + BuildingTypeCount);
    EXPECT_EQ(buildable.size(), static_cast<size_t>(BuildingTypeCount))
        << "building names must differ";

    // Through the game's loader: housing holds beds, a camp can build its way to a town hall.
    ASSERT_TRUE(LoadGoods());
    ASSERT_TRUE(LoadBuildingTypes());
    const auto& types = BuildingTypes();
    ASSERT_GE(types.size(), 45u);
    for (int t : {0, 1, 2, 3, 14}) EXPECT_GT(types[static_cast<size_t>(t)].Capacity, 0) << t;
    for (int t : {0, 11, 27, 31, 34, 35, 36, 37})
        EXPECT_LE(types[static_cast<size_t>(t)].Rank, 1)
            << names[static_cast<size_t>(t)] << " must be buildable in a camp";
    for (int t : {11, 27})
        EXPECT_GT(types[static_cast<size_t>(t)].Capacity, 0) << "its staff fits out units";
    EXPECT_EQ(types[15].InputGood, 1) << "workshops work ore";
}

// The camel command charges a tenth of the trade post's cost per camel, while a caravan buying
// its own camels pays the market: the two prices must be the same, or the first purse of a
// mission drains into camels bought by command at several times their market value.
TEST_F(ShippedTables, TradePostCostsTenCamels) {
    ASSERT_TRUE(LoadGoods());
    ASSERT_TRUE(LoadBuildingTypes());
    const float camel = GoodTypes()[static_cast<size_t>(GoodCamels)].BasePrice;
    EXPECT_EQ(BuildingTypes()[BT_TradePost].Cost, 10.0f * camel)
        << "a camel is priced " << camel << " at the market";
}

TEST_F(ShippedTables, MissionTechHasEveryParameterAndEveryGood) {
    const std::set<std::string> params = {
        "DimX",    "DimY", "Seed",  "StartingCapital", "Supply", "Markers", "Resources",
        "Bandits", "Name", "Image", "Comment",         "Quote",  "AI_0",    "AI_1",
        "AI_2",    "AI_3", "AI_4"};
    const std::set<std::string> intParams = {"DimX", "DimY", "Seed", "StartingCapital"};
    const auto goods = GoodNames();
    std::map<std::string, int> count;
    for (CSTable* row : Rows(MissionTechView())) {
        const std::string name = row->GetText("Name");
        ++count[name];
        const bool isGood = std::find(goods.begin(), goods.end(), name) != goods.end();
        EXPECT_TRUE(isGood || params.count(name)) << "unknown row " << name;
        for (int m = 1; m <= 21; ++m) {
            const std::string col = "M" + std::to_string(m);
            if (isGood) {
                EXPECT_TRUE(IsInt(row, col.c_str())) << name << " " << col;
                EXPECT_GE(row->GetInt(col), 0) << name << " " << col;
                EXPECT_LE(row->GetInt(col), 3) << name << " " << col;
            } else if (intParams.count(name)) {
                EXPECT_TRUE(IsInt(row, col.c_str())) << name << " " << col;
            } else {
                EXPECT_TRUE(IsTextOrEmpty(row, col.c_str())) << name << " " << col;
            }
            if (name == "Name" || name == "Image" || name == "Comment") {
                EXPECT_FALSE(row->GetText(col).empty()) << name << " " << col;
            }
            if (name == "DimX" && row->GetInt(col) != -1) {
                EXPECT_GE(row->GetInt(col), 16) << col;
                EXPECT_LE(row->GetInt(col), 90) << col;
            }
        }
    }
    for (const auto& p : params) EXPECT_EQ(count[p], 1) << p;
    for (const auto& g : goods) EXPECT_EQ(count[g], 1) << g;
}

// Upgrades whose factor scales a cost (caravan food and water, repair work and cost, building
// wear) must lower it: a rising factor made the player's caravans carry less for each level bought.
TEST_F(ShippedTables, UpgradesThatScaleACostLowerIt) {
    std::map<int, CSTable*> bySid;
    for (CSTable* row : Rows(TechTreeView())) bySid[row->GetInt("SID")] = row;
    for (const int sid : {7, 9, 10, 32}) {
        ASSERT_TRUE(bySid.count(sid)) << sid;
        CSTable* row = bySid[sid];
        for (const char* col : {"L1", "L2", "L3", "L4"}) {
            EXPECT_LT(row->GetInt(col), 0) << row->GetText("Name") << " " << col;
            EXPECT_GT(row->GetInt(col), -100) << row->GetText("Name") << " " << col;
        }
        EXPECT_GT(row->GetInt("L1"), row->GetInt("L4")) << row->GetText("Name") << " deepens";
    }
}

TEST_F(ShippedTables, TechTreeNodesAgreeWithGoodsAndBuildings) {
    const auto goods = GoodNames();
    const auto buildings = BuildingNames();
    const int n = TechTreeRowCount();
    std::map<int, CSTable*> bySid;
    std::map<std::string, int> firstByName;
    for (CSTable* row : Rows(TechTreeView())) {
        for (const char* col : {"SID", "Cost", "UnlockMission", "L1", "L2", "L3", "L4"})
            EXPECT_TRUE(IsInt(row, col)) << row->GetText("Name") << " " << col;
        EXPECT_TRUE(IsNumber(row, "Base"));
        const int sid = row->GetInt("SID");
        EXPECT_TRUE(bySid.emplace(sid, row).second) << "SID " << sid << " twice";
    }
    ASSERT_EQ(static_cast<int>(bySid.size()), n);
    ASSERT_EQ(bySid.begin()->first, 0);
    ASSERT_EQ(bySid.rbegin()->first, n - 1);
    for (const auto& [sid, row] : bySid) {
        // A prerequisite names its node, and a name finds only its first node.
        EXPECT_TRUE(firstByName.emplace(row->GetText("Name"), sid).second)
            << row->GetText("Name") << " names two nodes";
    }

    std::map<std::string, int> buildingNodes;
    for (const auto& [sid, row] : bySid) {
        const std::string name = row->GetText("Name"), type = row->GetText("Type");
        EXPECT_TRUE(type == "Skill" || type == "Good" || type == "Building")
            << name << ": " << type;
        const std::string avail = row->GetText("Availability");
        EXPECT_TRUE(avail == "TechTree" || avail == "Scripted") << name << ": " << avail;
        if (sid <= 35) {
            EXPECT_FLOAT_EQ(row->GetFloat("Base"), 1.0f) << name;
        }
        if (type == "Good") {
            EXPECT_NE(std::find(goods.begin(), goods.end(), name), goods.end())
                << name << " is no good";
        }
        if (type == "Building") {
            auto it = std::find(buildings.begin(), buildings.begin() + BuildingTypeCount, name);
            EXPECT_NE(it, buildings.begin() + BuildingTypeCount) << name << " is no building";
            ++buildingNodes[name];
        }
        const std::string pre = row->GetText("PreReq");
        if (!pre.empty()) {
            EXPECT_TRUE(firstByName.count(pre)) << name << " needs the unknown node " << pre;
        }
    }
    for (int t = 0; t < BuildingTypeCount; ++t)
        EXPECT_EQ(buildingNodes[buildings[static_cast<size_t>(t)]], 1)
            << buildings[static_cast<size_t>(t)];

    // Every node belongs to one of the ten columns: its prerequisites lead to a root.
    const std::vector<std::string> roots = {"Tent",     "Inn",      "Saloon",         "Shrine",
                                            "Armory",   "Well",     "Administration", "Resources",
                                            "Industry", "Tradepost"};
    for (const auto& r : roots) EXPECT_TRUE(firstByName.count(r)) << "column root " << r;
    for (const auto& [sid, row] : bySid) {
        std::string at = row->GetText("Name");
        int steps = 0;
        for (; steps < n; ++steps) {
            const std::string pre = bySid[firstByName[at]]->GetText("PreReq");
            if (pre.empty() || !firstByName.count(pre)) break;
            at = pre;
        }
        EXPECT_LT(steps, n) << row->GetText("Name") << " has a prerequisite loop";
        EXPECT_NE(std::find(roots.begin(), roots.end(), at), roots.end())
            << row->GetText("Name") << " leads to " << at << ", no column root";
    }

    // Missions tell the player to buy these plans on the upgrade page: each is a plan for points,
    // offered by the time its mission is played (opened by the win before it), and so is every
    // plan it needs; a granted prerequisite is granted by then too.
    const struct {
        const char* building;
        int mission;
    } plans[] = {{"Surgery", 2},    {"Watchhouse", 2},  {"Chapel", 5},   {"Lodge", 5},
                 {"Camel Yard", 6}, {"Apartments", 11}, {"Stables", 11}, {"Fortress", 16},
                 {"Casino", 16},    {"Hospital", 17},   {"Factory", 17}};
    for (const auto& plan : plans) {
        ASSERT_TRUE(firstByName.count(plan.building)) << plan.building;
        CSTable* node = bySid[firstByName[plan.building]];
        EXPECT_EQ(node->GetText("Type"), "Building") << plan.building;
        EXPECT_EQ(node->GetText("Availability"), "TechTree")
            << plan.building << " is bought, not granted";
        for (int steps = 0; node && steps < n; ++steps) {
            const std::string name = node->GetText("Name");
            if (node->GetText("Availability") == "TechTree")
                EXPECT_LE(node->GetInt("UnlockMission"), plan.mission + 1)
                    << plan.building << " needs " << name;
            else
                EXPECT_LE(node->GetInt("UnlockMission"), plan.mission)
                    << plan.building << " needs " << name;
            const std::string up = node->GetText("PreReq");
            node = up.empty() || !firstByName.count(up) ? nullptr : bySid[firstByName[up]];
        }
    }

    // The goods upgrade is the first purchase the campaign allows.
    ASSERT_TRUE(firstByName.count("Goods"));
    CSTable* goodsNode = bySid[firstByName["Goods"]];
    EXPECT_EQ(goodsNode->GetText("Type"), "Good");
    EXPECT_EQ(goodsNode->GetText("Availability"), "TechTree");
    EXPECT_LE(goodsNode->GetInt("Cost"), 10);
    EXPECT_LE(goodsNode->GetInt("UnlockMission"), 2);
    const std::string pre = goodsNode->GetText("PreReq");
    if (!pre.empty()) {
        CSTable* p = bySid[firstByName[pre]];
        EXPECT_EQ(p->GetText("Availability"), "Scripted")
            << "the goods upgrade must not wait for a purchase";
        EXPECT_LE(p->GetInt("UnlockMission"), 0);
    }
}

} // namespace
