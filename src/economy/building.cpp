/*
 * Works out what a single building employs, yields, costs, is worth and warns about, and saves and
 * loads it. Most figures start from the type row's cost or capacity and are then adjusted by
 * level, damage, age or technology. AddXP gathers experience weighted by the town's popularity,
 * and CanUpgrade and LevelGauge measure that total against the XPToNext thresholds. A trade post
 * linked to a caravan gains jobs and a warning of its own, so LinkedUnit must be cleared whenever
 * that unit goes away.
 */
#include "economy/building.h"

#include <algorithm>

#include "core/random.h"
#include "core/sarc.h"
#include "economy/building_inputs.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/population.h"
#include "economy/site_ground.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/building_models.h"
#include "render/icon_type.h"
#include "world/game.h"
#include "world/save_type.h"
#include "world/unit.h"

namespace {
// One shared default row stands in for an unknown type, so TypeRow can return a reference and its
// callers need no null check.
const BuildingType& BlankRow() {
    static const BuildingType blank;
    return blank;
}

const Unit* LinkedCaravan(const Building& b) {
    if (b.Type != BT_TradePost || !b.LinkedUnit) return nullptr;
    return b.LinkedUnit->kind == UNIT_CARAVAN ? b.LinkedUnit : nullptr;
}
} // namespace

float LevelOutputFactor(int level) {
    switch (level) {
        case 2: return 1.25f;
        case 3: return 1.6f;
        case 4: return 2.0f;
        default: return 1.0f;
    }
}

// Ratios from 0.5 to 2 pass unchanged, lower ones give 0 and higher ones are held at 2. A missing
// town or popularity hazard counts as 1.
float TownPopularityFactor(const Town* town) {
    if (!town) return 1.0f;
    const Hazard* pop = town->GetHazard(HZ_Popularity);
    const float r = pop ? pop->Ratio() : 1.0f;
    // Written as a negation so that NaN gives 0 too.
    if (!(r >= 0.5f)) return 0.0f;
    return std::min(r, 2.0f);
}

Building::Building() {
    // Random starting values keep buildings created together from all sharing the same phase and
    // payday.
    Phase = static_cast<float>(GameRand()) / static_cast<float>(GAME_RAND_MAX);
    Payday = GameRand() % 30;
}

std::unique_ptr<Building> CreateBuilding() { return std::make_unique<Building>(); }

const BuildingType& Building::TypeRow() const {
    const BuildingType* row = GetBuildingType(Type);
    return row ? *row : BlankRow();
}

int Building::JobCapacity() const {
    int jobs = TypeRow().Capacity;
    // Each full five camels wanted beyond ten add a job: 23 camels give 13 / 5 = 2 more.
    if (const Unit* caravan = LinkedCaravan(*this); caravan && caravan->camelsWanted > 10)
        jobs += (caravan->camelsWanted - 10) / 5;
    return jobs;
}

float Building::OutputFactor(const Town& town) const {
    float f = LevelOutputFactor(Level);
    // The technology counts only in the human player's towns, and just once even when both goods
    // match.
    if (town.Owner == HUMAN_PLAYER && (SiteGood == 15 || TypeRow().InputGood == 15))
        f *= TechFactor(TN_Distilling);
    return f;
}

// Thresholds are running totals, not steps: a cost of 100 gives 800, 2400 and 5600. Level 0 gives
// 0, which LevelGauge uses as the starting point of level 1.
float Building::XPToNext(int level) const {
    const float cost = TypeRow().Cost;
    switch (level) {
        case 1: return cost * 8.0f;
        case 2: return cost * 24.0f;
        case 3: return cost * 56.0f;
        default: return 0.0f;
    }
}

int Building::MaxLevel() const { return BuildingTypeTechLevel(Type); }

// The threshold must be passed, not merely met. The level test is needed because XPToNext gives 0
// beyond level 3.
bool Building::CanUpgrade() const { return Level < MaxLevel() && XPToNextLevel() < XP; }

int Building::UpgradeCostAt(int level) const {
    float share;
    switch (level) {
        case 1: share = 0.6f; break;
        case 2: share = 1.2f; break;
        case 3: share = 2.4f; break;
        default: return 0; // no level above 4
    }
    const float c = TypeRow().Cost * share;
    // Rounds up to a multiple of 50: a cost of 420 at level 1 gives 252, then 301 / 50 = 6, so
    // 300. The minimum is 50.
    const int price = static_cast<int>(c + 49.0f) / 50 * 50;
    return std::max(price, 50);
}

float Building::RepairCost() const {
    const float cost = TypeRow().Cost;
    if (cost <= 0.0f) return 0.0f;
    // A tenth of the cost is charged even without damage. With cost 1000, damage 200 and a fire
    // this is 100 + 200 + 500 = 800.
    float c = 0.1f * cost + Damage;
    if (FireCounter != 0) c += 0.5f * cost;
    // Capped before the technology factor, so a reduction applies to no more than the full cost;
    // the second cap holds if the factor exceeds 1.
    c = std::min(c, cost);
    return std::min(cost, TechFactor(TN_Masonry) * c);
}

