#pragma once
// A town: the map location the player (or a computer faction) settles, builds in and trades
// from. It owns its buildings, market, four populations, fifteen town hazards, entertainments
// and economy. The Game owns the towns; the world map founds them.

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/owner_list.h"
#include "economy/building.h"
#include "economy/goods.h"
#include "world/loc.h"

class SArc;
class Hazard;
class MarketTown;
class Player;
class Population;
class TownEconomy;
class TownEventList;
class Unit;
class ISiteGround;
struct PanelTexts;

enum TownLevel : int { TownLevelSite = 0, TownLevelCamp = 1, TownLevelTown = 2, TownLevelCity = 3 };

enum PopClass : int {
    PopSlaves = 0,
    PopCitizens = 1,
    PopNobles = 2,
    PopVisitors = 3,
    PopClassCount = 4
};

inline constexpr int TownHazardCount = 15;

// Build requests (ItemRef codes): 0-999 a type, 1000 + g the resource building of good g,
// 2000 + g the industry building of good g.
inline constexpr int BuildKeyResource = 1000;
inline constexpr int BuildKeyIndustry = 2000;
// Building type of a build key (-1 when the key names nothing).
int BuildKeyType(int key);
int BuildKeyResourceGood(int key); // g of a 1000-series key, else -1
int BuildKeyIndustryGood(int key); // g of a 2000-series key, else -1

// (level + 1)^2 * 5000.
int TownLevelCost(int level);
// Class housed by a type: 0, 1, 2 Citizens; 3 Nobles; 5 Visitors; 14 Slaves; -1 otherwise.
int HousingClassOfType(int type);
// Facing in degrees of a building centred at world point (x, y) of the town's ground.
float BuildingFacing(float x, float y);
// Position of the last population milestone (50, 100, 250, 500, 1000, 2000) not above count; -1 below 50.
int MilestoneIndex(int count);
extern const int PopulationMilestones[6];
// Display names of the population classes.
extern const char* const PopClassNames[4];

class Town : public CLoc {
public:
    Town();
    ~Town() override;
    Town(const Town&) = delete;
    Town& operator=(const Town&) = delete;

    // --- CLoc
    int MarkerKind() const override;
    void UpdateMonthly() override;
    int Defence() const override;
    void AddDefence(int amount) override;
    std::string DescriptionText() const override; // the market's price list
    std::string PriceListText() const { return DescriptionText(); }
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    SaveTypeId TypeId() const override { return SAVE_TOWN; }

    // --- levels
    static const char* LevelName(int level);
    int RaiseLevel(int level);
    // The day of a town: efficiency, construction, the buildings' work, growth and hiring, risk,
    // hazards and consequences, defence, appeal, visitors and payday, in that fixed order.
    void UpdateDaily();
    void UpdateYearly();
    // Per tick: the town on screen sinks its demolitions smoothly instead of once a day.
    void TickDemolitions();
    void UpdatePatrols();
    void UpdateRisk();
    void ConsequencesAndHazards();
    int ComputeDefenceTarget() const;
    // Brings a unit's strength back towards its size at the owner's expense.
    void RecoverUnit(Unit* unit);
    void UpdateAppeal();
    void PayBuildingIncome();
    // Hands the town to another faction (revolution, capture); with losses its defence is lost.
    void ChangeOwner(int newOwner, bool withLosses);

    // --- owner and counts
    Player* GetOwner() const; // null without an owner
    int PopulationTotal() const;
    int ResidentCount() const;
    int FreeCount() const;
    int SumClasses(std::initializer_list<int> classes) const;
    float ClassCount(int popClass) const;
    float WeightedCount(float w0, float w1, float w2, float w3) const;
    float FoodDemand(int popClass) const;
    float GoodsDemand(int popClass) const;
    float LuxuriesDemand(int popClass) const;
    float ClassDailyService(int incomeType) const;
    float MonthlyService(int incomeType) const;
    float MarketSize() const;
    int CountBuildingsOfType(int type) const;
    int CountBuildingsOnSite(int type, int good) const;
    int CountBuildingsProducing(int type, int good) const;
    float TotalOutputFactor(int type) const;
    float DailyInputDemand(int good) const;
    int CountBuildings() const;
    int BuildingIndexAt(int x, int y) const;
    bool HasResourceSite(int good) const;
    void OnObjectRemoved(const void* object);
    int TwelveMonthResult() const;
    // The town's profit and loss over the last twelve months, under the name the world map's
    // balance label uses.
    int TotalCategoryCount() const { return TwelveMonthResult(); }

