// The saved game: the header, the Game's own fields, every record in its place, the object lists
// with their type ids and factories, the reference pass, and the staged load that swaps a checked
// world in only when the whole file read (layout in world/game_save.h).

#include "world/game_save.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "core/random.h"
#include "core/safe_write.h"
#include "core/sarc.h"
#include "core/user_path.h"
#include "economy/goods.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "economy/period_ledger.h"
#include "economy/site_ground.h"
#include "economy/town_economy.h"
#include "missions/campaign_profile.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "render/camera.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "ui/message_stream.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_stats.h"
#include "world/information_panel.h"
#include "world/player.h"
#include "world/save_type.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/word_library.h"
#include "world/world_map.h"

static_assert(SAVE_VERSION_NEWEST == SArc::kCurrentVersion,
              "an archive starts at the newest layout");

namespace {

// The largest saved game the loader reads into memory; the largest map the generator makes with
// every town, unit and camp it can hold stays far below.
constexpr std::uintmax_t kMaxSaveBytes = 64u << 20;
// List bounds a damaged count is checked against before anything is sized by it.
constexpr int32_t kMaxTowns = 4096;
constexpr int32_t kMaxCamps = 4096;
constexpr int32_t kMaxUnits = 65536;
constexpr int32_t kMaxPlayers = 7;
constexpr int32_t kMaxBattles = 65536;
// Every map cell may carry a marker.
constexpr int32_t kMaxMarkers = 1 << 16;
// A route the player clicks together passes far fewer cells than the largest map holds.
constexpr int32_t kMaxWaypoints = 1 << 13;

// --- the Game's own fields (items 4-22)

// The staged copy a load reads them into before anything of the running game changes.
struct GameFields {
    int32_t viewMode = VIEW_WORLDMAP;
    int32_t currentTown = -1;
    int32_t selectedCell = -1;
    int32_t buildCursor = BUILD_CURSOR_NONE;
    int32_t cursorRotation = 2;
    int32_t chapterAct = 0;
    int32_t startDay = 0;
    double dayClock = 0.0;
    int32_t lastDay = 0;
    int32_t lastMonth = 0;
    int32_t lastYear = 0;
    int32_t yearlyRandom = 2;
    int32_t hoverCellX = 0, hoverCellY = 0;
    int32_t hoverSiteX = 0, hoverSiteY = 0;
    int32_t tradeGood = -1;
    int32_t missionState = MISSION_RUNNING;
    uint64_t playSeconds = 0;
    float idleSeconds = 0.0f;
};

// Four bytes of zero the layout keeps after the chapter's act.
struct ReservedField {};

// The one list of the Game's saved fields, in the file's order: each entry pairs the Game's
// member with the staged copy's. Saving, loading and the staged copy all walk it, so a field is
// added in one place.
template <class Visit>
void ForEachSavedField(Visit&& field) {
    field(&Game::viewMode, &GameFields::viewMode);
    field(&Game::currentTown, &GameFields::currentTown);
    field(&Game::selectedCell, &GameFields::selectedCell);
    field(&Game::buildCursor, &GameFields::buildCursor);
    field(&Game::cursorRotation, &GameFields::cursorRotation);
    field(&Game::chapterAct, &GameFields::chapterAct);
    field(ReservedField{}, ReservedField{});
    field(&Game::startDay, &GameFields::startDay);
    field(&Game::dayClock, &GameFields::dayClock);
    field(&Game::lastDay, &GameFields::lastDay);
    field(&Game::lastMonth, &GameFields::lastMonth);
    field(&Game::lastYear, &GameFields::lastYear);
    field(&Game::yearlyRandom, &GameFields::yearlyRandom);
    field(&Game::hoverCellX, &GameFields::hoverCellX);
    field(&Game::hoverCellY, &GameFields::hoverCellY);
    field(&Game::hoverSiteX, &GameFields::hoverSiteX);
    field(&Game::hoverSiteY, &GameFields::hoverSiteY);
    field(&Game::tradeGood, &GameFields::tradeGood);
    field(&Game::missionState, &GameFields::missionState);
    field(&Game::playSeconds, &GameFields::playSeconds);
    field(&Game::idleSeconds, &GameFields::idleSeconds);
}

template <class T>
constexpr bool kIsReserved = std::is_same_v<T, ReservedField>;

GameFields FieldsOf(const Game& g) {
    GameFields f;
    ForEachSavedField([&](auto game, auto staged) {
        if constexpr (!kIsReserved<decltype(game)>)
            f.*staged = static_cast<std::remove_reference_t<decltype(f.*staged)>>(g.*game);
    });
    return f;
}

// The view mode is applied last, through SetViewMode; the mission state was checked by
// SerializeFields.
void ApplyFields(Game& g, const GameFields& f) {
    ForEachSavedField([&](auto game, auto staged) {
        if constexpr (kIsReserved<decltype(game)>) {
            return;
        } else {
            using Member = std::remove_reference_t<decltype(g.*game)>;
            if constexpr (!std::is_same_v<Member, ViewMode>)
                g.*game = static_cast<Member>(f.*staged);
        }
    });
}

void SerializeFields(SArc& a, GameFields& f) {
    ForEachSavedField([&](auto, auto staged) {
        if constexpr (kIsReserved<decltype(staged)>) {
            a.WriteInt(0);
        } else {
            auto& value = f.*staged;
            if constexpr (sizeof value == 8)
                a.Serialize8(&value);
            else
                a.Serialize4(&value);
        }
    });
    if (!a.IsLoading() || a.Failed()) return;
    // The clock drives every pass: a day or counter out of range would repeat or skip years of them.
    const bool ok = (f.viewMode == VIEW_LOCATION || f.viewMode == VIEW_WORLDMAP) &&
                    f.currentTown >= -1 && f.cursorRotation >= 0 && f.cursorRotation <= 3 &&
                    f.dayClock >= 0.0 && f.dayClock < 1e7 && f.startDay >= 0 && f.lastDay >= 0 &&
                    f.lastMonth >= 0 && f.lastYear >= -1 && f.lastDay <= int32_t(f.dayClock) + 1 &&
                    f.yearlyRandom >= 0 && f.yearlyRandom <= 4 && f.tradeGood >= -2 &&
                    f.tradeGood < GoodCount && f.missionState >= MISSION_RUNNING &&
                    f.missionState <= MISSION_WON && f.idleSeconds >= 0.0f;
    if (!ok) a.SetError("the game's clock, view or selection is out of range");
}

// --- simulation state beyond the original layout (version 103)

// The ledgers and the human's cash are kept in doubles, and their records hold them as 4-byte
// floats: the part each float dropped travels here (as a double), so that a loaded game's books
// are the running game's to the last bit. An account whose labels did not come back one for one
// keeps its floats.
void SerializeResidue(SArc& a, double& value) {
    double residue = a.IsSaving() ? value - double(float(value)) : 0.0;
    a.Serialize8(&residue);
    if (a.IsLoading() && !a.Failed()) value += residue;
}

void SerializeLedgerResidues(SArc& a, PeriodLedger& ledger) {
    for (Ledger& period : ledger.periods)
        for (Account& account : period.accounts) {
            if (a.Failed()) return;
            SerializeResidue(a, account.Total);
            int32_t count = int32_t(account.Labels.size());
            a.Serialize4(&count);
            if (a.IsLoading() && (a.Failed() || count != int32_t(account.Labels.size()))) {
                if (!a.CheckCount(count, 1 << 20) || size_t(count) > a.Remaining() / 8) return;
                for (int32_t i = 0; i < count; ++i) {
                    double dropped = 0.0;
                    a.Serialize8(&dropped);
                }
                continue;
            }
            for (auto& label : account.Labels) SerializeResidue(a, label.second);
        }
}

// What shapes the future but has no place in the older records: the generator, the month of the
// last wage warning, per town (in list order) the wealth raiders steal from, which grows a little
// every day, and whether citizens are turned away, then the residues of the towns' ledgers and of
// the human's cash and ledger.
struct SimulationState {
    uint32_t randomState = 0;
    int32_t wageMessageMonth = -1;
};

// A record that follows a list of the game writes the list's length first; a file whose length
// differs from the list it read earlier is refused. False when the record cannot go on.
bool SerializeListLength(SArc& a, size_t length, const char* what) {
    int32_t count = int32_t(length);
    a.Serialize4(&count);
    if (a.IsLoading() && !a.Failed() && count != int32_t(length))
        a.SetError(std::string(what) + " for " + std::to_string(count) + " entries");
    return !a.Failed();
}

void SerializeSimulation(SArc& a, SimulationState& s, OwnerList<Town>& towns,
                         OwnerList<Player>& players) {
    if (a.FileVersion() < SAVE_VERSION_SIMULATION) return;
    a.Serialize4(&s.randomState);
    a.Serialize4(&s.wageMessageMonth);
    if (!SerializeListLength(a, towns.size(), "town wealth")) return;
    for (Town* t : towns) {
        a.Serialize4(&t->Wealth);
        a.SerializeBool(&t->CitizensBlocked);
    }
    for (Town* t : towns) SerializeLedgerResidues(a, t->Economy->ledger);
    auto* human = players.empty() ? nullptr : dynamic_cast<PlayerHuman*>(players[0]);
    bool hasHuman = human != nullptr;
    a.SerializeBool(&hasHuman);
    if (a.IsLoading() && hasHuman != (human != nullptr)) {
        a.SetError("the human's accounts do not match the players");
        return;
    }
    if (human) {
        SerializeResidue(a, human->cash);
        SerializeLedgerResidues(a, human->ledger);
    }
    if (a.IsLoading() && !a.Failed() && s.wageMessageMonth < -1)
        a.SetError("wage warning month out of range");
}

// What the units' records leave out (version 104), per unit in list order: the days since the
// human last saw it (a caravan or a party marks its cells explored while it is in sight), the
// loads of its last two trades (the trade post's full-capacity warning), and the waypoint cells
// of a route the player gave it, which a caravan follows again each time it sets out from home.
void SerializeUnitExtras(SArc& a, OwnerList<Unit, std::list>& units) {
    if (a.FileVersion() < SAVE_VERSION_UNIT_EXTRAS ||
        !SerializeListLength(a, units.size(), "unit extras"))
        return;
    for (Unit* u : units) {
        if (a.Failed()) return;
        a.Serialize4(&u->daysSinceSeen);
        a.Serialize4(&u->loadAtDestination);
        a.Serialize4(&u->loadAtHome);
        int32_t cells = int32_t(u->waypointCells.size());
        a.SerializeCount(&cells, kMaxWaypoints);
        if (a.IsLoading()) {
            if (a.Failed() || size_t(cells) > a.Remaining() / 4) {
                a.SetError("unit waypoints: more cells than the file holds");
                return;
            }
            u->waypointCells.assign(size_t(cells), -1);
        }
        for (int& cell : u->waypointCells) a.Serialize4(&cell);
    }
}

// The cell whose land the towns place their buildings on (version 105): the land of the place the
// player viewed last, which the location view builds and keeps while the world map shows; -1
// while towns build on flat ground (no place viewed since the game started or was loaded). A
// loaded game builds that land again, so its towns find the same sites as the game that was saved.
void SerializeLandCell(SArc& a, int32_t& cell, int cellCount) {
    if (a.FileVersion() < SAVE_VERSION_LAND_CELL) return;
    a.Serialize4(&cell);
    if (a.IsLoading() && !a.Failed() && (cell < -1 || cell >= cellCount))
        a.SetError("the land towns build on lies off the map");
}

// --- object lists

// An object list: the count, then per object its type id (typeOf), and record: its archive id
// and its own record. The loader makes each object with make(type) (null for a type without a
// factory: the file is refused) and appends it. Empty entries are never written and refused when
// read.
template <class T, template <class, class> class Seq, class TypeOf, class Make, class Record>
void SerializeObjectList(SArc& a, OwnerList<T, Seq>& list, int32_t maxCount, const char* what,
                         TypeOf typeOf, Make make, Record record) {
    int32_t count = int32_t(list.size());
    a.SerializeCount(&count, maxCount);
    if (a.Failed()) return;
    if (a.IsSaving()) {
        for (T* object : list) {
            int32_t type = typeOf(object);
            a.Serialize4(&type);
            record(object);
        }
        return;
    }
    // Each entry takes at least its type id and its archive id.
    if (size_t(count) > a.Remaining() / 8) {
        a.SetError(std::string(what) + ": more entries than the file holds");
        return;
    }
    list.clear();
    for (int32_t i = 0; i < count && !a.Failed(); ++i) {
        int32_t type = SAVE_NULL;
        a.Serialize4(&type);
        if (a.Failed()) return;
        std::unique_ptr<T> object(type == SAVE_NULL ? nullptr : make(type));
        if (!object) {
            a.SetError(std::string(what) + ": no object of type " + std::to_string(type));
            return;
        }
        record(list.push_back(std::move(object)));
    }
}

// --- one saved game, bound to the running game (saving) or to a world built apart (loading)

struct SavedParts {
    GameFields* fields = nullptr;
    Diplomacy* diplomacy = nullptr;
    CWorldMap* map = nullptr;
    OwnerList<Town>* towns = nullptr;
    OwnerList<CLoc>* camps = nullptr;
    OwnerList<Unit, std::list>* units = nullptr;
    OwnerList<Player>* players = nullptr;
    std::vector<MapMarker>* markers = nullptr;
    OwnerList<Battle, std::list>* battles[2] = {nullptr, nullptr};
    CGameCam* camera = nullptr;
    int32_t* wordCounter = nullptr;
    std::vector<uint8_t>* goods = nullptr;
    GameStats* stats = nullptr;
    Unit** selectedUnit = nullptr;
    SavedMission* mission = nullptr;
    GoalList* goals = nullptr;
    SimulationState* simulation = nullptr;
    int32_t* landCell = nullptr;
};

// The lists and the values the Game and a staged world both hold under the same names.
template <class World>
void BindWorld(SavedParts& p, World& w) {
    p.diplomacy = &w.diplomacy;
    p.towns = &w.towns;
    p.camps = &w.camps;
    p.units = &w.units;
    p.players = &w.players;
    p.markers = &w.markers;
    p.battles[0] = &w.battles[0];
    p.battles[1] = &w.battles[1];
    p.selectedUnit = &w.selectedUnit;
}

void SerializeMarkers(SArc& a, std::vector<MapMarker>& markers) {
    int32_t count = int32_t(markers.size());
    a.SerializeCount(&count, kMaxMarkers);
    if (a.Failed()) return;
    if (a.IsLoading()) {
        if (size_t(count) > a.Remaining() / 5) {
            a.SetError("markers: more entries than the file holds");
            return;
        }
        markers.assign(size_t(count), MapMarker{});
    }
    for (MapMarker& m : markers) {
        bool flag = m.flag != 0;
        a.SerializeBool(&flag);
        m.flag = flag ? 1 : 0;
        a.Serialize4(&m.cell);
    }
}

// Items 23 to 38 (and the version-103 record) in their order.
void SerializeRecords(SArc& a, SavedParts& p) {
    p.diplomacy->Serialize(a); // 23
    if (a.Failed()) return;
    p.map->Serialize(a); // 24
    if (a.Failed()) return;
    // Locations declare themselves as locations: the map's cells and the units point at them so.
    const auto location = [&a](CLoc* l) {
        a.SerializeSelf(l);
        l->Serialize(a);
    };
    const auto locationType = [](const CLoc* l) { return l->TypeId(); };
    SerializeObjectList(
        a, *p.towns, kMaxTowns, "towns", locationType,
        [](int type) {
            return type == SAVE_TOWN ? static_cast<Town*>(CreateLocation(type)) : nullptr;
        },
        location); // 25
    SerializeObjectList(
        a, *p.camps, kMaxCamps, "camps", locationType,
        [](int type) { return type == SAVE_CAMP ? CreateLocation(type) : nullptr; },
        location); // 26
    // Any non-zero type id gives a unit.
    SerializeObjectList(
        a, *p.units, kMaxUnits, "units", [](const Unit* u) { return u->TypeId(); },
        [](int) { return CreateUnit(); },
        [&a](Unit* u) {
            a.SerializeSelf(u);
            u->Serialize(a);
        }); // 27
    SerializeObjectList(
        a, *p.players, kMaxPlayers, "players", [](const Player* pl) { return pl->GetSaveType(); },
        [](int type) { return PlayerFactory(type); },
        [&a](Player* pl) {
            a.SerializeSelf(pl);
            pl->Serialize(a);
        });                          // 28
    SerializeMarkers(a, *p.markers); // 29
    for (auto* list : p.battles)     // 30, 31
        SerializeObjectList(
            a, *list, kMaxBattles, "battles", [](const Battle* b) { return b->GetSaveType(); },
            [](int type) { return BattleFactory(type); },
            [&a](Battle* b) {
                a.SerializeSelf(b);
                b->Serialize(a);
            });
    if (a.Failed()) return;
    p.camera->Serialize(a);                                      // 32
    WordLibrary::SerializeCounter(a, *p.wordCounter);            // 33
    SerializeGoodsAvailability(a, *p.goods);                     // 34
    p.stats->Serialize(a);                                       // 35
    a.SerializePointer(p.selectedUnit);                          // 36
    SerializeMission(a, *p.mission);                             // 37
    p.goals->Serialize(a);                                       // 38
    SerializeSimulation(a, *p.simulation, *p.towns, *p.players); // version 103
    SerializeUnitExtras(a, *p.units);                            // version 104
    SerializeLandCell(a, *p.landCell, p.map->CellCount());       // version 105
}

// The reference pass, in the order the objects refer to one another's kinds.
void SerializeReferences(SArc& a, SavedParts& p) {
    a.SetFixUp(true);
    p.map->SerializeReferences(a);
    for (Town* t : *p.towns) t->SerializeReferences(a);
    for (Unit* u : *p.units) u->SerializeReferences(a);
    for (auto* list : p.battles)
        for (Battle* b : *list) b->SerializeReferences(a);
    for (Player* pl : *p.players) pl->SerializeReferences(a);
    a.SerializePointer(p.selectedUnit);
    a.SetFixUp(false);
}

// --- the world built apart while a file is read

// A map that draws nothing: it holds a loaded map's state until the load is known to be good.
class DetachedMap final : public CWorldMap {
public:
    void FitView() override {}
    bool Zoom(int) override { return false; }
    void Update() override {}
    void Render(int) override {}
    void RenderOverlay() override {}
};

struct StagedGame {
    GameFields fields;
    Diplomacy diplomacy;
    DetachedMap map;
    std::vector<MapMarker> markers;
    CMapCam camera;
    int32_t wordCounter = 0;
    std::vector<uint8_t> goods;
    GameStats stats;
    Unit* selectedUnit = nullptr;
    SavedMission mission;
    GoalList goals{GoalList::Detached{}};
    SimulationState simulation;
    int32_t landCell = -1;
    // Declared last: destroyed first, while the map's sectors they may point at still exist.
    OwnerList<Town> towns;
    OwnerList<CLoc> camps;
    OwnerList<Player> players;
    OwnerList<Battle, std::list> battles[2];
    OwnerList<Unit, std::list> units;

