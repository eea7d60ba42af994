#pragma once
// Small in-memory image files for the texture tests: BMP bytes built by hand (so the reader is
// checked against the format, not against our own writer) and a file source the loaders read.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/textures.h"

struct Bgr {
    uint8_t b, g, r;
};

// A 24-bit bottom-up BMP; pixel(x, row) gives the pixel of file row `row` (row 0 = picture bottom).
inline std::vector<uint8_t> MakeBmp(int w, int h, const std::function<Bgr(int x, int row)>& pixel) {
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> f(54 + size_t(stride) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    put32(34, uint32_t(stride * h));
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const Bgr p = pixel(x, row);
            uint8_t* d = &f[54 + size_t(row) * size_t(stride) + size_t(x) * 3];
            d[0] = p.b;
            d[1] = p.g;
            d[2] = p.r;
        }
    return f;
}

inline std::vector<uint8_t> SolidBmp(int w, int h, Bgr c) {
    return MakeBmp(w, h, [c](int, int) { return c; });
}

// Installs an in-memory file source for the life of the object.
class MemoryFiles {
public:
    MemoryFiles() {
        SetImageFileSource([this](const std::string& name, std::vector<uint8_t>& out) {
            auto it = files.find(name);
            if (it == files.end()) return false;
            out = it->second;
            return true;
        });
    }
    ~MemoryFiles() { SetImageFileSource({}); }
    std::map<std::string, std::vector<uint8_t>> files;
};

inline const uint8_t* Texel(const TexelBuffer& t, int x, int y) {
    return t.texels.data() + (size_t(y) * size_t(t.width) + size_t(x)) * 4;
}
