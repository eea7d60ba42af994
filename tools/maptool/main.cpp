// maptool: runs the game's own map generator and shows what it made, to choose a mission's map
// parameters and write its cell lists.
//
//   maptool [--pack main.pak] --mission N            the map of mission N (0-20) of "MissionTech"
//   maptool --size W H --seed S [--supply T] [--resources T] [--bandits T] [--count N]
//           [--markers T]                            any parameters ("" = the generator's default)
//   common: [--layout Outlines/X.txt] [--png out.png] [--scale pixels-per-hex] [--quiet]
//           [--no-mission]        no mission hooks at all (no supply price draws), as the
//                                 generator's own tests run it
//           [--need-land CELLS]   counts the listed cells that are not land; with --quiet only
//                                 that, and exit code 3 when any is not
//
// It prints the map row by row with each row's first cell index (odd rows sit half a cell to the
// east), then the supply points, camps, markers, resource cells and towns with their cells, and
// the number of free sites. With --png it paints the map (terrain, coast, territories, supply
// points, camps, markers, resources, towns).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "platform/gfx/device.h"
#include "render/render_map.h"
#include "world/game.h"
#include "world/map_gen.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Listed cells that are not land (none: 0).
int CountNotLand(const CWorldMap& map, const std::string& cells) {
    int bad = 0;
    ParseCellList(cells, [&](int cell, const std::string&) {
        bad += cell < 0 || cell >= map.CellCount() || map.Cell(cell).terrain <= TERRAIN_OFF_MAP_2;
    });
    return bad;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: maptool [--pack FILE] (--mission N | --size W H --seed S [--supply T] "
                 "[--resources T] [--bandits T] [--count N] [--markers T]) [--layout NAME] "
                 "[--png FILE] [--scale PIXELS] [--need-land CELLS] [--no-mission] [--quiet]\n");
}

// One letter per terrain for the text picture.
char TerrainGlyph(int terrain) {
    static const char kGlyphs[TERRAIN_COUNT + 1] = "~,.hFMG0sRLP";
    return terrain >= 0 && terrain < TERRAIN_COUNT ? kGlyphs[terrain] : '?';
}

struct Rgb {
    uint8_t r, g, b;
};

// A warm palette: sand, ochre hills, olive fields, brown rock, teal water, dusky haze off the map.
Rgb TerrainColour(int terrain) {
    static const Rgb kColours[TERRAIN_COUNT] = {
        {58, 62, 74},   {84, 88, 98},   {226, 196, 140}, {196, 160, 104},
        {150, 158, 84}, {142, 110, 86}, {176, 124, 72},  {74, 150, 132},
        {110, 130, 90}, {86, 140, 164}, {80, 120, 150},  {90, 140, 150},
    };
    return terrain >= 0 && terrain < TERRAIN_COUNT ? kColours[terrain] : Rgb{255, 0, 255};
}