bool Building::NeedsRepair(float* condition) const {
    const float cost = TypeRow().Cost;
    if (cost <= 0.0f) {
        // Nothing of value to repair: full condition and no offer.
        if (condition) *condition = 1.0f;
        return false;
    }
    // Damage of 150 on a cost of 1000 gives 0.85, below the 0.9 limit, so repair is offered. A
    // fire calls for it at any condition.
    const float c = std::clamp(1.0f - Damage / cost, 0.0f, 1.0f);
    if (condition) *condition = c;
    return c < 0.9f || FireCounter > 0;
}

int Building::SalvageValue() const {
    // Integer division and the clamp leave only 0 or 1. Until 360 days past BuildTime the value is
    // cost less damage, afterwards a tenth of it: cost 1000 with damage 200 gives 800, then 80.
    const int years = std::clamp((Progress - BuildTime) / 360, 0, 1);
    const float y = static_cast<float>(years);
    const float d = TypeRow().Cost - Damage;
    return static_cast<int>(y * d * 0.1f + d * (1.0f - y));
}

bool Building::LevelGauge(float* fraction) const {
    if (TypeRow().Cost <= 0.0f || Level >= MaxLevel()) return false;
    // With cost 100, level 2 runs from 800 to 2400, so 1600 XP fills half the gauge.
    const float from = XPToNext(Level - 1);
    const float span = XPToNextLevel() - from;
    // Keeps a zero, negative or NaN span out of the division; fraction is then left unset.
    if (!(span > 0.0f)) return false;
    if (fraction) *fraction = std::clamp((XP - from) / span, 0.0f, 1.0f);
    return true;
}

float Building::XPFactor(const Town* town) const {
    float f = TownPopularityFactor(town);
    // Only the part above 1 is scaled: a factor of 1.5 with a bonus of 0.4 becomes 1.2. Without a
    // tech tree that part is lost, while factors of 1 or less stay as they are.
    if (town && town->Owner == HUMAN_PLAYER && f > 1.0f) {
        const TechTree* tree = GetTechTree();
        f = 1.0f + (tree ? tree->LevelBonus(TN_Maintenance) : 0.0f) * (f - 1.0f);
    }
    return f;
}

// Popularity below half gives a factor of 0, so the building then learns nothing.
void Building::AddXP(const Town* town, float amount) { XP += XPFactor(town) * amount; }

LedgerSectorId Building::LedgerSector() const {
    // Tested before the range below, so these two stay secondary wherever their ids fall.
    if (Type == BT_Workshop || Type == BT_Factory) return LedgerSecondary;
    if (Type >= BT_Farm && Type <= BT_ResOffice) return LedgerPrimary;
    return LedgerTertiary;
}

bool Building::IsIndustry() const { return Type == BT_Workshop || Type == BT_Factory; }

// The offsets keep the kinds of key apart while ids stay below 1000: site good 5 gives 1005,
// produced good 5 gives 2005. A factory is keyed by type whatever its goods, and a site good
// outranks a produced one.
int Building::BuildKey() const {
    if (Type == BT_Factory) return Type;
    if (SiteGood != -1) return 1000 + SiteGood;
    if (ProducedGood != -1) return 2000 + ProducedGood;
    return Type;
}

float Building::ModelHeight() const { return BuildingModelHeight(Type); }

void Building::ClearUnitIf(const void* object) {
    // The address is compared but never followed, so any object's pointer may be passed.
    if (object && LinkedUnit == object) LinkedUnit = nullptr;
}

void Building::Release() {
    Game* game = GetGame();
    if (!game) return;
    if (LinkedUnit) {
        Unit* unit = LinkedUnit;
        // Cleared before the deletion, so the building holds no pointer to the unit while
        // DeleteUnit runs.
        LinkedUnit = nullptr;
        game->DeleteUnit(unit);
    }
    game->OnObjectRemoved(this);
}

