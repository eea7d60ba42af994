/*
 * Ties a town's parts together: it counts over buildings and population classes, derives demands
 * from those counts, and reads or writes the town's save record. Market, Economy and Events are
 * created with the town and used without null checks, while populations and hazards are reached
 * through getters that can return null. Saving and loading run through the same statements, so
 * their order is the record's layout. After a load, SerializeReferences has to follow, because the
 * number of guards lent is counted from linked units and not saved.
 */
#include "economy/town.h"

#include <algorithm>
#include <cmath>

#include "core/sarc.h"
#include "core/saturate.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/site_ground.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "render/icon_type.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"

// Must stay in ascending order, because MilestoneIndex takes the last entry that fits.
const int PopulationMilestones[6] = {50, 100, 250, 500, 1000, 2000};
const char* const PopClassNames[4] = {"Slaves", "Citizens", "Nobles", "Visitors"};

// Build keys share one number line: plain building types lie below BuildKeyResource, while
// resource and industry goods each have a block of GoodCount keys. BuildKeyResource + 3 gives good
// 3, and a key outside the block gives -1.
int BuildKeyResourceGood(int key) {
    return (key >= BuildKeyResource && key < BuildKeyResource + GoodCount) ? key - BuildKeyResource
                                                                           : -1;
}

int BuildKeyIndustryGood(int key) {
    return (key >= BuildKeyIndustry && key < BuildKeyIndustry + GoodCount) ? key - BuildKeyIndustry
                                                                           : -1;
}

// Reduces a key of any of the three kinds to a building type, so callers need not know which kind
// they hold. A plain key counts only if the type table has a row for it.
int BuildKeyType(int key) {
    if (key >= 0 && key < BuildKeyResource) return GetBuildingType(key) ? key : -1;
    if (const int g = BuildKeyResourceGood(key); g >= 0) return ResourceBuildingForGood(g);
    if (const int g = BuildKeyIndustryGood(key); g >= 0) return IndustryBuildingForGood(g);
    return -1;
}

// Grows with the square of the next level: 5000 at level 0, 20000 at level 1, 45000 at level 2.
int TownLevelCost(int level) { return (level + 1) * (level + 1) * 5000; }

int HousingClassOfType(int type) {
    switch (type) {
        case BT_Tent:
        case BT_House:
        case BT_Apartment: return PopCitizens;
        case BT_Mansion: return PopNobles;
        case 5: return PopVisitors;
        case BT_SlaveQuarters: return PopSlaves;
        default: return -1;
    }
}

// A count of 260 passes 50, 100 and 250 and gives index 2; below 50 the result is -1.
int MilestoneIndex(int count) {
    int index = -1;
    for (int i = 0; i < 6; ++i)
        if (PopulationMilestones[i] <= count) index = i;
    return index;
}

// --- construction and destruction

Town::Town()
    : Market(std::make_unique<MarketTown>(this)),
      Economy(std::make_unique<TownEconomy>(this)),
      Events(std::make_unique<TownEventList>()) {
    Market->SetStock(0, 50.0f);
    Market->SetStock(2, 12.0f);
    Market->SetStock(3, 12.0f);
    Market->SetStock(4, 12.0f);
    // Slot number and class number are the same, which GetPopulation relies on.
    for (int c = 0; c < PopClassCount; ++c)
        Populations[static_cast<size_t>(c)] = PopulationFactory(c);
    for (int i = 0; i < TownHazardCount; ++i)
        Hazards[static_cast<size_t>(i)] = TownHazardFactory(i);
}

Town::~Town() { DeleteBuildings(); }

void Town::DeleteBuildings() {
    // Both may point at a building of this town, so they are reset before the list is emptied.
    SelectedBuilding = nullptr;
    HoveredBuilding = nullptr;
    Buildings.clear();
}

// --- CLoc

int Town::MarkerKind() const {
    if (Level < TownLevelTown) return ICON_CAMP;
    return Level == TownLevelTown ? ICON_HOUSING : ICON_ADMINISTRATION;
}

