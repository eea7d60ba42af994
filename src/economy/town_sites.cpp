// Placing buildings in a town, finding and checking their sites, and taking them away again.

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/population.h"
#include "economy/site_ground.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/floating_text.h"
#include "render/particles.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {
// Puts buildings on a town's grid of square sites and takes them off again. PlaceBuilding creates
// the building and, when given a square, positions it at once; one created with UnplacedCell has
// no position until PositionBuilding searches for a square through FindFreeSite. Both routes end
// in PlaceOnSite, which turns the square into a world position, height and facing. Demolition and
// collapse both end in RemoveBuilding, which drops the town's pointers to the building and gives
// back its resource site.
const FlatGround g_flatGround;
// Null means that the flat ground is used. The pointer is not owned here, so the ground set must
// outlive its use.
const ISiteGround* g_defaultGround = nullptr;

constexpr float Pi = 3.14159265358979f;

// Gives an angle in degrees about the centre: 0 within 2 units, quarter turns within 12, the exact
// angle beyond. Adding 360 keeps the value positive, as the cast truncates towards zero. For e =
// 50, 455 / 90 gives 5 and so 450, which is 90 plus a full turn; callers must accept results above
// 360.
float FacingAbout(float x, float y, float centre) {
    const float dx = x - centre, dy = y - centre;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < 2.0f) return 0.0f;
    const float e = std::atan2(-dy, dx) * 180.0f / Pi;
    if (d < 12.0f) return static_cast<float>(static_cast<int>((e + 360.0f + 45.0f) / 90.0f) * 90);
    return e;
}

int KeySize(int buildKey) {
    const BuildingType* row = GetBuildingType(BuildKeyType(buildKey));
    return row ? std::max(1, row->BuildingSize) : 1;
}
} // namespace

const ISiteGround& DefaultSiteGround() { return g_defaultGround ? *g_defaultGround : g_flatGround; }
void SetDefaultSiteGround(const ISiteGround* ground) { g_defaultGround = ground; }

float BuildingFacing(float x, float y) { return FacingAbout(x, y, DefaultSiteGround().Centre()); }

// --- levels

// --- placement

bool Town::IsSiteFree(int buildKey, int cellX, int cellY, bool skipTerrain) const {
    const int size = KeySize(buildKey);
    for (const Building* b : Buildings) {
        const int s = std::max(1, b->TypeRow().BuildingSize);
        // Squares are half-open ranges: a building at 4 with size 2 covers 4 and 5, so one
        // starting at 6 touches it without overlapping.
        const bool overlapX = cellX < b->CellX + s && b->CellX < cellX + size;
        const bool overlapY = cellY < b->CellY + s && b->CellY < cellY + size;
        if (overlapX && overlapY) return false;
    }
    if (skipTerrain) return true;
    const ISiteGround& ground = Ground();
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const float px = SiteGridCentre(cellX + i), py = SiteGridCentre(cellY + j);
            // For a unit normal, 0.9 allows a slope of about 25 degrees. Written as negations,
            // both tests also refuse a NaN from the ground.
            if (!(ground.NormalAt(px, py).z >= 0.9f)) return false;
            if (!(ground.HeightAt(px, py) > WaterLevel)) return false;
        }
    }
    return true;
}

bool Town::CanPlaceAt(int buildKey, int cellX, int cellY) const {
    if (BuildKeyType(buildKey) < 0) return false;
    const int g = BuildKeyResourceGood(buildKey);
    // The availability of the good is tested here but not in PlaceBuilding, which checks just the
    // resource site.
    if (g != -1 && (!HasResourceSite(g) || !IsGoodAvailable(g))) return false;
    return IsSiteFree(buildKey, cellX, cellY, false);
}

