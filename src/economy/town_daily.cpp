// The day of a town, in its fixed order: efficiency, construction, the buildings' work (staff,
// inputs, output, experience), growth and hiring, risk, hazards and consequences, defence,
// units, appeal and visitors, milestones and payday.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/consequence.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/markup.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "render/floating_text.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// New people come faster the more popular the ruler; level 5 stands for no level.
constexpr float AttractionFactor[6] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 1.0f};

int Head(const Town& town, int popClass) { return static_cast<int>(town.ClassCount(popClass)); }

int HazardLevelOf(const Hazard* h) { return h ? h->Level() : LevelNA; }

int ClassHazardLevel(const Town& town, int popClass, int id) {
    const Population* p = town.GetPopulation(popClass);
    return HazardLevelOf(p ? p->GetHazard(id) : nullptr);
}

bool OneIn365() { return GameRand() % 365 == 0; }

WorldPos TownCentre(const Town& town) { return LocationPoint(town.cell); }

bool OnTownCell(const Town& town, WorldPos p) { return IsOnLocationCell(p, town.cell); }

float TechLevelBonus(int node) {
    const TechTree* tree = GetTechTree();
    return tree ? tree->LevelBonus(node) : 0.0f;
}

int TechLevel(int node) {
    const TechTree* tree = GetTechTree();
    return tree ? tree->Level(node) : 0;
}

// A unit fitted out by the town (caravan, scout, patrol), appended to the game's unit list.
Unit* NewTownUnit(Town& town, int kind, Building* home) {
    Game* game = GetGame();
    if (!game) return nullptr;
    Unit* unit = game->units.push_back(std::make_unique<Unit>());
    unit->Init(town.Owner, kind, TownCentre(town));
    unit->homeBuilding = home;
    if (home) home->LinkedUnit = unit;
    return unit;
}

// Money the owner pays for a recovery: the human while the cost is below the cash, a computer
// faction from its wealth while the wealth covers it. A town without an owner recovers for
// nothing.
bool PayRecovery(Town& town, float cost, const char* label) {
    Player* owner = town.GetOwner();
    if (!owner) return true;
    if (town.Owner == HUMAN_PLAYER) {
        if (!(cost < owner->GetCash())) return false;
        town.Economy->PostToOwner(-cost, LedgerGovernment, label);
        return true;
    }
    if (auto* ai = dynamic_cast<PlayerAI*>(owner)) return ai->PayFromWealth(&town, cost, label);
    if (!(cost <= owner->GetCash())) return false;
    owner->AddMoney(&town, -cost, LedgerGovernment, label);
    return true;
}

void Append(std::string& report, const char* head, const std::string& value) {
    report += std::string("    ") + head + "\t\t<r>" + value + "%\n";
}

std::string Signed(int n) { return (n < 0 ? "" : "+") + IntToText(n); }

} // namespace

void Town::TickDemolitions() {
    const Game* game = GetGame();
    if (game && game->GetViewedTown() == this) AdvanceDemolitions(game->dayStep);
}

