#pragma once
// Hazards: status indicators of one aspect of a town's well-being. Each reduces its aspect to a
// ratio of supply to demand and from it to a level 0 (AWFUL) .. 4 (GREAT), or 5 (N/A).
// A town owns fifteen town hazards; each of its populations owns nine population hazards.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class SArc;
class Town;

enum HazardId : int {
    HZ_Food = 0,
    HZ_Goods = 1,
    HZ_Luxuries = 2,
    HZ_Recreation = 3,
    HZ_Spiritual = 4,
    HZ_Medical = 5,
    HZ_Water = 6,
    HZ_Health = 7,
    HZ_Morale = 8,
    HZ_Security = 9,
    HZ_Repairs = 10,
    HZ_Employment = 11,
    HZ_Trade = 12,
    HZ_Storage = 13,
    HZ_Popularity = 14,
    HZ_Slavery = 15,
    PopHazardCount = 9,
};

enum HazardLevel : int {
    LevelAwful = 0,
    LevelPoor = 1,
    LevelFair = 2,
    LevelGood = 3,
    LevelGreat = 4,
    LevelNA = 5,
};

inline constexpr uint32_t HazardTownBits = 0xF0000000u;
inline constexpr uint32_t HazardPopBits = 0xE0000000u;
inline constexpr int HazardCooldownDays = 90;

struct HazardLevelInfo {
    const char* word;      // the level word with its colour markup
    const char* colourTag; // the colour tag alone
    uint32_t argb;
    float ratio; // representative ratio (levels 0-4), also the thresholds of 1-4
};
extern const HazardLevelInfo HazardLevels[6];

const char* HazardName(int id); // "" outside 0..15
int HazardIconId(int id);
int LevelIconId(int level);
uint32_t LevelColour(int level);  // grey outside 0..5
const char* LevelWord(int level); // "" outside 0..5
const char* LevelColourTag(int level);

// The shared chance roll of random events: fails while cooldown is running or when value is a
// third or more away from centre; otherwise succeeds with e^(-d^2)/divisor (d = 6 (value-centre))
// and starts a 90-day cooldown.
bool HazardChanceRoll(float centre, int divisor, float value, int& cooldown);

class Hazard {
public:
    Hazard() = default;
    virtual ~Hazard() = default;
    Hazard(const Hazard&) = delete;
    Hazard& operator=(const Hazard&) = delete;

    virtual float Demand() const { return 0.0f; }
    virtual void AddSupply(Town* /*town*/, float /*amount*/) {}
    virtual float ProjectedSupply() const { return 0.0f; }
    virtual float Satisfaction() const { return 1.0f; }
    virtual bool RollEvent(float /*centre*/, int /*divisor*/, float /*value*/) { return false; }
    virtual bool RollAgainstRatio(float /*centre*/, int /*divisor*/) { return false; }
    virtual int UnrestCounter() const { return 0; }
    virtual std::string TooltipText(const Town& town) const;
    virtual std::string Label() const { return {}; }
    virtual int Level() const { return m_level; }
    virtual void Evaluate(Town* /*town*/) {}
    virtual int ClassIndex() const { return -1; }
    virtual void RunEvent(Town* town);
    virtual void DailyEvent(Town* /*town*/) {}
    virtual void Serialize(SArc& archive);
    virtual uint32_t EncodedId() const { return static_cast<uint32_t>(Id()) | HazardTownBits; }
    virtual int Id() const = 0;

    static int LevelOfRatio(float ratio);
    void SetRatio(float supply, float demand);
    // Sets a level directly; the ratio becomes the level's representative ratio.
    void SetLevel(int level);
    uint32_t Colour() const { return LevelColour(m_level); }
    float Ratio() const { return m_ratio; }
    // Raises level and ratio to at least the given floor (the young-town floor).
    void ApplyFloor(int level, float ratio);

protected:
    int m_level = LevelNA;
    float m_ratio = 1.0f;
};

// --- population hazards

class PopHazard : public Hazard {
public:
    int ClassIndex() const override { return m_class; }
    void SetClassIndex(int c) { m_class = c; }
    void Serialize(SArc& archive) override;
    uint32_t EncodedId() const override { return static_cast<uint32_t>(Id()) | HazardPopBits; }
    virtual float SuppliedToday() const = 0;

protected:
    int m_class = -1;
};

