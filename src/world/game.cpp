// The game root: construction and teardown of the world's singletons, look-ups, selection, the
// view switch and the reset between missions.

#include "world/game.h"

#include <cassert>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/consequence.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/campaign_profile.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "render/peep_crowd.h"
#include "render/picking.h"
#include "render/render_map.h"
#include "render/building_models.h"
#include "render/roads.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"
#include "ui/help_library.h"
#include "ui/message_stream.h"
#include "ui/panel_type.h"
#include "world/battle.h"
#include "world/game_hud.h"
#include "world/information_panel.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/word_library.h"

namespace {

// Set at the very start of the constructor and cleared by the destructor. The free look-ups
// GetGame() and GetPlayer() read it, so both give null outside a Game's lifetime.
Game* g_game = nullptr;

// A type without a table row costs 0, which the selection code below treats as a building that
// cannot be selected.
float BuildingTypeCost(int type) {
    const BuildingType* row = GetBuildingType(type);
    return row ? row->Cost : 0.0f;
}

// Player colours of a new game (RGBA).
constexpr float kPlayerColours[7][4] = {
    {0.0f, 0.25f, 1.0f, 1.0f}, {0.75f, 0.0f, 0.75f, 1.0f}, {0.66f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.66f, 0.0f, 1.0f}, {1.0f, 0.8f, 0.0f, 1.0f},   {0.0f, 0.8f, 1.0f, 1.0f},
    {0.5f, 0.3f, 0.1f, 1.0f},
};

} // namespace

Game* GetGame() { return g_game; }

Player* GetPlayer(int n) { return g_game ? g_game->GetPlayerChecked(n) : nullptr; }

Game::Game() {
    g_game = this;
    LoadGoods();
    LoadBuildingTypes();
    m_helpLibrary = std::make_unique<HelpLibrary>();
    m_wordLibrary = std::make_unique<WordLibrary>();
    m_renderMap = std::make_unique<CRenderMap>();
    m_techTree = std::make_unique<TechTree>();
    // The tree must be in its look-up before the campaign profile is made further down, because
    // the profile reads it.
    SetTechTree(m_techTree.get());
    m_roads = std::make_unique<Roads>();
    LoadBuildingModels();
    m_goals = std::make_unique<GoalList>();
    m_consequences = std::make_unique<ConsequenceList>();
    BuildMissionTable();
    // The profile reads the tree and sets the difficulty: made last.
    m_profile = std::make_unique<CampaignProfile>();
    selectedCaravan = -1;
}

Game::~Game() {
    // Reset has to run while the libraries and the mission table still exist: it clears the goals
    // and the tree's selection through their look-ups, and its switch to the world map raises a
    // scenario event.
    Reset();
    DeleteMissionTable();
    // The order matters to whoever reads another on the way out: the tree goes after the profile
    // and the map's roads, the help library last.
    m_consequences.reset();
    m_goals.reset();
    m_profile.reset();
    m_roads.reset();
    m_renderMap.reset();
    m_wordLibrary.reset();
    m_techTree.reset(); // leaves the look-up empty when it was the registered tree
    m_helpLibrary.reset();
    players.clear();
    markers.clear();
    raidSites.clear();
    battles[0].clear();
    battles[1].clear();
    units.clear();
    camps.clear();
    towns.clear();
    // The global is cleared only while it still points here, so a Game that has registered itself
    // since stays reachable.
    if (g_game == this) g_game = nullptr;
}

void Game::Reset() {
    dayClock = 0.0;
    lastYear = -1; // the first update of a new game runs a yearly pass
    lastDay = 0;
    lastMonth = 0;

    playSeconds = 0;
    playFraction = 0.0f;
    idleSeconds = 0.0f;

    // Index 0 is harmless while the town list is empty: GetCurrentTown checks the range and gives
    // null until a first town exists, which then becomes the current one.
    currentTown = 0;
    orderMode = ORDER_NONE;
    tradeGood = -1;
    if (GameHud* hud = GetGameHud()) hud->SetSideBarPage(-1);
    missionState = MISSION_RUNNING;
    // A new or loaded game must not inherit the previous one's selections: the selected unit
    // would point at a deleted unit and the caravan index at another game's list.
    selectedCaravan = -1;
    selectedUnit = nullptr;

    towns.clear();
    camps.clear();
    units.clear();
    players.clear();
    for (auto& list : battles) list.clear();
    raidSites.clear();
    markers.clear();

    if (GoalList* goals = GetGoalList()) goals->Clear();
    if (CMessageStream* stream = GetMessageStream()) stream->Clear();
    if (CWorldMap* map = GetWorldMap()) map->Clear();
    if (TechTree* tree = GetTechTree()) tree->ResetSelection();
    stats.Reset();
    // The once-a-month wage warning keys on the month number, which a new game starts again.
    ResetWageMessageMonth();
    CaravanListChanged = true;

    // This also drops the build cursor, and it raises the world map event even if the map was
    // already showing. It comes after the clearing above, so whatever reacts to the event finds an
    // empty world.
    SetViewMode(VIEW_WORLDMAP, true);
    GetMapCam().ResetView();
    RenderLocationSceneRebuild = 1;
}