Rgb Mix(Rgb a, Rgb b, float t) {
    const auto m = [t](uint8_t p, uint8_t q) {
        return uint8_t(float(p) + (float(q) - float(p)) * t);
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

bool WriteMapPng(const std::string& path, const CWorldMap& map, const Game& game, float scale) {
    const WorldPos size = map.WorldSize();
    Image image;
    image.width = int((size.x + 1.0f) * scale);
    image.height = int((size.y + 1.0f) * scale);
    image.bgra.assign(size_t(image.width) * size_t(image.height) * 4, 255);
    std::vector<int> cellOf(size_t(image.width) * size_t(image.height), -1);
    // y grows north in the world: paint the picture top row as the northmost.
    const auto worldAt = [&](int px, int py) {
        return WorldPos{float(px) / scale - 0.9f, float(image.height - 1 - py) / scale - 1.0f};
    };
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px)
            cellOf[size_t(py * image.width + px)] = map.CellAtWorld(worldAt(px, py));
    const auto put = [&](int px, int py, Rgb c) {
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return;
        uint8_t* p = &image.bgra[(size_t(py) * size_t(image.width) + size_t(px)) * 4];
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = 255;
    };
    static const Rgb kOwner[8] = {{40, 90, 230},  {160, 40, 160}, {190, 40, 30}, {40, 150, 50},
                                  {230, 190, 30}, {40, 190, 220}, {130, 80, 40}, {240, 120, 0}};
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            const int cell = cellOf[size_t(py * image.width + px)];
            const MapCell& c = map.Cell(cell);
            Rgb colour = TerrainColour(cell < 0 ? 0 : c.terrain);
            if (cell >= 0 && c.sector != 255) {
                const int owner = SectorOwner(c.SectorIndex());
                if (owner >= 0 && owner < 8) colour = Mix(colour, kOwner[owner], 0.35f);
            }
            const int right =
                px + 1 < image.width ? cellOf[size_t(py * image.width + px + 1)] : cell;
            const int below =
                py + 1 < image.height ? cellOf[size_t((py + 1) * image.width + px)] : cell;
            if (right != cell || below != cell) colour = Mix(colour, Rgb{40, 30, 20}, 0.35f);
            put(px, py, colour);
        }
    }
    const auto disc = [&](int cell, float radius, Rgb inner, Rgb ring) {
        const WorldPos c = map.CellCentre(cell);
        const float cx = (c.x + 0.9f) * scale, cy = float(image.height - 1) - (c.y + 1.0f) * scale;
        const int r = int(std::ceil(radius * scale)) + 1;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const float d = std::sqrt(float(dx * dx + dy * dy)) / scale;
                if (d <= radius) put(int(cx) + dx, int(cy) + dy, d > radius * 0.7f ? ring : inner);
            }
    };
    for (int i = 0; i < map.CellCount(); ++i)
        if (map.Cell(i).resource != 255) disc(i, 0.22f, Rgb{250, 240, 200}, Rgb{90, 60, 30});
    for (const SupplyPoint* p : map.supplyPoints)
        if (p) disc(p->cell, 0.5f, Rgb{255, 255, 255}, Rgb{30, 30, 30});
    for (const CLoc* c : game.camps) disc(c->cell, 0.45f, Rgb{200, 40, 20}, Rgb{60, 10, 0});
    for (const MapMarker& m : game.markers) disc(m.cell, 0.6f, Rgb{255, 230, 60}, Rgb{140, 90, 0});
    for (const Town* t : game.towns) {
        const int owner = t->Owner >= 0 && t->Owner < 8 ? t->Owner : 7;
        disc(t->cell, 0.55f, kOwner[owner], Rgb{250, 250, 250});
    }
    return WritePng(path, image);
}

void PrintMap(const CWorldMap& map, const Game& game) {
    std::map<int, char> overlay;
    for (int i = 0; i < map.CellCount(); ++i)
        if (map.Cell(i).resource != 255) overlay[i] = '*';
    for (const Town* t : game.towns) overlay[t->cell] = t->Owner == 0 ? 'T' : 't';
    for (const CLoc* c : game.camps) overlay[c->cell] = 'B';
    for (const SupplyPoint* p : map.supplyPoints)
        if (p) overlay[p->cell] = '$';
    for (const MapMarker& m : game.markers) overlay[m.cell] = '@';
    // North (high y) at the top, as on the world map.
    for (int y = map.Height() - 1; y >= 0; --y) {
        std::printf("%5d %s", y * map.Width(), (y & 1) ? " " : "");
        for (int x = 0; x < map.Width(); ++x) {
            const int i = map.CellIndex(x, y);
            const auto it = overlay.find(i);
            std::printf("%c ",
                        it != overlay.end() ? it->second : TerrainGlyph(map.Cell(i).terrain));
        }
        std::printf("\n");
    }
    std::printf(
        "legend: ~ off map  , coast  . desert  h foothills  F fertile  M mountain  "
        "G mining site  0 oasis  R river  $ supply point  B bandit camp  @ marker  "
        "* resource  T/t town (human/rival)\n");
}

