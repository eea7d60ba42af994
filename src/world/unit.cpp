/*
 * Moves the world map's units and keeps their daily upkeep, their paths and their saved record.
 * Step runs once a day and lets the kind's decision pick a state. Move then asks MoveGoal for the
 * point that state leads to, walks one step toward it at the terrain's speed, and lets MoveGoal
 * start a battle on contact. The path methods turn waypoint cells into the smoothed points that a
 * path-following unit walks. The helpers at the top look up cells, sectors and towns on the game's
 * map, which all units share.
 */
#include "world/unit.h"

#include <cassert>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "core/random.h"
#include "core/sarc.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "ui/message_stream.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/sector.h"
#include "world/unit_map.h"
#include "world/world_map.h"
#include "world/game_type.h"

bool CaravanListChanged = false;

namespace unitmap {

int CellOf(WorldPos p) { return CellId::FromWorld(p); }

bool CellHas(int cell, uint32_t flag) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a unit walks on the game's map
    return cell >= 0 && (map->Cell(cell).flags & flag) != 0;
}

void MarkCell(int cell, uint32_t flag) {
    CWorldMap* map = GetWorldMap();
    if (map && cell >= 0 && cell < map->CellCount()) map->Cell(cell).flags |= flag;
}

bool IsLand(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map && cell >= 0 && cell < map->CellCount() &&
           map->Cell(cell).terrain > TERRAIN_OFF_MAP_2;
}

// A cell off the map, a missing map or a terrain number beyond the table gives row 0, so the
// returned reference can be used without a check.
const TerrainInfoRow& TerrainOf(int cell) {
    const CWorldMap* map = GetWorldMap();
    const int terrain = (map && cell >= 0 && cell < map->CellCount()) ? map->Cell(cell).terrain : 0;
    return TerrainInfo[size_t(terrain < TERRAIN_COUNT ? terrain : 0)];
}

// Needs no special case for the markers 254 and 255: a map holds at most 254 sectors, indices 0 to
// 253, so both fail the size test and give null.
Sector* SectorOfCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a unit walks on the game's map
    if (cell < 0 || cell >= map->CellCount()) return nullptr;
    const int s = map->Cell(cell).SectorIndex();
    if (s < 0 || s >= int(map->sectors.size())) return nullptr;
    return map->sectors[size_t(s)];
}

// Accepts the null that SectorOfCell gives for unclaimed land, so the two calls can be chained as
// Step and MoveGoal do. The town is the one on the sector's home cell, whichever of its cells was
// asked about.
Town* SectorTown(const Sector* sector) {
    const CWorldMap* map = GetWorldMap();
    return (map && sector) ? map->TownAt(sector->homeCell) : nullptr;
}

Town* TownOnCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a unit walks on the game's map
    return map->TownAt(cell);
}

WorldPos CentreOf(int cell) { return CellId::Centre(cell); }

bool OnMap(int cell) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a unit walks on the game's map
    return cell >= 0 && cell < map->CellCount();
}

} // namespace unitmap

WorldPos LocationPoint(int cell) {
    if (unitmap::OnMap(cell)) return GetWorldMap()->CellCentre(cell);
    // Cell -1 gives (0, -1) and cell -5 gives (4, -1): x differs for each cell, so two such
    // locations do not share a point.
    return WorldPos{-1.0f - float(cell), -1.0f};
}

bool IsOnLocationCell(WorldPos p, int cell) {
    if (unitmap::OnMap(cell)) return GetWorldMap()->CellAtWorld(p) == cell;
    // Off the map the comparison is exact, with no tolerance: only a point copied unchanged from
    // LocationPoint matches.
    return p == LocationPoint(cell);
}

// Saves the map look-up when one point is compared with many locations. The point itself is still
// needed, because a location off the map has no cell to compare.
bool IsOnLocationCell(WorldPos p, int cellOfPoint, int cell) {
    if (unitmap::OnMap(cell)) return cellOfPoint == cell;
    return p == LocationPoint(cell);
}

