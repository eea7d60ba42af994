// The saved records of the world's objects pinned field by field: each record is written from an
// object whose fields all differ, then read back in file order with the field widths the layout
// gives, so two fields swapped, a field of the wrong width or one too many shows at its offset.
// (The round trips of each record live beside their classes; they cannot see such swaps.)

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/sarc.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/period_ledger.h"
#include "economy/population.h"
#include "economy/town.h"
#include "render/render_map.h"
#include "world/camp.h"
#include "world/save_type.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Reads a saved record in order; every read checks the record still holds the bytes.
class Fields {
public:
    explicit Fields(std::string bytes) : b_(std::move(bytes)) {}

    int32_t I32() { return Take<int32_t>(); }
    uint32_t U32() { return Take<uint32_t>(); }
    float F32() { return Take<float>(); }
    uint8_t U8() { return Take<uint8_t>(); }
    std::string Str() {
        const int32_t n = I32();
        EXPECT_GE(n, 0);
        EXPECT_LE(at_ + size_t(n), b_.size()) << "a text past the record's end";
        std::string s = b_.substr(at_, size_t(n));
        at_ += size_t(n);
        return s;
    }
    size_t Offset() const { return at_; }
    bool AtEnd() const { return at_ == b_.size(); }
    size_t Size() const { return b_.size(); }

private:
    template <class T>
    T Take() {
        T v{};
        EXPECT_LE(at_ + sizeof(T), b_.size()) << "read past the record's end at " << at_;
        if (at_ + sizeof(T) <= b_.size()) std::memcpy(&v, b_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    std::string b_;
    size_t at_ = 0;
};

template <class Body>
std::string Record(Body body, int version = SArc::kCurrentVersion) {
    auto a = SArc::ForMemorySave();
    a->SetFileVersion(version);
    body(*a);
    EXPECT_FALSE(a->Failed()) << a->ErrorText();
    return a->Bytes();
}

// --- building

// Every field of a building set to its own value.
void FillBuilding(Building& b, Unit* unit) {
    b.Type = 11;
    b.Progress = 301;
    b.BuildTime = 302;
    b.Workers = 303;
    b.SiteGood = 4;
    b.ProducedGood = 5;
    b.SiteYield = 1.25f;
    b.LinkedUnit = unit;
    b.Income = 6.5f;
    b.SmoothedIncome = 7.5f;
    b.Level = 3;
    b.OutOfUse = true;
    b.FireCounter = 40;
    b.Damage = 8.5f;
    b.Sink = 0.25f;
    b.Illness = 2;
    b.IllnessDays = 9;
    b.CellX = 10;
    b.CellY = 12;
    b.Position[0] = 31.5f;
    b.Position[1] = 37.5f;
    b.Position[2] = 4.75f;
    b.Facing = 90.0f;
    b.Phase = 0.375f;
    b.Payday = 17;
    b.XP = 1234.5f;
}

// 101 bytes in version 102 and later: the smoothed income follows the income. A version-101 file
// lacks it and takes 97.
TEST(SaveRecords, BuildingRecordIsOneHundredAndOneBytesInItsOrder) {
    for (const int version :
         {int(SAVE_VERSION_NEWEST), int(SAVE_VERSION_SMOOTHED_INCOME), int(SAVE_VERSION_OLDEST)}) {
        SCOPED_TRACE(version);
        Unit caravan;
        Building b;
        FillBuilding(b, &caravan);
        Fields f(Record([&](SArc& a) { b.Serialize(a); }, version));
        EXPECT_EQ(f.Size(), version >= 102 ? 101u : 97u);
        EXPECT_EQ(f.I32(), 11) << "type";
        EXPECT_EQ(f.I32(), 301) << "progress";
        EXPECT_EQ(f.I32(), 302) << "build time";
        EXPECT_EQ(f.I32(), 303) << "workers";
        EXPECT_EQ(f.I32(), 4) << "site good";
        EXPECT_EQ(f.I32(), 5) << "produced good";
        EXPECT_EQ(f.F32(), 1.25f) << "site yield";
        EXPECT_EQ(f.F32(), 6.5f) << "income";
        if (version >= 102) {
            EXPECT_EQ(f.F32(), 7.5f) << "smoothed income";
        }
        EXPECT_EQ(f.I32(), SArc::kFirstId) << "the linked unit as the first id handed out";
        EXPECT_EQ(f.U8(), 1) << "out of use";
        EXPECT_EQ(f.I32(), 40) << "fire counter";
        EXPECT_EQ(f.F32(), 8.5f) << "damage";
        EXPECT_EQ(f.F32(), 0.25f) << "sink";
        EXPECT_EQ(f.I32(), 2) << "illness";
        EXPECT_EQ(f.I32(), 9) << "illness days";
        EXPECT_EQ(f.I32(), 10) << "cell x";
        EXPECT_EQ(f.I32(), 12) << "cell y";
        EXPECT_EQ(f.F32(), 31.5f) << "position x";
        EXPECT_EQ(f.F32(), 37.5f) << "position y";
        EXPECT_EQ(f.F32(), 4.75f) << "position z";
        EXPECT_EQ(f.F32(), 90.0f) << "facing";
        EXPECT_EQ(f.F32(), 0.375f) << "phase";
        EXPECT_EQ(f.I32(), 17) << "payday";
        EXPECT_EQ(f.F32(), 1234.5f) << "xp";
        EXPECT_EQ(f.I32(), 3) << "level";
        EXPECT_TRUE(f.AtEnd());
    }
}

// A version-101 record loads with no smoothed income and the following fields in place.
TEST(SaveRecords, OldBuildingRecordLoadsWithoutTheSmoothedIncome) {
    Building b;
    FillBuilding(b, nullptr);
    const std::string bytes = Record([&](SArc& a) { b.Serialize(a); }, SAVE_VERSION_OLDEST);
    auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    in->SetFileVersion(SAVE_VERSION_OLDEST);
    Building loaded;
    loaded.Serialize(*in);
    ASSERT_FALSE(in->Failed()) << in->ErrorText();
    EXPECT_EQ(in->Position(), bytes.size());
    EXPECT_EQ(loaded.SmoothedIncome, 0.0f);
    EXPECT_EQ(loaded.Income, 6.5f);
    EXPECT_EQ(loaded.FireCounter, 40);
    EXPECT_EQ(loaded.Level, 3);
}

// --- ledger

// The ledgers in the order last year, year, last month, month, all time; in each, the accounts
// income and expense of each sector in turn; in each account the total, the label count and the
// labels in byte order with their amounts.
TEST(SaveRecords, LedgerPeriodsAccountsAndLabelsInTheirOrder) {
    PeriodLedger ledger;
    // Each account's total names its place: 100 x period + account.
    for (int p = 0; p < LedgerPeriodCount; ++p)
        for (int i = 0; i < LedgerAccountCount; ++i)
            ledger.periods[size_t(p)].accounts[size_t(i)].Total = 100.0 * p + i;
    // Labels of one account, added out of byte order; upper case sorts before lower case.
    Account& taxes = ledger.periods[LedgerYear].Expense(LedgerGovernment);
    taxes.AddToLabel(-4.0, "tax");
    taxes.AddToLabel(-1.0, "Tax");
    taxes.AddToLabel(-3.0, "apple");
    taxes.AddToLabel(-2.0, "Bazaar");

    Fields f(Record([&](SArc& a) { ledger.Serialize(a); }));
    const int periods[] = {LedgerLastYear, LedgerYear, LedgerLastMonth, LedgerMonth, LedgerAllTime};
    const int accounts[] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    for (int p : periods)
        for (int i : accounts) {
            SCOPED_TRACE("period " + std::to_string(p) + " account " + std::to_string(i));
            EXPECT_EQ(f.F32(), float(100 * p + i)) << "total at " << f.Offset();
            const int32_t count = f.I32();
            if (p == LedgerYear && i == 5 + LedgerGovernment) {
                ASSERT_EQ(count, 4);
                const struct {
                    const char* label;
                    float amount;
                } labels[] = {{"Bazaar", -2.0f}, {"Tax", -1.0f}, {"apple", -3.0f}, {"tax", -4.0f}};
                for (const auto& l : labels) {
                    EXPECT_EQ(f.Str(), l.label);
                    EXPECT_EQ(f.F32(), l.amount);
                }
            } else {
                EXPECT_EQ(count, 0);
            }
        }
    EXPECT_TRUE(f.AtEnd());
}

// --- population and hazards

// One hazard record as the array writes it: the encoded id, the archive's id, the fields.
void ExpectHazardHead(Fields& f, uint32_t encodedId) {
    EXPECT_EQ(f.U32(), encodedId) << "encoded id at " << f.Offset() - 4;
    EXPECT_GE(f.I32(), SArc::kFirstId) << "the hazard's own id";
}

// The count 9, then the nine population hazards by id, each with 0xE in its top four bits, and
// their fields by class.
void ExpectPopulationHazards(Fields& f, int popClass) {
    EXPECT_EQ(f.I32(), 9) << "hazard count";
    for (uint32_t id = 0; id < 9; ++id) {
        SCOPED_TRACE("population hazard " + std::to_string(id));
        ExpectHazardHead(f, 0xE0000000u | id);
        EXPECT_EQ(f.I32(), LevelNA) << "level";
        EXPECT_EQ(f.F32(), 1.0f) << "ratio";
        EXPECT_EQ(f.I32(), popClass) << "class";
        if (id == HZ_Health) {
            EXPECT_EQ(f.I32(), 100) << "sickness countdown";
        } else if (id == HZ_Morale) {
            EXPECT_EQ(f.F32(), 0.5f) << "smoothed morale";
            EXPECT_EQ(f.I32(), 7) << "reserved";
            EXPECT_EQ(f.I32(), 30) << "cooldown";
        } else {
            EXPECT_EQ(f.F32(), 1.0f) << "satisfaction";
            EXPECT_EQ(f.F32(), float(id)) << "demand";
            EXPECT_EQ(f.F32(), 0.5f * float(id)) << "supply";
        }
    }
}

TEST(SaveRecords, PopulationRecordWithItsNeedsAndHazards) {
    auto pop = PopulationFactory(2);
    pop->count = 11.0f;
    pop->dailyBudget = 12.5f;
    pop->eventAttraction = 0.75f;
    pop->housing = 40.0f;
    pop->attractionFlags = 3; // not saved
    for (size_t n = 0; n < pop->needs.size(); ++n) {
        pop->needs[n].smoothedSpending = float(n) + 0.25f;
        pop->needs[n].todaySpending = float(n) + 0.5f;
    }
    for (int id = 0; id < 9; ++id) {
        Hazard* h = pop->GetHazard(id);
        if (auto* s = dynamic_cast<HazardSmooth*>(h)) {
            s->m_demand = float(id);
            s->m_supply = 0.5f * float(id);
        }
        if (auto* m = dynamic_cast<HazardMorale*>(h)) {
            m->m_smoothed = 0.5f;
            m->m_reserved = 7;
            m->m_cooldown = 30;
        }
    }
    EXPECT_EQ(pop->EncodedId(), 0xF0000002u) << "the town's array names a population so";

    Fields f(Record([&](SArc& a) { pop->Serialize(a); }));
    EXPECT_EQ(f.F32(), 11.0f) << "head count";
    EXPECT_EQ(f.F32(), 12.5f) << "daily budget";
    EXPECT_EQ(f.F32(), 0.75f) << "event attraction";
    EXPECT_EQ(f.F32(), 40.0f) << "housing";
    EXPECT_EQ(f.I32(), 8) << "the fixed 8";
    for (int n = 0; n < NeedRecordCount; ++n) {
        EXPECT_EQ(f.F32(), float(n) + 0.25f) << "need " << n << " smoothed";
        EXPECT_EQ(f.F32(), float(n) + 0.5f) << "need " << n << " today";
    }
    ExpectPopulationHazards(f, 2);
    EXPECT_TRUE(f.AtEnd());
}

// The fifteen town hazards: 0xF in the top four bits, and each class's own fields.
TEST(SaveRecords, TownHazardArrayWithItsEncodedIds) {
    std::array<std::unique_ptr<Hazard>, TownHazardCount> hazards;
    for (int i = 0; i < TownHazardCount; ++i) hazards[size_t(i)] = TownHazardFactory(i);
    auto* security = static_cast<HazardSecurity*>(hazards[HZ_Security].get());
    security->m_crimeRisk = 1.0f;
    security->m_protection = 2.0f;
    security->m_smoothedProtection = 3.0f;
    security->m_riskAccumulator = 4.0f;
    security->m_cooldown = 5;
    security->m_extraProtection = 6.0f;
    auto* repairs = static_cast<HazardRepairs*>(hazards[HZ_Repairs].get());
    repairs->m_repairWork = 7.0f;
    repairs->m_wearRate = 8.0f;
    repairs->m_repairShare = 9.0f;
    repairs->m_wearDemand = 10.0f;
    repairs->m_repairCapacity = 11.0f;
    repairs->m_damagedCount = 12;
    hazards[HZ_Storage]->SetLevel(LevelGood);
    hazards[HZ_Employment]->SetLevel(LevelPoor);

    Fields f(Record([&](SArc& a) { SerializeHazardArray(a, hazards); }));
    EXPECT_EQ(f.I32(), TownHazardCount);
    for (uint32_t id = 0; id < uint32_t(TownHazardCount); ++id) {
        SCOPED_TRACE("town hazard " + std::to_string(id));
        ExpectHazardHead(f, 0xF0000000u | id);
        const int32_t level = f.I32();
        const float ratio = f.F32();
        EXPECT_EQ(level, hazards[id]->Level());
        EXPECT_EQ(ratio, hazards[id]->Ratio());
        if (id <= HZ_Morale) {
            EXPECT_EQ(f.I32(), int32_t(id)) << "the aggregated population hazard";
        } else if (id == HZ_Security) {
            EXPECT_EQ(f.F32(), 1.0f);
            EXPECT_EQ(f.F32(), 2.0f);
            EXPECT_EQ(f.F32(), 3.0f);
            EXPECT_EQ(f.F32(), 4.0f);
            EXPECT_EQ(f.I32(), 5);
            EXPECT_EQ(f.F32(), 6.0f);
        } else if (id == HZ_Repairs) {
            for (float v : {7.0f, 8.0f, 9.0f, 10.0f, 11.0f}) EXPECT_EQ(f.F32(), v);
            EXPECT_EQ(f.I32(), 12);
        } else if (id == HZ_Storage || id == HZ_Popularity) {
            EXPECT_EQ(f.F32(), 1.0f) << "smoothed value";
        } // Employment and Trade add nothing
    }
    EXPECT_TRUE(f.AtEnd());
}

// --- map and camp

// The map's record with one camp standing on the second cell of a 2 x 1 map: the header fields,
// the location list, then per cell terrain, flags, sector, resource, reserved, shade and the
// location, then the sectors and the vertex grid.
TEST(SaveRecords, MapCellsInTheirFieldOrder) {
    CRenderMap map;
    map.SetSize(2, 1);
    map.RebuildVertexGrid();
    map.fullyExplored = true;
    map.viewValueA = 1.5f;
    map.viewValueB = 2.5f;
    map.viewPairX = 3;
    map.viewPairY = 4;
    map.landMinX = 5.0f;
    map.landMinY = 6.0f;
    map.landMaxX = 7.0f;
    map.landMaxY = 8.0f;
    const struct {
        uint8_t terrain;
        uint32_t flags;
        uint8_t sector, resource;
        int32_t reserved;
        uint8_t shade;
    } cells[] = {{3, 0x104, 255, 7, -9, 25}, {5, CELL_CAMP | CELL_EXPLORED, 255, 255, 11, 200}};
    for (int i = 0; i < 2; ++i) {
        MapCell& c = map.Cell(i);
        c.terrain = cells[i].terrain;
        c.flags = cells[i].flags;
        c.sector = cells[i].sector;
        c.resource = cells[i].resource;
        c.reserved = cells[i].reserved;
        c.shade = cells[i].shade;
    }
    Camp camp;
    camp.kind = LOC_CAMP;
    camp.cell = 1;
    map.Cell(1).location = &camp;
    map.locations.push_back(&camp);

    Fields f(Record([&](SArc& a) { map.Serialize(a); }));
    map.locations.clear();
    map.Cell(1).location = nullptr;
    EXPECT_EQ(f.I32(), 2) << "width";
    EXPECT_EQ(f.I32(), 1) << "height";
    EXPECT_EQ(f.I32(), 2) << "cell count";
    EXPECT_EQ(f.U8(), 1) << "fully explored";
    EXPECT_EQ(f.F32(), 1.5f);
    EXPECT_EQ(f.F32(), 2.5f);
    EXPECT_EQ(f.I32(), 3);
    EXPECT_EQ(f.I32(), 4);
    for (float v : {5.0f, 6.0f, 7.0f, 8.0f}) EXPECT_EQ(f.F32(), v) << "land bounds";
    EXPECT_EQ(f.I32(), 0) << "no supply points";
    EXPECT_EQ(f.I32(), 1) << "one location listed";
    const int32_t campId = f.I32();
    EXPECT_EQ(campId, SArc::kFirstId);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        EXPECT_EQ(f.U8(), cells[i].terrain) << "terrain";
        EXPECT_EQ(f.U32(), cells[i].flags) << "flags";
        EXPECT_EQ(f.U8(), cells[i].sector) << "sector";
        EXPECT_EQ(f.U8(), cells[i].resource) << "resource";
        EXPECT_EQ(f.I32(), cells[i].reserved) << "reserved";
        EXPECT_EQ(f.U8(), cells[i].shade) << "shade";
        EXPECT_EQ(f.I32(), i == 1 ? campId : 0) << "location";
    }
    EXPECT_EQ(f.I32(), 0) << "no sectors";
    EXPECT_EQ(f.I32(), 12) << "vertex grid: 2 rows of 2 x 2 + 2 corners";
    for (int v = 0; v < 12; ++v) {
        EXPECT_EQ(f.F32(), map.vertexGrid[size_t(v)].x);
        EXPECT_EQ(f.F32(), map.vertexGrid[size_t(v)].y);
        EXPECT_EQ(f.F32(), map.vertexGrid[size_t(v)].z);
        EXPECT_EQ(f.I32(), map.vertexGrid[size_t(v)].value);
    }
    EXPECT_TRUE(f.AtEnd());
}

// Twenty-six bytes: kind, cell, the eight target marks as a counted block, level and the two
// tribute flags.
TEST(SaveRecords, CampIsTwentySixBytes) {
    Camp camp;
    camp.kind = LOC_CAMP;
    camp.cell = 1234;
    camp.targetMarks = {1, 0, 2, 0, 0, 0, 0, 1};
    camp.level = 17;
    camp.payingTribute = true;
    camp.tributePaid = false;
    Fields f(Record([&](SArc& a) { camp.Serialize(a); }));
    EXPECT_EQ(f.Size(), 26u);
    EXPECT_EQ(f.I32(), LOC_CAMP) << "kind";
    EXPECT_EQ(f.I32(), 1234) << "cell";
    EXPECT_EQ(f.I32(), 8) << "mark count";
    for (uint8_t m : {1, 0, 2, 0, 0, 0, 0, 1}) EXPECT_EQ(f.U8(), m) << "mark";
    EXPECT_EQ(f.I32(), 17) << "level";
    EXPECT_EQ(f.U8(), 1) << "paying tribute";
    EXPECT_EQ(f.U8(), 0) << "tribute paid";
    EXPECT_TRUE(f.AtEnd());
}

} // namespace
