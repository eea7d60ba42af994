/*
 * Holds the process-wide table of goods and answers look-ups on it by index or name. LoadGoods
 * must run first, since it rebuilds the rows from the data; a saved game then restores only the
 * availability bytes on top of them. The price helpers read the base price from the same table,
 * while elasticity and the building look-ups are fixed rules keyed by the good's index.
 */
#include "economy/goods.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "core/sarc.h"
#include "missions/scenario.h"

std::vector<GoodType>& GoodTypes() {
    static std::vector<GoodType> table;
    return table;
}

bool LoadGoods() {
    CTableView& view = GoodsView();
    const int n = view.Count();
    auto& goods = GoodTypes();
    // Every structure of the economy addresses goods 0..19, so the table always holds them.
    const int size = n > GoodCount ? n : GoodCount;
    // Every row goes back to its defaults, including TechId and Availability, so anything that
    // sets those has to run after this. Name pointers handed out earlier by GoodNameAt are no
    // longer valid.
    goods.assign(static_cast<size_t>(size), GoodType{});
    // The twenty default rows stay in place even on failure, so indexing the table still works,
    // with empty names and zero prices.
    if (n == 0) {
        std::fprintf(stderr, "Goods: the table \"Goods\" is missing or empty\n");
        return false;
    }
    const uint32_t colIndex = GetStringRegistry().Intern("Index");
    const uint32_t colName = GetStringRegistry().Intern("Name");
    const uint32_t colPrice = GetStringRegistry().Intern("BasePrice");
    std::vector<bool> seen(static_cast<size_t>(size), false);
    for (int r = 0; r < n; ++r) {
        const CSTable* row = view.Row(r);
        if (!row) continue;
        // A missing or decimal Index would read as 0 and overwrite the food good.
        const boost::any& index = row->Get(colIndex);
        if (index.empty() || index.type() != typeid(int32_t)) {
            std::fprintf(stderr, "Goods: row %d has no whole-number Index; skipped\n", r);
            continue;
        }
        const int i = AnyAsInt(index);
        if (i < 0 || i >= size) {
            std::fprintf(stderr, "Goods: row %d has Index %d outside 0..%d; skipped\n", r, i,
                         size - 1);
            continue;
        }
        // The first row of an Index holds it; a later one would silently replace its good.
        if (seen[static_cast<size_t>(i)]) {
            std::fprintf(stderr, "Goods: row %d repeats Index %d; skipped\n", r, i);
            continue;
        }
        seen[static_cast<size_t>(i)] = true;
        GoodType& g = goods[static_cast<size_t>(i)];
        g.Name = GetStringRegistry().Name(AnyAsHash(row->Get(colName)));
        g.BasePrice = AnyAsFloat(row->Get(colPrice));
    }
    return true;
}

void SerializeGoodsAvailability(SArc& archive, std::vector<uint8_t>& flags) {
    int32_t count = static_cast<int32_t>(flags.size());
    // A count of 0 is by itself a valid empty list; only together with a failed archive does it
    // end the record here.
    if (archive.SerializeCount(&count, 4096) == 0 && archive.Failed()) return;
    // The buffer must have its full size before the raw read writes into it.
    if (archive.IsLoading()) flags.assign(static_cast<size_t>(count), 0);
    archive.Raw(flags.data(), 1, flags.size());
}

std::vector<uint8_t> CurrentGoodsAvailability() {
    std::vector<uint8_t> flags;
    for (const auto& g : GoodTypes()) flags.push_back(g.Availability);
    return flags;
}

void ApplyGoodsAvailability(const std::vector<uint8_t>& flags) {
    // Only the rows this run knows are filled; extra bytes of the file were consumed.
    auto& goods = GoodTypes();
    // A shorter record leaves the remaining rows as they are: 12 bytes against 20 rows change
    // goods 0 to 11 only.
    for (size_t i = 0; i < flags.size() && i < goods.size(); ++i) goods[i].Availability = flags[i];
}

void SerializeGoodsTable(SArc& archive) {
    std::vector<uint8_t> flags = CurrentGoodsAvailability();
    SerializeGoodsAvailability(archive, flags);
    // A failed read leaves the table untouched.
    if (archive.IsLoading() && !archive.Failed()) ApplyGoodsAvailability(flags);
}

const char* GoodNameAt(int i) {
    const auto& goods = GoodTypes();
    // The GoodCount limit holds even when the table has more rows, and the null it returns is what
    // ends the search in FindNameIndexByGetter.
    if (i < 0 || i >= GoodCount || i >= static_cast<int>(goods.size())) return nullptr;
    return goods[static_cast<size_t>(i)].Name.c_str();
}

const char* GoodName(int i) { return GoodNameAt(i); }

int FindNameIndex(const char* text, const char* const* list, int dflt) {
    if (!text || !list) return dflt;
    for (int i = 0; list[i]; ++i)
        if (std::strcmp(text, list[i]) == 0) return i;
    return dflt;
}

int FindNameIndexByGetter(const char* text, const char* (*getter)(int)) {
    if (!text || !getter) return -1;
    // The loop has no limit of its own, so the getter must return null at some index; GoodNameAt
    // does so at 20 at the latest.
    for (int i = 0;; ++i) {
        const char* name = getter(i);
        if (!name) return -1;
        if (std::strcmp(text, name) == 0) return i;
    }
}

float PriceElasticity(int good, float deviation) {
    if (deviation >= 0.0f) return 0.8f;
    if (const Scenario* s = GetCurrentScenario()) {
        float e = 0.0f;
        // The scenario's value replaces the built-in one only when its hook returns true.
        // Otherwise good 0 at a deviation of -0.2 gets 3.0, and at +0.2 it would already have left
        // with 0.8.
        if (s->ShortageElasticity(good, e)) return e;
    }
    switch (good) {
        case 0: return 3.0f;
        case 1: return 1.5f;
        case 3: return 2.0f;
        case 4: return 1.6f;
        case 18: return 1.4f;
        default: return 0.8f;
    }
}

int IndustryBuildingForGood(int good) {
    switch (good) {
        case 2:
        case 3:
        case 4:
        case 16: return 15;
        case 18: return 19;
        case 19: return 20;
        default: return -1;
    }
}

// Together with IndustryBuildingForGood this covers goods 0 to 19 without overlap: a good answered
// here gets -1 there, and the reverse.
int ResourceBuildingForGood(int good) {
    if (good == 0 || (good >= 9 && good <= 15)) return 35;
    if (good == 1 || good == 7 || good == 8) return 36;
    if (good == 5 || good == 6 || good == 17) return 37;
    return -1;
}

float GoodBasePrice(int good) {
    const auto& goods = GoodTypes();
    if (good < 0 || good >= static_cast<int>(goods.size())) return 0.0f;
    return goods[static_cast<size_t>(good)].BasePrice;
}

float ValueOfQuantity(int good, float quantity) { return quantity * GoodBasePrice(good); }

float QuantityOfValue(int good, float value) {
    const float price = GoodBasePrice(good);
    // A good without a price yields 0 instead of a division by zero; a value of 50 at price 20
    // yields 2.5.
    return price > 0.0f ? value / price : 0.0f;
}