// Alerts are raised in rising priority: each later one overwrites alertId, so a housing shortage
// replaces the repair icon, which replaces the caravan's. The messages pile up instead and are
// appended to whatever text already holds.
void Building::WarningText(const Town& town, int* alertId, std::string* text, int* extra) const {
    if (alertId) *alertId = -1;
    if (extra) *extra = -1;
    if (!IsComplete()) return;
    // The text is made only when asked for: the town view asks every frame for the icon alone.
    std::string out;
    auto alert = [&](int id) {
        if (alertId) *alertId = id;
    };

    if (const Unit* caravan = LinkedCaravan(*this)) {
        if (std::max(caravan->loadAtDestination, caravan->loadAtHome) > 0.95f) {
            if (text)
                out += IconTag(ICON_TRADE) + "Caravan at Full Capacity\n  Add Camels to Expand\n";
            alert(20);
            if (extra) *extra = -1;
        }
    }
    if (text && Illness == 2)
        out += "<#f00>" + IconTag(ICON_HEALTH) + "RESIDENTS HAVE PLAGUE!<#>\n";
    else if (text && Illness == 1)
        out += "<#f00>" + IconTag(ICON_HEALTH) + "RESIDENTS ARE ILL<#>\n";
    if (text && FireCounter > 0) out += "<#f00>BUILDING ON FIRE!<#>\n";
    if (OutOfUse) {
        if (text) out += "<#f00>BUILDING OUT OF USE\nURGENT REPAIRS NEEDED!<#>\n";
        alert(HazardIconId(HZ_Repairs));
    }
    const BuildingType& row = TypeRow();
    if (!row.IsHousing && Workers < JobCapacity()) {
        const Hazard* employment = town.GetHazard(HZ_Employment);
        const uint32_t colour = LevelColour(employment ? employment->Level() : LevelNA);
        const Population* citizens = town.GetPopulation(PopCitizens);
        const Population* slaves = town.GetPopulation(PopSlaves);
        const float beds =
            (citizens ? citizens->housing : 0.0f) + (slaves ? slaves->housing : 0.0f);
        // More jobs than beds in the whole town means housing is what holds hiring back, which
        // earns an icon; otherwise the vacancies get a text line only.
        if (town.TotalJobs > beds) {
            if (text)
                out += ColourTag(colour) + IconTag(ICON_HOUSING) + "Need more Worker Housing.<#>\n";
            alert(16);
            if (extra) *extra = static_cast<int>(colour);
        } else if (text) {
            out +=
                ColourTag(colour) + IconTag(HazardIconId(HZ_Employment)) + "Hiring Workers...<#>\n";
        }
    }
    const Scenario* scenario = GetCurrentScenario();
    // Input warnings also appear when there is no scenario. They come last and are handed alertId.
    if (!scenario || scenario->ShowAdvancedInfo())
        CInputWarning(town, *this, alertId, text ? &out : nullptr);
    if (text) *text += out;
}

// The same calls serve saving and loading, so their order is the file layout. A new field needs a
// version test like the one for SmoothedIncome, or older saves would be read out of step.
void Building::Serialize(SArc& a) {
    a.Serialize4(&Type);
    a.Serialize4(&Progress);
    a.Serialize4(&BuildTime);
    a.Serialize4(&Workers);
    a.Serialize4(&SiteGood);
    a.Serialize4(&ProducedGood);
    a.Serialize4(&SiteYield);
    a.Serialize4(&Income);
    if (a.FileVersion() >= SAVE_VERSION_SMOOTHED_INCOME) a.Serialize4(&SmoothedIncome);
    a.SerializePointer(&LinkedUnit);
    a.SerializeBool(&OutOfUse);
    a.Serialize4(&FireCounter);
    a.Serialize4(&Damage);
    a.Serialize4(&Sink);
    a.Serialize4(&Illness);
    a.Serialize4(&IllnessDays);
    a.Serialize4(&CellX);
    a.Serialize4(&CellY);
    a.Serialize12(&Position);
    a.Serialize4(&Facing);
    a.Serialize4(&Phase);
    a.Serialize4(&Payday);
    a.Serialize4(&XP);
    a.Serialize4(&Level);
    // The checks below judge loaded values only; after a failed read the fields mean nothing.
    if (!a.IsLoading() || a.Failed()) return;
    // The site arithmetic adds sizes to the cells: only the unplaced cell or one on the town's
    // ground is a cell.
    const bool unplaced = CellX == UnplacedCell && CellY == UnplacedCell;
    // Both cells must be inside the grid, so a building with just one coordinate unplaced is
    // rejected as well.
    const bool onGround =
        CellX >= 0 && CellX < SiteGridSquares && CellY >= 0 && CellY < SiteGridSquares;
    if (!unplaced && !onGround) a.SetError("a building stands off its town's ground");
    if (Type < 0 || Type >= BuildingTableRows) a.SetError("a building of unknown type");
    // What play gives a building: the levels the tech tree allows, the days it counts, the
    // workers one building hires, and a place on (or just beside) its town's ground.
    constexpr double kDays = SArc::kMaxGameCount;
    constexpr float kGround = SiteGridSquares * SiteCellSize;
    a.CheckRange(Level, 1, TechMaxLevel, "building level");
    a.CheckRange(Progress, 0, kDays, "building age");
    a.CheckRange(BuildTime, 0, kDays, "building time");
    a.CheckRange(Workers, 0, 100000, "building workers");
    for (int counter : {FireCounter, Illness, IllnessDays, Payday})
        a.CheckRange(counter, -kDays, kDays, "building counter");
    // Allows eight cells beyond the ground on either side.
    for (float p : {Position[0], Position[1]})
        a.CheckRange(p, -8.0f * SiteCellSize, kGround + 8.0f * SiteCellSize, "building position");
    a.CheckRange(Position[2], -1000.0, 1000.0, "building height");
}

void Building::SerializeReferences(SArc& a) { a.SerializePointer(&LinkedUnit); }