void Describe(const CWorldMap& map, const Game& game) {
    const auto where = [&map](int cell) {
        const HexXY p = map.IndexToXY(cell);
        return std::to_string(cell) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
               TerrainInfo[map.Cell(cell).terrain % TERRAIN_COUNT].name + ")";
    };
    std::printf("size %d x %d, digest %016llx\n", map.Width(), map.Height(),
                static_cast<unsigned long long>(MapDigest(map, &game)));
    std::printf("supply points:");
    for (const SupplyPoint* p : map.supplyPoints)
        if (p)
            std::printf(" %s%s", where(p->cell).c_str(),
                        (map.Cell(p->cell).flags & CELL_EXPLORED) ? " known" : "");
    std::printf("\nbandit camps:");
    for (const CLoc* c : game.camps) std::printf(" %s", where(c->cell).c_str());
    std::printf("\nbandit strengths:");
    for (const Unit* u : game.units)
        if (u->kind == UNIT_BANDIT) std::printf(" %d", u->size);
    std::printf("\nmarkers:");
    for (const MapMarker& m : game.markers) std::printf(" %s", where(m.cell).c_str());
    std::printf("\nresources:");
    for (int i = 0; i < map.CellCount(); ++i) {
        const int good = map.Cell(i).resource;
        if (good == 255) continue;
        const char* name = GoodName(good);
        std::printf(" %d:%s", i, name ? name : std::to_string(good).c_str());
    }
    std::printf("\ntowns:");
    for (const Town* t : game.towns)
        std::printf(" \"%s\" owner %d level %d at %s;", t->Name.c_str(), t->Owner, t->Level,
                    where(t->cell).c_str());
    int land = 0, free = 0;
    for (int i = 0; i < map.CellCount(); ++i) {
        land += map.Cell(i).terrain > TERRAIN_OFF_MAP_2;
        free += IsSiteFree(i);
    }
    std::printf("\nland cells %d, free sites %d\n", land, free);
}

} // namespace

int main(int argc, char** argv) {
    std::string pack = "main.pak", layout, png, needLand;
    int mission = -1, count = -1;
    float scale = 24.0f;
    bool quiet = false, explicitParams = false, noMission = false;
    MissionParams params;
    params.Name = "maptool";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--pack")
            pack = next();
        else if (a == "--mission")
            mission = std::atoi(next());
        else if (a == "--size") {
            params.DimX = std::atoi(next());
            params.DimY = std::atoi(next());
            explicitParams = true;
        } else if (a == "--seed")
            params.Seed = std::atoi(next());
        else if (a == "--supply")
            params.Supply = next();
        else if (a == "--resources")
            params.Resources = next();
        else if (a == "--bandits")
            params.Bandits = next();
        else if (a == "--markers")
            params.Markers = next();
        else if (a == "--count")
            count = std::atoi(next());
        else if (a == "--layout")
            layout = next();
        else if (a == "--png")
            png = next();
        else if (a == "--scale")
            scale = float(std::atof(next()));
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--need-land")
            needLand = next();
        else if (a == "--no-mission")
            noMission = true;
        else {
            Usage();
            return 2;
        }
    }
    if ((mission < 0) == !explicitParams || mission > 20 || scale < 2.0f || scale > 200.0f) {
        Usage();
        return 2;
    }
    params.BanditCount = count;

    // The game's tables and texts come from the pack (names of goods, place names, layouts).
    if (!PakUseFile(pack))
        std::fprintf(stderr, "maptool: no pack at %s; tables are empty\n", pack.c_str());
    PakSetLocFolder("");
    CSLibrary library;
    // Outlives the game, whose teardown still reports to the current scenario.
    Scenario pricing; // draws the supply prices as every mission does
    Game game;
    Scenario* scenario = nullptr;
    if (mission >= 0) {
        scenario = GetMission(mission);
        if (!scenario) {
            std::fprintf(stderr, "maptool: no mission %d\n", mission);
            return 1;
        }
        params = scenario->params;
        game.missionIndex = mission;
    }
    game.scenario = scenario ? scenario : (noMission ? nullptr : &pricing);
    game.Reset();
    MapGenAuto generator;
    if (!generator.Generate(params)) return 1;
    game.CreatePlayers();
    if (scenario) Scenario::ApplyGoodsAvailability(mission);
    if (!layout.empty()) game.LoadMapLayout(layout);

    CWorldMap& map = *GetWorldMap();
    if (!needLand.empty()) {
        const int bad = CountNotLand(map, needLand);
        std::printf("%d listed cell(s) not land\n", bad);
        if (quiet) return bad == 0 ? 0 : 3;
    }
    if (!quiet) PrintMap(map, game);
    Describe(map, game);
    if (!png.empty() && !WriteMapPng(png, map, game, scale)) return 1;
    return 0;
}