namespace {

// The three classes that live in the town, as the day's steps share them.
struct Residents {
    Population* slaves;
    Population* citizens;
    Population* nobles;
};

// 2. Counters and efficiency: strikes, riots, sickness, the human's management and governor, and
// the town's events scale the day's work; the report says by how much.
void UpdateEfficiency(Town& town) {
    const bool human = town.Owner == HUMAN_PLAYER;
    std::string& report = town.EfficiencyReport;
    town.DaysAtLevel += 1;
    town.Efficiency = 1.0f;
    report.clear();
    if (town.StrikeDays > 0) {
        town.Efficiency = 0.75f;
        town.StrikeDays -= 1;
        report += "    Strike\t\t<r>-25%\n";
    }
    if (town.RiotDays > 0) {
        town.Efficiency = 0.5f;
        town.RiotDays -= 1;
        report += "    Riot\t\t<r>-50%\n";
    }
    if (town.HealthFactor < 1.0f) {
        town.Efficiency *= town.HealthFactor;
        const int n = static_cast<int>((town.HealthFactor - 1.0f) * 100.0f);
        if (n != 0) Append(report, "Sickness", IntToText(n));
    }
    if (human) {
        if (TechLevel(12) > 0) {
            const float f = TechFactor(12);
            town.Efficiency *= f;
            Append(report, "Management",
                   std::string("+") + IntToText(static_cast<int>((f - 1.0f) * 100.0f)));
        }
        if (TechLevel(20) > 0) {
            const int n =
                static_cast<int>(TechLevelBonus(20) * (TownPopularityFactor(&town) * 101.0f));
            if (n > 0) {
                town.Efficiency *= static_cast<float>(n + 100) / 100.0f;
                Append(report, "Governor", std::string("+") + IntToText(n));
            }
        }
    }
    {
        const float f = town.Events->EfficiencyFactor();
        if (f != 1.0f) {
            town.Efficiency *= f;
            const int n = static_cast<int>((f - 1.0f) * 100.0f);
            if (n != 0) Append(report, "Events", Signed(n));
        }
    }
    if (report.empty()) report = "    No efficiency losses to report.";
}

// Construction: a building under way takes one of the day's points while two or more are left;
// with fewer the points halve and it waits.
void AdvanceConstruction(Town& town, Building& b, float& buildPoints) {
    if (buildPoints >= 2.0f) {
        b.Progress += 1;
        buildPoints -= 1.0f;
    } else {
        buildPoints *= 0.5f;
        return;
    }
    if (b.Progress != b.BuildTime) return;
    if (b.BuildTime > 40) AddLocationMessage(&town, b.TypeRow().Name + " construction complete.");
    if (b.Type == BT_TradePost || b.Type == BT_Market || b.Type == BT_SlaveMarket ||
        b.Type == BT_Warehouse) {
        town.Market->UpdateStorageCapacity();
        town.Market->UpdateReserves();
    }
    if (town.Owner == HUMAN_PLAYER) RaiseScenarioEvent(EVENT_BUILDING_FINISHED, b.Type);
}

// What a finished building does by its kind before any work: markets open, a staffed trade post
// or scout hut fits out its unit, housing houses. False for the buildings nobody works in.
bool KindsOwnWork(Town& town, Building& b, const Residents& people) {
    const BuildingType& row = b.TypeRow();
    switch (b.Type) {
        case BT_SlaveMarket: town.Market->HasSlaveMarket = true; break;
        case BT_Market: town.Market->HasMarket = true; break;
        case BT_TradePost:
            if (b.Workers >= b.JobCapacity() && !b.LinkedUnit) {
                AddLocationMessage(&town, "New Caravan Ready!");
                if (Unit* u = NewTownUnit(town, UNIT_CARAVAN, &b)) {
                    u->camelsWanted = 10;
                    u->camels = 10.0f;
                }
            }
            break;
        case BT_ScoutHut:
            if (town.Owner == HUMAN_PLAYER && b.Workers >= b.JobCapacity() && !b.LinkedUnit) {
                AddLocationMessage(&town, "New Scout Ready!");
                if (Unit* u = NewTownUnit(town, UNIT_SCOUT, &b)) {
                    u->size = 10;
                    u->strength = 10.0f;
                }
            }
            break;
        case BT_Tent:
            town.Economy->AddDaily(IT_Repairs, 0.1f);
            if (town.Level > TownLevelCamp) b.Sink = std::max(b.Sink, 0.01f);
            people.citizens->housing += static_cast<float>(row.Capacity);
            return false;
        case BT_House:
        case 2: // apartments
            people.citizens->housing += static_cast<float>(row.Capacity);
            return false;
        case BT_Mansion: people.nobles->housing += static_cast<float>(row.Capacity); return false;
        case BT_SlaveQuarters:
            people.slaves->housing += static_cast<float>(row.Capacity);
            return false;
        case BT_Fortress:
            town.Economy->AddDaily(IT_Repairs, 5.0f);
            people.citizens->housing += 40.0f;
            break;
        default: break;
    }
    return true;
}

// Staffing: no more workers than jobs; the town counts both. Returns the jobs.
int StaffBuilding(Town& town, Building& b) {
    const int capacity = b.JobCapacity();
    b.Workers = std::min(b.Workers, capacity);
    town.TotalJobs += static_cast<float>(capacity);
    town.TotalWorkers += b.Workers;
    return capacity;
}

// Input: bought from the market, and only what the owner can pay for leaves it. Returns the share
// of the day's work the input allows.
float BuyInput(Town& town, Building& b, Player* owner) {
    const BuildingType& row = b.TypeRow();
    float ratio = 1.0f;
    const int g = row.InputGood;
    if (IsGoodIndex(g) && GoodBasePrice(g) > 0.0f) {
        float need = row.Cost * 0.005f / 30.0f / GoodBasePrice(g);
        const float stock = town.Market->Stock(g);
        if (need > stock) {
            ratio = need > 0.0f ? stock / need : 0.0f;
            need = stock;
        }
        if (need > 0.0f) {
            const float price = town.Market->Price(g, need, true) * need;
            if (owner && owner->GetCash() < price) {
                ratio = 0.0f;
            } else {
                const float v = town.Market->Withdraw(g, need);
                const char* goodName = GoodName(g);
                town.Economy->PostToOwner(v, b.LedgerSector(),
                                          row.Name + " Buy " + (goodName ? goodName : ""));
            }
        }
        if (g == 3 || g == 4) ratio = std::max(ratio, 0.5f);
    }
    return ratio;
}

// Counting: soldiers, scouts, and the building yards' share of tomorrow's construction.
void CountWorkers(Town& town, const Building& b, int capacity) {
    if (b.Type == BT_Baracks || b.Type == BT_Fortress)
        town.SoldierWorkers += b.Workers;
    else if (b.Type == BT_ScoutHut)
        town.ScoutWorkers += b.Workers;
    else if (b.Type == BT_BuildingYard && capacity > 0)
        town.BuilderFactor += static_cast<float>(b.Workers) / static_cast<float>(capacity);
}

// Output: goods to the market, services to the day's amounts, experience to the building; the
// human's shrines and temples add to moraleGain.
void WorkOutput(Town& town, Building& b, int capacity, float ratio, float& moraleGain) {
    const BuildingType& row = b.TypeRow();
    const bool human = town.Owner == HUMAN_PLAYER;
    const float P = row.Productivity;
    if (P != 0.0f) {
        const float d = capacity > 0 ? static_cast<float>(b.Workers) * P /
                                           (static_cast<float>(capacity) * 30.0f)
                                     : P / 30.0f;
        float output = b.OutputFactor(town) * town.Efficiency * d * 0.9f * ratio;
        if (b.FireCounter > 0 || b.OutOfUse) output = 0.0f;
        town.Market->Produce(b, output);
        const int t = row.IncomeType;
        if (t != IT_None) {
            if (human) {
                if (t == IT_Medical) output *= TechFactor(14);
                if (b.Type == BT_DrugDen) output *= TechFactor(15);
                if (b.Type == BT_Shrine || b.Type == BT_Monastery)
                    moraleGain += TechLevelBonus(18) * output * 0.2f;
                if (row.Category == 7) moraleGain += TechLevelBonus(29) * output * 0.2f;
            }
            town.Economy->AddDaily(t, output);
            if (row.Category == 7 || row.Category == 6) b.Income += output;
        }
        b.AddXP(&town, output);
    } else if (b.Type != BT_TownHall && b.Type != BT_ScoutHut) {
        b.AddXP(&town, row.Cost / 730.0f);
    }
}

// 11. Nobles come while the town is large enough for them and its nobles content.
void AttractNobles(Town& town, const Residents& people) {
    Population* nobles = people.nobles;
    if (!(nobles->count < nobles->housing)) return;
    if (nobles->count > people.citizens->count / 10.0f) {
        nobles->attractionFlags |= 1;
        if (OneIn365())
            AddLocationMessage(&town, IconTag(16) + " Need larger town to attract new Nobles.");
        return;
    }
    const int m = ClassHazardLevel(town, PopNobles, HZ_Morale);
    const int T = town.PopulationTotal();
    const bool blocked = (T > 25 && m < 2) || (T > 50 && m < 3) || (T > 95 && m < 4);
    if (blocked) {
        nobles->attractionFlags |= 2;
        if (OneIn365())
            AddLocationMessage(
                &town, IconTag(LevelIconId(m)) + " Need Higher Morale to attract new Nobles.");
    } else {
        nobles->count += 0.5f;
    }
    if (nobles->eventAttraction > 0.0f) nobles->count += 1.0f;
}

// 12. Slaves are bought from the market's own stock, up to ten for each citizen.
void BuySlaves(Town& town, const Residents& people, Player* owner) {
    Population* slaves = people.slaves;
    const Population* citizens = people.citizens;
    if (!(slaves->count < slaves->housing)) return;
    if (slaves->count >= citizens->count * 10.0f) {
        slaves->attractionFlags |= 1;
        return;
    }
    const int k = static_cast<int>(std::min(slaves->housing, citizens->count * 10.0f));
    int d = static_cast<int>(static_cast<float>(k) - slaves->count);
    if (d <= 0) return;
    d = std::min(d, static_cast<int>(town.Market->Stock(GoodSlaves)));
    if (d <= 0) return;
    const float v = town.Market->Withdraw(GoodSlaves, static_cast<float>(d));
    slaves->count += static_cast<float>(d);
    if (owner) owner->AddMoney(&town, v, LedgerTotal, "Slaves");
}

// 13. Citizens come while their morale holds up for the town's size, faster the more popular
// the ruler.
void AttractCitizens(Town& town, const Residents& people) {
    Population* citizens = people.citizens;
    town.CitizensBlocked = false;
    if (!(citizens->count < citizens->housing)) return;
    const int m = ClassHazardLevel(town, PopCitizens, HZ_Morale);
    const float c = citizens->count;
    const bool blocked =
        m < 1 || (c > 250.0f && m < 2) || (c > 500.0f && m < 3) || (c > 950.0f && m < 4);
    if (blocked) {
        town.CitizensBlocked = true;
        citizens->attractionFlags |= 2;
        if (OneIn365())
            AddLocationMessage(
                &town, IconTag(LevelIconId(m)) + " Need Higher Morale to attract new Citizens.");
    } else {
        const int level = std::clamp(HazardLevelOf(town.GetHazard(HZ_Popularity)), 0, 5);
        citizens->count += AttractionFactor[level];
    }
    if (citizens->eventAttraction > 0.0f) citizens->count += 1.0f;
}

// 14. Hiring: the unemployed fill open jobs, one in fifty of them a day (at least one), from a
// random building on.
void HireWorkers(Town& town, const Residents& people) {
    const int unemployed = static_cast<int>(people.citizens->count + people.slaves->count -
                                            static_cast<float>(town.TotalWorkers));
    if (unemployed <= 0 || !(static_cast<float>(town.TotalWorkers) < town.TotalJobs) ||
        town.Buildings.empty())
        return;
    int hires = std::max(1, unemployed / 50);
    const int count = static_cast<int>(town.Buildings.size());
    int index = GameRand() % count;
    int sinceHire = 0;
    while (hires > 0 && static_cast<float>(town.TotalWorkers) < town.TotalJobs &&
           sinceHire < count) {
        Building* b = town.Buildings[static_cast<size_t>(index)];
        if (b->IsComplete() && !b->TypeRow().IsHousing && b->Workers < b->JobCapacity()) {
            b->Workers += 1;
            hires -= 1;
            town.TotalWorkers += 1;
            sinceHire = 0;
        } else {
            ++sinceHire;
        }
        index = (index + 1) % count;
    }
}

} // namespace

