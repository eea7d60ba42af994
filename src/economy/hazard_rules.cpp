// How each hazard judges its town every day: the smoothing of supply against demand for the
// population needs, health and morale, the town-wide lights and the weighted town means.

#include <algorithm>
#include <cmath>

#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "world/game_type.h"
#include "world/player.h"

namespace {

int Head(const Town& town, int popClass) { return static_cast<int>(town.ClassCount(popClass)); }

// Several town hazards use this count to decide whether a town is big enough to be judged, so
// slaves alone do not make it count.
int NonSlaveHead(const Town& town) {
    return Head(town, PopCitizens) + Head(town, PopNobles) + Head(town, PopVisitors);
}

float Share(const Town& town, int popClass) {
    // The floor of 1 prevents a division by zero in an empty town, where the share is then 0.
    const int total = std::max(1, town.PopulationTotal());
    return static_cast<float>(Head(town, popClass)) / static_cast<float>(total);
}

const Hazard* ClassHazard(const Town& town, int popClass, int id) {
    const Population* p = town.GetPopulation(popClass);
    // Null stands for a missing class or hazard; callers read it as a neutral ratio of 1 or leave
    // it out.
    return p ? p->GetHazard(id) : nullptr;
}

bool HumanTown(const Town& town) { return town.Owner == HUMAN_PLAYER; }

float PeakResidents(const Town& town) { return static_cast<float>(town.PeakResidents); }

} // namespace

// --- smoothing hazards

float HazardSmooth::ProjectedSupply() const {
    // The satisfaction is turned back into an amount, then moved towards the real supply by the
    // smoothing rate. With demand 10, satisfaction 0.8, supply 4 and rate 0.1, the result is 8 -
    // 0.4 = 7.6.
    const float e = m_demand * m_satisfaction;
    return e + (m_supply - e) * SmoothingRate();
}

float HazardFood::ProjectedSupply() const {
    const float y = HazardSmooth::ProjectedSupply();
    // Food keeps only 30% of the gap between the smoothed and the real supply, so shortages show
    // sooner. In a case with 7.6 smoothed and 4 real, it gives 5.08.
    return m_supply + 0.3f * (y - m_supply);
}

void HazardSmooth::Evaluate(Town* town) {
    const float demand = town ? DailyDemand(*town) : 0.0f;
    m_demand = demand;
    // This keeps the division below away from zero. A class without demand counts as fully
    // satisfied, so smoothing starts from 1 when demand returns.
    if (!(demand > 0.0001f)) {
        m_level = LevelNA;
        m_satisfaction = 1.0f;
        m_ratio = 1.5f;
        m_supply = 0.0f;
        return;
    }
    // One bad day moves the satisfaction only a little: from 1.0, with half the demand met and a
    // rate of 0.1, it falls to 0.95.
    m_satisfaction += SmoothingRate() * (m_supply / demand - m_satisfaction);
    SetRatio(m_satisfaction, 0.5f);
    // Supply is gathered between two evaluations and must be cleared after use, or old deliveries
    // would count again.
    m_supply = 0.0f;
}

float HazardFood::DailyDemand(const Town& town) const {
    // The weights are indexed by class, so their order must follow the class numbering. Sixty
    // people at weight 1 need 60 * 0.5 / 30 = 1 unit a day, and at weight 2 they need 2.
    static const float w[4] = {1.0f, 1.0f, 2.0f, 1.0f};
    if (m_class < 0 || m_class >= PopClassCount) return 0.0f;
    return static_cast<float>(Head(town, m_class)) * w[m_class] * 0.5f / 30.0f;
}

float HazardGoods::DailyDemand(const Town& town) const {
    // Dividing by 60 equals half a unit per head over 30 days, the same base as food; only the
    // weights differ.
    static const float w[4] = {1.0f, 1.0f, 3.0f, 0.5f};
    if (m_class < 0 || m_class >= PopClassCount) return 0.0f;
    return static_cast<float>(Head(town, m_class)) * w[m_class] / 60.0f;
}

