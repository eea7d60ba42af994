#pragma once
// A settled territory: the cells a town claims around its home cell. Claims, borders and the
// survey are filled in by the sector work.

class SArc;

class Sector {
public:
    virtual ~Sector() = default;
    // The sector's own saved fields (filled in by the sector work).
    virtual void Serialize(SArc& /*archive*/) {}

    // Marks the sector's cells explored and shaded for the human player (filled in by the sector work).
    void RevealCells() {}

    int index = -1;    // its place in the world map's sector list
    int homeCell = -1; // the town's cell at the centre
    // The human player's survey: marks raised by the survey command, progress advanced daily by
    // the scout workers, flag 0x1 past half way and 0x2 when done.
    int surveyMarks = 0;
    float surveyProgress = 0.0f;
    int surveyFlags = 0;
};

// Grows sector index over free land: 6 rounds when large (a Town or City), else 2. Filled in by
// the sector work; until then a sector keeps the cells it has.
inline void GrowSector(int /*sectorIndex*/, bool /*large*/) {}
