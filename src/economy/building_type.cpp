/*
 * Turns the rows of the "Buildings" data table into an array addressed by type number and answers
 * lookups in it. LoadBuildingTypes sizes the array with blank rows first, then copies each
 * accepted data row into the slot named by its Index, replacing keyword texts with their position
 * in the lists below. Bad rows are reported and leave their slot blank, so lookups by type number
 * still work on faulty data. Goods must be loaded beforehand, because input goods are matched by
 * name.
 */
#include "economy/building_type.h"

#include <cstdio>
#include <typeinfo>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "economy/goods.h"

// The position of a keyword is the number stored in the row, so the order must match IncomeTypeId;
// the null entry ends the search.
const char* const IncomeTypeKeywords[] = {
    "",        "BANDITRY", "MEDICAL",    "HEALTH",   "HOUSING",   "IND",
    "VPOP",    "POP",      "REPAIRS",    "SECURITY", "SMUGGLING", "SPIRIT",
    "SUPPORT", "TRADE",    "SLAVETRADE", "WATER",    "MORALE",    nullptr};
const char* const InputKeywords[] = {"",        "FOOD",    "MINERALS", "GOODS",    "ROUTES",
                                     "TRADERS", "SLAVERS", "FARMSITE", "MINESITE", nullptr};
// The empty keyword comes last here, at 11, not at 0 as in the lists above. CategoryNames must
// keep the same order because both are indexed by Category.
const char* const CategoryKeywords[] = {
    "HOUSING",   "ADMINISTRATION", "RESOURCES", "INDUSTRY", "TRADE", "VISITORS", "RECREATION",
    "SPIRITUAL", "SECURITY",       "HEALTH",    "CRIME",    "",      nullptr};
const char* const CategoryNames[] = {
    "Housing",   "Administration", "Resource", "Industry", "Trade", "Visitor", "Recreation",
    "Spiritual", "Security",       "Health",   "Crime",    "",      nullptr};
const char* const RankKeywords[] = {"", "CAMP", "TOWN", "CITY", nullptr};
const char* const PopTypeKeywords[] = {"Slaves", "Citizens", "Nobles", "Visitors", nullptr};

static constexpr int EmptyCategory = 11;

std::vector<BuildingType>& BuildingTypes() {
    static std::vector<BuildingType> table;
    return table;
}

// The pointer leads into the vector, so it goes stale when LoadBuildingTypes clears and refills
// the table.
const BuildingType* GetBuildingType(int type) {
    auto& t = BuildingTypes();
    if (type < 0 || type >= static_cast<int>(t.size())) return nullptr;
    return &t[static_cast<size_t>(type)];
}

BuildingType* GetBuildingTypeMutable(int type) {
    // Casting const away is allowed because the table itself is not const; the range check stays
    // in one place.
    return const_cast<BuildingType*>(GetBuildingType(type));
}

const char* CategoryName(int category) {
    if (category < 0 || category >= BuildingCategoryCount) return "";
    return CategoryNames[category];
}

namespace {

// Matches a keyword cell; an unknown keyword is reported and reads as the empty keyword so that
// every stored index addresses its tables.
int Keyword(const std::string& text, const char* const* list, int emptyIndex, const char* column,
            int row) {
    const int k = FindNameIndex(text.c_str(), list, NoKeyword);
    if (k != NoKeyword) return k;
    std::fprintf(stderr, "Buildings: row %d: unknown %s \"%s\"; read as empty\n", row, column,
                 text.c_str());
    return emptyIndex;
}

// Tests the exact stored type, so a cell holding a float fails even when its value is whole.
bool IsIntCell(const boost::any& v) { return !v.empty() && v.type() == typeid(int32_t); }

} // namespace