int LocationCellOf(WorldPos p) {
    const CWorldMap* map = GetWorldMap();
    return map ? map->CellAtWorld(p) : -1;
}

namespace unitmap {} // namespace unitmap

using namespace unitmap;

namespace {

struct KindRow {
    const char* name;
    int figure;
    float figureScale;
};

// Indexed by UnitKind, so the rows must keep the enum's order. A kind added without a row here
// would get a null name and scale 0.
constexpr KindRow kKinds[UNIT_KIND_COUNT] = {
    {"Caravan", 8, 1.0f}, {"Scout", 6, 1.0f},  {"Explorer", 6, 1.0f}, {"Patrol", 7, 1.0f},
    {"Bandit", 7, 1.0f},  {"Raider", 7, 1.5f}, {"Army", 7, 1.5f},     {"Settler", 6, 1.5f},
};

const KindRow* KindOf(int kind) {
    return (kind >= 0 && kind < UNIT_KIND_COUNT) ? &kKinds[kind] : nullptr;
}

// Never less than 1, because SpeedAt divides by it.
int MoveClassAt(WorldPos p) {
    const int moveClass = TerrainOf(CellOf(p)).moveClass;
    return moveClass > 0 ? moveClass : 1;
}

void SerializePos(SArc& a, WorldPos* p) {
    a.Serialize4(&p->x);
    a.Serialize4(&p->y);
}

} // namespace

const char* UnitKindName(int kind) {
    const KindRow* row = KindOf(kind);
    return row ? row->name : "";
}

Unit::Unit() {
    Init(-1, -1, WorldPos{});
    CaravanListChanged = true;
}

Unit::~Unit() { CaravanListChanged = true; }

Unit* CreateUnit() { return new Unit; }

// Puts home, destination and goal on the starting point, so the unit begins at home and guards
// that spot. The constructor calls it with owner and kind -1, a kind that has no name, no figure
// and no daily decision.
void Unit::Init(int newOwner, int newKind, WorldPos where) {
    owner = newOwner;
    kind = newKind;
    morale = 1.0f;
    reserved = 1.0f;
    position = home = destination = goalPoint = where;
    circlePhase = 0.0f;
    facing = WorldPos{0.0f, 1.0f};
    // One unit behind the position along the initial facing, so the first Move computes (0, 1)
    // again instead of a zero direction.
    trailPoint = WorldPos{where.x, where.y - 1.0f};
    delay = engageTimer = size = camelsWanted = battleCount = wait = 0;
    strength = camels = foodPerCamel = waterPerCamel = 0.0f;
    loadAtDestination = loadAtHome = age = 0.0f;
    outbound = retreating = false;
    state = UNIT_GUARDING;
    pathIndex = -1;
}

// Must run before a building or unit is deleted, since both pointers are plain and not owned. The
// state is left alone: a unit still fleeing or attacking without a target is set idle by its next
// MoveGoal.
void Unit::ForgetObject(const void* object) {
    if (object == static_cast<const void*>(homeBuilding)) homeBuilding = nullptr;
    if (object == static_cast<const void*>(target)) target = nullptr;
}

// --- save