void Town::UpdateDaily() {
    Game* game = GetGame();
    Player* owner = GetOwner();

    // 1. Demolitions (the town on screen sinks its own per tick).
    if (!game || game->GetViewedTown() != this) AdvanceDemolitions(1.0f);

    // 2. Counters and efficiency.
    UpdateEfficiency(*this);

    // 3. Resets.
    for (int c : {PopSlaves, PopCitizens, PopNobles}) {
        Population* p = GetPopulation(c);
        p->housing = 0.0f;
        p->eventAttraction = 0.0f;
    }
    TotalJobs = 0.0f;
    SoldierWorkers = 0;
    ScoutWorkers = 0;
    TotalWorkers = 0;
    Market->HasSlaveMarket = false;
    Market->HasMarket = false;
    float moraleGain = 0.0f;

    // 4. Yesterday's water reaches the people.
    if (Hazard* water = GetHazard(HZ_Water)) water->AddSupply(this, Economy->Service(IT_Water));

    // 5. Services: every town has a little medical care of its own.
    Economy->ClearDaily();
    Economy->AddDaily(IT_Medical, 3.3333333f);

    // 6. Construction points; building yards raise tomorrow's factor in the loop below.
    VisitorAttraction = 0.0f;
    float buildPoints = BuilderFactor * 5.0f;
    BuilderFactor = 1.0f;
    Events->UpdateDaily(this);

    // 7. Buildings: construction, then by kind, staffing, input, counting and output.
    const Residents people{GetPopulation(PopSlaves), GetPopulation(PopCitizens),
                           GetPopulation(PopNobles)};
    const size_t n = Buildings.size();
    for (size_t i = 0; i < n && i < Buildings.size(); ++i) {
        Building& b = *Buildings[i];
        if (!b.IsComplete()) {
            AdvanceConstruction(*this, b, buildPoints);
            continue;
        }
        b.Progress += 1;
        if (!KindsOwnWork(*this, b, people)) continue;
        const int capacity = StaffBuilding(*this, b);
        if (b.Type == BT_TradePost) continue;
        const float ratio = BuyInput(*this, b, owner);
        CountWorkers(*this, b, capacity);
        WorkOutput(*this, b, capacity, ratio, moraleGain);
    }

    // 8. Morale from shrines and temples.
    if (moraleGain > 0.0f) {
        const float p = static_cast<float>(std::max(1, PopulationTotal()));
        AddTownMorale(this, 0.02f * (1.0f - std::pow(0.25f, (moraleGain / p) / 0.02f)));
    }

    // 9. Patrols.
    UpdatePatrols();

    // 10. Needs, wages and taxes.
    Economy->UpdateNeeds();
    people.slaves->attractionFlags = people.citizens->attractionFlags =
        people.nobles->attractionFlags = 0;

    // 11.-14. Nobles, slaves, citizens, hiring.
    AttractNobles(*this, people);
    BuySlaves(*this, people, owner);
    AttractCitizens(*this, people);
    HireWorkers(*this, people);

    // 15. Risk.
    UpdateRisk();

    // 16. Hazards, their events and the consequences.
    ConsequencesAndHazards();

    // 17. Defence.
    DefenceTarget = ComputeDefenceTarget();
    const float target = static_cast<float>(DefenceTarget);
    if (target > CurrentDefence) {
        const float step = std::min(target / 180.0f, target - CurrentDefence);
        if (PayRecovery(*this, step * 100.0f, "Defense Recovery")) CurrentDefence += step;
    } else {
        CurrentDefence = target;
    }

    // 18. Units fitted out here recover their strength.
    for (Building* b : Buildings)
        if (b->IsComplete() && b->LinkedUnit) RecoverUnit(b->LinkedUnit);

    // 19.-23.
    Economy->AccumulateDaily();
    Market->CheckStorage();
    UpdateAppeal();
    CheckMilestones();
    PayBuildingIncome();
}

