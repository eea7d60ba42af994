// Paints the townspeople of the town view's crowd:
//   Tex/Peep.BMP + Peep_A.BMP   256 x 256, eight cells of 64 x 128 in two rows of four
// Texture v runs up the picture (v = 0 is its bottom row), so the cell of (u, v) with u in
// {0, 0.25, 0.5, 0.75} and v in {0, 0.5} is column 4u of the bottom row (v = 0) or of the top row
// (v = 0.5). Seven cells hold a standing figure, feet on the cell's bottom edge, facing the viewer:
// desert townsfolk in robes and head cloths of indigo, madder red, saffron, bleached linen, olive
// and dun, one with a water jar on her head, one with a bundle, one with a staff. The fourth cell
// of the bottom row holds the ground shadow in its lower half (u 0.75 to 1, v 0 to 0.25): a soft
// dark oval, feet end at v = 0.05, stretched away from the sun when drawn.
// Figures are cut out by alpha (the crowd draws them with an alpha test), with a darker rim so
// they read against sand at a few pixels high.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "../picture_canvas.h"

namespace fs = std::filesystem;

namespace {

using namespace picture;

constexpr int kSize = 256, kCellW = 64, kCellH = 128;

// One shape of a figure in cell pixels (x right, y down, the feet at y = 126).
struct Shape {
    enum Kind { Ellipse, Trapezoid } kind;
    double cx, cy; // ellipse centre; trapezoid top centre
    double a, b;   // ellipse radii; trapezoid half-widths at top and bottom
    double height; // trapezoid height
    Colour colour;
    double folds = 0; // vertical fold shading strength
};

bool Inside(const Shape& s, double x, double y) {
    if (s.kind == Shape::Ellipse) {
        const double dx = (x - s.cx) / s.a, dy = (y - s.cy) / s.b;
        return dx * dx + dy * dy <= 1.0;
    }
    if (y < s.cy || y > s.cy + s.height) return false;
    const double t = (y - s.cy) / s.height;
    const double half = s.a + (s.b - s.a) * t;
    return std::abs(x - s.cx) <= half;
}

Colour Shade(const Shape& s, double x, double y) {
    Colour c = s.colour;
    // Light from the upper left; soft folds down a robe.
    double k = 1.0;
    if (s.kind == Shape::Trapezoid) {
        const double t = (y - s.cy) / s.height;
        const double half = s.a + (s.b - s.a) * t;
        const double across = half > 0 ? (x - s.cx) / half : 0.0; // -1 left .. 1 right
        k = 1.08 - 0.22 * (across + 1.0) * 0.5;
        k *= 1.0 - s.folds * 0.5 * (1.0 + std::cos(across * 7.0 + t * 1.5));
    } else {
        const double dx = (x - s.cx) / s.a, dy = (y - s.cy) / s.b;
        k = 1.1 - 0.18 * (dx + dy + 2.0) * 0.25;
    }
    c.r *= k;
    c.g *= k;
    c.b *= k;
    return c;
}

Colour Rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

const Colour kSkinDark = Rgb(120, 78, 50), kSkinMid = Rgb(158, 108, 70),
             kSkinLight = Rgb(188, 138, 96);

// A standing figure: robe, arms, head and head cloth; extras drawn on top.
std::vector<Shape> Figure(Colour robe, Colour cloth, Colour skin, double width, double sash,
                          Colour sashColour) {
    std::vector<Shape> s;
    const double cx = 32;
    // Feet peeking under the hem.
    s.push_back({Shape::Ellipse, cx - 6, 124, 5, 3, 0, Rgb(70, 48, 32)});
    s.push_back({Shape::Ellipse, cx + 6, 124, 5, 3, 0, Rgb(70, 48, 32)});
    // The robe from the shoulders to the hem, widening.
    s.push_back({Shape::Trapezoid, cx, 40, 11 * width, 17 * width, 82, robe, 0.12});
    // Sleeves.
    s.push_back({Shape::Trapezoid, cx - 12 * width, 42, 4, 6, 40, robe, 0.05});
    s.push_back({Shape::Trapezoid, cx + 12 * width, 42, 4, 6, 40, robe, 0.05});
    // Hands.
    s.push_back({Shape::Ellipse, cx - 12 * width, 84, 3.5, 4, 0, skin});
    s.push_back({Shape::Ellipse, cx + 12 * width, 84, 3.5, 4, 0, skin});
    // A sash at the waist.
    if (sash > 0)
        s.push_back({Shape::Trapezoid, cx, 66, 12 * width, 12.5 * width, sash, sashColour});
    // Neck, face and the cloth over the head falling to the shoulders.
    s.push_back({Shape::Trapezoid, cx, 18, 9, 13, 26, cloth, 0.1});
    s.push_back({Shape::Ellipse, cx, 24, 8.5, 10, 0, cloth});
    s.push_back({Shape::Ellipse, cx, 28, 5.5, 7, 0, skin});
    return s;
}

void Paint(Canvas& c, int cellX, int cellY, const std::vector<Shape>& shapes) {
    constexpr int kSub = 4;
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            Colour sum{0, 0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double px = x + (sx + 0.5) / kSub, py = y + (sy + 0.5) / kSub;
                    const Shape* top = nullptr;
                    for (const Shape& s : shapes)
                        if (Inside(s, px, py)) top = &s;
                    if (!top) continue;
                    const Colour k = Shade(*top, px, py);
                    sum.r += k.r;
                    sum.g += k.g;
                    sum.b += k.b;
                    ++covered;
                }
            Colour& out = c.At(cellX + x, cellY + y);
            if (covered == 0) {
                out = {0, 0, 0, 0};
                continue;
            }
            out = {sum.r / covered, sum.g / covered, sum.b / covered,
                   double(covered) / (kSub * kSub)};
        }
    // A darker rim where the figure meets the clear background.
    std::vector<Colour> copy;
    copy.reserve(size_t(kCellW) * kCellH);
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) copy.push_back(c.At(cellX + x, cellY + y));
    auto alphaAt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kCellW || y >= kCellH) return 0.0;
        return copy[size_t(y) * kCellW + size_t(x)].a;
    };
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            if (alphaAt(x, y) <= 0.0) continue;
            double least = 1.0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (std::abs(dx) + std::abs(dy) <= 2)
                        least = std::min(least, alphaAt(x + dx, y + dy));
            if (least < 0.5) {
                Colour& p = c.At(cellX + x, cellY + y);
                p.r *= 0.5;
                p.g *= 0.5;
                p.b *= 0.5;
            }
        }
}

