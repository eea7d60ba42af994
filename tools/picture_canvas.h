#pragma once
// What the picture generators share: a canvas of floating-point colours painted top row first, a
// lattice hash for their noise, and the writers that store a canvas (or a ready BGRA surface, or
// any bytes) in the stage folder under its pack name (BMP, with an optional _A alpha picture, or
// RGBA PNG, through the game's own encoders).
//
//   Canvas c(64, 64);
//   c.At(x, y) = {0.9, 0.8, 0.6};
//   ok &= SaveBmp(stage, "Tex/Sand.BMP", c);
//
// Header-only: each generator is its own program; include it as "../picture_canvas.h".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "render/textures.h"

namespace picture {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

struct Canvas {
    int w = 0, h = 0;
    std::vector<Colour> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) {}
    Colour& At(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Channels run 0..full (1 unless a generator paints in bytes).
inline uint8_t Byte(double v, double full = 1.0) {
    return uint8_t(std::clamp(int(std::lround(v * (255.0 / full))), 0, 255));
}

inline Colour Mix(const Colour& p, const Colour& q, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
}
inline Colour Scale(const Colour& c, double s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Integer hash of a lattice point and a seed: all 32 bits, and to 0..1.
inline uint32_t HashBits(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
inline double Hash(int x, int y, uint32_t seed) {
    return double(HashBits(uint32_t(x), uint32_t(y), seed) & 0xFFFFFFu) / double(0xFFFFFF);
}

// The canvas as 32-bit BGRA, the order the BMP writer takes.
inline std::vector<uint8_t> Surface(const Canvas& c, double full = 1.0) {
    std::vector<uint8_t> s(size_t(c.w) * size_t(c.h) * 4);
    for (size_t i = 0; i < c.px.size(); ++i) {
        const Colour& p = c.px[i];
        s[i * 4 + 0] = Byte(p.b, full);
        s[i * 4 + 1] = Byte(p.g, full);
        s[i * 4 + 2] = Byte(p.r, full);
        s[i * 4 + 3] = Byte(p.a, full);
    }
    return s;
}

inline bool WriteFile(const std::filesystem::path& stage, const std::string& name,
                      const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = stage / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A w x h BGRA surface as a BMP and, with `alpha`, its alpha picture beside it (name_A.BMP).
inline bool SaveBmp(const std::filesystem::path& stage, const std::string& name,
                    const std::vector<uint8_t>& bgra, int w, int h, bool alpha = false) {
    bool ok = WriteFile(stage, name, EncodeBmp(bgra.data(), w * 4, w, h));
    if (alpha)
        ok &=
            WriteFile(stage, ChannelFileName(name, 'A'), EncodeBmpAlpha(bgra.data(), w * 4, w, h));
    return ok;
}

inline bool SaveBmp(const std::filesystem::path& stage, const std::string& name, const Canvas& c,
                    bool alpha = false) {
    return SaveBmp(stage, name, Surface(c), c.w, c.h, alpha);
}

// The canvas as a BMP with its alpha picture `shrink` (a power of two) times smaller on each side,
// each alpha texel the mean of its block: the loader scales it back up. For large pictures whose
// outlines are soft anyway, where a full-size alpha would double the bytes.
inline bool SaveBmpSmallAlpha(const std::filesystem::path& stage, const std::string& name,
                              const Canvas& c, int shrink) {
    const int w = c.w / shrink, h = c.h / shrink;
    std::vector<uint8_t> alpha(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int dy = 0; dy < shrink; ++dy)
                for (int dx = 0; dx < shrink; ++dx)
                    sum += c.px[size_t(y * shrink + dy) * size_t(c.w) + size_t(x * shrink + dx)].a;
            alpha[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = Byte(sum / (shrink * shrink));
        }
    return SaveBmp(stage, name, Surface(c), c.w, c.h) &&
           WriteFile(stage, ChannelFileName(name, 'A'), EncodeBmpAlpha(alpha.data(), w * 4, w, h));
}

inline bool SavePng(const std::filesystem::path& stage, const std::string& name, const Canvas& c) {
    std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4);
    for (size_t i = 0; i < c.px.size(); ++i) {
        const Colour& p = c.px[i];
        rgba[i * 4 + 0] = Byte(p.r);
        rgba[i * 4 + 1] = Byte(p.g);
        rgba[i * 4 + 2] = Byte(p.b);
        rgba[i * 4 + 3] = Byte(p.a);
    }
    return WriteFile(stage, name, EncodePngRgba(rgba.data(), c.w, c.h));
}

} // namespace picture