void Town::UpdatePatrols() {
    Game* game = GetGame();
    if (!game) return;
    const int G = std::max(0, SoldierWorkers - GuardsLent);
    int k = std::min(5, G / 10);
    if (G > 0) k = std::max(k, 1);
    int gLeft = G, kLeft = k;
    // The town's patrols are those based on it, wherever they are: a guarding patrol circles the
    // town at a radius of 6, off its cell, and counting only those standing on the cell would fit
    // out new ones every time the old ones went on guard.
    // During the game's daily pass the patrols are listed with their homes' cells (in the order of
    // the units), so the walk is over them alone.
    std::vector<Unit*> based;
    if (game->dayPatrolsListed) {
        for (const Game::PatrolHome& p : game->dayPatrols)
            if (p.unit->owner == Owner && p.unit->state != UNIT_FINISHED &&
                IsOnLocationCell(p.unit->home, p.homeCell, cell))
                based.push_back(p.unit);
    } else {
        for (Unit* u : game->units)
            if (u->owner == Owner && u->kind == UNIT_PATROL && u->state != UNIT_FINISHED &&
                OnTownCell(*this, u->home))
                based.push_back(u);
    }
    for (Unit* u : based) {
        if (kLeft > 0) {
            u->size = gLeft / kLeft;
            gLeft -= u->size;
            kLeft -= 1;
            u->strength = std::min(u->strength, static_cast<float>(u->size));
            RecoverUnit(u);
        } else {
            u->SetState(UNIT_FINISHED);
        }
    }
    const bool creating = kLeft > 0;
    while (kLeft > 0) {
        if (Owner == HUMAN_PLAYER) AddLocationMessage(this, "New Unit Ready!");
        Unit* u = NewTownUnit(*this, UNIT_PATROL, nullptr);
        if (!u) break;
        u->strength = 0.0f;
        u->size = gLeft / kLeft;
        gLeft -= u->size;
        kLeft -= 1;
    }
    if (creating) SpreadPatrols(cell);
}