Town* Game::GetCurrentTown() const {
    if (currentTown < 0 || currentTown >= int(towns.size())) return nullptr;
    return towns[size_t(currentTown)];
}

// Only the cells are compared; viewMode is not consulted. Selecting another cell is therefore
// enough to make this null, even though currentTown keeps its index.
Town* Game::GetViewedTown() const {
    Town* t = GetCurrentTown();
    return (t && t->cell == selectedCell) ? t : nullptr;
}

// Makes the town on the selected cell the current one. If the cell is out of range or holds no
// town, currentTown keeps its old value, and GetViewedTown gives null because the cells no longer
// match.
void Game::UpdateCurrentTown() {
    const CWorldMap* map = GetWorldMap();
    assert(map); // the game owns its map
    if (selectedCell <= 0 || selectedCell >= map->CellCount()) return;
    if (!(map->Cell(selectedCell).flags & CELL_TOWN)) return;
    const Town* t = map->TownAt(selectedCell);
    for (size_t i = 0; i < towns.size(); ++i) {
        if (towns[i] == t) {
            currentTown = int(i);
            return;
        }
    }
}

int Game::CountTowns(int player) const {
    return int(std::count_if(towns.begin(), towns.end(),
                             [player](const Town* t) { return t->Owner == player; }));
}

// Leaves out towns still at the site level, which CountTowns includes. The defeat check uses
// CountTowns, so a player who has nothing but a site left is not yet defeated.
int Game::CountLiveTowns(int player) const {
    return int(std::count_if(towns.begin(), towns.end(), [player](const Town* t) {
        return t->Owner == player && t->Level > TownLevelSite;
    }));
}

int Game::CountResourceSites(int player) const {
    int sum = 0;
    for (const Town* t : towns)
        if (t->Owner == player)
            for (int n : t->ResourceSites) sum += n;
    return sum;
}

void Game::CheckPlayerDefeated(int player) {
    Player* p = GetPlayerChecked(player);
    if (!p || p->defeated) return;
    if (CountTowns(player) > 0) return;
    // Computer factions get ten years to found their first towns.
    if (player != HUMAN_PLAYER && lastYear <= 10) return;
    // The flag is set before the event is raised, and the test at the top returns on it, so the
    // event is raised once per player even if a reaction to it leads back here.
    p->defeated = true;
    RaiseScenarioEvent(EVENT_FACTION_DEFEATED, player);
}

// Finds the closest unit strictly less than 1.0 map unit from the point; at equal distances the
// one earlier in the list wins. Units of other owners count only if they were seen within the
// sighting window, while the human's own units skip that test.
Unit* Game::FindUnitNear(WorldPos point, bool humanOnly) const {
    Unit* best = nullptr;
    float bestDistance = 1.0f;
    const float window = UnitSightingWindow();
    for (Unit* u : units) {
        if (u->owner != HUMAN_PLAYER) {
            if (humanOnly) continue;
            if (u->daysSinceSeen >= window) continue;
        }
        const float dx = u->position.x - point.x;
        const float dy = u->position.y - point.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < bestDistance) {
            best = u;
            bestDistance = d;
        }
    }
    return best;
}

// Each mission starts three years after the one before. With missionIndex 2 and lastYear 1 the
// result is 1696 + 6 + 1 = 1703. Between Reset and the first yearly pass lastYear is -1, so the
// value is one year short of the mission's first.
int Game::GetYear() const { return 1696 + 3 * missionIndex + lastYear; }

