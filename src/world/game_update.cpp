// The per-frame update and the tick, daily, monthly and yearly passes. The order of the steps is
// the order in which towns, units, battles, players, the map and the mission act each day; a
// saved game replays only if it never changes.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/campaign_profile.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "render/peep_crowd.h"
#include "render/picking.h"
#include "render/render_map.h"
#include "ui/message_stream.h"
#include "ui/save_pages.h"
#include "ui/tooltip_type.h"
#include "world/battle.h"
#include "world/game.h"
#include "world/game_hud.h"
#include "world/information_panel.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Stays null until SetPassTrace installs a callback, so an untraced game pays only for the test in
// Trace.
PassTrace g_trace = nullptr;

void Trace(const char* step) {
    if (g_trace) g_trace(step);
}

void MarkHudRefresh() {
    if (GameHud* hud = GetGameHud()) hud->RequestRefresh();
}

} // namespace

void SetPassTrace(PassTrace trace) { g_trace = trace; }

// One frame. The clock step must come before Tick, which reads the dayStep set here, and the due
// passes come last, so they see units already moved.
void Game::Update() {
    Trace("update.pointer");
    GameHud* hud = GetGameHud();
    if (viewMode == VIEW_WORLDMAP) {
        // While the popup menu is open the hovered cell is left alone, so moving the pointer to a
        // link does not change it.
        if (!hud || !hud->IsPopupMenuOpen()) {
            const HexXY h = HexAt(GetMouseMapPos());
            hoverCellX = h.x;
            hoverCellY = h.y;
            const CWorldMap* map = GetWorldMap();
            if (hud) hud->SetTooltipSubject(TOOLTIP_MAP_CELL, map ? map->CellIndex(h.x, h.y) : -1);
        }
    } else if (viewMode == VIEW_LOCATION) {
        float gx = PickRay.ground[0];
        float gy = PickRay.ground[1];
        if (IsPlacingBuilding()) {
            // Centre the footprint on the pointer.
            const BuildingType* row = GetBuildingType(BuildKeyType(buildCursor));
            // Size 3 shifts the point back by 1: ground x 7.4 becomes 6.4, site 6, and the
            // footprint 6 to 8 has the pointer's site 7 in its middle. An unknown type counts as
            // size 1 and shifts nothing.
            const float s = row ? float(row->BuildingSize) : 1.0f;
            gx -= s * 0.5f - 0.5f;
            gy -= s * 0.5f - 0.5f;
        }
        // Uses floor because a plain cast would turn -0.5 into site 0 instead of -1.
        hoverSiteX = int(std::floor(gx));
        hoverSiteY = int(std::floor(gy));
        Town* town = GetViewedTown();
        const bool panelOpen = IsInformationPanelOpen();
        if (IsPointerOverWidget() || panelOpen) {
            if (town && !panelOpen) town->SelectedBuilding = nullptr;
        } else if (town) {
            const int index = SiteUnderCursor();
            if (index >= 0 && index < int(town->Buildings.size())) {
                Building* b = town->Buildings[size_t(index)];
                town->SelectedBuilding = b;
                selectedUnit = b->LinkedUnit;
                if (hud) hud->SetTooltipSubject(TOOLTIP_BUILDING, index);
            } else {
                town->SelectedBuilding = nullptr;
            }
        }
    }

    Trace("update.clock");
    // Half a day per unit of game delta, at most one day. Without the cap a slow frame could cross
    // several days, and RunDuePasses would run the daily pass once for all of them.
    dayStep = std::min(GetGameDelta() * 0.5f, 1.0f);
    dayClock += double(dayStep);

    Trace("update.autosave");
    AutosaveTick(GetFrameSeconds());

    Tick();
    RunDuePasses();
}

void Game::AdvanceDays(int days) {
    // What a frame would run before the clock moves (a new game's year-0 pass) comes first.
    RunDuePasses();
    // Steps one day at a time, since a single jump of 10 days would run one daily pass instead of
    // ten.
    for (int i = 0; i < days; ++i) {
        dayClock += 1.0;
        RunDuePasses();
    }
}

// Runs the passes whose day, month or year number has risen, each at most once a call, so callers
// advance the clock by no more than a day. Day 359 is month 11 of year 0; day 360 is month 12 of
// year 1, and all three passes run, shortest period first.
void Game::RunDuePasses() {
    const int day = int(std::floor(dayClock));
    if (day > lastDay) {
        lastDay = day;
        UpdateDaily();
    }
    if (day / 30 > lastMonth) {
        lastMonth = day / 30;
        UpdateMonthly();
    }
    if (day / 30 / 12 > lastYear) {
        lastYear = day / 30 / 12;
        UpdateYearly();
    }
}