    // --- construction, placement and sites
    bool PlaceBuilding(int buildKey, int cellX, int cellY, bool instant);
    // Seeks a site now and places there; fails (nothing added, nothing to charge) without one.
    bool PlaceBuildingAuto(int buildKey);
    bool CanPlaceAt(int buildKey, int cellX, int cellY) const;
    bool IsSiteFree(int buildKey, int cellX, int cellY, bool skipTerrain) const;
    void PositionBuilding(Building* building);
    // Finds a free site for a building of the key; false when none (cell untouched).
    bool FindFreeSite(int buildKey, int* cellX, int* cellY) const;
    void PlaceOnSite(Building* building);
    void DemolishBuilding(int index);
    void DemolishPickedBuilding();
    // The building under the cursor becomes the selected one. True when there was one: the
    // caller then shows the selected-building page.
    bool SelectPickedBuilding();
    // What a click on a building of the viewed town asks for.
    enum class BuildingRequest { None, Repair, Upgrade };
    // The building under the cursor becomes the selected one; the answer is its repair when it
    // needs one, else its upgrade when it can take one. The caller makes the attempt.
    BuildingRequest OfferRepairOrUpgrade();
    // The one way a building leaves a town (demolition, collapse, capture): keeps the site
    // counts, clears selection and hover, releases and deletes it.
    void RemoveBuilding(int index);
    // Releases the town's sector and grows it again in its large form (a town's larger reach).
    void RegrowSector();
    void DeleteBuildings();
    // The first building whose sink has reached 1 collapses ("... Collapsed!", morale -0.1);
    // at most one a day. True when one did.
    bool CollapseSunkBuilding();
    // Every sinking building sinks further by 0.2 x days.
    void AdvanceDemolitions(float days);

    // --- information texts (economy/town_texts.cpp)
    // Page by PanelPage: 0 overview, 1 building inventory, 3 the finance report, 6 the selected
    // building; other pages add nothing.
    void PanelText(PanelTexts& texts, int page) const;
    std::string OverviewText() const;
    std::string InventoryText() const;
    // Title, body and footer of the selected building's page; nothing without a selection.
    void SelectedBuildingText(PanelTexts& texts) const;
    // The tooltip of a build button (an ItemRef code).
    std::string BuildingTypeSummaryText(int item) const;
    // The tooltip of building i; empty outside the town's buildings.
    std::string BuildingTooltipText(int index) const;
    // The overview page of a population class: head count, hazard lights, rate, monthly spending.
    std::string ClassOverviewText(int popClass) const;
    // The statistics of a building category tab (0-11).
    std::string CategoryStatsText(int category) const;

    // --- incidents and milestones
    int RandomBuildingIndex() const;
    Building* StartFire(bool quiet);
    Building* CollapseRandomBuilding();
    void UnrestIncident(int level);
    void RemovePeople(int popClass, int n);
    void LoseWorkers();
    void CheckMilestones();

    // --- hazards and populations
    Hazard* GetHazard(int index) const;
    Population* GetPopulation(int popClass) const;
    // Recounts soldiers lent to caravans from the caravans that carry them (after a load).
    void RecountGuardsLent();

    // The ground the town stands on (heights and normals for placement). Never null: towns use
    // flat ground until the land grid provides a real one.
    const ISiteGround& Ground() const;
    void SetGround(const ISiteGround* ground) { m_ground = ground; }

    // --- fields. "saved": in the town's record; "saved (103)": in the game's own record of the
    // saved game (version 103, world/game_save.h); "rebuilt": derived again after a load;
    // "reset": not saved, cleared by a load.
    int Level = TownLevelSite;                  // saved
    int Owner = -1;                             // saved
    const std::unique_ptr<MarketTown> Market;   // saved; never null
    std::array<int, GoodCount> ResourceSites{}; // saved
    std::array<int, GoodCount> SitesInUse{};    // saved
    int ScoutWorkers = 0;                       // saved
    int SoldierWorkers = 0;                     // saved
    int GuardsLent = 0;           // rebuilt after loading from the units that carry the guards
    int DefenceTarget = 0;        // saved
    float CurrentDefence = 0.0f;  // saved
    float BuilderFactor = 0.0f;   // saved
    int DaysAtLevel = 0;          // saved
    std::string Name;             // saved
    std::string EfficiencyReport; // saved
    int PeakResidents = 0;        // saved
    bool CitizensBlocked = false; // saved (103)
    std::array<std::unique_ptr<Population>, PopClassCount> Populations; // saved
    std::array<int, 12> MonthlyResults{};                               // saved
    int EventCounter = 0;                                               // saved
    float VisitorAttraction = 0.0f;                                     // saved
    OwnerList<Building> Buildings;                                      // saved
    float TotalJobs = 0.0f;                                             // saved
    int TotalWorkers = 0;                                               // saved
    int ReservedInt = 0;                                                // saved; no behaviour
    float VisitorTarget = 0.0f;                                         // saved
    float RiskFactor = 0.0f;                                            // saved
    float BuildingValue = 0.0f;                                         // saved
    float Wealth = 0.0f;                                                // saved (103)
    float Efficiency = 1.0f;                                            // saved
    float HealthFactor = 1.0f;                                          // saved
    int RiotDays = 0;                                                   // saved
    int StrikeDays = 0;                                                 // saved
    int Tier = 0;                                                       // saved
    std::array<std::unique_ptr<Hazard>, TownHazardCount> Hazards;       // saved
    Building* SelectedBuilding = nullptr;                               // reset; not owned
    Building* HoveredBuilding = nullptr;         // reset: the tooltip's building; not owned
    const std::unique_ptr<TownEconomy> Economy;  // saved; never null
    const std::unique_ptr<TownEventList> Events; // saved; never null

private:
    void SerializeBuildings(SArc& archive);
    void SerializePopulations(SArc& archive);
    void SerializeHazards(SArc& archive);

    const ISiteGround* m_ground =
        nullptr; // reset: the land grid the view gives it (flat ground until then)
};