// The building under the cursor decides the category. A cursor that is empty or does not lead to a
// building row falls back to the HUD's selected tab, or to -1 without a HUD.
int Game::GetCursorCategory() const {
    if (buildCursor >= 0) {
        const int type = BuildKeyType(buildCursor);
        if (type >= 0 && type < BuildingTypeCount)
            if (const BuildingType* row = GetBuildingType(type)) return row->Category;
    }
    const GameHud* hud = GetGameHud();
    return hud ? hud->SelectedCategoryTab() : -1;
}

bool Game::IsPlacingBuilding() const {
    if (!GetViewedTown() || IsPointerOverWidget()) return false;
    const int type = BuildKeyType(buildCursor);
    // Building types run from 0 to 45; the demolish cursor, 46, must not count as placing.
    return type >= 0 && type <= 45;
}

Player* Game::GetPlayerChecked(int n) const {
    if (n < 0 || n > 6 || n >= int(players.size())) return nullptr;
    return players[size_t(n)];
}

PlayerHuman* Game::GetHuman() const {
    // The cast gives null if the first player is not a PlayerHuman, so callers have to check even
    // when players exist.
    return players.empty() ? nullptr : dynamic_cast<PlayerHuman*>(players[HUMAN_PLAYER]);
}

void Game::SetViewMode(ViewMode mode, bool smooth) {
    tradeGood = -1;
    // Compares with the old mode, so this and the sound test below must stay ahead of the
    // assignment to viewMode.
    if (mode == VIEW_WORLDMAP && viewMode == VIEW_LOCATION) FogSnap = true;
    if (mode != viewMode) RequestUISound(SOUND_CHANGE_VIEW);
    viewMode = mode;
    if (mode == VIEW_LOCATION) {
        const CWorldMap* map = GetWorldMap();
        const int terrain = map ? map->Cell(selectedCell).terrain : 0;
        // Texts, camera and crowd belong to the location shown before, so they are reset only when
        // SelectCell reports true; otherwise the camera stays where it was.
        if (GetLandGrid()->SelectCell(terrain, selectedCell)) {
            if (CFloatingText* texts = GetFloatingText()) texts->Clear();
            GetLocCam().Reset(smooth);
            if (CPeepCrowd* crowd = GetPeepCrowd()) crowd->Clear();
            RenderLocationSceneRebuild = 1;
        }
        if (GameHud* hud = GetGameHud()) {
            hud->SetSideBarPage(hud->SideBarPage());
            hud->ClosePopupMenu();
        }
        RaiseScenarioEvent(EVENT_ENTERED_LOCATION_VIEW, -1);
    } else if (mode == VIEW_WORLDMAP) {
        RaiseScenarioEvent(EVENT_ENTERED_WORLD_MAP, -1);
    }
    // Cleared on every call, even when the mode stays the same. A caller that wants a build cursor
    // in the new view must set it after this method returns.
    buildCursor = BUILD_CURSOR_NONE;
}

// Picks the first match in the town's own building order. The view switches before the search, so
// when nothing matches the location view stays open and the selection is unchanged.
void Game::SelectBuildingOfType(int type) {
    Town* town = GetCurrentTown();
    if (!town) return;
    if (viewMode != VIEW_LOCATION) SetViewMode(VIEW_LOCATION, true);
    for (Building* b : town->Buildings) {
        if (b->Type == type && BuildingTypeCost(b->Type) > 0.0f) {
            town->SelectedBuilding = b;
            ShowInformationPanel(PANEL_SELECTED_BUILDING);
            return;
        }
    }
}

