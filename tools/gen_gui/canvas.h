#pragma once
// A small painting surface for the interface pictures: float colour, top row first, shapes filled
// by 4 x 4 supersampled coverage, a tileable value noise, and text through FreeType.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Col Hex(uint32_t rgb, float a = 1.0f) {
    return {float(rgb >> 16 & 255) / 255.0f, float(rgb >> 8 & 255) / 255.0f,
            float(rgb & 255) / 255.0f, a};
}
Col Mix(const Col& a, const Col& b, float t);
float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

class Canvas {
public:
    Canvas(int w, int h, Col fill = {0, 0, 0, 1});
    int W() const { return w_; }
    int H() const { return h_; }
    Col& At(int x, int y) { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    const Col& At(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }

    // Sets every pixel from a function of its centre.
    void Paint(const std::function<Col(float x, float y)>& f);
    // Source-over of colour c with coverage k (0..1) times c.a.
    void Blend(int x, int y, const Col& c, float k);
    // Fills where inside(x, y) holds, in the box [x0, x1) x [y0, y1); colour may vary by position.
    void Fill(float x0, float y0, float x1, float y1,
              const std::function<bool(float, float)>& inside,
              const std::function<Col(float, float)>& colour);
    void Fill(float x0, float y0, float x1, float y1,
              const std::function<bool(float, float)>& inside, Col c);
    // Adds light (additive, clamped later).
    void AddGlow(float cx, float cy, float radius, const Col& c, float strength);

    // Draws text with the face at the given pixel size, its baseline at y, centred on cx.
    // letterSpacing adds pixels between letters. False when the face cannot be loaded.
    bool Text(const std::string& facePath, const std::string& text, float pixelSize, float cx,
              float baseline, float letterSpacing, const Col& c);

    // 32-bit rows (bytes blue, green, red, alpha), top first.
    std::vector<uint8_t> Bgra() const;
    // 8-bit rows (red, green, blue, alpha), top first.
    std::vector<uint8_t> Rgba() const;

private:
    int w_, h_;
    std::vector<Col> px_;
};

// Shape tests for Fill.
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry);
bool InCapsule(float x, float y, float ax, float ay, float bx, float by, float r);
bool InRing(float x, float y, float cx, float cy, float r0, float r1);

// Value noise that repeats every `period` lattice cells (0..1); cell in pixels.
float TileNoise(float x, float y, float cell, int period, uint32_t seed);
// The same with its own cell size and period along each axis (stretched grain).
float TileNoise2(float x, float y, float cellX, float cellY, int periodX, int periodY,
                 uint32_t seed);
// Octaves of TileNoise, each cell half the last; the image side must be a multiple of cell * period.
float TileFractal(float x, float y, float cell, int period, int octaves, uint32_t seed);
// A deterministic hash of integers to 0..1.
float Hash01(int x, int y, uint32_t seed);