float HazardLuxuries::DailyDemand(const Town& town) const {
    // The spread between classes is widest here: 60 people need 0.5 units a day at weight 0.5 but
    // 4 at weight 4.
    static const float w[4] = {0.5f, 0.5f, 4.0f, 1.0f};
    if (m_class < 0 || m_class >= PopClassCount) return 0.0f;
    return static_cast<float>(Head(town, m_class)) * w[m_class] / 60.0f;
}

float HazardMedical::MonthlyNeed(const Town& town) const {
    // The need follows the peak number of residents, not today's, and is split by today's class
    // shares. With a peak of 2000, risk 1 and a share of 0.5 it is 412, or 1236 for nobles.
    const float p = PeakResidents(town);
    float need = Share(town, m_class) * (town.RiskFactor * 824.0f * p / 2000.0f);
    if (m_class == PopNobles) need *= 3.0f;
    // Small towns are eased in: a peak of 125 halves the need, and from 250 on it applies in full.
    return need * std::min(1.0f, p / 250.0f);
}

float HazardRecreation::MonthlyNeed(const Town& town) const {
    // The power makes the need grow faster than the town: twice the peak gives about 2.4 times the
    // need.
    float need = std::pow(PeakResidents(town) / 1050.0f, 1.25f) * town.RiskFactor * 800.0f *
                 Share(town, m_class);
    if (m_class == PopNobles) need *= 4.0f;
    // The same technology factor works in opposite directions on two needs: 1.2 leaves 0.8 of
    // recreation but raises the spiritual need to 1.2.
    if (HumanTown(town)) need *= 2.0f - TechFactor(TN_Temperance);
    return need;
}

float HazardSpiritual::MonthlyNeed(const Town& town) const {
    // Steeper than recreation: twice the peak gives about 2.8 times the need.
    float need = std::pow(PeakResidents(town) / 1050.0f, 1.5f) * town.RiskFactor * 710.0f *
                 Share(town, m_class);
    if (m_class == PopNobles) need *= 2.0f;
    if (HumanTown(town)) need *= TechFactor(TN_Temperance);
    return need;
}

float HazardWater::MonthlyNeed(const Town& town) const {
    // Water follows the people present, without a peak or a class weight: 1000 heads at risk 1
    // need 232 a month.
    return static_cast<float>(Head(town, m_class)) * town.RiskFactor * 464.0f / 2000.0f;
}

// --- health and morale

void HazardHealth::Evaluate(Town* town) {
    if (!town) return;
    // Medical care and food are read from the class, water from the town. Their ratios are taken
    // as last evaluated, so the order of evaluation decides whether they are today's.
    const Hazard* medical = ClassHazard(*town, m_class, HZ_Medical);
    const Hazard* food = ClassHazard(*town, m_class, HZ_Food);
    const Hazard* water = town->GetHazard(HZ_Water);
    const float m = medical ? medical->Ratio() : 1.0f;
    const float f = food ? food->Ratio() : 1.0f;
    // Water that does not apply counts as plentiful, so it cannot pull health down.
    const float w = (!water || water->Level() == LevelNA) ? 2.0f : water->Ratio();
    // Medical care scales everything, and food and water above 1 bring no bonus. Medical 0.8, food
    // 0.5 and water 1 give 0.8 * 0.55 = 0.44. The minimum in the next step keeps health from
    // exceeding food or water.
    const float h = m * (0.9f * std::min(f, 1.0f) * std::min(w, 1.0f) + 0.1f);
    SetRatio(std::min({h, f, w}), 1.0f);
    if (Head(*town, m_class) <= 1) m_level = LevelNA;
}

