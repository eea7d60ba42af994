/*
 * Paints into a row-major array of float colours with straight alpha, which is turned into bytes
 * only on export. Shapes and text reach the pixels through Blend, which clips to the canvas and
 * composites, while Paint and AddGlow write to the pixels directly. Fill asks a shape test such as
 * InCapsule which of sixteen samples per pixel are covered and passes the share on as coverage.
 * The noise functions are independent of the canvas and build on one integer hash, so equal
 * arguments give equal pictures.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Eases from 0 at e0 to 1 at e1, with zero slope at both ends. Edges 2 and 4 with x = 2.5 give t =
// 0.25 and a result of 0.156. The edges must differ; e0 above e1 gives a falling ramp.
float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Col Mix(const Col& a, const Col& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int w, int h, Col fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}

void Canvas::Paint(const std::function<Col(float, float)>& f) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) At(x, y) = f(float(x) + 0.5f, float(y) + 0.5f);
}

void Canvas::Blend(int x, int y, const Col& c, float k) {
    // Callers such as Text may pass positions outside the canvas; those are dropped here.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float a = Clamp01(k * c.a);
    if (a <= 0) return;
    // Source-over in straight alpha: over a transparent pixel the colour is the source's own.
    Col& d = At(x, y);
    // Since a is above zero here, out is too, and the divisions below are defined. Source and
    // target alpha of 0.5 each give out 0.75 and keep 0.25, so the new colour is two thirds source
    // and one third old.
    const float out = a + d.a * (1 - a);
    const float keep = d.a * (1 - a);
    d.r = (c.r * a + d.r * keep) / out;
    d.g = (c.g * a + d.g * keep) / out;
    d.b = (c.b * a + d.b * keep) / out;
    d.a = out;
}

void Canvas::Fill(float x0, float y0, float x1, float y1,
                  const std::function<bool(float, float)>& inside,
                  const std::function<Col(float, float)>& colour) {
    // The box is rounded outward to whole pixels and clamped to the canvas. It limits only which
    // pixels are visited; with x0 = 2.5 the samples from 2.125 on are tested too, and inside alone
    // decides on them.
    const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    const int ix1 = std::min(w_, int(std::ceil(x1))), iy1 = std::min(h_, int(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(float(x) + (float(sx) + 0.5f) / 4,
                               float(y) + (float(sy) + 0.5f) / 4))
                        ++hits;
            // The colour is taken once, at the pixel's centre, and only the coverage is
            // supersampled.
            if (hits) Blend(x, y, colour(float(x) + 0.5f, float(y) + 0.5f), float(hits) / 16.0f);
        }
}

void Canvas::Fill(float x0, float y0, float x1, float y1,
                  const std::function<bool(float, float)>& inside, Col c) {
    Fill(x0, y0, x1, y1, inside, [c](float, float) { return c; });
}

// The light falls off with the square of the remaining distance: halfway out it is a quarter of
// strength. Alpha is left alone, so a glow on a transparent pixel stays invisible. The radius must
// be positive.
void Canvas::AddGlow(float cx, float cy, float radius, const Col& c, float strength) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1) continue;
            const float k = strength * (1 - d) * (1 - d);
            Col& p = At(x, y);
            p.r = std::min(1.0f, p.r + c.r * k);
            p.g = std::min(1.0f, p.g + c.g * k);
            p.b = std::min(1.0f, p.b + c.b * k);
        }
}

// Each byte is used as a character code, so text is read as Latin-1 and a multi-byte UTF-8
// character would come out as several glyphs. The pixel size is cut to a whole number. Characters
// that fail to load are skipped in both passes.
bool Canvas::Text(const std::string& facePath, const std::string& text, float pixelSize, float cx,
                  float baseline, float letterSpacing, const Col& c) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, facePath.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    // Measure first so the text can be centred.
    float width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(text[i])), FT_LOAD_DEFAULT))
            continue;
        // Advances are in 1/64 pixel. Spacing is left out after the last letter, which would
        // otherwise push the text off centre by half a space.
        width += float(face->glyph->advance.x) / 64.0f + (i + 1 < text.size() ? letterSpacing : 0);
    }
    float pen = std::round(cx - width / 2);
    for (char ch : text) {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const float k = float(bm.buffer[row * unsigned(bm.pitch) + col]) / 255.0f;
                // bitmap_top counts upward from the baseline while canvas rows run downward, hence
                // the subtraction.
                Blend(int(pen) + g->bitmap_left + int(col),
                      int(baseline) - g->bitmap_top + int(row), c, k);
            }
        pen += float(g->advance.x) / 64.0f + letterSpacing;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

static uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

std::vector<uint8_t> Canvas::Bgra() const {
    std::vector<uint8_t> out(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
        out[i * 4 + 0] = Byte(px_[i].b);
        out[i * 4 + 1] = Byte(px_[i].g);
        out[i * 4 + 2] = Byte(px_[i].r);
        out[i * 4 + 3] = Byte(px_[i].a);
    }
    return out;
}

std::vector<uint8_t> Canvas::Rgba() const {
    std::vector<uint8_t> out(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
        out[i * 4 + 0] = Byte(px_[i].r);
        out[i * 4 + 1] = Byte(px_[i].g);
        out[i * 4 + 2] = Byte(px_[i].b);
        out[i * 4 + 3] = Byte(px_[i].a);
    }
    return out;
}

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// Clamping t to the segment gives round ends. When both ends coincide t is 0 and the shape is a
// disc of radius r.
bool InCapsule(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float vx = bx - ax, vy = by - ay;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
    t = Clamp01(t);
    const float dx = x - (ax + vx * t), dy = y - (ay + vy * t);
    return dx * dx + dy * dy <= r * r;
}

bool InRing(float x, float y, float cx, float cy, float r0, float r1) {
    const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d2 >= r0 * r0 && d2 <= r1 * r1;
}

// Mixes in unsigned arithmetic, where overflow wraps by definition and negative coordinates are
// allowed. Only the low 24 bits are used, which a float holds exactly; both 0 and 1 can occur.
float Hash01(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float TileNoise(float x, float y, float cell, int period, uint32_t seed) {
    return TileNoise2(x, y, cell, cell, period, period, seed);
}

float TileNoise2(float x, float y, float cellX, float cellY, int periodX, int periodY,
                 uint32_t seed) {
    const float fx = x / cellX, fy = y / cellY;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again: -1 with period 4 becomes 3. This makes the last cell blend into the
    // first without a seam.
    auto wx = [periodX](int v) { return ((v % periodX) + periodX) % periodX; };
    auto wy = [periodY](int v) { return ((v % periodY) + periodY) % periodY; };
    const float a = Hash01(wx(ix), wy(iy), seed), b = Hash01(wx(ix + 1), wy(iy), seed);
    const float c = Hash01(wx(ix), wy(iy + 1), seed), d = Hash01(wx(ix + 1), wy(iy + 1), seed);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // Blends along x on the upper and lower lattice rows, then along y between them, with eased
    // weights so that cell borders don't show as creases.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float TileFractal(float x, float y, float cell, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TileNoise(x, y, cell, period, seed + uint32_t(o) * 977u);
        // Dividing by the summed weights keeps the result within 0..1; three octaves sum to 1.75.
        // At least one octave is needed.
        weight += amp;
        amp *= 0.5f;
        cell *= 0.5f;
        // Doubling the period as the cell halves keeps the tile's size: 32 * 4 and 16 * 8 are both
        // 128 pixels.
        period *= 2;
    }
    return sum / weight;
}
