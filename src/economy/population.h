#pragma once
// One class of a town's inhabitants (Slaves, Citizens, Nobles or Visitors) with its head count,
// daily state and nine population hazards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class SArc;
class Hazard;

inline constexpr int NeedRecordCount = 6;

struct NeedRecord {
    float smoothedSpending = 0.0f;
    float todaySpending = 0.0f;
};

class Population {
public:
    Population(); // the nine hazards of ids 0-8
    virtual ~Population() = default;
    Population(const Population&) = delete;
    Population& operator=(const Population&) = delete;

    virtual void Serialize(SArc& archive);
    virtual uint32_t EncodedId() const { return static_cast<uint32_t>(m_class) | 0xF0000000u; }
    virtual int ClassIndex() const { return m_class; }

    // Sets the class and writes it into each of the nine hazards.
    void SetClass(int popClass);
    Hazard* GetHazard(int id) const {
        return (id >= 0 && id < 9) ? hazards[static_cast<size_t>(id)].get() : nullptr;
    }

    // --- fields. "saved": in the population's record; "rebuilt": derived again after a load.
    int m_class = 0;              // rebuilt from the encoded id the town's array holds
    float count = 0.0f;           // saved
    float eventAttraction = 0.0f; // saved
    float housing = 0.0f;         // saved
    int attractionFlags = 0;      // rebuilt: cleared by a load, set again by the next daily update
    float dailyBudget = 0.0f;     // saved
    std::array<NeedRecord, NeedRecordCount> needs{}; // saved
    std::array<std::unique_ptr<Hazard>, 9> hazards;  // saved
};

std::unique_ptr<Population> PopulationFactory(int popClass);           // 0-3, null otherwise
std::unique_ptr<Population> PopulationFactoryById(uint32_t encodedId); // clears the top four bits
