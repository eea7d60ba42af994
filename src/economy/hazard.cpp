/*
 * Grades supply against demand into hazard levels, rolls for random events, and saves and rebuilds
 * the hazard objects. SetRatio derives the level from a ratio, and SetLevel goes the other way
 * through the HazardLevels table. RunEvent picks the message icon and then calls the concrete
 * class's DailyEvent; a MetaHazard also passes the run on to the population classes' hazards of
 * its id. On load, SerializeHazardArray reads an encoded id, has HazardFactory build the matching
 * class and lets that object read its own fields, so EncodedId and the factories must agree.
 */
#include "economy/hazard.h"

#include <cmath>

#include "core/random.h"
#include "core/sarc.h"
#include "economy/population.h"
#include "economy/town.h"
#include "render/icon_type.h"
#include "ui/message_stream.h"

// Indexed by level, with N/A last. The ratios of levels 1 to 4 repeat the thresholds in
// LevelOfRatio, so change both together; otherwise SetLevel would store a ratio that grades to
// another level.
const HazardLevelInfo HazardLevels[6] = {
    {"<#f10>AWFUL<#>", "<#f10>", 0xFFFE1201u, 0.4f}, {"<#E60>POOR<#>", "<#E60>", 0xFFEF650Cu, 0.7f},
    {"<#DC1>FAIR<#>", "<#DC1>", 0xFFDEC319u, 1.0f},  {"<#AD1>GOOD<#>", "<#AD1>", 0xFFA0D711u, 1.5f},
    {"<#2F0>GREAT<#>", "<#2F0>", 0xFF2BFE01u, 2.0f}, {"<#666>N/A<#>", "<#666>", 0xFF666666u, 0.0f},
};

static const char* const HazardNames[16] = {"Food",      "Goods",    "Luxuries",   "Recreation",
                                            "Spiritual", "Medical",  "Water",      "Health",
                                            "Morale",    "Security", "Repairs",    "Employment",
                                            "Trade",     "Storage",  "Popularity", "Slavery"};

const char* HazardName(int id) { return (id >= 0 && id < 16) ? HazardNames[id] : ""; }

int HazardIconId(int id) {
    static const int icons[14] = {ICON_FOOD,    ICON_GOODS,    ICON_GEM,     ICON_ENTERTAINMENT,
                                  ICON_FLAME,   ICON_MEDICINE, ICON_WATER,   ICON_WELLBEING,
                                  ICON_SHACKLE, ICON_SHIELD,   ICON_REPAIRS, ICON_EMPLOYMENT,
                                  ICON_COINS,   ICON_STORAGE};
    // Popularity and Slavery have no entry and share the fallback icon with Morale.
    return (id >= 0 && id < 14) ? icons[id] : ICON_SHACKLE;
}

// Adding the level relies on the icon ids running consecutively from AWFUL to GREAT; N/A lies
// outside that run and borrows the FAIR icon.
int LevelIconId(int level) { return level == LevelNA ? ICON_LEVEL_FAIR : ICON_LEVEL_AWFUL + level; }

uint32_t LevelColour(int level) {
    return (level >= 0 && level <= 5) ? HazardLevels[level].argb : HazardLevels[LevelNA].argb;
}
const char* LevelWord(int level) {
    return (level >= 0 && level <= 5) ? HazardLevels[level].word : "";
}
const char* LevelColourTag(int level) {
    return (level >= 0 && level <= 5) ? HazardLevels[level].colourTag : "";
}

bool HazardChanceRoll(float centre, int divisor, float value, int& cooldown) {
    // The cooldown is only tested and started here; counting it down is left to its owner.
    if (cooldown != 0) return false;
    const float d = 6.0f * (value - centre);
    // The negated comparison also rejects a value that is not a number. A distance of 2 in d means
    // a third in the ratio.
    if (!(std::fabs(d) < 2.0f)) return false;
    const float r = static_cast<float>(GameRand()) / static_cast<float>(GAME_RAND_MAX);
    if (divisor <= 0) divisor = 1;
    // With centre 0.5, value 0.6 and divisor 10, d is 0.6 and e^(-0.36) is about 0.70, so the roll
    // succeeds about 7 times in 100.
    if (!(r < std::exp(-d * d) / static_cast<float>(divisor))) return false;
    cooldown = HazardCooldownDays;
    return true;
}