    explicit StagedGame(const Diplomacy& running) : diplomacy(running) {}

    SavedParts Parts() {
        SavedParts p;
        BindWorld(p, *this);
        p.fields = &fields;
        p.map = &map;
        p.camera = &camera;
        p.wordCounter = &wordCounter;
        p.goods = &goods;
        p.stats = &stats;
        p.mission = &mission;
        p.goals = &goals;
        p.simulation = &simulation;
        p.landCell = &landCell;
        return p;
    }
};

// A point on the map's ground or within two hexes of its edge.
bool OnMap(const CWorldMap& map, WorldPos p) {
    const WorldPos far = HexCentre(map.Width() + 2, map.Height() + 2);
    const WorldPos near = HexCentre(-2, -2);
    return p.x >= near.x && p.x <= far.x && p.y >= near.y && p.y <= far.y;
}

// A cell's location flags must name the kind of the object it points at (the map's look-ups
// cast by the flag), and its sector must exist.
bool CheckCells(SArc& a, const CWorldMap& map) {
    for (int i = 0; i < map.CellCount(); ++i) {
        const MapCell& c = map.Cell(i);
        const uint32_t kinds = c.flags & (CELL_TOWN | CELL_CAMP | CELL_SUPPLY_POINT);
        uint32_t expected = 0;
        if (c.location) {
            if (dynamic_cast<const Town*>(c.location))
                expected = CELL_TOWN;
            else if (dynamic_cast<const Camp*>(c.location))
                expected = CELL_CAMP;
            else if (dynamic_cast<const SupplyPoint*>(c.location))
                expected = CELL_SUPPLY_POINT;
            if (c.location->cell != i) expected = ~0u;
        }
        if (kinds != expected) {
            a.SetError("cell " + std::to_string(i) + ": its flags and its location disagree");
            return false;
        }
        if (c.sector != SECTOR_NONE && c.sector != SECTOR_PREVIEW &&
            (c.sector >= map.sectors.size() || !map.sectors[c.sector])) {
            a.SetError("cell " + std::to_string(i) + ": sector out of range");
            return false;
        }
    }
    for (const CLoc* l : map.locations)
        if (!l) {
            a.SetError("the map lists a location that is not in the file");
            return false;
        }
    return true;
}

// Towns and camps stand on their cells; a town has a valid owner and all its classes.
bool CheckSettlements(SArc& a, const StagedGame& s) {
    const CWorldMap& map = s.map;
    for (const Town* t : s.towns) {
        if (t->cell < 0 || t->cell >= map.CellCount() || map.Cell(t->cell).location != t) {
            a.SetError("town " + t->Name + " does not stand on its cell");
            return false;
        }
        if (t->Owner < -1 || t->Owner > 6) {
            a.SetError("town " + t->Name + " has an owner out of range");
            return false;
        }
        for (const auto& pop : t->Populations)
            if (!pop) {
                a.SetError("town " + t->Name + " lacks a population class");
                return false;
            }
    }
    for (const CLoc* c : s.camps)
        if (c->cell < 0 || c->cell >= map.CellCount() || map.Cell(c->cell).location != c) {
            a.SetError("a camp does not stand on its cell");
            return false;
        }
    return true;
}

// The players are the human (index 0) and the six factions after it, each at its own index.
bool CheckPlayers(SArc& a, const StagedGame& s) {
    if (s.players.empty()) return true;
    if (s.players.size() != size_t(kMaxPlayers)) {
        a.SetError("the game holds " + std::to_string(s.players.size()) + " players");
        return false;
    }
    for (size_t i = 0; i < s.players.size(); ++i) {
        const Player* pl = s.players[i];
        const bool human = dynamic_cast<const PlayerHuman*>(pl) != nullptr;
        if (pl->index != int(i) || human != (i == size_t(HUMAN_PLAYER))) {
            a.SetError("player " + std::to_string(i) + " is out of place");
            return false;
        }
    }
    return true;
}

// A unit's owner is a player or the bandits; where it stands and goes is on the map (the passes
// turn points into cells).
bool CheckUnits(SArc& a, const StagedGame& s) {
    const CWorldMap& map = s.map;
    for (const Unit* u : s.units) {
        if (u->owner < 0 || u->owner > BANDIT_OWNER) {
            a.SetError("a unit has an owner out of range");
            return false;
        }
        for (int cell : u->waypointCells)
            if (cell < 0 || cell >= map.CellCount()) {
                a.SetError("a unit's route passes a cell off the map");
                return false;
            }
        bool onMap = true;
        for (WorldPos p : {u->position, u->destination, u->home, u->goalPoint, u->targetPoint})
            onMap = onMap && OnMap(map, p);
        for (WorldPos p : u->path) onMap = onMap && OnMap(map, p);
        if (!onMap) {
            a.SetError("a unit stands or goes off the map");
            return false;
        }
    }
    return true;
}

// What the records cannot see one by one: the pieces must fit together before the world is used.
bool CheckStaged(SArc& a, StagedGame& s) {
    if (!CheckCells(a, s.map) || !CheckSettlements(a, s) || !CheckPlayers(a, s) ||
        !CheckUnits(a, s))
        return false;
    // The current town may lie past the town list: a new game starts with index 0 before it has
    // a town, and every reader treats such an index as no town.
    const CWorldMap& map = s.map;
    const GameFields& f = s.fields;
    if (f.selectedCell != -1 && (f.selectedCell < 0 || f.selectedCell >= map.CellCount())) {
        a.SetError("the selected cell is out of range");
        return false;
    }
    for (const MapMarker& m : s.markers)
        if (m.cell < -1 || m.cell >= map.CellCount()) {
            a.SetError("a marker stands off the map");
            return false;
        }
    return !a.Failed();
}

// The camera a game shows in the view mode: the saved pose goes to that one.
CGameCam& CameraOfView(int viewMode) {
    if (viewMode == VIEW_LOCATION) return GetLocCam();
    return GetMapCam();
}

void CopyPose(CGameCam& to, const CGameCam& from) {
    to.targetView = from.targetView;
    to.targetFrame = from.targetFrame;
    to.smoothedView = from.smoothedView;
    to.smoothedFrame = from.smoothedFrame;
    to.startFrame = from.startFrame;
    to.blendTimer = from.blendTimer;
    to.blendedView = from.blendedView;
    to.blendedFrame = from.blendedFrame;
}

std::string SlotPath(int slot) { return SaveSlotName(slot); }

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxSaveBytes) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.resize(size_t(size));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return got == bytes.size();
}