bool Town::PlaceBuilding(int buildKey, int cellX, int cellY, bool instant) {
    const int type = BuildKeyType(buildKey);
    const BuildingType* row = GetBuildingType(type);
    if (!row) return false;
    const int g = BuildKeyResourceGood(buildKey);
    const int v = BuildKeyIndustryGood(buildKey);
    if (g != -1 && !HasResourceSite(g)) return false;
    const bool unplaced = cellX == UnplacedCell && cellY == UnplacedCell;
    // The checks up to here change nothing, so a false result leaves the town as it was. An
    // instant building ignores slope and water but still may not overlap another.
    if (!unplaced && !IsSiteFree(buildKey, cellX, cellY, instant)) return false;

    std::unique_ptr<Building> owned = CreateBuilding();
    Building* b = owned.get();
    b->Type = type;
    if (Owner == HUMAN_PLAYER) RaiseScenarioEvent(EVENT_BUILDING_PLACED, type);
    if (v != -1) b->ProducedGood = v;
    if (type == BT_TownHall) RaiseLevel(TownLevelTown);
    if (type == BT_Palace) RaiseLevel(TownLevelCity);
    b->BuildTime = row->BuildTime;
    if (Owner == HUMAN_PLAYER)
        b->BuildTime =
            static_cast<int>(static_cast<float>(row->BuildTime) / TechFactor(TN_Surveyors));
    b->Progress = 0;
    b->Workers = 0;
    if (instant) b->Progress = row->BuildTime + 1;
    if (g != -1) {
        b->SiteGood = g;
        // RemoveBuilding undoes this count through SiteGood, so the two assignments must stay
        // together.
        SitesInUse[static_cast<size_t>(g)] += 1;
    }
    b->CellX = cellX;
    b->CellY = cellY;
    if (!unplaced) PlaceOnSite(b);
    Buildings.push_back(std::move(owned));
    return true;
}

bool Town::PlaceBuildingAuto(int buildKey) {
    // No site yet: the town view finds one the first time it draws the building, on the land the
    // town stands on (the land of whichever place was viewed last may be higher or lower).
    return PlaceBuilding(buildKey, UnplacedCell, UnplacedCell, false);
}

// Searches square rings around a start square near the centre and stops at the first free one.
// Types with jitter draw a new start for each attempt; the others repeat the same search. On
// failure the outputs are left untouched.
bool Town::FindFreeSite(int buildKey, int* cellX, int* cellY) const {
    const int type = BuildKeyType(buildKey);
    const float c = Ground().Centre();
    const int centre = SiteGridSquare(c);
    const int reach = SiteGridSquare(c + 36.0f) - centre;
    const bool jitter = type != BT_Tent && type != BT_Palace && type != BT_TownHall;
    for (int attempt = 0; attempt < 10; ++attempt) {
        int sx = centre, sy = centre;
        if (jitter) {
            sx += GameRand() % 7 - 3;
            sy += GameRand() % 7 - 3;
        }
        auto tryCell = [&](int x, int y) {
            if (!IsSiteFree(buildKey, x, y, false)) return false;
            *cellX = x;
            *cellY = y;
            return true;
        };
        if (tryCell(sx, sy)) return true;
        for (int k = 1; k <= reach; ++k) {
            // The four loops walk the ring k squares out, each covering 2k squares and one corner,
            // so none is tried twice. For k = 1 that is eight squares, beginning at (-1, 0).
            const int h = -k, e = k;
            for (int i = 0; i < 2 * k; ++i)
                if (tryCell(sx + h, sy + h + 1 + i)) return true;
            for (int i = 0; i < 2 * k; ++i)
                if (tryCell(sx + h + 1 + i, sy + e)) return true;
            for (int i = 0; i < 2 * k; ++i)
                if (tryCell(sx + e, sy + e - 1 - i)) return true;
            for (int i = 0; i < 2 * k; ++i)
                if (tryCell(sx + e - 1 - i, sy + h)) return true;
        }
    }
    return false;
}

void Town::PositionBuilding(Building* building) {
    if (!building) return;
    int x = 0, y = 0;
    if (!FindFreeSite(building->BuildKey(), &x, &y)) {
        // No room anywhere: the building disappears into the ground at the corner of the grid.
        building->Sink = std::max(building->Sink, 1.0f);
        x = 0;
        y = 0;
    }
    building->CellX = x;
    building->CellY = y;
    PlaceOnSite(building);
}