void Town::UpdateMonthly() {
    Market->UpdateMonthly();
    Economy->UpdateMonthly();
    const Game* game = GetGame();
    const int month = game ? game->lastMonth : 0;
    // Keeps the slot within 0 to 11 even for a negative month: -1 gives 11, and 14 gives 2. Each
    // slot is overwritten a year later.
    const int slot = ((month % 12) + 12) % 12;
    // Read after the economy's monthly update. The conversion saturates, because a plain cast of a
    // float beyond the int range is undefined.
    MonthlyResults[static_cast<size_t>(slot)] = SaturatedInt32(double(Economy->MonthResult()));
}

void Town::UpdateYearly() { Economy->UpdateYearly(); }

int Town::Defence() const { return static_cast<int>(CurrentDefence); }

void Town::AddDefence(int amount) {
    // Defence stops at zero: taking 30 from 20 leaves 0.
    CurrentDefence = std::max(0.0f, CurrentDefence + static_cast<float>(amount));
}

std::string Town::DescriptionText() const { return Market->PriceListText(); }

// --- levels

const char* Town::LevelName(int level) {
    switch (level) {
        case 0: return "Site";
        case 1: return "Camp";
        case 2: return "Town";
        case 3: return "City";
        default: return "Invalid";
    }
}

// An owner number outside 0 to 6 has no player, so callers must expect null.
Player* Town::GetOwner() const { return (Owner >= 0 && Owner <= 6) ? GetPlayer(Owner) : nullptr; }

// --- counts and demands

float Town::ClassCount(int popClass) const {
    const Population* p = GetPopulation(popClass);
    return p ? p->count : 0.0f;
}

int Town::SumClasses(std::initializer_list<int> classes) const {
    int sum = 0;
    // The sum is cut to a whole number after each class, so fractions never add up to a person:
    // three classes of 0.9 give 0, not 2.
    for (int c : classes) sum = static_cast<int>(static_cast<float>(sum) + ClassCount(c));
    return sum;
}

int Town::PopulationTotal() const {
    return SumClasses({PopCitizens, PopNobles, PopSlaves, PopVisitors});
}
int Town::ResidentCount() const { return SumClasses({PopCitizens, PopNobles, PopSlaves}); }
int Town::FreeCount() const { return SumClasses({PopCitizens, PopVisitors, PopNobles}); }

float Town::WeightedCount(float w0, float w1, float w2, float w3) const {
    return ClassCount(PopSlaves) * w0 + ClassCount(PopCitizens) * w1 + ClassCount(PopNobles) * w2 +
           ClassCount(PopVisitors) * w3;
}

namespace {
float ClassDemand(const Town& t, int popClass, const float (&w)[4], float factor) {
    // A valid class gives that class's demand alone; any other number, such as -1, means the whole
    // town.
    if (popClass >= 0 && popClass < PopClassCount)
        return t.ClassCount(popClass) * w[popClass] * factor;
    return t.WeightedCount(w[0], w[1], w[2], w[3]) * factor;
}
} // namespace

float Town::FoodDemand(int popClass) const {
    static const float w[4] = {1.0f, 1.0f, 2.0f, 1.0f};
    // Half a unit per head in 30 days, with nobles counting double: 60 citizens need 1 unit a day,
    // 60 nobles 2.
    float d = ClassDemand(*this, popClass, w, 0.5f / 30.0f);
    // Livestock belongs to no class, so it is added only when the whole town is asked for with
    // exactly -1.
    if (popClass == -1) d += Market->DailyLivestockFood();
    return d;
}

float Town::GoodsDemand(int popClass) const {
    static const float w[4] = {1.0f, 1.0f, 3.0f, 0.5f};
    // One unit per weighted head in 60 days: 20 nobles at weight 3 need 1 a day.
    return ClassDemand(*this, popClass, w, 1.0f / 60.0f);
}