// --- the load's stages

// Reads the whole file apart from the running game: null when it is damaged or its pieces do not
// fit together (the archive says why).
std::unique_ptr<StagedGame> ReadStaged(SArc& archive, const Diplomacy& running) {
    auto staged = std::make_unique<StagedGame>(running);
    SaveHeader header;
    SerializeSaveHeader(archive, header);
    if (!archive.Failed()) SerializeFields(archive, staged->fields);
    SavedParts parts = staged->Parts();
    if (!archive.Failed()) SerializeRecords(archive, parts);
    // No code runs between the two passes: the references are resolved at once.
    if (!archive.Failed()) SerializeReferences(archive, parts);
    if (archive.Failed() || !CheckStaged(archive, *staged)) return nullptr;
    return staged;
}

// Swaps the staged world in for the game's own; the old world goes out with the staging object.
void SwapInStaged(Game& game, StagedGame& staged, int32_t fileVersion) {
    if (CMessageStream* stream = GetMessageStream()) stream->Clear();
    game.selectedUnit = nullptr;
    game.towns.swap(staged.towns);
    game.camps.swap(staged.camps);
    game.units.swap(staged.units);
    game.players.swap(staged.players);
    game.battles[0].swap(staged.battles[0]);
    game.battles[1].swap(staged.battles[1]);
    game.markers.swap(staged.markers);
    game.diplomacy = staged.diplomacy;
    game.diplomacy.townCell = game.diplomacy.townOwner = -1; // the loaded map has other towns
    if (CWorldMap* map = GetWorldMap()) map->AdoptSavedState(staged.map);
    ApplyFields(game, staged.fields);
    game.selectedUnit = staged.selectedUnit;
    CopyPose(CameraOfView(staged.fields.viewMode), staged.camera);
    if (WordLibrary* words = WordLibrary::Get()) words->counter = staged.wordCounter;
    ApplyGoodsAvailability(staged.goods);
    game.stats = staged.stats;
    RestoreMission(staged.mission);
    if (GoalList* goals = GetGoalList()) goals->SwapSavedState(staged.goals);
    // A file of version 103 or later carries the generator; an older one keeps the mission
    // start's fresh seed.
    if (fileVersion >= SAVE_VERSION_SIMULATION) {
        SetGameRandState(staged.simulation.randomState);
        SetWageMessageMonth(staged.simulation.wageMessageMonth);
    } else {
        ResetWageMessageMonth();
    }
}

