/*
 * Builds the population classes and moves a class's figures and hazards to or from a save archive.
 * The factory constructs the object before setting its class, because SetClass passes the class on
 * to hazards that must already exist. Saving and loading share one field order, and only a load
 * goes on to the range checks.
 */
#include "economy/population.h"

#include "core/sarc.h"
#include "economy/hazard.h"

Population::Population() {
    for (int id = 0; id < 9; ++id) hazards[static_cast<size_t>(id)] = PopHazardFactory(id);
}

void Population::SetClass(int popClass) {
    m_class = popClass;
    // An empty slot or a hazard of another type is passed over.
    for (const auto& h : hazards)
        if (auto* p = dynamic_cast<PopHazard*>(h.get())) p->SetClassIndex(popClass);
}

void Population::Serialize(SArc& a) {
    a.Serialize4(&count);
    a.Serialize4(&dailyBudget);
    a.Serialize4(&eventAttraction);
    a.Serialize4(&housing);
    a.WriteInt(8);
    static_assert(sizeof(needs) == 48, "six need records of two floats");
    float values[2 * NeedRecordCount];
    for (size_t i = 0; i < needs.size(); ++i) {
        values[2 * i] = needs[i].smoothedSpending;
        values[2 * i + 1] = needs[i].todaySpending;
    }
    a.SerializeFloats(values, 2 * NeedRecordCount);
    // A failed read leaves the old needs in place.
    for (size_t i = 0; i < needs.size() && a.IsLoading() && !a.Failed(); ++i)
        needs[i] = NeedRecord{values[2 * i], values[2 * i + 1]};
    SerializeHazardArray(a, hazards);
    if (!a.IsLoading()) return;
    attractionFlags = 0;
    constexpr double kMost = SArc::kMaxGameCount;
    a.CheckRange(count, -kMost, kMost, "population");
    a.CheckRange(housing, -kMost, kMost, "housing");
}

std::unique_ptr<Population> PopulationFactory(int popClass) {
    if (popClass < 0 || popClass > 3) return nullptr;
    auto p = std::make_unique<Population>();
    p->SetClass(popClass);
    return p;
}

std::unique_ptr<Population> PopulationFactoryById(uint32_t encodedId) {
    // 0xF0000002 becomes class 2; a remainder above 3 yields null.
    return PopulationFactory(static_cast<int>(encodedId & 0x0FFFFFFFu));
}