void Game::Tick() {
    Trace("tick.hud");
    MarkHudRefresh();
    Trace("tick.goals");
    if (GoalList* goals = GetGoalList()) goals->Tick();
    Trace("tick.crowd");
    if (CPeepCrowd* crowd = GetPeepCrowd()) crowd->Update(dayStep);

    // Units move in steps of at most a day so a fast frame never jumps them past a battle.
    Trace("tick.units");
    float r = dayStep;
    while (r > 1.0f) {
        UpdateUnits(1.0f);
        r -= 1.0f;
    }
    UpdateUnits(r);

    Trace("tick.demolitions");
    // Demolitions advance only in the town the player is looking at.
    if (Town* viewed = GetViewedTown()) viewed->AdvanceDemolitions(dayStep);

    Trace("tick.battles");
    // A round is fought only if the battle is still running after its own tick. Completed battles
    // stay listed until UpdateBattles removes them in the daily pass.
    for (auto& list : battles) {
        if (list.empty()) continue;
        for (Battle* b : list) {
            b->Tick();
            if (b->state == BATTLE_RUNNING) b->RunRound();
        }
    }

    Trace("tick.raids");
    // A site older than 360 days, one game year, is overwritten by the last entry. The index then
    // stays put, so the entry moved in is aged and tested too.
    for (size_t i = 0; i < raidSites.size();) {
        raidSites[i].age += dayStep;
        if (raidSites[i].age > 360.0f) {
            raidSites[i] = raidSites.back();
            raidSites.pop_back();
        } else {
            ++i;
        }
    }
}

// Moves the units, then drops at most one that is finished or has no home building. Bandits,
// settlers, patrols and the human's pending unit may be without a home.
void Game::UpdateUnits(float days) {
    for (Unit* u : units) u->Move(days);
    const PlayerHuman* human = GetHuman();
    const Unit* pending = human ? human->pendingUnit : nullptr;
    for (auto it = units.begin(); it != units.end(); ++it) {
        Unit* u = *it;
        const bool finished = u->state == UNIT_FINISHED;
        const bool homeless = u->owner != BANDIT_OWNER && !u->homeBuilding && u != pending &&
                              u->kind != UNIT_SETTLER && u->kind != UNIT_PATROL;
        if (finished || homeless) {
            OnObjectRemoved(u);
            units.erase(it);
            return; // at most one a call; the next call scans from the start again
        }
    }
}

// Removes at most one completed battle per list and call, so battles that end together leave on
// successive days.
void Game::UpdateBattles() {
    for (auto& list : battles) {
        for (Battle* b : list) b->Tick();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->state == BATTLE_COMPLETE) {
                list.erase(it);
                break;
            }
        }
    }
}

void Game::UpdateDaily() {
    Trace("daily.hud");
    MarkHudRefresh();

    Trace("daily.diplomacy");
    diplomacy.TickCooldown();

    Trace("daily.population");
    // Zeroed first because the towns below only add. The sums use the residents as they stand
    // before today's town updates.
    for (Player* p : players) p->population = 0.0f;
    for (Town* t : towns) {
        if (Player* owner = GetPlayerChecked(t->Owner))
            owner->population +=
                t->ClassCount(PopSlaves) + t->ClassCount(PopCitizens) + t->ClassCount(PopNobles);
    }

    Trace("daily.towns");
    // Patrols are fitted out only by their own town during this loop, after it looked at the
    // ones it had, so the list made here holds every patrol a town of the loop can find.
    dayPatrols.clear();
    for (Unit* u : units)
        if (u->kind == UNIT_PATROL) dayPatrols.push_back({u, LocationCellOf(u->home)});
    dayPatrolsListed = true;
    int soldiers = 0, guards = 0, scouts = 0;
    // Indexing reads the size afresh each time, so an update that changes the list leaves no stale
    // iterator. Worker totals are read after the town's own update.
    for (size_t i = 0; i < towns.size(); ++i) {
        Town* t = towns[i];
        if (t->Level > TownLevelSite) t->UpdateDaily();
        if (t->Owner == HUMAN_PLAYER) {
            soldiers += t->SoldierWorkers;
            guards += t->GuardsLent;
            scouts += t->ScoutWorkers;
        }
    }
    dayPatrolsListed = false;
    dayPatrols.clear();

    Trace("daily.deadTowns");
    RemoveDeadTowns();

    Trace("daily.workers");
    if (PlayerHuman* human = GetHuman()) {
        // These sums were taken before the dead towns were removed, so a town destroyed today
        // still counts until the next daily pass.
        human->soldierWorkers = soldiers;
        human->guardsLent = guards;
        human->scoutWorkers = scouts;
    }

    Trace("daily.battles");
    UpdateBattles();

    Trace("daily.units");
    for (Unit* u : units) u->Step();

    Trace("daily.players");
    for (Player* p : players)
        if (p && !p->defeated) p->UpdateDaily();

    Trace("daily.scenario");
    if (Scenario* s = GetCurrentScenario()) s->UpdateDaily();

    Trace("daily.goals");
    if (GoalList* goals = GetGoalList()) goals->CountDownGroups();

    Trace("daily.tiers");
    UpdateTiers();
}