// --- Hazard

int Hazard::LevelOfRatio(float ratio) {
    // Tested from the top down, so the first threshold reached decides: 1.2 fails 2.0 and 1.5 and
    // becomes FAIR.
    if (ratio >= 2.0f) return LevelGreat;
    if (ratio >= 1.5f) return LevelGood;
    if (ratio >= 1.0f) return LevelFair;
    if (ratio >= 0.7f) return LevelPoor;
    return LevelAwful; // also a ratio that is not a number
}

void Hazard::SetRatio(float supply, float demand) {
    if (demand > 0.0f) {
        m_ratio = supply / demand;
        m_level = LevelOfRatio(m_ratio);
    } else {
        // Without demand there is nothing to judge. The ratio of 0 here does not mean AWFUL, so
        // readers of the ratio must check the level for N/A first.
        m_level = LevelNA;
        m_ratio = 0.0f;
    }
}

void Hazard::SetLevel(int level) {
    m_level = level;
    m_ratio = (level >= 0 && level <= 4) ? HazardLevels[level].ratio : 0.0f;
}

void Hazard::ApplyFloor(int level, float ratio) {
    // Ratio and level are raised separately and may stop matching: a floor of FAIR with 0.4 turns
    // AWFUL at 0.2 into FAIR at 0.4, a ratio LevelOfRatio would call AWFUL. N/A is the highest
    // level number, so it stays N/A while its ratio can still rise.
    if (m_ratio < ratio) m_ratio = ratio;
    if (m_level < level) m_level = level;
}

std::string Hazard::TooltipText(const Town& /*town*/) const { return LevelWord(m_level); }

static int TownMoraleIcon(const Town* town) {
    const Hazard* morale = town ? town->GetHazard(HZ_Morale) : nullptr;
    return LevelIconId(morale ? morale->Level() : LevelNA);
}

void Hazard::RunEvent(Town* town) {
    // The icon has to be set before DailyEvent so that it is in place while the event runs. Morale
    // and Popularity show the town's morale level instead of a fixed icon.
    const int id = Id();
    MessageIcon =
        (id == HZ_Morale || id == HZ_Popularity) ? TownMoraleIcon(town) : HazardIconId(id);
    DailyEvent(town);
}

void Hazard::Serialize(SArc& a) {
    // The same calls save and load, so their order is the file layout. Derived classes call their
    // base first and then add their own fields; reordering or inserting a field breaks existing
    // saves.
    a.Serialize4(&m_level);
    a.Serialize4(&m_ratio);
}

void PopHazard::Serialize(SArc& a) {
    Hazard::Serialize(a);
    a.Serialize4(&m_class);
}

// Amounts add up, so several deliveries can count towards one supply figure.
void HazardSmooth::AddSupply(Town* /*town*/, float amount) { m_supply += amount; }

void HazardSmooth::Serialize(SArc& a) {
    PopHazard::Serialize(a);
    a.Serialize4(&m_satisfaction);
    a.Serialize4(&m_demand);
    a.Serialize4(&m_supply);
}

void HazardHealth::Serialize(SArc& a) {
    PopHazard::Serialize(a);
    a.Serialize4(&m_sickness);
}

bool HazardMorale::RollAgainstRatio(float centre, int divisor) {
    // Uses this hazard's own ratio and cooldown, so an event in one population class does not
    // block the others.
    return HazardChanceRoll(centre, divisor, m_ratio, m_cooldown);
}

