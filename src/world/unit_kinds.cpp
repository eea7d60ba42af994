// The daily decisions of every unit kind but the caravan: scouts search the land for resources,
// patrols guard their town's sector and chase intruders, bandits roam around their camp and
// attack weak parties, raiders go for the nearest foreign town, armies stand by and settlers walk
// to their new town and set it up. Also the target scans they (and the caravans) share.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/random.h"
#include "economy/market.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/floating_text.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/unit_map.h"
#include "world/world_map.h"
#include "world/game_type.h"

using namespace unitmap;

namespace {

// How near a unit of the human must come to see another (and be seen).
constexpr float kSightRange = 2.5f;

int SectorIndexOfCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    return (map && cell >= 0) ? map->Cell(cell).SectorIndex() : -1;
}

} // namespace

bool CanAttackFaction(int a, int b) {
    if (b == BANDIT_OWNER) return true;
    const Player* pa = GetPlayer(a);
    const Player* pb = GetPlayer(b);
    if (!pa || !pb) return false;
    auto hostile = [](int relation) {
        return relation == RELATION_WAR || relation == RELATION_HOSTILE;
    };
    return hostile(pa->relations[size_t(b)]) || hostile(pb->relations[size_t(a)]);
}

bool IsCellTargetedByScout(const Unit* unit, int cell) {
    const Game* game = GetGame();
    assert(game); // a unit lives in its game's list
    if (cell < 0) return false;
    for (const Unit* u : game->units)
        if (u != unit && u->owner == HUMAN_PLAYER && CellOf(u->goalPoint) == cell) return true;
    return false;
}

void SpreadPatrols(int cell) {
    Game* game = GetGame();
    assert(game); // units move only inside a game
    std::vector<Unit*> patrols;
    for (Unit* u : game->units)
        if (u->kind == UNIT_PATROL && IsOnLocationCell(u->home, cell)) patrols.push_back(u);
    for (size_t i = 0; i < patrols.size(); ++i)
        patrols[i]->circlePhase = float(i) / float(patrols.size());
}

// --- scans

void Unit::ScanForPatrolTargets(float* share, Unit** found) {
    *share = 0.0f;
    *found = nullptr;
    Game* game = GetGame();
    assert(game); // units move only inside a game
    if (!(strength > 0.0f)) return;
    // An intruder already chased by a nearer patrol of this owner is left to that patrol. The
    // chases are few, so they are listed here rather than marked on every unit of the world.
    struct Chase {
        const Unit* target;
        float distance;
    };
    static std::vector<Chase> chases; // scratch of one scan
    chases.clear();
    for (const Unit* p : game->units) {
        if (p == this || p->owner != owner || p->kind != UNIT_PATROL || !p->target) continue;
        const float d = Dist(p->position, p->target->position);
        const auto it = std::find_if(chases.begin(), chases.end(),
                                     [p](const Chase& c) { return c.target == p->target; });
        if (it == chases.end())
            chases.push_back({p->target, std::min(1e9f, d)});
        else
            it->distance = std::min(it->distance, d);
    }
    const auto chasedAt = [](const Unit* d) {
        for (const Chase& c : chases)
            if (c.target == d) return c.distance;
        return 1e9f;
    };

    // Whether this owner may attack another, asked once per owner and scan (relations do not
    // change during one).
    std::array<int8_t, 16> attackable;
    attackable.fill(-1);
    const auto mayAttack = [this, &attackable](int other) {
        if (other < 0 || other >= int(attackable.size())) return CanAttackFaction(owner, other);
        int8_t& known = attackable[size_t(other)];
        if (known < 0) known = CanAttackFaction(owner, other) ? 1 : 0;
        return known == 1;
    };

    const int homeSector = SectorIndexOfCell(CellOf(home));
    float foundDistance = 0.0f;
    for (Unit* d : game->units) {
        if (d == this || d->owner == owner) continue;
        const float dist = Dist(position, d->position);
        if ((owner == HUMAN_PLAYER || d->owner == HUMAN_PLAYER) && dist <= kSightRange) {
            daysSinceSeen = 0.0f;
            d->daysSinceSeen = 0.0f;
        }
        // The cheap tests first (the cell of a point is the dear part): none of them changes
        // anything, so their order is free.
        if (dist > chasedAt(d) || !mayAttack(d->owner)) continue;
        if (dist > kSightRange && (homeSector < 0 || SectorIndexOfCell(d->Cell()) != homeSector))
            continue;
        if (d->HomeCampPaysTribute()) continue;
        if (!*found || dist < foundDistance) {
            *found = d;
            foundDistance = dist;
            *share += StrengthShare(*d);
        }
    }
}