class HazardSmooth : public PopHazard {
public:
    float Demand() const override { return m_demand; }
    void AddSupply(Town* town, float amount) override;
    // What today's supply is heading for once smoothed (the needs driver ranks needs by it).
    float ProjectedSupply() const override;
    float Satisfaction() const override { return m_satisfaction; }
    void Evaluate(Town* town) override;
    void Serialize(SArc& archive) override;
    float SuppliedToday() const override { return m_supply; }
    virtual float DailyDemand(const Town& /*town*/) const { return 0.0f; }
    virtual float SmoothingRate() const { return 0.1f; }

    float m_satisfaction = 1.0f;
    float m_demand = 0.0f;
    float m_supply = 0.0f;
};

class HazardNeed : public HazardSmooth {
public:
    float DailyDemand(const Town& town) const override { return MonthlyNeed(town) / 30.0f; }
    virtual float MonthlyNeed(const Town& /*town*/) const { return 0.0f; }
};

class HazardFood : public HazardSmooth {
public:
    int Id() const override { return HZ_Food; }
    float ProjectedSupply() const override;
    float DailyDemand(const Town& town) const override;
    float SmoothingRate() const override { return 0.01f; }
};
class HazardGoods : public HazardSmooth {
public:
    int Id() const override { return HZ_Goods; }
    float DailyDemand(const Town& town) const override;
    float SmoothingRate() const override { return 0.05f; }
};
class HazardLuxuries : public HazardSmooth {
public:
    int Id() const override { return HZ_Luxuries; }
    float DailyDemand(const Town& town) const override;
    float SmoothingRate() const override { return 0.05f; }
    void DailyEvent(Town* town) override;
};
class HazardMedical : public HazardNeed {
public:
    int Id() const override { return HZ_Medical; }
    float MonthlyNeed(const Town& town) const override;
};
class HazardRecreation : public HazardNeed {
public:
    int Id() const override { return HZ_Recreation; }
    float MonthlyNeed(const Town& town) const override;
};
class HazardSpiritual : public HazardNeed {
public:
    int Id() const override { return HZ_Spiritual; }
    float MonthlyNeed(const Town& town) const override;
};
class HazardWater : public HazardNeed {
public:
    int Id() const override { return HZ_Water; }
    float MonthlyNeed(const Town& town) const override;
    void DailyEvent(Town* town) override;
};

class HazardHealth : public PopHazard {
public:
    int Id() const override { return HZ_Health; }
    void Evaluate(Town* town) override;
    void DailyEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    float SuppliedToday() const override { return 0.0f; }
    int m_sickness = 100;
};

class HazardMorale : public PopHazard {
public:
    int Id() const override { return HZ_Morale; }
    bool RollAgainstRatio(float centre, int divisor) override;
    int UnrestCounter() const override { return m_reserved; }
    void Evaluate(Town* town) override;
    void DailyEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    float SuppliedToday() const override { return 0.0f; }
    float m_smoothed = 1.0f;
    int m_reserved = 0;
    int m_cooldown = 0;
};

// --- town hazards

class MetaHazard : public Hazard {
public:
    std::string TooltipText(const Town& town) const override;
    explicit MetaHazard(int id = 0) : m_id(id) {}
    int Id() const override { return m_id; }
    // Spreads the amount over the four classes by their demand (weighted by class).
    void AddSupply(Town* town, float amount) override;
    // Evaluates the classes' hazards of its id and takes their weighted mean.
    void Evaluate(Town* town) override;
    void RunEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    int m_id;
};

class HazardSecurity : public Hazard {
public:
    std::string TooltipText(const Town& town) const override;
    int Id() const override { return HZ_Security; }
    float Demand() const override { return m_crimeRisk / 30.0f; }
    void AddSupply(Town* town, float amount) override {
        (void)town;
        m_extraProtection += amount;
    }
    bool RollEvent(float centre, int divisor, float value) override;
    void Evaluate(Town* town) override;
    void DailyEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    float m_crimeRisk = 0.0f;
    float m_protection = 0.0f;
    float m_smoothedProtection = 0.0f;
    float m_riskAccumulator = 0.0f;
    int m_cooldown = 0;
    float m_extraProtection = 0.0f;
};