void HazardMorale::Serialize(SArc& a) {
    PopHazard::Serialize(a);
    a.Serialize4(&m_smoothed);
    a.Serialize4(&m_reserved);
    a.Serialize4(&m_cooldown);
}

void MetaHazard::RunEvent(Town* town) {
    // The town-wide event comes first, then those of the classes. Each class hazard's RunEvent
    // sets the message icon again for itself.
    Hazard::RunEvent(town);
    if (!town) return;
    for (int c = 0; c < PopClassCount; ++c) {
        Population* pop = town->GetPopulation(c);
        if (Hazard* h = pop ? pop->GetHazard(m_id) : nullptr) h->RunEvent(town);
    }
}

void MetaHazard::Serialize(SArc& a) {
    Hazard::Serialize(a);
    a.Serialize4(&m_id);
}

bool HazardSecurity::RollEvent(float centre, int divisor, float value) {
    // Unlike the morale roll, the value compared with the centre comes from the caller and not
    // from the stored ratio.
    return HazardChanceRoll(centre, divisor, value, m_cooldown);
}

void HazardSecurity::Serialize(SArc& a) {
    Hazard::Serialize(a);
    a.Serialize4(&m_crimeRisk);
    a.Serialize4(&m_protection);
    a.Serialize4(&m_smoothedProtection);
    a.Serialize4(&m_riskAccumulator);
    a.Serialize4(&m_cooldown);
    a.Serialize4(&m_extraProtection);
}

void HazardRepairs::Serialize(SArc& a) {
    Hazard::Serialize(a);
    a.Serialize4(&m_repairWork);
    a.Serialize4(&m_wearRate);
    a.Serialize4(&m_repairShare);
    a.Serialize4(&m_wearDemand);
    a.Serialize4(&m_repairCapacity);
    a.Serialize4(&m_damagedCount);
}

void HazardStorage::Serialize(SArc& a) {
    Hazard::Serialize(a);
    a.Serialize4(&m_smoothed);
}

void HazardPopularity::Serialize(SArc& a) {
    Hazard::Serialize(a);
    a.Serialize4(&m_smoothed);
}

// --- factories

std::unique_ptr<Hazard> PopHazardFactory(int id) {
    switch (id) {
        case HZ_Food: return std::make_unique<HazardFood>();
        case HZ_Goods: return std::make_unique<HazardGoods>();
        case HZ_Luxuries: return std::make_unique<HazardLuxuries>();
        case HZ_Recreation: return std::make_unique<HazardRecreation>();
        case HZ_Spiritual: return std::make_unique<HazardSpiritual>();
        case HZ_Medical: return std::make_unique<HazardMedical>();
        case HZ_Water: return std::make_unique<HazardWater>();
        case HZ_Health: return std::make_unique<HazardHealth>();
        case HZ_Morale: return std::make_unique<HazardMorale>();
        default: return nullptr;
    }
}

std::unique_ptr<Hazard> TownHazardFactory(int index) {
    // Ids 0 to 8 exist both per class and per town; the town's side is one shared class that
    // remembers which id it stands for.
    if (index >= 0 && index <= 8) return std::make_unique<MetaHazard>(index);
    switch (index) {
        case HZ_Security: return std::make_unique<HazardSecurity>();
        case HZ_Repairs: return std::make_unique<HazardRepairs>();
        case HZ_Employment: return std::make_unique<HazardEmployment>();
        case HZ_Trade: return std::make_unique<HazardTrade>();
        case HZ_Storage: return std::make_unique<HazardStorage>();
        case HZ_Popularity: return std::make_unique<HazardPopularity>();
        default: return nullptr;
    }
}

std::unique_ptr<Hazard> HazardFactory(uint32_t encodedId) {
    // The top four bits choose the family and the rest the id: 0xE0000003 builds a class's
    // Recreation hazard, 0xF0000003 the town's MetaHazard for Recreation. An id with other top
    // bits gives null.
    const uint32_t top = encodedId & 0xF0000000u;
    const int low = static_cast<int>(encodedId & 0x0FFFFFFFu);
    if (top == HazardTownBits) return TownHazardFactory(low);
    if (top == HazardPopBits) return PopHazardFactory(low);
    return nullptr;
}