void HazardMorale::Evaluate(Town* town) {
    if (m_cooldown > 0) --m_cooldown;
    if (!town) return;
    // Slaves start with two neutral votes that hold their morale down.
    double weight = m_class == PopSlaves ? 2.0 : 0.000000001;
    double sum = 0.0;
    static const int own[7] = {HZ_Food,      HZ_Goods,  HZ_Luxuries, HZ_Recreation,
                               HZ_Spiritual, HZ_Health, HZ_Medical};
    for (int id : own) {
        const Hazard* h = ClassHazard(*town, m_class, id);
        if (!h || h->Level() == LevelNA) continue;
        float r = h->Ratio();
        // Food counts more than other needs, but the cap of 2.1 stops one abundant need from
        // hiding the rest: 1.4 becomes 2.24 and is cut to 2.1.
        if (id == HZ_Food) r *= 1.6f;
        weight += 1.0;
        sum += std::min(r, 2.1f);
    }
    if (m_class != PopSlaves) {
        const Hazard* security = town->GetHazard(HZ_Security);
        if (security && security->Level() != LevelNA) {
            weight += 1.0;
            sum += std::min(security->Ratio(), 2.1f);
        }
    }
    const Hazard* water = town->GetHazard(HZ_Water);
    if (water && water->Level() != LevelNA) {
        weight += 1.0;
        sum += std::min(1.6f * water->Ratio(), 2.1f);
    }
    // Morale moves 3% of the way each time: from 1.0 towards 0.5 it goes to 0.985.
    m_smoothed += (static_cast<float>(sum / weight) - m_smoothed) * 0.03f;
    SetRatio(m_smoothed, 1.0f);
    // Too few people for a verdict, though the smoothed value goes on moving and is current when
    // the class grows.
    if (Head(*town, m_class) < 10) {
        m_level = LevelNA;
        m_ratio = 1.0f;
    }
}

// --- town hazards

void MetaHazard::Evaluate(Town* town) {
    if (!town) return;
    static const float w[4] = {0.25f, 1.0f, 5.0f, 2.0f};
    double W = 0.0, R = 0.0, L = 0.0;
    for (int c = 0; c < PopClassCount; ++c) {
        Population* pop = town->GetPopulation(c);
        Hazard* h = pop ? pop->GetHazard(m_id) : nullptr;
        if (!h) continue;
        // Each class hazard is evaluated here first, even for an empty class, so its own state
        // stays up to date.
        h->Evaluate(town);
        const int n = Head(*town, c);
        // A class to whom the need does not apply (N/A) has no say in the town's light.
        if (n < 1 || h->Level() == LevelNA) continue;
        // Both headcount and class weight count. 100 people at weight 0.25 and ratio 0.4, with 50
        // at weight 1 and ratio 1.0, give (10 + 50) / 75 = 0.8.
        const double wn = static_cast<double>(w[c]) * n;
        W += wn;
        R += wn * h->Ratio();
        // The added half turns the later cut to a whole number into rounding: a mean level of 2.6
        // becomes 3.1 and ends as 3.
        L += wn * (h->Level() + 0.5);
    }
    if (W <= 0.0) {
        m_ratio = 1.0f;
        m_level = LevelNA;
        return;
    }
    m_ratio = static_cast<float>(R / W);
    m_level = std::clamp(static_cast<int>(L / W), 0, static_cast<int>(LevelGreat));
}

void MetaHazard::AddSupply(Town* town, float amount) {
    if (!town) return;
    static const float u[4] = {0.5f, 1.0f, 2.0f, 1.5f};
    Hazard* hz[4] = {};
    float T = 0.0f;
    for (int c = 0; c < PopClassCount; ++c) {
        Population* pop = town->GetPopulation(c);
        hz[c] = pop ? pop->GetHazard(m_id) : nullptr;
        // Supply is split by demand times class weight. Demands of 10 at weight 0.5 and 5 at
        // weight 2 count as 5 and 10, so 30 units are split into 10 and 20.
        if (hz[c]) T += hz[c]->Demand() * u[c];
    }
    // With no demand in any class there is nothing to divide by, and the amount is dropped.
    if (!(T > 0.0f)) return;
    for (int c = 0; c < PopClassCount; ++c)
        if (hz[c]) hz[c]->AddSupply(town, amount * (hz[c]->Demand() * u[c] / T));
}

