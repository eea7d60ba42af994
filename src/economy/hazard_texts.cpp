// What the player reads about hazards: the tooltips of the hazard lights, the worst hazard of a
// town for the world map, and where the hazard view places its lights.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/population.h"
#include "economy/town.h"
#include "render/icon_type.h"

namespace {

// A null hazard reads as LevelNA, so the callers below need no null test of their own.
int LevelOf(const Hazard* h) { return h ? h->Level() : LevelNA; }

// A class the town lacks and a class without this hazard both come out as LevelNA.
int ClassHazardLevel(const Town& town, int popClass, int id) {
    const Population* p = town.GetPopulation(popClass);
    return LevelOf(p ? p->GetHazard(id) : nullptr);
}

float HeadCount(const Town& town, int popClass) {
    const Population* p = town.GetPopulation(popClass);
    return p ? p->count : 0.0f;
}

float HousingOf(const Town& town, int popClass) {
    const Population* p = town.GetPopulation(popClass);
    return p ? p->housing : 0.0f;
}

// The level word and colour, then the advice to build a type the town lacks once it is a Town.
std::string BuildAdvice(int level, const Town& town, int type, const char* advice) {
    // The colour tag follows the word, so the word stays outside the coloured span, which runs
    // over the advice to the closing tag.
    std::string t = std::string(LevelWord(level)) + LevelColourTag(level) + "\n";
    // One building of the type is enough to silence the advice, whatever the level still says.
    if (town.Level > TownLevelCamp && town.CountBuildingsOfType(type) == 0) t += advice;
    return t + "<#>";
}

} // namespace

std::string LevelIconTag(int level, int icon) {
    return std::string(LevelColourTag(level)) + IconTag(icon) + "<#>";
}

// Builds one line per population class from that class's own hazard; m_level supplies just the
// heading.
std::string MetaHazard::TooltipText(const Town& town) const {
    std::string t = LevelWord(m_level);
    for (int c = PopSlaves; c <= PopVisitors; ++c) {
        // A fraction of a person, such as a count of 0.6, gets no line.
        if (HeadCount(town, c) < 1.0f) continue;
        const int level = ClassHazardLevel(town, c, m_id);
        // Morale has an icon per level; other hazards keep one icon and show the level by its
        // colour.
        const int icon = m_id == HZ_Morale ? LevelIconId(level) : HazardIconId(m_id);
        t += "\r\n" + LevelIconTag(level, icon) + " " + PopClassNames[c] + "\t";
        if (m_id == HZ_Health) {
            // Water is read from the town and so repeats on each class's line, while food and
            // medical are the class's own levels.
            t += LevelIconTag(LevelOf(town.GetHazard(HZ_Water)), HazardIconId(HZ_Water)) + " " +
                 LevelIconTag(ClassHazardLevel(town, c, HZ_Food), HazardIconId(HZ_Food)) + " " +
                 LevelIconTag(ClassHazardLevel(town, c, HZ_Medical), HazardIconId(HZ_Medical));
        }
    }
    return t;
}

std::string HazardRepairs::TooltipText(const Town& town) const {
    return BuildAdvice(m_level, town, BT_BuildingYard, "Build a Builders' Yard");
}

std::string HazardStorage::TooltipText(const Town& town) const {
    return BuildAdvice(m_level, town, BT_Warehouse, "Build a Warehouse");
}

std::string HazardPopularity::TooltipText(const Town& /*town*/) const {
    // The cast drops the fraction before the clamp: a ratio of 0.756 shows 75 and one of 2.5 shows
    // 200.
    const int percent = std::clamp(static_cast<int>(m_ratio * 100.0f), 0, 200);
    return std::string(LevelColourTag(m_level)) + std::to_string(percent) + "<#>";
}

std::string HazardSecurity::TooltipText(const Town& /*town*/) const {
    const int risk = std::min(static_cast<int>(m_riskAccumulator), 1000);
    return std::string(LevelWord(m_level)) + LevelColourTag(m_level) + "\n\r" +
           IconTag(ICON_SHIELD) + " Risk:  " + std::to_string(risk) + "\b<#>";
}