// Steps through the buildings grouped by type, wrapping at both ends. With types 5, 2, 5, 2 the
// sorted indices are 1, 3, 0, 2. From index 1, step 1 goes to index 3 for the same type, or passes
// it and stops at index 0 when otherType is set.
void Game::SelectNextBuilding(int step, bool otherType) {
    Town* town = GetCurrentTown();
    if (!town || town->Buildings.empty()) return;
    if (viewMode != VIEW_LOCATION) SetViewMode(VIEW_LOCATION, true);

    // Walk a sorted copy of the indices: sorting the town's own list would reorder construction
    // and the saved game on a mere click.
    const OwnerList<Building>& list = town->Buildings;
    const int n = int(list.size());
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable so that buildings of one type keep the town's order; repeated steps
    // then visit them in a fixed sequence.
    std::stable_sort(order.begin(), order.end(), [&list](int a, int b) {
        return list[size_t(a)]->Type < list[size_t(b)]->Type;
    });

    // Without a selection the walk starts from position 0, so a step of 1 tries the second entry
    // first.
    int pos = 0;
    for (int i = 0; i < n; ++i)
        if (list[size_t(order[size_t(i)])] == town->SelectedBuilding) pos = i;
    Building* selected = list[size_t(order[size_t(pos)])];
    const int selectedType = selected->Type;
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again. With pos 0, step -1, k 1 and n 4 this gives -1, then 3, the last entry.
        const int p = ((pos + step * k) % n + n) % n;
        Building* b = list[size_t(order[size_t(p)])];
        if (BuildingTypeCost(b->Type) <= 0.0f) continue;
        if (otherType ? (b->Type != selectedType) : (b->Type == selectedType)) {
            selected = b;
            break;
        }
    }
    town->SelectedBuilding = selected;
    // Reached with a zero cost only when the starting building has none and the walk found no
    // match, since the loop skips such buildings. The selection is then dropped rather than shown.
    if (BuildingTypeCost(selected->Type) <= 0.0f) {
        town->SelectedBuilding = nullptr;
        CloseInformationPanel();
    } else {
        ShowInformationPanel(PANEL_SELECTED_BUILDING);
    }
}

void Game::OnObjectRemoved(const void* object) {
    // The patrol list holds plain pointers, so an entry for a removed unit would dangle if the
    // removal happens during the daily pass.
    std::erase_if(dayPatrols, [object](const PatrolHome& p) { return p.unit == object; });
    for (Town* t : towns) t->OnObjectRemoved(object);
    for (Unit* u : units) u->ForgetObject(object);
    for (auto& list : battles)
        for (Battle* b : list) b->OnObjectRemoved(object);
    if (selectedUnit == object) selectedUnit = nullptr;
    // A player's pending army must not outlive its unit either.
    for (Player* p : players)
        if (p && p->pendingUnit == object) p->pendingUnit = nullptr;
}

void Game::DeleteUnit(Unit* unit) {
    if (!unit) return;
    // References are dropped before the unit leaves its list; in the other order the walk would
    // compare against a pointer that is no longer valid.
    OnObjectRemoved(unit);
    units.remove(unit);
}

// A player's position in the list is its number, so this must run on an empty list, as Reset
// leaves it. It makes seven players, one for each row of the colour table; an eighth would read
// past its end.
void Game::CreatePlayers() {
    players.push_back(std::make_unique<PlayerHuman>());
    PlayerAI* rebels = players.push_back(std::make_unique<PlayerAI>(1));
    rebels->SetName("Rebels");
    rebels->relations[0] = RELATION_NEUTRAL;
    for (int i = 2; i <= 6; ++i) players.push_back(std::make_unique<PlayerAI>(i));
    for (size_t i = 0; i < players.size(); ++i)
        for (size_t k = 0; k < 4; ++k) players[i]->colour[k] = kPlayerColours[i][k];
}

// The human's battles go to list 0 and the rest to list 1. The side test accepts a null combatant.
// The list owns the battle, and the returned pointer is only borrowed.
Battle* Game::StartBattle(Combatant* attacker, Combatant* defender) {
    auto battle = std::make_unique<Battle>();
    battle->Start(attacker, defender);
    const bool humanSide = (attacker && attacker->GetOwner() == HUMAN_PLAYER) ||
                           (defender && defender->GetOwner() == HUMAN_PLAYER);
    return battles[humanSide ? 0 : 1].push_back(std::move(battle));
}

WorldPos GetMouseMapPos() {
    const WorldPos nowhere{-1e9f, -1e9f};
    if (IsInformationPanelOpen()) return nowhere;
    const float* o = PickRay.origin;
    const float* d = PickRay.direction;
    if (d[2] == 0.0f) return nowhere; // a ray parallel to the ground meets it nowhere
    // The ground is the plane at height 0. An origin of (10, 20, 5) with direction (0, 1, -1)
    // gives t = -5 and the point (10, 25). The direction need not have unit length, because its
    // scale cancels out.
    const float t = o[2] / d[2];
    return WorldPos{o[0] - d[0] * t, o[1] - d[1] * t};
}