void HazardSecurity::Evaluate(Town* town) {
    if (m_cooldown > 0) --m_cooldown;
    if (!town) return;
    const float D = town->RiskFactor;
    const int N = NonSlaveHead(*town);
    float risk = 0.0f;
    if (N > 0) {
        const float S = static_cast<float>(Head(*town, PopSlaves));
        // Squaring makes the risk from slaves climb steeply with their share: a quarter of the
        // town gives about 0.22, a half about 0.89.
        const float s = S / (S + static_cast<float>(N)) * 1.89f;
        const float h = s * s;
        const Hazard* sm = ClassHazard(*town, PopSlaves, HZ_Morale);
        const Hazard* cm = ClassHazard(*town, PopCitizens, HZ_Morale);
        // Unrest is full at a morale ratio of 1 or less and gone at 2. A missing morale hazard
        // counts as full unrest.
        const float a = std::clamp(2.0f - (sm ? sm->Ratio() : 1.0f), 0.0f, 1.0f);
        const float b = std::clamp(2.0f - (cm ? cm->Ratio() : 1.0f), 0.0f, 1.0f);
        risk = (S * a * h + static_cast<float>(N) * b) * D * 1264.0f / 2250.0f;
    }
    risk += D * 2517.0f * town->BuildingValue / 1000000.0f;
    float g = town->TotalOutputFactor(BT_DrugDen);
    if (HumanTown(*town)) g /= TechFactor(TN_Underworld);
    const float c = town->TotalOutputFactor(8); // casinos
    // A unit of casino output adds 50 to the risk, a unit of drug den output 100 before the
    // technology factor.
    risk += (c + 2.0f * g) * 50.0f;
    m_crimeRisk = risk;

    float service = town->Economy ? town->Economy->Service(IT_Security) * 30.0f : 0.0f;
    if (HumanTown(*town)) service *= TechFactor(TN_NightWatch);
    m_protection = m_extraProtection * 30.0f + service;
    // Protection rises at once but fades slowly: a drop from 200 to 100 first gives 198.5, so a
    // short gap in service hardly shows.
    if (m_smoothedProtection < m_protection)
        m_smoothedProtection = m_protection;
    else
        m_smoothedProtection += (m_protection - m_smoothedProtection) * 0.015f;
    SetRatio(m_smoothedProtection, risk);
    // Under this risk the ratio is set to 1, which also makes DailyEvent clear the accumulated
    // risk.
    if (risk < 10.0f) {
        m_level = LevelNA;
        m_ratio = 1.0f;
    }
    // Extra protection holds for one evaluation only and has to be granted again before the next.
    m_extraProtection = 0.0f;
}

void HazardRepairs::Evaluate(Town* town) {
    if (!town) return;
    float A = town->Economy ? town->Economy->Service(IT_Repairs) * 30.0f : 0.0f;
    if (HumanTown(*town)) A /= TechFactor(TN_Masonry);
    const float V = town->BuildingValue;
    // DailyEvent multiplies this daily rate by each building's cost. At risk 1 it is about 0.0049,
    // or 14.6% of the value in 30 days.
    m_wearRate = town->RiskFactor * 100.0f * 1460.0f / (1000000.0f * 30.0f);
    m_wearDemand = m_wearRate * V;
    m_repairCapacity = A * 100.0f / 30.0f;
    m_repairShare = V > 0.0f ? m_repairCapacity / V : 0.0f;
    SetRatio(m_repairCapacity, m_wearDemand);
    // The count comes from the last DailyEvent. While a building is out of use, the level cannot
    // rise above Poor, however large the capacity.
    if (m_damagedCount != 0 && m_level > LevelPoor) m_level = LevelPoor;
    if (town->Level > TownLevelCamp && town->CountBuildingsOfType(BT_BuildingYard) == 0) {
        m_level = LevelAwful;
        m_ratio = 0.01f;
    }
}

