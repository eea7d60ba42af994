#pragma once
// The seeded map generator. Every mission, the sandbox and the title-screen background play on a
// map made here from the mission's parameters:
//
//   seed -> two noise offsets -> size -> terrain from the noise table -> spread desert ->
//   shape one island (mask, thin land, largest land mass, filled lakes, coast) ->
//   supply points (listed, or chosen along the coast) -> supply prices (the mission) ->
//   resources (listed, or scattered once, or twice with "!2", then its list) -> rivers and oases ->
//   bandit camps (listed, or a count at random free sites) -> map markers -> land bounds.
//
// Every random choice is a draw from the game's generator (core/random.h), seeded once at the
// start, in exactly the order above and in the order the steps below give; so one seed always
// gives the same cells, supply points, camps and camp strengths, in every build. Changing the
// order of draws changes every shipped mission map: the golden digests of the generator's tests
// catch that.
//
// Cell lists (Supply, Resources, Bandits, Markers) are texts of entries separated by ",": a cell
// index x + y * width in decimal, optionally preceded by "Tag:"; a tag stays in force for the
// following entries. "-" is an empty list; an empty text selects the generator's default.
//
//   Supply     ",Known:130,1021"   two supply points, the first one explored
//   Resources  ",Oasis:77,Silk:300,301"   an oasis, two cells of silk; "!2" scatters twice
//              "!2,Food:434"              scatters twice; food on cell 434 once the rivers
//                                         and oases are drawn (no draw changes)
//   Bandits    ",410,622"          bandit camps on the cells
//   Markers    ",233"              a map marker (shown by the mission when it wants)

#include <cstdint>
#include <functional>
#include <string>

struct MissionParams;
class CWorldMap;
class Game;

// Sizes a mission may ask for; anything else is refused with a message naming the mission.
inline constexpr int MAP_MIN_SIZE = 16;
inline constexpr int MAP_MAX_SIZE = 90;

class MapGen {
public:
    MapGen() = default;
    virtual ~MapGen();
    MapGen(const MapGen&) = delete;
    MapGen& operator=(const MapGen&) = delete;

    // A hook for generators that want to add to a finished map; the base does nothing.
    virtual void Decorate() {}

    // Builds the whole map into the world map (and its camps, bandits and markers into the Game).
    // False, with a message on stderr and an empty map, when the parameters ask for a size outside
    // 16..90 or there is no world map.
    bool Generate(const MissionParams& params);

    // The generator running Generate, or null.
    static MapGen* Current();

private:
    // On the shaped land: the supply points, the resources, rivers and oases, the bandit camps and
    // the markers, each from its list or the defaults.
    void PlaceSites(const MissionParams& params);
    void SupplyEntry(int cell, const std::string& tag);
    void ResourceEntry(int cell, const std::string& tag);
    void BanditEntry(int cell, const std::string& tag);
    void MarkerEntry(int cell, const std::string& tag);
    bool CheckEntry(int cell, const char* list) const;

    CWorldMap* map_ = nullptr;
    std::string mission_; // for messages
};

// The generator missions use.
class MapGenAuto : public MapGen {};

// The steps of Generate, each on the given map in the order Generate runs them.
// Marks one in three non-desert neighbours of every desert cell (one draw each); the marked cells
// turn to desert after the pass.
void SpreadDesert(CWorldMap& map);
// Cuts one island out of the map with a noise mask (two draws), then TrimLand, then rebuilds the
// map's borders.
void ShapeLand(CWorldMap& map);
// Removes land with two or fewer land neighbours, keeps only the largest land mass, fills lakes
// enclosed by it with foothills and marks the off-map cells next to land as coast (terrain 1).
void TrimLand(CWorldMap& map);
// Up to six supply points along the coast, away from coast mountains; every other one explored.
// A map without coast gets none.
void PlaceDefaultSupplyPoints(CWorldMap& map);
// Every other cell by one draw: foothills may turn fertile with a crop, mountains a mining site.
void ScatterResources(CWorldMap& map);
// Fertile land may become river (1 in 3), desert an oasis (1 in 42).
void AddRiversAndOases(CWorldMap& map);
// The box around the corners of every land cell.
void ComputeLandBounds(CWorldMap& map);

// Calls op with the index of each of the six neighbours of (x, y) inside a width x height map, in
// the world map's direction order.
void ForEachNeighbour(int x, int y, int width, int height, const std::function<void(int)>& op);
// The cell itself (when inside the map), then ForEachNeighbour.
void ForCellAndNeighbours(int x, int y, int width, int height, const std::function<void(int)>& op);

// Calls op(cell, tag) for every entry of a cell list (see above); "-" calls nothing.
void ParseCellList(const std::string& text,
                   const std::function<void(int cell, const std::string& tag)>& op);

// The good when it may be used in this mission; 1 for goods 7 and 8; otherwise one draw picks a
// usable good of 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 5, 6, 17 (each occurrence counts). With no
// usable good in that list the good is kept and nothing is drawn.
int AvailableGood(int good);

// Bandit camps: a Camp bound to the cell and a bandit unit of strength 1-7 beside it (one draw).
// False, drawing nothing, when the cell is off the map or already holds a location.
bool CreateBanditCamp(int cell);
// count camps at random free land cells; -1 draws the count (0 to 8).
void PlaceBanditCamps(int count);
// A random land cell with no sector, no location and not NearSettled; -1 after as many refusals
// as the map has cells.
int RandomFreeLandCell();
// Appends a hidden marker for the cell to the Game's marker list.
void AddMapMarker(int cell);

// A digest of everything the generator decides: size, every cell's terrain, resource, flags,
// sector and shade, the supply points, the camps with their units' strengths and the markers.
// Two runs with the same parameters and seed give the same digest.
uint64_t MapDigest(const CWorldMap& map, const Game* game);