// What the loaded objects derive from one another, and what a file does not hold.
void RebuildAfterLoad(Game& game) {
    // The guards lent count the armies of the game's unit list, which only now is the loaded one.
    // A battle side's owner is not rebuilt: it is read from the wrapped object whenever asked.
    for (Town* t : game.towns) t->RecountGuardsLent();
    // Not in the file, and meaningless in another game: cleared as a new game clears them.
    game.orderMode = ORDER_NONE;
    game.raidSites.clear();
    game.selectedCaravan = -1;
    CaravanListChanged = true;
}

// The land the saved game's towns built on, never the one the running game showed; an older file
// knows it only while it shows a place. The scenery came with the buildings.
void SelectLoadedLand(const StagedGame& staged, int32_t fileVersion) {
    int32_t landCell = staged.landCell;
    if (fileVersion < SAVE_VERSION_LAND_CELL)
        landCell = staged.fields.viewMode == VIEW_LOCATION ? staged.fields.selectedCell : -1;
    CLandGrid* land = GetLandGrid();
    land->Forget();
    if (CWorldMap* map = GetWorldMap(); map && landCell >= 0)
        land->SelectCell(map->Cell(landCell).terrain, landCell, false);
}

} // namespace

// --- header and slots

std::string SaveSlotName(int slot) { return "Save\\Game" + std::to_string(slot) + ".sav"; }