// The caller declares the unit's id (SerializeSelf) before the record, as lists do.
void Unit::Serialize(SArc& a) {
    // The same calls write and read, so their order is the record's layout: moving, adding or
    // dropping one shifts every later field of existing saved games.
    a.Serialize4(&owner);
    a.Serialize4(&kind);
    a.Serialize4(&morale);
    a.Serialize4(&reserved);
    a.Serialize4(&state);
    a.Serialize4(&delay);
    a.Serialize4(&engageTimer);
    SerializePos(a, &position);
    SerializePos(a, &destination);
    SerializePos(a, &targetPoint);
    SerializePos(a, &home);
    SerializePos(a, &goalPoint);
    a.Serialize4(&circlePhase);
    SerializePos(a, &facing);
    SerializePos(a, &trailPoint);
    a.SerializeBool(&retreating);
    a.Serialize4(&battleCount);
    a.Serialize4(&strength);
    a.Serialize4(&size);
    a.Serialize4(&camels);
    a.Serialize4(&camelsWanted);
    a.Serialize4(&foodPerCamel);
    a.Serialize4(&waterPerCamel);
    a.Serialize4(&wait);
    a.SerializeBool(&outbound);
    a.SerializeString(&reportAtDestination);
    a.SerializeString(&reportAtHome);
    a.Serialize4(&pathIndex);
    // A path is the route search's chain refined twice: a few thousand points at most.
    int32_t count = int32_t(path.size());
    a.SerializeCount(&count, 65536);
    if (a.IsLoading()) {
        // After a failed read the count means nothing; zero keeps it from sizing the path.
        if (a.Failed()) count = 0;
        path.assign(size_t(count), WorldPos{});
    }
    for (WorldPos& p : path) SerializePos(a, &p);
    a.Serialize4(&age);
    // An index outside the loaded path becomes -1, which makes MoveGoal rejoin the path at its
    // nearest point.
    if (a.IsLoading() && (pathIndex < -1 || pathIndex >= int(path.size()))) pathIndex = -1;
    SerializeReferences(a);
    if (!a.IsLoading() || a.Failed()) return;
    // A unit's size is its men (the guards the town lent, a camp's party): the towns add them up.
    constexpr double kMost = SArc::kMaxGameCount;
    a.CheckRange(size, 0, kMost, "unit size");
    a.CheckRange(camelsWanted, 0, kMost, "camels wanted");
    a.CheckRange(camels, 0, kMost, "camels");
    a.CheckRange(battleCount, 0, kMost, "unit battles");
    // Unlike the counts above, these may be negative: the engage timer runs from -45 up to 0 while
    // the unit is slowed.
    for (int n : {delay, wait, engageTimer}) a.CheckRange(n, -kMost, kMost, "unit days");
}

void Unit::SerializeReferences(SArc& a) {
    a.SerializePointer(&homeBuilding);
    a.SerializePointer(&target);
}

// --- look and texts

int Unit::FigureKind(float* scale) const {
    const KindRow* row = KindOf(kind);
    if (!row) return 0;
    if (scale) *scale *= row->figureScale;
    return row->figure;
}

int Unit::Cell() const {
    const CWorldMap* map = GetWorldMap();
    if (!map) return -1;
    // Comparing bits rather than floats lets even a NaN position hit the cache; 0.0 against -0.0
    // merely costs a second look-up. The map's size is checked with its address, since a new map
    // may be allocated where the old one stood.
    if (std::bit_cast<uint64_t>(position) != std::bit_cast<uint64_t>(m_cellPosition) ||
        m_cellMap != map || m_cellMapWidth != map->Width() || m_cellMapHeight != map->Height()) {
        m_cell = map->CellAtWorld(position);
        m_cellPosition = position;
        m_cellMap = map;
        m_cellMapWidth = map->Width();
        m_cellMapHeight = map->Height();
    }
    return m_cell;
}

bool Unit::HomeCampPaysTribute() const {
    const CWorldMap* map = GetWorldMap();
    const Camp* camp = map ? map->CampAt(CellOf(home)) : nullptr;
    return camp && camp->tributePaid;
}

std::array<float, 4> Unit::FactionColour() const {
    const Scenario* s = GetCurrentScenario();
    // Owners run from 0 to 7, the bandits being 7, so 8 is a colour index that no owner uses.
    const int faction = HomeCampPaysTribute() ? 8 : owner;
    if (s) return s->FactionColour(faction);
    return FactionColourOfIndex(faction);
}

std::string Unit::HomeCellText(bool shortForm) const { return CellText(home, shortForm); }

std::string Unit::DestinationCellText(bool shortForm) const {
    return CellText(destination, shortForm);
}