class HazardRepairs : public Hazard {
public:
    std::string TooltipText(const Town& town) const override;
    int Id() const override { return HZ_Repairs; }
    float Demand() const override { return m_wearDemand; }
    void Evaluate(Town* town) override;
    void DailyEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    float m_repairWork = 0.0f;
    float m_wearRate = 0.0f;
    float m_repairShare = 0.0f;
    float m_wearDemand = 0.0f;
    float m_repairCapacity = 0.0f;
    int m_damagedCount = 0;
};

class HazardEmployment : public Hazard {
public:
    std::string TooltipText(const Town& town) const override;
    int Id() const override { return HZ_Employment; }
    void Evaluate(Town* town) override;
};
// Trade is judged in the event phase, so it only moves while consequences are active.
class HazardTrade : public Hazard {
public:
    int Id() const override { return HZ_Trade; }
    void DailyEvent(Town* town) override;
};

class HazardStorage : public Hazard {
public:
    std::string TooltipText(const Town& town) const override;
    int Id() const override { return HZ_Storage; }
    void Evaluate(Town* town) override;
    void DailyEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    float m_smoothed = 1.0f;
};

class HazardPopularity : public Hazard {
public:
    std::string TooltipText(const Town& town) const override;
    int Id() const override { return HZ_Popularity; }
    void Evaluate(Town* town) override;
    void DailyEvent(Town* town) override;
    void Serialize(SArc& archive) override;
    float m_smoothed = 1.0f;
};

// --- texts and the hazard light (economy/hazard_texts.cpp)

// The level's colour tag, the inline icon, then "<#>".
std::string LevelIconTag(int level, int icon);
// The town's worst hazard: among town hazards 0-13 not at N/A the one of the lowest ratio (the
// lower index on a tie), or Morale when none qualifies. Returns its icon (for Morale the icon of
// its level) and gives its level colour, level and index.
int WorstHazardIcon(const Town& town, uint32_t* colour, int* level, int* index = nullptr);

// Where the hazard view puts the light of each town hazard: five rows bent into arcs (row 0
// Repairs, Storage, Employment, Security, Trade; row 1 Water, Food, Medical, Health; row 2 Goods,
// Luxuries, Recreation, Spiritual; row 3 Morale; row 4 the Popularity bar) inside a view of
// width W and height H at the origin. Width and height are set only for the Popularity bar
// (the other lights take half their icon's size).
struct HazardLightSpot {
    int hazard = 0;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
std::array<HazardLightSpot, 15> HazardLightLayout(float originX, float originY, float W, float H);

// --- factories
std::unique_ptr<Hazard> PopHazardFactory(int id);     // ids 0-8, null otherwise
std::unique_ptr<Hazard> TownHazardFactory(int index); // 0-14, null otherwise
std::unique_ptr<Hazard> HazardFactory(uint32_t encodedId);

// Writes or reads a hazard array record: count, then per entry the encoded id, the object's
// identity record and its fields. Loading replaces every entry.
template <size_t N>
void SerializeHazardArray(SArc& archive, std::array<std::unique_ptr<Hazard>, N>& hazards);
void SerializeHazardArray(SArc& archive, std::unique_ptr<Hazard>* hazards, int count);

// Adds delta to the smoothed morale of all four classes' Morale hazards of the town.
void AddTownMorale(Town* town, float delta);
void AddClassMorale(Town* town, int popClass, float delta);
// Raises the hazards of a town that has never been large to at least FAIR or POOR (by its peak
// residents); the Slaves' hazards get no floor.
void ApplyYoungTownFloor(Town* town);
// Multiplies the smoothed protection of the town's Security hazard.
void ScaleTownProtection(Town* town, float factor);

// Marks the first complete, healthy building housing the class with the illness (1 ill,
// 2 plague) for the days; nothing when none qualifies.
void MarkPlague(Town* town, int popClass, int kind, int days);
// Sends away the people of the class beyond its housing; posts count + text when more than one.
void EvictHomeless(Town* town, int popClass, const std::string& text);
class Unit;
// A raiding party has beaten the town's defence: fires, theft from the owner, loot for the raider.
void RaidTown(Unit* raider, Town* town);
// The day of the 30-day month (0 without a game).
int DayOfMonth();

template <size_t N>
void SerializeHazardArray(SArc& archive, std::array<std::unique_ptr<Hazard>, N>& hazards) {
    SerializeHazardArray(archive, hazards.data(), static_cast<int>(N));
}