void SerializeSaveHeader(SArc& archive, SaveHeader& header) {
    int32_t version = archive.FileVersion();
    archive.Serialize4(&version);
    if (archive.IsLoading()) {
        if (archive.Failed()) return;
        if (version < SAVE_VERSION_OLDEST || version > SAVE_VERSION_NEWEST) {
            archive.SetError("saved game version " + std::to_string(version) + " is not known");
            return;
        }
        archive.SetFileVersion(version);
    }
    header.version = version;
    archive.SerializeString(&header.description);
    archive.SerializeString(&header.dateText);
}

bool ReadSaveHeader(int slot, SaveHeader& out) {
    if (slot < 0 || slot >= kSaveSlotCount) return false;
    SArc archive(SArc::kLoad, SlotPath(slot));
    if (!archive.IsOpen()) return false;
    SaveHeader header;
    SerializeSaveHeader(archive, header);
    if (archive.Failed()) return false;
    out = header;
    return true;
}

// --- the Game's side

bool Game::SaveTo(SArc& archive, const std::string& description) {
    if (!archive.IsSaving()) return false;
    archive.SetFileVersion(SAVE_VERSION_NEWEST); // a save always writes the newest layout
    SaveHeader header;
    header.description = description;
    header.dateText = GetDateText();
    SerializeSaveHeader(archive, header);

    GameFields fields = FieldsOf(*this);
    SerializeFields(archive, fields);

    CGameCam& camera = CameraOfView(viewMode);
    WordLibrary* words = WordLibrary::Get();
    int32_t wordCounter = words ? words->counter : 0;
    std::vector<uint8_t> goods = CurrentGoodsAvailability();
    SavedMission mission{missionIndex, difficulty};
    GoalList detachedGoals{GoalList::Detached{}};
    SimulationState simulation{GameRandState(), WageMessageMonth()};
    CWorldMap* map = GetWorldMap();
    DetachedMap emptyMap;

    SavedParts p;
    BindWorld(p, *this);
    p.fields = &fields;
    p.map = map ? map : &emptyMap;
    p.camera = &camera;
    p.wordCounter = &wordCounter;
    p.goods = &goods;
    p.stats = &stats;
    p.mission = &mission;
    p.goals = GetGoalList() ? GetGoalList() : &detachedGoals;
    p.simulation = &simulation;
    // The grid's land is the towns' ground only once it was built for this game.
    const CLandGrid* land = GetLandGrid();
    int32_t landCell = &DefaultSiteGround() == land ? land->selectedIndex : -1;
    if (landCell >= p.map->CellCount()) landCell = -1;
    p.landCell = &landCell;
    SerializeRecords(archive, p);
    return !archive.Failed();
}