void Unit::ScanForBanditTargets(float* patrolShare, Unit** nearestPatrol, Unit** nearestCaravan) {
    *patrolShare = 0.0f;
    *nearestPatrol = *nearestCaravan = nullptr;
    const Game* game = GetGame();
    assert(game); // units move only inside a game
    const float humanReach = kSightRange * TechFactor(TN_HiddenTrails);
    const bool tribute = HomeCampPaysTribute();
    float patrolDistance = 0.0f, caravanDistance = 0.0f;
    for (Unit* d : game->units) {
        if (d == this || d->owner == owner) continue;
        const float dist = Dist(position, d->position);
        if (d->owner == HUMAN_PLAYER && dist <= kSightRange) daysSinceSeen = 0.0f;
        if (d->owner == HUMAN_PLAYER && tribute) continue;
        if (dist > (d->owner == HUMAN_PLAYER ? humanReach : kSightRange)) continue;
        if (d->kind == UNIT_PATROL && (!*nearestPatrol || dist < patrolDistance)) {
            *nearestPatrol = d;
            patrolDistance = dist;
            *patrolShare += StrengthShare(*d);
        } else if (d->kind == UNIT_CARAVAN && (!*nearestCaravan || dist < caravanDistance)) {
            *nearestCaravan = d;
            caravanDistance = dist;
        }
    }
}

void Unit::HeadHome(int stateAtHome) {
    if (AtHome()) {
        SetState(stateAtHome);
    } else {
        SetState(UNIT_GOING);
        goalPoint = home;
    }
}

// --- bandits and raiders

void Unit::BanditStep() {
    float share = 0.0f;
    Unit* patrol = nullptr;
    Unit* caravan = nullptr;
    ScanForBanditTargets(&share, &patrol, &caravan);
    const float caravanShare = caravan ? StrengthShare(*caravan) : 0.0f;
    const bool atHome = AtHome();
    if (atHome) strength = std::min(float(size), strength + 0.1f);

    if (strength >= float(size) * 0.5f && morale >= 0.25f && !retreating) {
        if (patrol && share > 0.2f) {
            SetState(UNIT_FLEEING);
            delay += 5;
            target = patrol;
        } else if (patrol && share < 0.1f) {
            SetState(UNIT_ATTACKING_UNIT);
            delay += 2;
            target = patrol;
        } else if (caravan && caravanShare < 0.5f) {
            SetState(UNIT_ATTACKING_UNIT);
            delay += 2;
            target = caravan;
        } else if (!atHome) {
            SetState(UNIT_ROAMING);
        } else if (state != UNIT_ROAMING && morale == 1.0f && strength >= float(size)) {
            SetState(UNIT_ROAMING);
            destination = RandomPointNearHome();
        }
        return;
    }
    HeadHome(UNIT_IDLE);
}

WorldPos Unit::RandomPointNearHome() const {
    WorldPos p = home;
    for (int i = 0; i < 24; ++i) {
        const double a = GameRand() * 0.00019175345567263243;
        const double r = GameRand() * 0.0009155552842799158;
        p = WorldPos{home.x + float(std::sin(a) * r), home.y + float(std::cos(a) * r)};
        if (IsLand(CellOf(p))) break;
    }
    return p;
}

void Unit::RaiderStep() {
    if (!(strength > 0.0f)) {
        SetState(UNIT_FINISHED); // the band is beaten
        return;
    }
    if (morale >= 0.2f) {
        if (!retreating && state != UNIT_ATTACKING_LOCATION) {
            if (const Town* t = NearestTarget()) {
                targetPoint = CentreOf(t->cell);
                SetState(UNIT_ATTACKING_LOCATION);
            }
        }
        if (!retreating) return;
    }
    HeadHome(UNIT_FINISHED); // the band disbands at its camp
}