float Unit::StrengthShare(const Unit& other) const {
    // With own strength 30 and the other's 10 the share is 0.25. Two units of strength 0 give 0,
    // not NaN, thanks to the floor.
    return other.strength / std::max(1e-9f, strength + other.strength);
}

WorldPos Vec2Normalize(WorldPos v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero vector stays zero instead of turning into NaN. Move relies on this: a unit standing
    // exactly on its goal gets no direction and stays put.
    if (len == 0.0f) return WorldPos{};
    return WorldPos{v.x / len, v.y / len};
}

float UnitSightingWindow() {
    const TechTree* tree = GetTechTree();
    const float bonus = tree ? tree->LevelBonus(TN_Lookouts) : 0.0f;
    // Without a tech tree, or with no bonus, the window is 3 days; a bonus of 1 makes it 90.
    return bonus * 87.0f + 3.0f;
}

// A tolerance rather than equality, because Move walks whole steps and rarely lands exactly on the
// home point.
bool Unit::AtHome() const { return Dist2(position, home) < 0.5f; }

// --- daily step

void Unit::Step() {
    // Seen when it stands in a sector of one of the human's settlements.
    if (const Town* t = SectorTown(SectorOfCell(Cell()));
        t && t->Owner == HUMAN_PLAYER && t->Level > TownLevelSite)
        daysSinceSeen = 0.0f;
    // Comes after the sighting, so a unit in battle still counts as seen, while its camels, timers
    // and morale stand still.
    if (state == UNIT_FINISHED || battleCount != 0) return;

    // Compounds daily: 1000 camels are about 884 after 360 steps.
    camels *= 0.999658f;

    // A delayed unit skips only its decision; the timers and morale below still run that day.
    if (delay > 0)
        --delay;
    else
        KindStep();

    // A burst of double speed while engaging, then 45 days at 0.75.
    if (engageTimer < 0) ++engageTimer;
    // A timer set to 10 falls to 1 after nine steps and jumps to -45 in that same step. It then
    // climbs to 0 in 45 more, and a unit still engaged gets a new 10 at once. The tests must stay
    // in this order, or the value 1 would last a day or the new burst would start late.
    if (engageTimer > 0) --engageTimer;
    if (engageTimer == 1) engageTimer = -45;
    if ((state == UNIT_FLEEING || state == UNIT_ATTACKING_UNIT) && engageTimer == 0 &&
        kind != UNIT_CARAVAN)
        engageTimer = 10;

    if (wait > 0) --wait;

    if (AtHome()) {
        // Recovery is much faster than loss: 20 days at home lift morale from 0 to 1, while a
        // patrol or bandit group away from home takes 400 days to lose it all.
        morale = std::min(1.0f, morale + 0.05f);
        retreating = false;
        // A unit seen recently gives away its home: the cell is explored for the human even when
        // the unit belongs to a rival. A unit never seen keeps its initial 1e9 days and fails the
        // test.
        if (UnitSightingWindow() > daysSinceSeen) MarkCell(CellOf(home), CELL_EXPLORED);
    } else {
        if (kind == UNIT_SCOUT && owner == HUMAN_PLAYER)
            morale -= 0.001f / TechFactor(TN_FieldRations);
        else if (kind == UNIT_PATROL || kind == UNIT_BANDIT)
            morale -= 0.0025f;
        morale = std::max(0.0f, morale);
    }
}

void Unit::KindStep() {
    switch (kind) {
        case UNIT_CARAVAN: CaravanStep(); break;
        case UNIT_SCOUT: ScoutStep(); break;
        case UNIT_PATROL: PatrolStep(); break;
        case UNIT_BANDIT: BanditStep(); break;
        case UNIT_RAIDER: RaiderStep(); break;
        case UNIT_ARMY: ArmyStep(); break;
        case UNIT_SETTLER: SettlerStep(); break;
        default: break; // explorers have no decision of their own
    }
}

// --- movement