void Town::RecoverUnit(Unit* unit) {
    if (!unit) return;
    const float S = static_cast<float>(unit->size);
    if (S > unit->strength) {
        const float step = std::min(S / 180.0f, S - unit->strength);
        if (PayRecovery(*this, step * 100.0f, "Troop Recovery")) unit->strength += step;
    } else {
        unit->strength = S;
    }
}

void Town::UpdateRisk() {
    float value = 0.0f;
    for (const Building* b : Buildings) value += b->TypeRow().Cost;
    BuildingValue = value;
    const int v = static_cast<int>(value / 5.0f);
    if (static_cast<float>(v) > Wealth)
        Wealth += static_cast<float>(v) / 1440.0f;
    else
        Wealth = static_cast<float>(v);
    const float m = value / 1000000.0f;
    RiskFactor = (0.5f + 0.5f * m * m) * std::min(1.0f, static_cast<float>(DaysAtLevel) / 180.0f) *
                 std::min(1.0f, static_cast<float>(PeakResidents) / 150.0f);
    if (IsHardDifficulty()) RiskFactor *= 2.0f;
}

void Town::ConsequencesAndHazards() {
    for (const auto& h : Hazards)
        if (h) h->Evaluate(this);
    ApplyYoungTownFloor(this);
    const Scenario* scenario = GetCurrentScenario();
    if (!scenario || scenario->ConsequencesActive()) {
        for (const auto& h : Hazards)
            if (h) h->RunEvent(this);
        Consequence::ApplyAll(this);
    }
    MessageIcon = -1;
}