void SerializeHazardArray(SArc& a, std::unique_ptr<Hazard>* hazards, int count) {
    a.WriteInt(count);
    if (a.IsLoading()) {
        // All slots are emptied first, so a load that stops early leaves null entries behind and
        // no hazards of the previous state.
        for (int i = 0; i < count; ++i) hazards[i].reset();
    }
    for (int i = 0; i < count; ++i) {
        // 0 marks an empty slot. It cannot clash with a real hazard, whose encoded id has its
        // family bits set. When loading, the 0 is only a placeholder for the value read next.
        uint32_t id = (!a.IsLoading() && hazards[i]) ? hazards[i]->EncodedId() : 0u;
        a.Serialize4(&id);
        if (a.IsLoading()) {
            if (id == 0) continue;
            hazards[i] = HazardFactory(id);
            if (!hazards[i]) {
                // An id no class answers leaves the rest of the record unreadable.
                a.SetError("unknown hazard id in a hazard array");
                return;
            }
        }
        if (!hazards[i]) continue;
        a.SerializeSelf(hazards[i].get());
        hazards[i]->Serialize(a);
    }
}

// --- town-wide helpers

void AddClassMorale(Town* town, int popClass, float delta) {
    Population* pop = town ? town->GetPopulation(popClass) : nullptr;
    // A dynamic_cast of null gives null, so a missing town, population or hazard makes this do
    // nothing. Only the smoothed value moves; level and ratio stay as they are until they are next
    // set.
    if (auto* m = dynamic_cast<HazardMorale*>(pop ? pop->GetHazard(HZ_Morale) : nullptr))
        m->m_smoothed += delta;
}

void AddTownMorale(Town* town, float delta) {
    for (int c = 0; c < PopClassCount; ++c) AddClassMorale(town, c, delta);
}

void ScaleTownProtection(Town* town, float factor) {
    // A factor of 0.5 halves the smoothed protection; the hazard's other fields keep their values.
    if (auto* s = dynamic_cast<HazardSecurity*>(town ? town->GetHazard(HZ_Security) : nullptr))
        s->m_smoothedProtection *= factor;
}

void ApplyYoungTownFloor(Town* town) {
    if (!town) return;
    const int peak = town->PeakResidents;
    for (int j = 0; j < TownHazardCount; ++j) {
        // The limits rise by 5 residents per hazard index, so as a town grows, lower indices lose
        // their floor first. At a peak of 60, Food (limits 50, 100, 200) gets FAIR with 0.4, while
        // Recreation (65, 115, 215) still gets FAIR with 0.7.
        int b = 5 * j;
        // Repairs to Storage get much lower limits. Repairs ends at 50 - 150 = -100, so a peak of
        // 0 or more can give it at most POOR, and only below 100.
        if (j >= HZ_Repairs && j <= HZ_Storage) b -= 150;
        int level;
        float ratio;
        if (peak < b + 50) {
            level = LevelFair;
            ratio = 0.7f;
        } else if (peak < b + 100) {
            level = LevelFair;
            ratio = 0.4f;
        } else if (peak < b + 200) {
            level = LevelPoor;
            ratio = 0.4f;
        } else
            continue;
        if (Hazard* h = town->GetHazard(j)) h->ApplyFloor(level, ratio);
        // Populations own only the first nine hazards, so the later ones have a town-wide floor
        // alone.
        if (j < PopHazardCount) {
            for (int c = PopCitizens; c <= PopVisitors; ++c) {
                Population* pop = town->GetPopulation(c);
                if (Hazard* h = pop ? pop->GetHazard(j) : nullptr) h->ApplyFloor(level, ratio);
            }
        }
    }
}