void Unit::Move(float days) {
    // Both counters stop growing once past their limit. They and the circle phase advance before
    // the battle test, so they also run for a unit that is fighting.
    if (daysSinceSeen < 360.0f) daysSinceSeen += days;
    if (age < 60.0f) age += days;
    circlePhase += days / 240.0f;
    if (battleCount != 0) return;

    const float step = SpeedAt(position) * days;
    bool stop = false;
    const WorldPos goal = MoveGoal(step, &stop);
    if (stop) return;

    // The trail point is dragged 0.1 behind the unit, and facing is the direction from it to the
    // position. Taken before the step, facing shows the movement so far and turns smoothly instead
    // of snapping to each new goal.
    const WorldPos d{position.x - trailPoint.x, position.y - trailPoint.y};
    facing = Vec2Normalize(d);
    if (d.x * d.x + d.y * d.y > 0.01f)
        trailPoint = WorldPos{position.x - facing.x * 0.1f, position.y - facing.y * 0.1f};

    // A goal nearer than the step is overshot: the next sub-step walks back.
    const WorldPos dir = Vec2Normalize(WorldPos{goal.x - position.x, goal.y - position.y});
    const WorldPos next{position.x + dir.x * step, position.y + dir.y * step};
    // Goals may lie off the land, but never off the map: a roaming goal drawn past the edge
    // near a camp on the border would lead its bandits out of the world. Such a step is refused,
    // and a roaming unit picks its next goal as if it had reached this one.
    if (CellOf(next) < 0 && CellOf(position) >= 0) {
        // The refused point is one step away, at most 0.2 for a roaming bandit in a one-day
        // sub-step. That is inside the 0.5 at which MoveGoal draws a new goal.
        if (state == UNIT_ROAMING) goalPoint = next;
        return;
    }
    position = next;

    if (owner == HUMAN_PLAYER) {
        const int cell = CellOf(position);
        if (IsLand(cell)) MarkCell(cell, CELL_EXPLORED);
    }
}