float Town::LuxuriesDemand(int popClass) const {
    static const float w[4] = {0.5f, 0.5f, 4.0f, 1.0f};
    return ClassDemand(*this, popClass, w, 1.0f / 60.0f);
}

float Town::ClassDailyService(int incomeType) const { return Economy->Service(incomeType); }
float Town::MonthlyService(int incomeType) const { return 30.0f * ClassDailyService(incomeType); }

float Town::MarketSize() const {
    float sum = 0.0f;
    for (const Building* b : Buildings)
        if (b->Type == BT_Market) sum += b->OutputFactor(*this);
    // Two markets at factor 1 together with 1150 residents give 1 + 1 = 2. Visitors are left out.
    return 0.5f * sum +
           (ClassCount(PopSlaves) + ClassCount(PopCitizens) + ClassCount(PopNobles)) / 1150.0f;
}

int Town::CountBuildingsOfType(int type) const {
    return static_cast<int>(std::count_if(Buildings.begin(), Buildings.end(),
                                          [&](const Building* b) { return b->Type == type; }));
}

int Town::CountBuildingsOnSite(int type, int good) const {
    return static_cast<int>(
        std::count_if(Buildings.begin(), Buildings.end(),
                      [&](const Building* b) { return b->Type == type && b->SiteGood == good; }));
}

int Town::CountBuildingsProducing(int type, int good) const {
    return static_cast<int>(std::count_if(
        Buildings.begin(), Buildings.end(),
        [&](const Building* b) { return b->Type == type && b->ProducedGood == good; }));
}

float Town::TotalOutputFactor(int type) const {
    float sum = 0.0f;
    for (const Building* b : Buildings)
        if (b->Type == type) sum += b->OutputFactor(*this);
    return sum;
}

float Town::DailyInputDemand(int good) const {
    const float price = GoodBasePrice(good);
    if (price <= 0.0f) return 0.0f;
    float sum = 0.0f;
    for (const Building* b : Buildings) {
        const BuildingType& row = b->TypeRow();
        // A building uses input worth 0.5 % of its cost in 30 days. At cost 6000 that is 30 a
        // month, or 1 a day, which the price then turns into units.
        if (row.InputGood == good) sum += row.Cost * 0.005f / 30.0f / price;
    }
    return sum;
}

// Types that cost nothing are not counted.
int Town::CountBuildings() const {
    return static_cast<int>(
        std::count_if(Buildings.begin(), Buildings.end(),
                      [](const Building* b) { return b->TypeRow().Cost > 1e-9f; }));
}

int Town::BuildingIndexAt(int x, int y) const {
    for (size_t i = 0; i < Buildings.size(); ++i) {
        const Building* b = Buildings[i];
        // Such a type is passed over before its table row is read.
        if (b->Type >= BuildingTypeCount) continue;
        const int s = b->TypeRow().BuildingSize;
        // The footprint runs from its corner up to but not including corner plus size: size 2 at
        // cell 5 covers 5 and 6. If footprints overlap, the earlier building in the list wins.
        if (x - b->CellX >= 0 && x - b->CellX < s && y - b->CellY >= 0 && y - b->CellY < s)
            return static_cast<int>(i);
    }
    return -1;
}

bool Town::HasResourceSite(int good) const {
    // -1 stands for no good required, so the condition is met.
    if (good == -1) return true;
    if (good < 0 || good >= GoodCount) return false;
    return ResourceSites[static_cast<size_t>(good)] > 0;
}

// Clears the pointers to an object that is going away. Here the address is only compared, never
// followed.
void Town::OnObjectRemoved(const void* object) {
    for (Building* b : Buildings) b->ClearUnitIf(object);
    if (SelectedBuilding == object) SelectedBuilding = nullptr;
    if (HoveredBuilding == object) HoveredBuilding = nullptr;
}

int Town::TwelveMonthResult() const {
    // Twelve results near the int limit would overflow 32 bits, so the sum is 64 bits wide and
    // saturated at the end.
    int64_t sum = 0;
    for (int r : MonthlyResults) sum += r;
    return SaturatedInt32(sum);
}

