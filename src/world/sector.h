#pragma once
// Territory. Every town claims the cells around it, its Sector:
//
//   FoundTown      a new sector on the town's cell, grown two rounds, with a NearSettled halo
//   GrowSector     rounds over free land; how far a cell spreads depends on its move class:
//                  round 0 every land cell spreads, round 1 classes 1-2, round 2 class 1 only,
//                  then again; a cell claimed in a round spreads from the next one
//   RebuildSectors every town's sector re-grown from its home cell, earlier towns first (they win
//                  contested cells); large (Town, City) sectors grow six rounds, camps two
//   RevealCells    the human's cells explored, shaded by distance from the centre
//   borders        edges between a sector and anything else, as data: one list per sector and
//                  one per owner (what the world-map view draws), chained into runs with
//                  smoothed normals; the corner grid is relaxed around land and sectors
//
// The map's sector list owns the sectors; a sector's index in that list is also the one-byte
// sector field of every cell it claims (255 none, 254 a previewed claim), so a map holds at most
// 254 sectors. NearCamp cells (next to a bandit camp) may be claimed but never count as the
// sector's cells for reveal, resources or borders.

#include <cstdint>
#include <vector>

#include "world/world_map.h"

class SArc;

// A sector index no town can take: 254 marks a previewed claim, 255 none.
inline constexpr int SECTOR_PREVIEW = 254;
inline constexpr int SECTOR_NONE = 255;
inline constexpr int MAX_SECTORS = 254;

class Sector {
public:
    Sector() = default;
    virtual ~Sector() = default;
    Sector(const Sector&) = delete;
    Sector& operator=(const Sector&) = delete;

    virtual int TypeId() const; // SAVE_SECTOR

    // Index, reserved word, centre (x, y), survey marks, progress and flags, cell list.
    void Serialize(SArc& archive);

    // Zeroes out[0..19], then counts the resource cells of each good: cells of the sector that
    // are not NearCamp and, when surveyedOnly, are Surveyed.
    void CountCells(bool surveyedOnly, int* out) const;
    // NearSettled on every cell of the sector and its six neighbours.
    void MarkCells() const;
    // Explored and the claim shade (255 at the centre, fading to 25 about six units out) on every
    // cell of the sector that is not NearCamp.
    void RevealCells() const { RevealCellsWith(CELL_EXPLORED); }
    void RevealCellsWith(uint32_t flags) const;

    // --- fields. "saved": in the sector's record; "rebuilt": derived again after a load;
    // "reset": not saved, back to its initial value.
    int index = SECTOR_NONE; // saved (one byte); a load takes the list position
    int homeCell = -1;       // rebuilt from the centre: the town's cell at the centre
    HexXY centre;            // saved: the same cell as (x, y)
    int32_t reservedA = 0;   // reset; no behaviour
    int32_t reservedB = 0;   // saved; no behaviour
    // The human player's survey: marks raised by the survey command, progress advanced daily by
    // the scout workers, flag 0x1 past half way and 0x2 when done.
    int surveyMarks = 0;         // saved
    float surveyProgress = 0.0f; // saved
    int surveyFlags = 0;         // saved
    // rebuilt by the map's BuildSectorBorders (every frame, and after a load): its own border
    std::vector<BorderEdge> borderEdges;
    std::vector<int32_t> cellList; // saved with the sector, no other behaviour
};

// Grows sector index over free land from the cells that already carry it: 6 rounds when large
// (a Town or City), else 2. Only land cells that no sector holds are claimed.
void GrowSector(int sectorIndex, bool large);

// The cell can take a new settlement: land, empty, unclaimed, not NearCamp, and the mission
// allows a camp there.
bool IsSiteFree(int cell);

// Sector look-ups by cell: the index (-1 none), the sector (null none), the sector's centre cell
// (the cell itself without a sector).
int SectorIndexAt(int cell);
Sector* SectorAt(int cell);
int SectorCentreCell(int cell);
// The owner of the town on the sector's centre cell, -1 for index -1 or when no town stands there.
int SectorOwner(int sectorIndex);
// The defence of the location on a sector's centre cell (0 without one), and adding to it.
int SectorDefenceAt(int centreCell);
void SectorAddDefenceAt(int centreCell, int amount);

// Marks with 254 in the map's first byte plane the cells a settlement founded at cell (sector
// -1, or 255) or the sector growing from it (its index) would claim in six rounds; cells the
// human has not explored spread as mountains. Nothing is marked when cell is not a free site and
// no sector is given.
void PreviewSectorClaim(int cell, int sectorIndex);