Town* Unit::NearestTarget() const {
    if (Scenario* s = GetCurrentScenario()) s->RaiderTargetHook();
    const Game* game = GetGame();
    assert(game); // units move only inside a game
    const bool tribute = HomeCampPaysTribute();
    Town* best = nullptr;
    float bestDistance = 80.0f;
    for (Town* t : game->towns) {
        if (t->Level <= TownLevelSite || t->Owner == owner) continue;
        if (t->Owner == HUMAN_PLAYER && tribute) continue;
        const float d = Dist(position, CentreOf(t->cell));
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

// --- patrols and armies

void Unit::PatrolStep() {
    if (!(strength > 0.0f)) {
        position = home;
        SetState(UNIT_IDLE);
        return;
    }
    if (state == UNIT_ATTACKING_LOCATION) morale = 1.0f;
    float share = 0.0f;
    Unit* found = nullptr;
    ScanForPatrolTargets(&share, &found);
    const bool atHome = AtHome();
    if (atHome) retreating = false;

    if (morale >= 0.25f && !retreating && strength >= float(size / 2)) {
        if (state == UNIT_ATTACKING_LOCATION) return;
        if (found) {
            SetState(UNIT_ATTACKING_UNIT);
            delay += 2;
            target = found;
        } else if (!atHome || (state != UNIT_GUARDING && morale == 1.0f)) {
            SetState(UNIT_GUARDING);
        }
        return;
    }
    HeadHome(UNIT_IDLE);
}

void Unit::ArmyStep() {
    if (strength > 0.0f) return;
    position = home;
    SetState(UNIT_IDLE);
}

// --- scouts

void Unit::ScoutStep() {
    if (wait != 0) return;
    CWorldMap* map = GetWorldMap();
    SetState(UNIT_GOING);
    const bool atGoal = Dist2(position, goalPoint) < 1.0f;
    if (morale < 0.1f) {
        goalPoint = home;
        return;
    }
    if (owner != HUMAN_PLAYER || !map || map->fullyExplored) {
        SetState(UNIT_GUARDING);
        return;
    }
    const int cell = CellOf(position);
    if (cell >= 0) {
        MapCell& c = map->Cell(cell);
        if ((c.flags & CELL_SURVEYED) && !atGoal) return; // walks on
        if (!(c.flags & CELL_SURVEYED)) {
            c.flags |= CELL_SURVEYED;
            const int good = c.resource;
            if (IsGoodIndex(good)) {
                if (Town* t = SectorTown(SectorOfCell(cell))) t->ResourceSites[size_t(good)] += 1;
                AddMapFloatingText(position.x, position.y,
                                   "Found " + GoodTypes()[size_t(good)].Name, unsigned(-1));
                RaiseScenarioEvent(EVENT_RESOURCE_DISCOVERED, good);
            }
            if (c.terrain == TERRAIN_DESERT)
                wait = 5;
            else if (c.terrain == TERRAIN_MOUNTAIN || c.terrain == TERRAIN_MINING_SITE)
                wait = 50;
            else
                wait = 10;
            goalPoint = position;
            SetState(UNIT_IDLE);
        }
    }

    // The next goal: the unsurveyed land cell nearest both the scout and its destination that no
    // other unit of the human is heading for.
    std::vector<int> taken;
    if (const Game* game = GetGame())
        for (const Unit* u : game->units)
            if (u != this && u->owner == HUMAN_PLAYER) taken.push_back(CellOf(u->goalPoint));
    std::sort(taken.begin(), taken.end());
    bool anyLeft = false;
    int best = -1;
    float bestScore = 0.0f;
    for (int i = 0; i < map->CellCount(); ++i) {
        const MapCell& c = map->Cell(i);
        if (c.terrain <= TERRAIN_OFF_MAP_2 || (c.flags & CELL_SURVEYED)) continue;
        anyLeft = true;
        const WorldPos centre = map->CellCentre(i);
        const float score = Dist2(centre, destination) + Dist2(centre, position);
        if ((best < 0 || score < bestScore) && !std::binary_search(taken.begin(), taken.end(), i)) {
            best = i;
            bestScore = score;
        }
    }
    if (!anyLeft) map->fullyExplored = true;
    if (best >= 0) {
        goalPoint = map->CellCentre(best);
    } else {
        goalPoint = home;
        wait = 15;
    }
}

// --- settlers

void Unit::SettlerStep() {
    if (!AtHome()) {
        SetState(UNIT_FOLLOWING_PATH);
        outbound = false;
        return;
    }
    const int cell = CellOf(home);
    if (Town* town = TownOnCell(cell)) {
        if (owner == HUMAN_PLAYER) {
            town->RaiseLevel(TownLevelCamp);
            const Game* game = GetGame();
            AddLocationMessage(town, "Made Camp " + std::to_string(game ? game->GetYear() : 0));
            MarkCell(cell, CELL_EXPLORED);
            if (Sector* sector = SectorOfCell(cell)) sector->RevealCells();
            SetGameSpeed(1);
            RaiseScenarioEvent(EVENT_SETTLER_MADE_CAMP, cell);
        } else {
            // A computer faction's settlers bring a working town with them.
            town->RaiseLevel(TownLevelTown);
            for (int type : {31, 17, 18, 1, 1, 1, 11, 11}) town->PlaceBuildingAuto(type);
        }
    }
    SetState(UNIT_FINISHED); // the settlers are absorbed
}