Hazard* Town::GetHazard(int index) const {
    return (index >= 0 && index < TownHazardCount) ? Hazards[static_cast<size_t>(index)].get()
                                                   : nullptr;
}

Population* Town::GetPopulation(int popClass) const {
    return (popClass >= 0 && popClass < PopClassCount)
               ? Populations[static_cast<size_t>(popClass)].get()
               : nullptr;
}

const ISiteGround& Town::Ground() const { return m_ground ? *m_ground : DefaultSiteGround(); }

void Town::RecountGuardsLent() {
    // Guards are soldiers the crew commands moved from the town onto one of its units: a unit's
    // size is its guard count, and only the guard commands change it for the units that carry
    // them -- the caravans the town's trade posts run and an army raised at the town (battles
    // cost strength, never size). Patrols are not lent: the town sizes them from the soldiers
    // left over.
    int64_t guards = 0;
    // Caravans are reached through the buildings, armies through the game's unit list. The two
    // loops take different unit kinds, so no unit is counted by both. A negative size counts as 0.
    for (const Building* b : Buildings)
        if (b->LinkedUnit && b->LinkedUnit->kind == UNIT_CARAVAN)
            guards += std::max(0, b->LinkedUnit->size);
    if (const Game* game = GetGame()) {
        for (const Unit* u : game->units)
            if (u->kind == UNIT_ARMY && u->owner == Owner && u->state != UNIT_FINISHED &&
                IsOnLocationCell(u->home, cell))
                guards += std::max(0, u->size);
    }
    GuardsLent = SaturatedInt32(guards);
}

// --- save

void Town::SerializeBuildings(SArc& a) {
    int32_t count = static_cast<int32_t>(Buildings.size());
    a.Serialize4(&count);
    if (a.IsLoading()) {
        // Emptied before the count is checked, so a rejected record leaves no old buildings
        // behind.
        DeleteBuildings();
        if (!a.CheckCount(count, 100000)) return;
        for (int32_t i = 0; i < count && !a.Failed(); ++i) {
            int32_t type = 0;
            a.Serialize4(&type);
            // A zero type marks an empty entry with nothing after it. It is dropped, so the loaded
            // list can be shorter than the saved count.
            if (type == 0) continue;
            if (type != SAVE_BUILDING) {
                a.SetError("a town's building list holds an object that is not a building");
                return;
            }
            // Put in the list before its data is read, so a read that fails midway leaves the
            // building with the town.
            Building* b = Buildings.push_back(CreateBuilding());
            a.SerializeSelf(b);
            b->Serialize(a);
        }
        return;
    }
    for (Building* b : Buildings) {
        int32_t type = b ? b->TypeId() : 0;
        a.Serialize4(&type);
        if (!b) continue;
        a.SerializeSelf(b);
        b->Serialize(a);
    }
}

void Town::SerializePopulations(SArc& a) {
    a.WriteInt(PopClassCount);
    if (a.IsLoading()) {
        // Slots saved as empty must not keep the populations the constructor made.
        for (auto& p : Populations) p.reset();
    }
    for (auto& p : Populations) {
        // Zero marks an empty slot. It cannot be confused with class 0, because EncodedId sets the
        // top four bits.
        uint32_t id = (!a.IsLoading() && p) ? p->EncodedId() : 0u;
        a.Serialize4(&id);
        if (a.IsLoading()) {
            if (id == 0) continue;
            p = PopulationFactoryById(id);
            if (!p) {
                a.SetError("unknown population id in a town");
                return;
            }
        }
        if (!p) continue;
        a.SerializeSelf(p.get());
        p->Serialize(a);
    }
}

void Town::SerializeHazards(SArc& a) { SerializeHazardArray(a, Hazards); }