void HazardEmployment::Evaluate(Town* town) {
    if (!town) return;
    const float J = town->TotalJobs;
    const float F = static_cast<float>(town->TotalWorkers);
    const float Wk = static_cast<float>(Head(*town, PopSlaves) + Head(*town, PopCitizens));
    const Population* s = town->GetPopulation(PopSlaves);
    const Population* c = town->GetPopulation(PopCitizens);
    const float H = (s ? s->housing : 0.0f) + (c ? c->housing : 0.0f);
    // With no jobs there is nothing to judge, and the division by the job count further down is
    // kept from zero.
    if (J < 1.0f) {
        SetLevel(LevelNA);
        return;
    }
    int level;
    // The order of tests matters, as each assumes the ones before failed. For 100 jobs with 80
    // filled, 120 workers give Good; 70 workers with housing for 110 give Fair; with housing for
    // 90, 60 workers give Poor and 40 give Awful.
    if (J - F <= 0.0f)
        level = LevelGreat;
    else if (J <= Wk)
        level = LevelGood;
    else if (H >= J)
        level = LevelFair;
    else if (Wk / J >= 0.5f)
        level = LevelPoor;
    else
        level = LevelAwful;
    const int flags = (s ? s->attractionFlags : 0) | (c ? c->attractionFlags : 0);
    // A flag on either class caps the level at Poor but leaves Awful as it is.
    if (flags != 0 && level >= LevelPoor) level = LevelPoor;
    SetLevel(level);
}

void HazardTrade::DailyEvent(Town* town) {
    if (!town) return;
    const Hazard* food = town->GetHazard(HZ_Food);
    const Hazard* goods = town->GetHazard(HZ_Goods);
    // Trade is only as good as the weaker of food and goods; a missing hazard counts as 1.
    const float m = std::min(food ? food->Ratio() : 1.0f, goods ? goods->Ratio() : 1.0f);
    SetRatio(m, 0.8f);
    if (NonSlaveHead(*town) < 10) m_level = LevelNA;
    // Placed last so that a missing trade post overrides even the N/A of a small town.
    if (town->CountBuildingsOfType(BT_TradePost) == 0) {
        m_level = LevelAwful;
        m_ratio = 0.01f;
    }
}

void HazardStorage::Evaluate(Town* town) {
    if (!town) return;
    const MarketTown& m = *town->Market;
    // The measure is the free part of the store, and no capacity counts as full. Smoothing by 5%
    // keeps one large delivery from changing the level at once.
    const float f =
        m.StorageCapacity > 0.0f ? (m.StorageCapacity - m.StorageUsed) / m.StorageCapacity : 0.0f;
    m_smoothed += (f - m_smoothed) * 0.05f;
    SetRatio(m_smoothed, 0.125f);
    const TownGood& food = m.goods[GoodFood];
    // Low food reserves cap the level at Poor even when there is plenty of room.
    if (food.Reserve < food.TargetReserve) {
        m_level = std::min(m_level, static_cast<int>(LevelPoor));
        m_ratio = std::min(m_ratio, 0.41f);
    }
    // Full stores alone cannot push the level below Poor; Awful is left for a town above a camp
    // without a warehouse.
    if (m_level < LevelPoor) {
        m_level = LevelPoor;
        m_ratio = 0.41f;
    }
    if (town->Level > TownLevelCamp && town->CountBuildingsOfType(BT_Warehouse) == 0) {
        m_level = LevelAwful;
        m_ratio = 0.01f;
    }
    if (town->Level == TownLevelCamp && m.StorageUsed < 25.0f) m_level = LevelNA;
}

void HazardPopularity::Evaluate(Town* town) {
    if (!town) return;
    const Hazard* morale = town->GetHazard(HZ_Morale);
    const float m = morale ? morale->Ratio() : 1.0f;
    const Player* owner = town->GetOwner();
    const float c = owner ? std::clamp(owner->population / 2000.0f, 0.0f, 1.0f) : 0.0f;
    // A small owner's popularity is drawn towards 0.5. A morale ratio of 1.5 gives a target of 1.0
    // with almost no population, but the full 1.5 from 2000 people on.
    const float t = (0.5f * c + 0.5f) * (m - 0.5f) + 0.5f;
    m_smoothed += (t - m_smoothed) * 0.01f;
    SetRatio(m_smoothed, 1.0f);
    if (NonSlaveHead(*town) < 10) m_level = LevelNA;
}