// Goes from the back so that removing town i does not shift those still to visit. Towns at site
// level are kept even without buildings.
void Game::RemoveDeadTowns() {
    for (int i = int(towns.size()) - 1; i >= 0; --i) {
        if (i >= int(towns.size())) continue;
        const Town* t = towns[size_t(i)];
        if (t->Level > TownLevelSite && t->CountBuildings() == 0) DestroyTown(i);
    }
}

void Game::DestroyTown(int index) {
    Town* town = towns[size_t(index)];
    AddMessage(town->Name + " Destroyed");
    if (index == currentTown) {
        currentTown = -1;
        SetViewMode(VIEW_WORLDMAP, true);
        CloseInformationPanel();
    } else if (currentTown > index) {
        // The list closes up behind the removed town; keep pointing at the same town.
        --currentTown;
    }
    // The list closes up first: the map only drops towns it has bound, and a town must never stay
    // listed once it is deleted.
    std::unique_ptr<Town> owned = towns.extract(towns.begin() + index);
    if (CWorldMap* map = GetWorldMap()) {
        map->RemoveLocation(owned.release()); // the map deletes a location it drops
    } else {
        // Without a map, owned still holds the town during this call and deletes it on return.
        OnObjectRemoved(town);
    }
}

// Ranks towns by DefenceTarget into tiers 3, 2 and 1. With five computer towns of different
// positive targets, a = 1 and b = 3: the highest gets tier 3, the next two tier 2 and the last two
// tier 1.
void Game::UpdateTiers() {
    int n = 0;
    for (Town* t : towns) {
        if (t->Owner == HUMAN_PLAYER) continue;
        if (t->DefenceTarget > 0)
            ++n;
        else
            t->Tier = 0;
    }
    int a = 0, b = 0;
    switch (n) {
        case 1:
            a = 0;
            b = 0;
            break;
        case 2:
            a = 0;
            b = 1;
            break;
        case 3:
        case 4:
            a = 1;
            b = 2;
            break;
        case 5:
            a = 1;
            b = 3;
            break;
        case 6:
            a = 2;
            b = 4;
            break;
        default:
            a = n / 3;
            b = 2 * n / 3;
            break;
    }
    for (Town* t : towns) {
        if (t->DefenceTarget <= 0) continue;
        int m = 0;
        // Counts strictly higher targets, so equal ones share a tier: two tied towns, with a = 0
        // and b = 1, both have m = 0 and get tier 2.
        for (const Town* o : towns)
            if (o->DefenceTarget > t->DefenceTarget) ++m;
        t->Tier = (m < a) ? 3 : (m < b ? 2 : 1);
    }
}

void Game::UpdateMonthly() {
    Trace("monthly.towns");
    for (Town* t : towns)
        if (t->Level > TownLevelSite) t->UpdateMonthly();
    Trace("monthly.camps");
    for (CLoc* c : camps) c->UpdateMonthly();
    Trace("monthly.players");
    for (Player* p : players)
        if (p && !p->defeated) p->UpdateMonthly();
    Trace("monthly.map");
    if (CWorldMap* map = GetWorldMap()) map->UpdateMonthly();
    Trace("monthly.scenario");
    if (Scenario* s = GetCurrentScenario()) s->OnNewMonth();
}

void Game::UpdateYearly() {
    Trace("yearly.message");
    AddMessage("New Year " + std::to_string(GetYear()));
    Trace("yearly.random");
    // Two draws of 0 to 2 add up to 0 to 4 with 2 the likeliest, from three of nine pairs. They
    // come before the towns' yearly update, which finds the new value in place.
    const int first = GameRand() % 3;
    const int second = GameRand() % 3;
    yearlyRandom = first + second;
    Trace("yearly.towns");
    for (Town* t : towns)
        if (t->Level > TownLevelSite) t->UpdateYearly();
    Trace("yearly.human");
    if (PlayerHuman* human = GetHuman()) human->UpdateYearly();
    Trace("yearly.scenario");
    if (Scenario* s = GetCurrentScenario()) s->OnNewYear();
}

void Game::UpdatePlayTime(float frameSeconds) {
    if (missionState != MISSION_RUNNING) return;
    idleSeconds += frameSeconds;
    // After 300 counted seconds without a reset of idleSeconds, play time stands still and the
    // carried fraction is dropped.
    if (idleSeconds >= 300.0f) {
        playFraction = 0.0f;
        return;
    }
    const float s = frameSeconds + playFraction;
    const float whole = std::trunc(s);
    // Only whole seconds are added and the rest is carried: 0.75 kept plus a frame of 0.5 is 1.25,
    // so 1 is counted and 0.25 kept.
    playSeconds += uint64_t(whole);
    playFraction = s - whole;
    if (CampaignProfile* profile = GetCampaignProfile()) profile->AddPlayTime(whole);
}