// A case that returns gives a point to walk to. One that breaks reaches the end, where stop is set
// and Move leaves the unit in place; this covers a battle just started and an order just dropped.
WorldPos Unit::MoveGoal(float step, bool* stop) {
    Game* game = GetGame();
    switch (state) {
        case UNIT_GUARDING: {
            if (circlePhase > 1.0f) circlePhase -= 1.0f;
            // The goal runs round the circle at about 0.157 a day (2 pi times 6, over 240 days). A
            // unit at speed 0.2 keeps up with it; a slower one falls behind and cuts inside the
            // circle.
            const double a = 2.0 * M_PI * double(circlePhase);
            return WorldPos{destination.x + 6.0f * float(std::cos(a)),
                            destination.y + 6.0f * float(std::sin(a))};
        }
        case UNIT_FLEEING:
        case UNIT_ATTACKING_UNIT:
            if (!target) {
                SetState(UNIT_IDLE);
                break;
            }
            if (state == UNIT_FLEEING) {
                // Away from the target, taken from where the unit stands.
                const WorldPos away = Vec2Normalize(
                    WorldPos{position.x - target->position.x, position.y - target->position.y});
                const float r1 = RandFloat(1.0f);
                const float r2 = RandFloat(1.0f);
                return WorldPos{position.x + away.x * 10.0f + r1, position.y + away.y * 10.0f + r2};
            }
            if (Dist(position, target->position) < 0.2f) {
                if (game) game->StartBattle(new CombatantUnit(this), new CombatantUnit(target));
                break;
            }
            return target->position;
        case UNIT_ATTACKING_LOCATION: {
            // At home the unit sets out without any checks, so a battle can start only once it has
            // left. From then on the target is tested again at every sub-step, and the order
            // lapses if the location has gone.
            if (AtHome()) return targetPoint;
            const CWorldMap* map = GetWorldMap();
            const int cell = CellOf(targetPoint);
            if (!map || cell < 0 || !map->Cell(cell).location) {
                SetState(UNIT_IDLE);
                break;
            }
            if (Dist(position, targetPoint) >= 0.2f) return targetPoint;
            if (Camp* camp = map->CampAt(cell)) {
                if (owner == HUMAN_PLAYER) AddMessage("Attacking Camp");
                if (game) game->StartBattle(new CombatantUnit(this), new CombatantCamp(camp));
                break;
            }
            Sector* sector = SectorOfCell(cell);
            Town* town = SectorTown(sector);
            if (!sector || !town || town->Owner == owner) {
                SetState(UNIT_IDLE);
                break;
            }
            // Marks exist for owners 0 to 7; any other owner reads 0 and goes idle. Bandits attack
            // without a mark. For the rest a mark is required, and 2 makes the attack a raid.
            const int mark = (owner >= 0 && owner < 8) ? town->targetMarks[size_t(owner)] : 0;
            if (owner != BANDIT_OWNER && mark == 0) {
                SetState(UNIT_IDLE);
                break;
            }
            const bool raid = kind == UNIT_RAIDER || mark == 2;
            if (owner == HUMAN_PLAYER) AddMessage(raid ? "Raiding Town" : "Attacking Town");
            if (game) game->StartBattle(new CombatantUnit(this), new CombatantSector(sector, raid));
            break;
        }
        case UNIT_ROAMING:
            if (Dist(position, goalPoint) < 0.5f) {
                const float r1 = RandFloat(1.0f);
                const float r2 = RandFloat(1.0f);
                goalPoint = WorldPos{destination.x + 5.0f * r1, destination.y + 5.0f * r2};
            }
            return goalPoint;
        case UNIT_GOING: return goalPoint;
        case UNIT_FOLLOWING_PATH:
            // -1 means not yet on the path. The unit joins at the nearest point, and only an empty
            // path leads to planning a route from home to the destination. If that finds nothing
            // too, the index stays -1 and the unit stands still.
            if (pathIndex == -1) {
                pathIndex = NearestPathIndex();
                if (pathIndex == -1) {
                    PlanRoute(home, destination);
                    pathIndex = NearestPathIndex();
                }
            } else if (pathIndex < int(path.size()) &&
                       Dist(position, path[size_t(pathIndex)]) < step) {
                // Moves on once the point is closer than one step; walking on to it would
                // overshoot and turn the unit back.
                UpdatePathIndex();
            }
            if (pathIndex >= 0 && pathIndex < int(path.size())) return path[size_t(pathIndex)];
            break;
        default: break; // idle, waiting and finished units stand still
    }
    *stop = true;
    return position;
}

// --- speed and paths

float Unit::SpeedFactor() const {
    if (owner == HUMAN_PLAYER && kind == UNIT_CARAVAN) return 0.2f * TechFactor(TN_CaravanRoads);
    return 0.2f;
}

// In map units per day. On move classes 1, 2 and 3 a patrol makes 0.3, 0.15 and 0.1, while bandits
// make 0.1, 0.2 and 0.1: patrols win on open ground, bandits on class 2.
float Unit::SpeedAt(WorldPos point) const {
    const int moveClass = MoveClassAt(point);
    float speed = SpeedFactor() / float(moveClass);
    if (kind == UNIT_PATROL) speed *= 1.5f;
    if (kind == UNIT_BANDIT) {
        if (moveClass == 3)
            speed *= 1.5f;
        else if (moveClass == 2)
            speed *= 2.0f;
        else if (moveClass == 1)
            speed *= 0.5f;
    }
    if ((kind == UNIT_PATROL || kind == UNIT_BANDIT) &&
        (state == UNIT_FLEEING || state == UNIT_ATTACKING_UNIT)) {
        if (engageTimer > 0)
            speed *= 2.0f;
        else if (engageTimer < 0)
            speed *= 0.75f;
    }
    return speed;
}