bool LoadBuildingTypes() {
    CTableView& view = BuildingsView();
    const int n = view.Count();
    auto& types = BuildingTypes();
    // The game addresses rows 0..44 by number (scenery and props included), whatever the data.
    const int size = n > BuildingTableRows ? n : BuildingTableRows;
    // Clearing before resizing gives each row its default values, so nothing survives from an
    // earlier load. That includes Model, UpgradeNode and UnlockNode, which have to be set again
    // afterwards.
    types.clear();
    types.resize(static_cast<size_t>(size));
    // The blank rows already exist here, so a failed load still leaves a table that type numbers
    // can address.
    if (n == 0) {
        std::fprintf(stderr, "Buildings: the table \"Buildings\" is missing or empty\n");
        return false;
    }
    CStringRegistry& reg = GetStringRegistry();
    const uint32_t cIndex = reg.Intern("Index"), cName = reg.Intern("Name"),
                   cCost = reg.Intern("Cost");
    const uint32_t cFinal = reg.Intern("FinalNumber"), cCap = reg.Intern("Capacity");
    const uint32_t cWorker = reg.Intern("WorkerSupply"), cJob = reg.Intern("JobSupply");
    const uint32_t cIncome = reg.Intern("IncomeType"), cProd = reg.Intern("Productivity");
    const uint32_t cTime = reg.Intern("BuildTime"), cInput = reg.Intern("Input"),
                   cUpkeep = reg.Intern("Upkeep");
    const uint32_t cSize = reg.Intern("BuildingSize"), cCat = reg.Intern("Category");
    const uint32_t cPop = reg.Intern("PopType"), cGood = reg.Intern("InputGood"),
                   cRank = reg.Intern("Rank");

    // Marks the slots already taken: of two rows with the same Index the first one wins.
    std::vector<bool> filled(static_cast<size_t>(size), false);
    for (int r = 0; r < n; ++r) {
        const CSTable* row = view.Row(r);
        if (!row) continue;
        const boost::any& idx = row->Get(cIndex);
        // Index decides which slot is written, so an empty or fractional one rejects the row,
        // whereas a fractional number in another column is merely reported.
        if (!IsIntCell(idx)) {
            std::fprintf(stderr, "Buildings: row %d has no whole-number Index; skipped\n", r);
            continue;
        }
        const int k = AnyAsInt(idx);
        if (k < 0 || k >= size) {
            std::fprintf(stderr, "Buildings: row %d has Index %d outside 0..%d; skipped\n", r, k,
                         size - 1);
            continue;
        }
        if (filled[static_cast<size_t>(k)]) {
            std::fprintf(stderr, "Buildings: row %d repeats Index %d; skipped\n", r, k);
            continue;
        }
        filled[static_cast<size_t>(k)] = true;
        auto text = [&](uint32_t c) { return reg.Name(AnyAsHash(row->Get(c))); };
        auto num = [&](uint32_t c, const char* column) {
            const boost::any& v = row->Get(c);
            if (!v.empty() && v.type() == typeid(float))
                std::fprintf(stderr, "Buildings: row %d: %s has a decimal point and reads as 0\n",
                             r, column);
            return AnyAsInt(v);
        };
        BuildingType& t = types[static_cast<size_t>(k)];
        t.Name = text(cName);
        t.Cost = static_cast<float>(num(cCost, "Cost"));
        t.FinalNumber = num(cFinal, "FinalNumber");
        t.Capacity = num(cCap, "Capacity");
        t.WorkerSupply = num(cWorker, "WorkerSupply");
        t.JobSupply = num(cJob, "JobSupply");
        t.IncomeType = Keyword(text(cIncome), IncomeTypeKeywords, IT_None, "IncomeType", r);
        t.BuildTime = num(cTime, "BuildTime");
        t.Productivity = static_cast<float>(num(cProd, "Productivity"));
        t.Input = Keyword(text(cInput), InputKeywords, IN_None, "Input", r);
        t.Upkeep = static_cast<float>(num(cUpkeep, "Upkeep"));
        t.BuildingSize = num(cSize, "BuildingSize");
        // A footprint needs at least one cell, so an empty, zero or negative size becomes 1.
        if (t.BuildingSize < 1) {
            std::fprintf(stderr, "Buildings: row %d: BuildingSize %d read as 1\n", r,
                         t.BuildingSize);
            t.BuildingSize = 1;
        }
        t.Category = Keyword(text(cCat), CategoryKeywords, EmptyCategory, "Category", r);
        const std::string pop = text(cPop);
        // Unlike the other keyword columns, an unmatched text gives -1 without a report, since -1
        // is the regular value for no population class.
        t.PopType = FindNameIndex(pop.c_str(), PopTypeKeywords, -1);
        t.InputGood = FindNameIndexByGetter(text(cGood).c_str(), GoodNameAt);
        if (t.InputGood >= 0 && text(cGood).empty())
            t.InputGood = -1; // an empty cell names no good
        t.Rank = Keyword(text(cRank), RankKeywords, 0, "Rank", r);
        // Housing is decided by type number, not by the Category cell, so changing the data does
        // not alter this flag.
        t.IsHousing = k == BT_Tent || k == BT_House || k == BT_Apartment || k == BT_Mansion ||
                      k == BT_SlaveQuarters;
    }
    return true;
}