bool Game::LoadFrom(SArc& archive) {
    if (!archive.IsLoading() || !archive.IsOpen()) return false;
    // Making empty objects may draw from the game's generator (a camp's level): a failed load must
    // leave the running game's sequence where it was.
    const uint32_t randomState = GameRandState();
    std::unique_ptr<StagedGame> staged = ReadStaged(archive, diplomacy);
    if (!staged) {
        SetGameRandState(randomState);
        return false;
    }

    // The file is whole and consistent: from here on nothing can fail.
    const int32_t version = archive.FileVersion();
    SwapInStaged(*this, *staged, version);
    RebuildAfterLoad(*this);
    SelectLoadedLand(*staged, version);

    const ViewMode loadedView = ViewMode(staged->fields.viewMode);
    staged.reset(); // the previous game's objects are deleted here
    CloseInformationPanel();
    TerrainRebuildRequested = true;
    RenderLocationSceneRebuild = 1;
    if (GetGameSpeed() > 1) SetGameSpeed(1);
    SetViewMode(loadedView, true);
    return true;
}

bool Game::Save(int slot) {
    const Scenario* scenario = GetCurrentScenario();
    return Save(slot, scenario ? scenario->Name() : std::string());
}

bool Game::Save(int slot, const std::string& description) {
    if (slot < 0 || slot >= kSaveSlotCount) return false;
    if (CampaignProfile* profile = GetCampaignProfile()) profile->Save();
    // The whole file is built first: a record that cannot be written (a text too long to load
    // again) leaves the old save untouched.
    auto archive = SArc::ForMemorySave();
    if (!SaveTo(*archive, description)) return false;
    if (UserDataFolder().empty()) {
        std::fprintf(stderr, "Cannot save %s: no per-user data folder (HOME is not set)\n",
                     SlotPath(slot).c_str());
        return false;
    }
    return WriteFileSafely(UserDataPath(SlotPath(slot)), archive->Bytes());
}

bool Game::Load(int slot) {
    if (slot < 0 || slot >= kSaveSlotCount) return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(UserDataPath(SlotPath(slot)), bytes)) return false;
    auto archive = SArc::ForMemoryLoad(std::move(bytes));
    if (LoadFrom(*archive)) return true;
    std::fprintf(stderr, "Cannot load %s: %s\n", SlotPath(slot).c_str(),
                 archive->ErrorText().c_str());
    return false;
}