int Town::ComputeDefenceTarget() const {
    int target = 0, armories = 0;
    for (const Building* b : Buildings) {
        if (!b->IsComplete()) continue;
        if (b->TypeRow().IncomeType == IT_Security) target += b->Workers;
        if (b->Type == BT_Fortress) target += 30;
        if (b->Type == BT_Armory) ++armories;
    }
    const int citizens = Head(*this, PopCitizens);
    return target + citizens / 20 + std::min(citizens / 5, 10 * armories);
}

void Town::UpdateAppeal() {
    const Hazard* morale = GetHazard(HZ_Morale);
    // A morale below nothing makes no appeal at all, never a negative one (negative visitors).
    const float m = std::clamp(morale ? morale->Ratio() : 1.0f, 0.0f, 1.0f);
    const bool human = Owner == HUMAN_PLAYER;
    float s = 30.0f * Economy->Service(IT_Spirit);
    if (human) s *= TechFactor(17);
    const float raw = (30.0f * Economy->Service(IT_Pop) + s) * 440.0f / 1360.0f;
    Population* visitors = GetPopulation(PopVisitors);
    visitors->housing = 30.0f * Economy->Service(IT_VPop) * 500.0f / 400.0f;
    float appeal = raw * m;
    if (human) appeal *= TechFactor(13);
    appeal = (1.0f - std::pow(0.25f, appeal / 500.0f)) * 500.0f;
    Market->Appeal = appeal;
    VisitorTarget = std::min(visitors->housing, appeal);
    visitors->count += (VisitorTarget - visitors->count) / 60.0f;
}