// Each leg is priced at the speed of its end point, so a route and its reverse can differ: a leg
// of length 1 ending on class 2 takes 10 days at base speed, one ending on class 1 takes 5. The
// unit's current state and engage timer also count, through SpeedAt.
float Unit::TravelTime(const std::vector<WorldPos>& route) const {
    float total = 0.0f;
    for (size_t i = 1; i < route.size(); ++i)
        total += Dist(route[i - 1], route[i]) / SpeedAt(route[i]);
    return total;
}

void Unit::PlanRoute(WorldPos from, WorldPos to) {
    waypointCells = {CellOf(from), CellOf(to)};
    BuildPath(path, waypointCells);
    // The old index belongs to the old points; -1 makes MoveGoal look for the nearest new one.
    pathIndex = -1;
}

void Unit::BuildPath(std::vector<WorldPos>& out, const std::vector<int>& waypoints) {
    out.clear();
    CWorldMap* map = GetWorldMap();
    // A waypoint off the map has no centre to walk to: no path (a headless town off the map
    // keeps its units at home).
    const bool onMap = std::all_of(waypoints.begin(), waypoints.end(), unitmap::OnMap);
    if (map && onMap) {
        std::vector<WorldPos> leg;
        for (size_t i = 1; i < waypoints.size(); ++i) {
            map->RoutePoints(map->CellCentre(waypoints[i - 1]), map->CellCentre(waypoints[i]), leg,
                             owner == HUMAN_PLAYER);
            out.insert(out.end(), leg.begin(), leg.end());
        }
    }
    // Each refinement turns n points into 2n - 1. Ten points become 19 for other owners and 37 for
    // the human, whose routes also get two more smoothings.
    if (owner == HUMAN_PLAYER) {
        SmoothPath(out);
        RefinePath(out);
        SmoothPath(out);
    }
    RefinePath(out);
    SmoothPath(out);
    // Compared by address: a route built into another vector, as a trial, leaves the unit's path
    // index and supply needs untouched.
    if (&out == &path && kind == UNIT_CARAVAN) {
        pathIndex = -1;
        SupplyNeeds(path, &foodPerCamel, &waterPerCamel);
    }
}

void Unit::SmoothPath(std::vector<WorldPos>& route) {
    if (route.size() < 3) return;
    // Averages must come from the unsmoothed points, or each would already include its changed
    // predecessor. The end points stay fixed, so the route still starts and ends at its locations:
    // x values 0, 4, 0 become 0, 2, 0.
    const std::vector<WorldPos> copy = route;
    for (size_t i = 1; i + 1 < copy.size(); ++i)
        route[i] = WorldPos{(copy[i - 1].x + 2.0f * copy[i].x + copy[i + 1].x) / 4.0f,
                            (copy[i - 1].y + 2.0f * copy[i].y + copy[i + 1].y) / 4.0f};
}

void Unit::RefinePath(std::vector<WorldPos>& route) {
    if (route.size() < 2) return;
    std::vector<WorldPos> out;
    out.reserve(route.size() * 2 - 1);
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        out.push_back(route[i]);
        out.push_back(
            WorldPos{(route[i].x + route[i + 1].x) * 0.5f, (route[i].y + route[i + 1].y) * 0.5f});
    }
    out.push_back(route.back());
    route.swap(out);
}

int Unit::NearestPathIndex() const {
    int best = -1;
    float bestD = 0.0f;
    for (size_t i = 0; i < path.size(); ++i) {
        const float d = Dist2(position, path[i]);
        // Strictly less, so of equally near points the one closest to the start wins. An empty
        // path gives -1.
        if (best < 0 || d < bestD) {
            best = int(i);
            bestD = d;
        }
    }
    return best;
}

void Unit::UpdatePathIndex() {
    if (path.empty()) {
        pathIndex = -1;
        return;
    }
    // Stops at the ends: past the last point, or the first on the way back, the index stays and
    // the unit keeps to that point until its state changes.
    if (outbound)
        pathIndex = std::min(pathIndex + 1, int(path.size()) - 1);
    else
        pathIndex = std::max(pathIndex - 1, 0);
}