std::string HazardEmployment::TooltipText(const Town& town) const {
    std::string t = std::string(LevelWord(m_level)) + LevelColourTag(m_level);
    const Population* citizens = town.GetPopulation(PopCitizens);
    const Population* slaves = town.GetPopulation(PopSlaves);
    if (citizens && citizens->attractionFlags != 0)
        t += "\n\rCan't Attract new Citizens: Need Higher Morale!";
    if (slaves && slaves->attractionFlags != 0)
        t += "\n\rCan't employ more Slaves: Need more Citizens!";
    // Housing is tested first and hides the worker line: with 120 jobs, 100 places and 80 workers,
    // just the housing line appears.
    if (town.TotalJobs > HousingOf(town, PopSlaves) + HousingOf(town, PopCitizens))
        t += "\n\r" + IconTag(ICON_HOUSING) + "Need more Worker Housing.";
    else if (town.TotalJobs > HeadCount(town, PopSlaves) + HeadCount(town, PopCitizens))
        t += "\n\r" + IconTag(ICON_EMPLOYMENT) + "Needs more Workers.";
    return t + "<#>";
}

// Picks the hazard with the lowest ratio among those before HZ_Popularity. The three output
// pointers may be null; index receives the hazard id, while the return value is an icon id.
int WorstHazardIcon(const Town& town, uint32_t* colour, int* level, int* index) {
    int worst = -1;
    float worstRatio = 0.0f;
    for (int i = 0; i < HZ_Popularity; ++i) {
        const Hazard* h = town.GetHazard(i);
        if (!h || h->Level() == LevelNA) continue;
        // The strict comparison leaves a tie with the lower hazard id.
        if (worst < 0 || h->Ratio() < worstRatio) {
            worst = i;
            worstRatio = h->Ratio();
        }
    }
    if (worst < 0) worst = HZ_Morale;
    // Looked up again because the morale fallback may name a hazard the town does not have, which
    // then gives LevelNA.
    const int lv = LevelOf(town.GetHazard(worst));
    if (colour) *colour = LevelColour(lv);
    if (level) *level = lv;
    if (index) *index = worst;
    return worst == HZ_Morale ? LevelIconId(lv) : HazardIconId(worst);
}

std::array<HazardLightSpot, 15> HazardLightLayout(float ox, float oy, float W, float H) {
    // The rows hold 5 + 4 + 4 + 1 + 1 = 15 hazards, exactly the size of spots; an added entry
    // needs a larger array, since the fill below has no bounds check.
    static const std::vector<std::vector<int>> rows = {
        {HZ_Repairs, HZ_Storage, HZ_Employment, HZ_Security, HZ_Trade},
        {HZ_Water, HZ_Food, HZ_Medical, HZ_Health},
        {HZ_Goods, HZ_Luxuries, HZ_Recreation, HZ_Spiritual},
        {HZ_Morale},
        {HZ_Popularity},
    };
    std::array<HazardLightSpot, 15> spots{};
    size_t n = 0;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& row = rows[size_t(i)];
        const int k = static_cast<int>(row.size());
        // Five lights are squeezed to 85 % spacing: with W = 500 they stand 85 apart, and four
        // stand 100 apart.
        const float u = W / 5.0f * (k == 5 ? 0.85f : 1.0f);
        for (int j = 0; j < k; ++j) {
            HazardLightSpot s;
            s.hazard = row[size_t(j)];
            // Centres a row of k slots of width u on the middle of W. With W = 500 and four
            // lights, x runs from ox + 50 to ox + 350.
            s.x = ox + W / 2.0f + (static_cast<float>(j) - static_cast<float>(k) / 2.0f) * u;
            s.y = oy + static_cast<float>(i) * H / 4.0f;
            if (i <= 2 && k > 1) {
                // The angle runs from -45 to 45 degrees across the row, and k > 1 keeps the
                // division valid. The cosine term is 0 in the middle and about -0.29 at the ends,
                // so the end lights gain y: about 11.7 for H = 200, or half that in the second
                // row.
                const float g = (static_cast<float>(j) / static_cast<float>(k - 1) - 0.5f) *
                                std::numbers::pi_v<float> / 2.0f;
                s.y -= (std::cos(g) - 1.0f) * H / (i == 1 ? 10.0f : 5.0f);
            }
            if (s.hazard == HZ_Morale) s.y -= 2.0f;
            if (s.hazard == HZ_Popularity) {
                // Popularity takes a fixed x and its own size in place of the centred position; y
                // still comes from its row.
                s.x = 21.0f;
                s.w = 148.0f;
                s.h = 14.0f;
            }
            spots[n++] = s;
        }
    }
    return spots;
}