// The ground shadow: a soft dark oval in the lower half of the cell.
void PaintShadow(Canvas& c, int cellX, int cellY) {
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) c.At(cellX + x, cellY + y) = {0, 0, 0, 0};
    // v 0..0.25 of the picture is the bottom 64 rows of the cell; the feet end (v = 0.05) near
    // the bottom, the head's end at the top of those rows.
    const double cx = 32, top = kCellH - 64, bottom = kCellH;
    for (int y = int(top); y < int(bottom); ++y)
        for (int x = 0; x < kCellW; ++x) {
            const double t = (bottom - (y + 0.5)) / 64.0; // 0 bottom .. 1 top, v / 0.25
            const double feet = 0.2;                      // v = 0.05
            // Widest just past the feet, narrowing to the head's end.
            const double half = t < feet ? 18.0 * std::sqrt(std::max(0.0, t / feet))
                                         : 18.0 - 8.0 * (t - feet) / (1.0 - feet);
            const double across = std::abs(x + 0.5 - cx) / std::max(half, 0.5);
            const double edge = std::clamp(1.0 - across, 0.0, 1.0);
            const double fade =
                std::clamp((1.0 - t) * 1.6, 0.0, 1.0) * std::clamp(t * 12.0, 0.0, 1.0);
            const double a = 0.5 * std::sqrt(edge) * fade;
            c.At(cellX + x, cellY + y) = {0.08, 0.05, 0.03, a};
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_peep <data dir> <stage dir>\n");
        return 2;
    }
    Canvas c(kSize, kSize);
    for (Colour& p : c.px) p = {0, 0, 0, 0};

    const Colour indigo = Rgb(52, 66, 130), madder = Rgb(168, 58, 40), saffron = Rgb(214, 150, 44),
                 linen = Rgb(226, 214, 188), olive = Rgb(112, 116, 58), dun = Rgb(160, 126, 88),
                 night = Rgb(44, 36, 40), rust = Rgb(150, 72, 36), sky = Rgb(76, 128, 160);

    // Bottom row (v = 0): canvas rows 128..255; top row (v = 0.5): rows 0..127.
    auto cell = [&](int k, std::vector<Shape> shapes) {
        Paint(c, (k % 4) * kCellW, (k / 4) == 0 ? kCellH : 0, shapes);
    };
    // 0: a trader in bleached linen with an indigo head cloth and a madder sash.
    cell(0, Figure(linen, indigo, kSkinMid, 1.0, 6, madder));
    // 1: a woman in madder red carrying a clay water jar on her head.
    {
        auto s = Figure(madder, rust, kSkinDark, 0.95, 0, madder);
        s.push_back({Shape::Ellipse, 32, 8, 9, 7, 0, Rgb(176, 104, 62)});
        s.push_back({Shape::Trapezoid, 32, 1, 3.5, 4.5, 3, Rgb(150, 86, 50)});
        cell(1, s);
    }
    // 2: a herder in dun with a saffron cloth and a staff.
    {
        auto s = Figure(dun, saffron, kSkinMid, 1.0, 5, olive);
        s.push_back({Shape::Trapezoid, 50, 12, 1.6, 1.6, 112, Rgb(96, 66, 40)});
        cell(2, s);
    }
    // 3: the ground shadow.
    PaintShadow(c, 3 * kCellW, kCellH);
    // 4: a noble in indigo with a linen head cloth and a saffron sash.
    cell(4, Figure(indigo, linen, kSkinLight, 1.05, 7, saffron));
    // 5: a labourer in olive carrying a bundle on his shoulder.
    {
        auto s = Figure(olive, dun, kSkinDark, 0.95, 4, rust);
        s.push_back({Shape::Ellipse, 44, 40, 11, 9, 0, Rgb(200, 178, 130)});
        cell(5, s);
    }
    // 6: a woman veiled in night black with a madder scarf.
    cell(6, Figure(night, madder, kSkinMid, 1.0, 0, night));
    // 7: a child in saffron with a sky-blue cloth, smaller in the cell.
    {
        auto s = Figure(saffron, sky, kSkinLight, 0.8, 4, linen);
        for (Shape& p : s) {
            // Scale the figure about its feet to three quarters of the height.
            p.cy = 126 - (126 - p.cy) * 0.75;
            if (p.kind == Shape::Trapezoid)
                p.height *= 0.75;
            else
                p.b *= 0.75, p.a *= 0.85;
        }
        cell(7, s);
    }

    if (!SaveBmp(fs::path(argv[2]), "Tex/Peep.BMP", c, true)) {
        std::fprintf(stderr, "gen_peep: could not write Tex/Peep.BMP\n");
        return 1;
    }
    return 0;
}