// Needs CellX and CellY set. The position is the middle of the footprint: cell 10 with size 3
// gives 11.5 cells.
void Town::PlaceOnSite(Building* building) {
    const int size = std::max(1, building->TypeRow().BuildingSize);
    float x =
        (static_cast<float>(building->CellX) + static_cast<float>(size) / 2.0f) * SiteCellSize;
    float y =
        (static_cast<float>(building->CellY) + static_cast<float>(size) / 2.0f) * SiteCellSize;
    // Relies on these types being contiguous in the enum. They get a random facing and shift by up
    // to one unit each way, while their grid square stays the same.
    if (building->Type >= BT_Trunk && building->Type <= BT_RockLast) {
        building->Facing =
            static_cast<float>(GameRand()) * 360.0f / static_cast<float>(GAME_RAND_MAX);
        x += static_cast<float>(GameRand()) * 2.0f / static_cast<float>(GAME_RAND_MAX) - 1.0f;
        y += static_cast<float>(GameRand()) * 2.0f / static_cast<float>(GAME_RAND_MAX) - 1.0f;
    } else {
        const Game* game = GetGame();
        const int quarterTurns = game ? game->cursorRotation : 0;
        building->Facing =
            FacingAbout(x, y, Ground().Centre()) + 90.0f * static_cast<float>(quarterTurns);
    }
    building->Position[0] = x;
    building->Position[1] = y;
    // Read last, so that the height fits the shifted position.
    building->Position[2] = Ground().HeightAt(x, y);
}

// --- removal

void Town::RemoveBuilding(int index) {
    if (index < 0 || index >= static_cast<int>(Buildings.size())) return;
    Building* b = Buildings[static_cast<size_t>(index)];
    // Both are plain pointers and would dangle once the building is destroyed.
    if (SelectedBuilding == b) SelectedBuilding = nullptr;
    if (HoveredBuilding == b) HoveredBuilding = nullptr;
    b->Release();
    // This holds the building until the function ends, so b can still be read for its site below.
    std::unique_ptr<Building> owned = Buildings.extract(Buildings.begin() + index);
    if (b->SiteGood >= 0 && b->SiteGood < GoodCount) {
        int& inUse = SitesInUse[static_cast<size_t>(b->SiteGood)];
        inUse = std::max(0, inUse - 1);
    }
}

void Town::DemolishBuilding(int index) {
    if (index < 0 || index >= static_cast<int>(Buildings.size())) return;
    const Building* b = Buildings[static_cast<size_t>(index)];
    // Position and salvage value are read before RemoveBuilding destroys the building.
    const float px = b->Position[0], py = b->Position[1], pz = b->Position[2];
    if (CParticleSystem* particles = CParticleSystem::Get())
        particles->Spawn(EMITTER_DESTROY, {px, py, pz + 0.5f}, {0.0f, 0.0f, 1.0f});
    RequestUISound(SOUND_EXPLODE);
    const int value = b->SalvageValue();
    if (value > 0) {
        if (Player* owner = GetOwner())
            owner->AddMoney(nullptr, static_cast<float>(value), LedgerTotal, "Salvage");
        AddFloatingText(px, py, pz, "$" + MoneyText(value), 1);
    }
    RemoveBuilding(index);
}

bool Town::CollapseSunkBuilding() {
    for (size_t i = 0; i < Buildings.size(); ++i) {
        Building* b = Buildings[i];
        // At most one building goes per call, the lowest index first; true tells the caller that
        // another may be waiting. Returning at once also avoids continuing the loop over a changed
        // list.
        if (b->Sink < 1.0f) continue;
        AddLocationMessage(this, b->TypeRow().Name + " Collapsed!");
        RemoveBuilding(static_cast<int>(i));
        AddTownMorale(this, -0.1f);
        return true;
    }
    return false;
}