void Town::Serialize(SArc& a) {
    CLoc::Serialize(a);
    a.Serialize4(&Level);
    a.Serialize4(&Owner);
    a.WriteInt(GoodCount);
    for (size_t g = 0; g < GoodCount; ++g) {
        a.Serialize4(&SitesInUse[g]);
        a.Serialize4(&ResourceSites[g]);
    }
    a.Serialize4(&DaysAtLevel);
    a.SerializeString(&Name);
    a.Serialize4(&VisitorAttraction);
    a.Serialize4(&PeakResidents);
    a.Serialize4(&EventCounter);
    a.SerializeString(&EfficiencyReport);
    SerializeBuildings(a);
    Economy->Serialize(a);
    Events->Serialize(a);
    a.Serialize4(&ScoutWorkers);
    a.Serialize4(&SoldierWorkers);
    a.Serialize4(&TotalJobs);
    a.Serialize4(&TotalWorkers);
    a.Serialize4(&BuilderFactor);
    a.Serialize4(&ReservedInt);
    a.Serialize4(&VisitorTarget);
    a.Serialize4(&RiskFactor);
    a.Serialize4(&BuildingValue);
    a.Serialize4(&HealthFactor);
    a.Serialize4(&Efficiency);
    a.Serialize4(&RiotDays);
    a.Serialize4(&StrikeDays);
    a.Serialize4(&DefenceTarget);
    a.Serialize4(&CurrentDefence);
    a.Serialize4(&Tier);
    SerializePopulations(a);
    SerializeHazards(a);
    Market->Serialize(a);
    int32_t months = static_cast<int32_t>(MonthlyResults.size());
    a.Serialize4(&months);
    if (a.IsLoading()) {
        if (!a.CheckCount(months, 4096)) return;
        // A record with fewer than twelve months leaves the remaining slots at 0.
        MonthlyResults.fill(0);
        for (int32_t i = 0; i < months; ++i) {
            int32_t v = 0;
            a.Serialize4(&v);
            // Months beyond the twelfth are still read, to keep the archive in step, but not kept.
            if (i < 12) MonthlyResults[static_cast<size_t>(i)] = v;
        }
        // These values are not in the record and restart from neutral ones.
        GuardsLent = 0;
        CitizensBlocked = false;
        Wealth = 0.0f;
        SelectedBuilding = nullptr;
        HoveredBuilding = nullptr;
    } else {
        for (int32_t& v : MonthlyResults) a.Serialize4(&v);
    }
    // The checks below concern loaded numbers only, and after a failed read those mean nothing.
    if (!a.IsLoading() || a.Failed()) return;
    // The numbers play can give a town; the daily pass and the texts add them up as ints.
    constexpr double kMost = SArc::kMaxGameCount;
    a.CheckRange(Level, TownLevelSite, TownLevelCity, "town level");
    a.CheckRange(Tier, 0, 3, "town tier");
    for (size_t g = 0; g < GoodCount; ++g) {
        a.CheckRange(SitesInUse[g], -kMost, kMost, "sites in use");
        a.CheckRange(ResourceSites[g], -kMost, kMost, "resource sites");
    }
    for (int n : {DaysAtLevel, PeakResidents, EventCounter, ScoutWorkers, SoldierWorkers,
                  TotalWorkers, RiotDays, StrikeDays, DefenceTarget})
        a.CheckRange(n, -kMost, kMost, "a town's count");
    for (float n : {TotalJobs, CurrentDefence, VisitorTarget})
        a.CheckRange(n, -kMost, kMost, "a town's count");
    // Summed in 64 bits, so that large counts in many buildings cannot overflow before the check.
    int64_t workers = 0;
    for (const Building* b : Buildings) workers += b->Workers;
    a.CheckRange(double(workers), 0, kMost, "a town's workers");
}

void Town::SerializeReferences(SArc& a) {
    // Must come before the recount, which looks for caravans through the buildings' linked units.
    for (Building* b : Buildings) b->SerializeReferences(a);
    // GuardsLent is not in the record; the caravans that carry the guards say how many are out.
    if (a.IsLoading()) RecountGuardsLent();
}