void Town::PayBuildingIncome() {
    const Game* game = GetGame();
    const int day = game ? ((game->lastDay % 30) + 30) % 30 : 0;
    const bool onScreen = game && game->GetViewedTown() == this;
    for (Building* b : Buildings) {
        if (b->Payday != day) continue;
        const int a = static_cast<int>(b->Income);
        if (a > 0) {
            b->Income = 0.0f;
            if (onScreen) {
                std::string label = "$";
                label += MoneyText(a);
                AddFloatingText(b->Position[0], b->Position[1],
                                b->Position[2] + b->ModelHeight() + 0.5f, label, 1);
            }
        }
        b->SmoothedIncome = 0.5f * static_cast<float>(a) + 0.5f * b->SmoothedIncome;
    }
}

void Town::ChangeOwner(int newOwner, bool withLosses) {
    // A crushed revolt calls this with the same owner: the town stays but still suffers.
    const int old = Owner;
    Game* game = GetGame();
    if (game && game->GetCurrentTown() == this) game->SetViewMode(VIEW_WORLDMAP, true);
    if (old == HUMAN_PLAYER || newOwner == HUMAN_PLAYER) SetGameSpeed(1);
    Owner = newOwner;
    targetMarks.fill(0);
    AddTownMorale(this, -0.5f);
    // The human sees and knows the resources of the land it takes over.
    if (newOwner == HUMAN_PLAYER)
        if (const Sector* sector = SectorAt(cell))
            sector->RevealCellsWith(CELL_EXPLORED | CELL_SURVEYED);

    const size_t n = Buildings.size();
    for (size_t i = 0; i < n && i < Buildings.size(); ++i) {
        if (Unit* u = Buildings[i]->LinkedUnit) u->SetState(UNIT_FINISHED);
        if (!withLosses) continue;
        if (i < n / 10)
            StartFire(true);
        else if (i < n / 3)
            CollapseRandomBuilding();
    }
    if (game) {
        for (Unit* u : game->units)
            if (u->kind == UNIT_PATROL && OnTownCell(*this, u->home)) u->SetState(UNIT_FINISHED);
        game->CheckPlayerDefeated(old);
    }
}
