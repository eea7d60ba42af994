// Builds the building and scenery models and their shared textures from the recipes in
// data/recipes/models/:
//   textures.txt   one line per "Buildings/<name>Col.BMP": the palette of its 4 x 4 atlas of
//                  surfaces (plaster, windows, a door, roof tiles, flat roof, wood, canvas, stone,
//                  trim, dome, metal, ground, crops, water, rock, thatch)
//   models.txt     "model <name>" blocks of shape lines (box, gable, pyramid, dome, cyl, cone,
//                  crenels, rock, log, plane, slope) with key=value parameters, in world units
//                  (a site square is 3 units; y up; rot turns about y in degrees); a line
//                  "buildings <scale>" shrinks every model under Buildings/ not marked
//                  "model <name> unscaled" to leave room for the streets between footprints
// Run as `gen_models <data dir> <stage dir>`. Output is deterministic.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mesh.h"
#include "render/building_models.h"
#include "render/textures.h"
#include "shapes.h"

namespace fs = std::filesystem;

namespace {

// ---- textures ------------------------------------------------------------------------------------

struct Rgb {
    // Channels run 0..1 while painting and may rise above 1 after Scale; they are only clamped
    // when WriteTexture turns them into bytes.
    double r = 0, g = 0, b = 0;
};
// Takes six hex digits in the order red, green, blue: "e3cda4" gives red 0xe3 = 227, so 227 / 255
// = 0.89. The text must begin with hex digits, since std::stoul throws when it finds none.
Rgb Hex(const std::string& s) {
    const unsigned v = unsigned(std::stoul(s, nullptr, 16));
    return {(v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0};
}
// The clamp on t keeps the result between a and b, so callers may pass a weight that overshoots.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// Value noise: hashes the four lattice corners around the point and blends them with smoothstep
// weights, which flatten out at the corners and so hide creases along the lattice lines. A
// fraction of 0.25 becomes a weight of 0.0625 * 2.5 = 0.156. floor, unlike a plain cast, keeps the
// fraction in 0..1 for negative coordinates too.
double Noise(double x, double y, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0, sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash01(x0, y0, seed), b = Hash01(x0 + 1, y0, seed),
                 c = Hash01(x0, y0 + 1, seed), d = Hash01(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}
// Sums patches 8 texels wide, patches 3 texels wide and per-texel speckle. The weights add up to
// 1, so the sum keeps the range of Hash01, and the seed offsets keep the three layers from
// repeating one another.
double Grain(double x, double y, uint32_t seed) {
    return 0.5 * Noise(x / 8, y / 8, seed) + 0.3 * Noise(x / 3, y / 3, seed + 1) +
           0.2 * Hash01(int(x), int(y), seed + 2);
}

struct Palette {
    std::map<std::string, Rgb> c;
    // Throws on an unknown key, so every colour name PaintCell asks for must have an entry in
    // DefaultPalette.
    Rgb operator[](const std::string& k) const { return c.at(k); }
};

// Gives a texture line its starting colours, so the recipe need only name those it changes. The
// keys also serve as the list of permitted names: main rejects a parameter that is not among them.
Palette DefaultPalette() {
    Palette p;
    const std::pair<const char*, const char*> base[] = {
        {"plaster", "e3cda4"}, {"trim", "a0522d"},    {"tiles", "b4613c"},  {"flat", "d9c39a"},
        {"canvasA", "c8553a"}, {"canvasB", "efe1c2"}, {"dome", "d8cfc0"},   {"wood", "8a5c36"},
        {"stone", "bda27c"},   {"metal", "5b5754"},   {"ground", "b89a6c"}, {"green", "6f8a3a"},
        {"water", "3f7f9a"},   {"rock", "a08468"},    {"thatch", "c9a45c"}, {"glass", "3a2c22"},
        {"door", "6b4326"}};
    for (auto [k, v] : base) p.c[k] = Hex(v);
    return p;
}

// One 64 x 64 cell at (x, y) in the cell, y from its top; returns the colour.
Rgb PaintCell(int cell, double x, double y, const Palette& p, uint32_t seed) {
    // The cell number shifts the seed so that neighbouring surfaces of one atlas do not share the
    // same grain.
    const double g = Grain(x, y, seed + uint32_t(cell) * 17);
    // Shared by the wall, window and door cells, so their plaster has the same colour and grime.
    // The grime starts at y = 50: at y = 57 the blend is 7 / 14 * 0.5 = 0.25 of the way to the
    // darker tone.
    auto plaster = [&](Rgb base) {
        Rgb c = Scale(base, 0.93 + 0.12 * g);
        // A little grime towards the ground.
        return Mix(c, Scale(base, 0.75), std::max(0.0, (y - 50) / 14.0) * 0.5);
    };
    switch (cell) {
        case C_Plaster: return plaster(p["plaster"]);
        case C_Window: {
            Rgb c = plaster(p["plaster"]);
            // The opening is 20 texels wide: a half circle of radius 10 centred at y = 22 sits on
            // a straight pane that runs down to y = 46. The frame adds 3 texels around both, and a
            // wider sill lies below it at y = 49 to 52.
            const double cx = std::abs(x - 32), top = 16, bottom = 46;
            const bool arch = y < top + 6 && std::hypot(cx, y - (top + 6)) < 10;
            const bool pane = cx < 10 && y >= top + 6 && y < bottom;
            const bool frame = cx < 13 && y >= top + 3 && y < bottom + 3 && !(pane || arch);
            if (frame || (std::hypot(cx, y - (top + 6)) < 13 && y < top + 6 && !arch))
                c = Scale(p["trim"], 0.9 + 0.1 * g);
            // Painted after the frame, so the glass wins where they meet. The grain's share fades
            // downwards, from its full 0.3 at y = 16 to a quarter of that at the bottom.
            if (pane || arch) c = Scale(p["glass"], 0.8 + 0.3 * g * (1 - (y - top) / 40));
            if (y >= bottom + 3 && y < bottom + 6 && cx < 15) c = Scale(p["trim"], 0.8);
            return c;
        }
        case C_Door: {
            Rgb c = plaster(p["plaster"]);
            const double cx = std::abs(x - 32);
            // Straight sides below y = 24 and a half circle of radius 13 above it, so the door's
            // top is at y = 11. The frame is the same outline grown by 3 texels with the door cut
            // out.
            const bool door = cx < 13 && (y > 24 || std::hypot(cx, y - 24) < 13);
            const bool frame = cx < 16 && (y > 22 || std::hypot(cx, y - 24) < 16) && !door;
            if (frame) c = Scale(p["trim"], 0.9 + 0.1 * g);
            if (door) {
                // The sine repeats about every 5.2 texels, which reads as five boards across the
                // 26-texel door.
                const double plank = 0.85 + 0.15 * std::sin(x * 1.2);
                c = Scale(p["door"], plank * (0.85 + 0.2 * g));
            }
            return c;
        }
        case C_Tiles: {
            // Rows of rounded tiles, each row's tiles offset by half.
            const double row = std::floor(y / 8), ry = y - row * 8;
            // Odd rows shift by 4, half a tile. tx then runs from -4 to 4 across one tile, and the
            // square root below turns it into a rounded profile: 1.02 at the middle, 0.72 at the
            // edges, less up to 0.18 towards the bottom of the row.
            const double off = std::fmod(row, 2) * 4;
            const double tx = std::fmod(x + off, 8) - 4;
            const double shade =
                0.72 + 0.3 * std::sqrt(std::max(0.0, 1 - (tx * tx) / 16)) - 0.18 * (ry / 8);
            // The hash takes the tile's column and row, not the texel, so a whole tile gets a
            // single tone between full colour and 0.8 of it.
            return Scale(
                Mix(p["tiles"], Scale(p["tiles"], 0.8), Hash01(int((x + off) / 8), int(row), seed)),
                shade + 0.08 * g);
        }
        case C_Flat: {
            Rgb c = Scale(p["flat"], 0.92 + 0.1 * g);
            if (x < 3 || x > 60 || y < 3 || y > 60) c = Scale(p["flat"], 0.8);
            return c;
        }
        case C_Wood: {
            const double plank = std::floor(x / 8);
            // Coordinates are texel centres, so only the one at 0.5 falls below 1: each 8-texel
            // plank gets a dark joint one texel wide.
            const double edge = std::fmod(x, 8) < 1 ? 0.65 : 1.0;
            // The plank's hash shifts the phase of the wave, so the grain does not line up from
            // one plank to the next.
            const double grain =
                0.85 + 0.1 * std::sin(y * 0.7 + Hash01(int(plank), 0, seed) * 20) + 0.1 * g;
            return Scale(Mix(p["wood"], Scale(p["wood"], 0.82), Hash01(int(plank), 1, seed)),
                         edge * grain);
        }
        case C_Canvas: {
            const bool stripe = int(std::floor(x / 8)) % 2 == 0;
            // The cosine's argument runs from -1.5 to 1.5 across a stripe, making its middle
            // brightest (1.0) and its edges about 0.89, like cloth sagging between seams.
            const double fold = 0.88 + 0.12 * std::cos((std::fmod(x, 8) - 4) / 4 * 1.5);
            return Scale(stripe ? p["canvasA"] : p["canvasB"], fold * (0.95 + 0.07 * g));
        }
        case C_Stone: {
            // Courses are 10 texels high with blocks 20 long, and odd courses shift by half a
            // block. With texel centres at 0.5, 1.5 and so on, the test against 1.5 leaves mortar
            // lines one texel wide.
            const double row = std::floor(y / 10), off = std::fmod(row, 2) * 10;
            const double bx = std::fmod(x + off, 20), by = std::fmod(y, 10);
            const bool mortar = bx < 1.5 || by < 1.5;
            const Rgb block = Scale(
                p["stone"], 0.86 + 0.18 * Hash01(int((x + off) / 20), int(row), seed) + 0.08 * g);
            return mortar ? Scale(p["stone"], 0.62) : block;
        }
        case C_Trim: {
            Rgb c = Scale(p["trim"], 0.9 + 0.12 * g);
            // A pale band with a diamond chain across the middle.
            if (std::abs(y - 32) < 12) {
                c = Scale(p["plaster"], 0.95 + 0.05 * g);
                // The sum of the two distances bounds a diamond 16 texels wide and high. One fits
                // each 16-texel step, so four of them touch tip to tip across the cell.
                const double dx = std::fmod(x, 16) - 8;
                if (std::abs(dx) + std::abs(y - 32) < 8) c = Scale(p["trim"], 1.05);
            }
            return c;
        }
        case C_Dome: {
            // Four full waves over 64 texels, so the ribs meet without a break where the cell is
            // repeated sideways.
            const double rib = 0.9 + 0.12 * std::cos(x / 64 * 2 * 3.14159 * 4);
            return Scale(p["dome"], rib * (0.96 + 0.06 * g) * (1.0 + 0.08 * (1 - y / 64)));
        }
        case C_Metal: {
            Rgb c = Scale(p["metal"], 0.9 + 0.15 * g);
            // One rivet of radius 1.6 in the middle of every 16 x 16 square, four by four in the
            // cell.
            if (std::hypot(std::fmod(x, 16) - 8, std::fmod(y, 16) - 8) < 1.6)
                c = Scale(p["metal"], 1.4);
            return c;
        }
        case C_Ground: return Scale(p["ground"], 0.85 + 0.25 * g);
        case C_Green: {
            // Crop rows on tilled earth.
            const double row = std::fmod(x, 8);
            // Leaves appear only in the middle of each 8-texel row and only where this noise
            // exceeds 0.3. The gaps show the tilled earth, so the rows look uneven instead of like
            // solid stripes.
            const double leaf = Noise(x / 2, y / 2, seed + 5);
            if (row > 1.5 && row < 6.5 && leaf > 0.3) return Scale(p["green"], 0.75 + 0.4 * leaf);
            return Scale(p["ground"], 0.8 + 0.2 * g);
        }
        // Dividing x by 6 but y by 2 stretches the noise three times as far sideways, giving flat
        // ripples.
        case C_Water: return Scale(p["water"], 0.85 + 0.25 * Noise(x / 6, y / 2, seed + 9));
        case C_Rock: {
            // Darkens a thin band where the noise passes through 0.5. These contours wind across
            // the cell and read as cracks.
            const double crack =
                std::abs(Noise(x / 10, y / 10, seed + 13) - 0.5) < 0.025 ? 0.7 : 1.0;
            return Scale(p["rock"], (0.78 + 0.35 * g) * crack);
        }
        case C_Thatch: {
            // Noise that changes quickly along x and slowly along y gives upright strands. The
            // next line darkens every 12-texel layer by up to 15 percent towards its lower edge.
            const double strand = 0.8 + 0.25 * Noise(x * 1.5, y / 8, seed + 21);
            return Scale(p["thatch"], strand * (1.0 - 0.15 * std::fmod(y, 12) / 12));
        }
        // Magenta makes a cell number without a painter stand out in the atlas.
        default: return {1, 0, 1};
    }
}

bool WriteTexture(const fs::path& stage, const std::string& name, const Palette& p, uint32_t seed) {
    constexpr int W = 256;
    std::vector<uint8_t> bgra(size_t(W) * W * 4);
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) {
            // Cells count row by row from the top left: pixel (70, 130) lies in column 1 of row 2,
            // so it belongs to cell 2 * 4 + 1 = 9.
            const int cell = (y / 64) * 4 + x / 64;
            // The half moves the sample to the texel's centre. The widths and thresholds in
            // PaintCell rely on it.
            Rgb c = PaintCell(cell, (x % 64) + 0.5, (y % 64) + 0.5, p, seed);
            uint8_t* px = &bgra[(size_t(y) * W + size_t(x)) * 4];
            auto byte = [](double v) {
                return uint8_t(std::clamp(int(std::lround(v * 255)), 0, 255));
            };
            // The order is blue, green, red, alpha, as EncodeBmp is given it. The key colour test
            // below reads the bytes after rounding, because colours slightly off magenta can still
            // round to it.
            px[0] = byte(c.b);
            px[1] = byte(c.g);
            px[2] = byte(c.r);
            // Never the transparent key colour.
            if (px[0] == 255 && px[1] == 0 && px[2] == 255) px[1] = 1;
            px[3] = 255;
        }
    const fs::path path = stage / "Buildings" / (name + "Col.BMP");
    fs::create_directories(path.parent_path());
    const std::vector<uint8_t> file = EncodeBmp(bgra.data(), W * 4, W, W);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

// ---- models --------------------------------------------------------------------------------------

bool FlipOf(const std::string& model) {
    // The first row that names the model decides; rows without a model are skipped. A paired row
    // never asks for the flip, nor does a model that is absent from the table.
    for (int t = 0; t < kBuildingModelRows; ++t) {
        const BuildingModelRow& row = BuildingModelTableRow(t);
        if (row.model && model == row.model) return row.flipV && !row.pair;
    }
    return false;
}

Params ParseParams(std::istringstream& in) {
    Params p;
    std::string word;
    while (in >> word) {
        // Splits at the first '=', so a value may contain further ones. Words without '=' are
        // ignored, and the last of several equal keys wins.
        const size_t eq = word.find('=');
        if (eq != std::string::npos) p.values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return p;
}

bool AddShape(Mesh& m, const std::string& shape, const Params& p, int group, std::string& why) {
    // Taken before the shape is added, so that Place at the end can tell this shape from those
    // already in the mesh.
    const size_t first = m.Mark();
    const int cell = p.CellOf("mat", "plaster");
    if (cell < 0) {
        why = "unknown mat " + p.Text("mat", "");
        return false;
    }
    // Depth defaults to the width, so giving only w makes a square footprint. y goes to the shape
    // builders, but rock and log do not take it and are raised with lift instead.
    const double y = p.Num("y", 0), h = p.Num("h", 1), w = p.Num("w", 1), d = p.Num("d", w);
    const double r = p.Num("r", 0.5), tile = p.Num("tile", 1.1);
    const int sides = int(p.Num("sides", 12));
    if (shape == "box")
        Box(m, w, d, y, h, cell, p.CellOf("top", "flat"), tile, p.CellOf("door", "none"),
            p.Num("tileh", 1.1));
    else if (shape == "gable")
        Gable(m, w, d, y, h, cell, p.CellOf("end", "plaster"), p.Num("over", 0.15), tile);
    else if (shape == "pyramid")
        Pyramid(m, w, d, y, h, cell, p.Num("over", 0.1));
    else if (shape == "dome")
        Dome(m, r, y, p.Num("h", r), cell, sides, int(p.Num("rings", 6)), group);
    else if (shape == "cyl")
        Cylinder(m, r, y, h, cell, p.CellOf("top", "flat"), sides, tile, group);
    else if (shape == "cone")
        Cone(m, r, y, h, cell, sides, p.Num("smooth", 0) != 0, group);
    else if (shape == "crenels")
        Crenels(m, w, d, y, h, p.Num("s", 0.25), cell);
    else if (shape == "rock")
        Rock(m, r, h, uint32_t(p.Num("seed", 1)), cell, group);
    else if (shape == "log")
        Log(m, r, p.Num("len", 2), cell, p.CellOf("cap", "wood"), group);
    else if (shape == "plane")
        Plane(m, w, d, y, cell, tile);
    else if (shape == "slope")
        Slope(m, w, d, y, p.Num("y1", y + 0.5), cell, tile);
    else {
        // Both error exits come before any shape is built, so a rejected line adds nothing to the
        // mesh.
        why = "unknown shape " + shape;
        return false;
    }
    // Runs after building, so the builders work around their own origin and one place handles
    // offset and turn for all shapes.
    m.Place(first, p.Num("x", 0), p.Num("lift", 0), p.Num("z", 0), p.Num("rot", 0));
    return true;
}

bool WriteModel(const fs::path& stage, const std::string& file, const Mesh& m,
                const std::string& what) {
    const fs::path path = stage / file;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << m.Obj(what);
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_models <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path recipes = fs::path(argv[1]) / "recipes" / "models";
    const fs::path stage = argv[2];
    // Bad lines and failed writes are counted instead of ending the run, so one run reports them
    // all. Only a recipe file that cannot be opened stops it at once.
    int failures = 0;

    // Textures.
    {
        std::ifstream in(recipes / "textures.txt");
        if (!in) {
            std::fprintf(stderr, "gen_models: %s missing\n", (recipes / "textures.txt").c_str());
            return 1;
        }
        std::string line;
        uint32_t seed = 1;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string keyword, name;
            words >> keyword >> name;
            if (keyword != "texture") continue;
            Palette pal = DefaultPalette();
            const Params p = ParseParams(words);
            for (const auto& [k, v] : p.values) {
                if (!pal.c.count(k)) {
                    std::fprintf(stderr, "gen_models: texture %s: unknown colour %s\n",
                                 name.c_str(), k.c_str());
                    // The unknown name is skipped and the texture is still written with its other
                    // colours, but the exit status reports the failure.
                    ++failures;
                    continue;
                }
                pal.c[k] = Hex(v);
            }
            // The seed follows the order of the texture lines, so inserting or moving one changes
            // the grain of those after it.
            if (!WriteTexture(stage, name, pal, seed++)) ++failures;
        }
    }

    // Models.
    std::ifstream in(recipes / "models.txt");
    if (!in) {
        std::fprintf(stderr, "gen_models: %s missing\n", (recipes / "models.txt").c_str());
        return 1;
    }
    std::string line, name, file;
    std::unique_ptr<Mesh> mesh;
    int lineNo = 0, group = 0;
    // Applied when a model ends, so the line must come before the "end" of the models it is meant
    // for.
    double buildingScale = 1.0; // "buildings <scale>": the share of its footprint a building fills
    bool scaled = false;        // the model being read takes that scale
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string shape;
        if (!(words >> shape)) continue;
        if (shape == "buildings") {
            words >> buildingScale;
            if (!words || buildingScale <= 0.0 || buildingScale > 1.0) {
                std::fprintf(stderr, "gen_models: models.txt:%d: bad building scale\n", lineNo);
                ++failures;
                // A failed read or a value outside 0 < scale <= 1 falls back to full size, so
                // later models are still built.
                buildingScale = 1.0;
            }
            continue;
        }
        if (shape == "model") {
            std::string unscaled;
            words >> name >> unscaled;
            // A plain name such as "house" becomes "Buildings/house.obj". A name with a dot is
            // taken as a path below the stage directory, and it is scaled only if that path starts
            // with "Buildings/".
            file = name.find('.') == std::string::npos ? "Buildings/" + name + ".obj" : name;
            scaled = file.rfind("Buildings/", 0) == 0 && unscaled != "unscaled";
            mesh = std::make_unique<Mesh>(FlipOf(name));
            continue;
        }
        if (shape == "end") {
            // Done once, after all shapes are placed, so their offsets shrink along with their
            // sizes and the parts stay together.
            if (mesh && scaled) mesh->Scale(buildingScale);
            if (!mesh || !WriteModel(stage, file, *mesh, name)) ++failures;
            // Closes the model, so a shape line before the next "model" is reported as lying
            // outside one.
            mesh.reset();
            continue;
        }
        std::string why;
        // The group number rises with every shape across the whole file and is not reset per
        // model, so no two shapes share one. AddShape passes it on only for dome, cyl, cone, rock
        // and log.
        if (!mesh || !AddShape(*mesh, shape, ParseParams(words), ++group, why)) {
            std::fprintf(stderr, "gen_models: models.txt:%d: %s\n", lineNo,
                         mesh ? why.c_str() : "shape outside a model");
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
