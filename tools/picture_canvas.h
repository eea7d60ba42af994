#pragma once
// What the picture generators share: a canvas of floating-point colours painted top row first, a
// lattice hash for their noise, and the writers that store a canvas in the stage folder under its
// pack name (BMP, with an optional _A alpha picture, or RGBA PNG, through the game's own encoders).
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

inline uint8_t Byte(double v) { return uint8_t(std::clamp(int(std::lround(v * 255.0)), 0, 255)); }

// Integer hash of a lattice point and a seed, to 0..1.
inline double Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFFu) / double(0xFFFFFF);
}

// The canvas as 32-bit BGRA, the order the BMP writer takes.
inline std::vector<uint8_t> Surface(const Canvas& c) {
    std::vector<uint8_t> s(size_t(c.w) * size_t(c.h) * 4);
    for (size_t i = 0; i < c.px.size(); ++i) {
        const Colour& p = c.px[i];
        s[i * 4 + 0] = Byte(p.b);
        s[i * 4 + 1] = Byte(p.g);
        s[i * 4 + 2] = Byte(p.r);
        s[i * 4 + 3] = Byte(p.a);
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

// A BMP of the colour and, with `alpha`, its alpha picture beside it (name_A.BMP).
inline bool SaveBmp(const std::filesystem::path& stage, const std::string& name, const Canvas& c,
                    bool alpha = false) {
    const std::vector<uint8_t> s = Surface(c);
    bool ok = WriteFile(stage, name, EncodeBmp(s.data(), c.w * 4, c.w, c.h));
    if (alpha)
        ok &= WriteFile(stage, ChannelFileName(name, 'A'),
                        EncodeBmpAlpha(s.data(), c.w * 4, c.w, c.h));
    return ok;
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
