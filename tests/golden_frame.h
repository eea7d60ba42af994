#pragma once
// Compares a rendered frame with a golden PNG kept in the source tree: the mean colour difference
// per pixel (sum of the red, green and blue differences) and the count of pixels that differ by
// more than 60. With KELV_UPDATE_GOLDEN set the golden file is rewritten from the frame instead.
//
//   const GoldenResult g = CompareGoldenFrame(frame, KELV_SOURCE_DIR "/tests/ui/data/x.png");
//   EXPECT_TRUE(g.Within(2.0, frame.width * frame.height / 200)) << g.mean << " " << g.far;
//
// Header-only, shared by the test folders that keep golden frames.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "render/textures.h"

struct GoldenResult {
    bool updating = false;  // KELV_UPDATE_GOLDEN was set: nothing compared
    bool found = false;     // a golden frame of the frame's size was read
    bool rewritten = false; // updating, and the golden file was written
    double mean = 0.0;
    int far = 0;
    bool Within(double maxMean, int maxFar) const {
        return rewritten || (found && mean < maxMean && far < maxFar);
    }
};

inline GoldenResult CompareGoldenFrame(const Image& frame, const std::string& golden) {
    GoldenResult r;
    if (std::getenv("KELV_UPDATE_GOLDEN")) {
        r.updating = true;
        r.rewritten = WritePng(golden, frame);
        return r;
    }
    std::ifstream f(golden, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f),
                                     std::istreambuf_iterator<char>()};
    const TexelBuffer g = DecodePng(bytes.data(), bytes.size());
    if (bytes.empty() || g.width != frame.width || g.height != frame.height) return r;
    r.found = true;
    long total = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            const uint8_t* q =
                &g.texels[(size_t(g.height - 1 - y) * size_t(g.width) + size_t(x)) * 4];
            const int d = std::abs(int(p & 255) - q[0]) + std::abs(int(p >> 8 & 255) - q[1]) +
                          std::abs(int(p >> 16 & 255) - q[2]);
            total += d;
            r.far += d > 60;
        }
    r.mean = double(total) / (double(frame.width) * frame.height);
    return r;
}
