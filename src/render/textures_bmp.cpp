// BMP reading and writing, the channel-file naming rule, and the texel composition of BMP
// textures (plain with channel files and the magenta key, height maps, packed normals, panoramas).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pak_file.h"
#include "core/safe_write.h"
#include "render/textures.h"

namespace {

// The static lives inside the function, so it exists before its first use even from another file's
// start-up code. An empty function means that the pack is read.
ImageFileSource& FileSource() {
    static ImageFileSource source;
    return source;
}

// Assembled byte by byte, lowest first, so neither the host's byte order nor alignment matters.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Larger sides than this are not textures the game could use; refusing them keeps a corrupt
// header from asking for gigabytes.
constexpr int kMaxSide = 16384;

// A 14-byte file header and a 40-byte info header, hence the pixel offset 54. The positive height
// marks the rows as bottom first. For 3 x 2 pixels the stride is 12, the image size 24 and the
// file size 78.
std::vector<uint8_t> BmpHeader(int width, int height) {
    const uint32_t imageSize = uint32_t(BmpStride(width)) * uint32_t(height);
    std::vector<uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    return out;
}

// A capture or a generated picture replaces its old file only once the new one is whole.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileSafely(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

void SetImageFileSource(ImageFileSource source) { FileSource() = std::move(source); }

bool ReadImageFile(const std::string& name, std::vector<uint8_t>& out) {
    out.clear();
    if (FileSource()) return FileSource()(name, out);
    return PakReadAll(name, out);
}

// The order of the checks keeps reads inside data: the 54-byte minimum covers each header field,
// and the pixels are copied only once their full extent is known to fit.
bool BmpImage::Decode(const uint8_t* data, size_t size, std::string* why) {
    *this = BmpImage();
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        *this = BmpImage();
        return false;
    };
    if (size < 54) return fail("shorter than a BMP header");
    if (data[0] != 'B' || data[1] != 'M') return fail("not a BMP");
    const uint32_t offset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    // Newer, longer headers begin with the same 40 bytes and pass; the older 12-byte one keeps its
    // fields at other offsets.
    if (headerSize < 40) return fail("unsupported BMP header");
    const int32_t w = int32_t(U32(data + 18));
    const int32_t h = int32_t(U32(data + 22));
    const uint16_t bits = U16(data + 28);
    const uint32_t compression = U32(data + 30);
    if (bits != 24) return fail("not 24 bits per pixel");
    if (compression != 0) return fail("compressed");
    // A negative height means rows top first, which BmpImage does not represent, so it is refused
    // here. The upper bound also limits the pixel data to 49152 * 16384 bytes, about 805 million.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return fail("bad size");
    // With offset no larger than size, the subtraction in the length test below cannot wrap.
    if (offset < 54 || offset > size) return fail("bad pixel offset");
    const int stride = BmpStride(w);
    const size_t need = size_t(stride) * size_t(h);
    if (size - offset < need) return fail("truncated");
    width = w;
    height = h;
    this->stride = stride;
    pixels.assign(data + offset, data + offset + need);
    return true;
}

bool BmpImage::Load(const std::string& name) {
    *this = BmpImage();
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(name, bytes)) return false; // missing: quietly absent
    std::string why;
    if (!Decode(bytes.data(), bytes.size(), &why)) {
        std::fprintf(stderr, "Image %s is unusable (%s); treated as missing\n", name.c_str(),
                     why.c_str());
        return false;
    }
    return true;
}

std::string ChannelFileName(const std::string& name, char letter) {
    std::string base = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
    base += '_';
    base += letter;
    base += ".BMP";
    return base;
}

std::string FileExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

uint8_t SignedToByte(float x) {
    // 0 gives 127.5 and so 127; 1 gives 255. The range is tested before the cast because
    // converting an out-of-range float to an integer is undefined.
    const float v = (x + 1.0f) * 0.5f * 255.0f;
    if (!(v > 0.0f)) return 0; // also NaN
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

std::vector<uint8_t> EncodeBmp(const uint8_t* rows, int pitch, int width, int height) {
    std::vector<uint8_t> out = BmpHeader(width, height);
    // The file's row padding, unrelated to the source pitch: a width of 5 gives 15 colour bytes
    // and a stride of 16, so one zero byte follows each row.
    const int pad = BmpStride(width) - width * 3;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rows + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            out.push_back(row[x * 4 + 0]);
            out.push_back(row[x * 4 + 1]);
            out.push_back(row[x * 4 + 2]);
        }
        out.insert(out.end(), size_t(pad), 0);
    }
    return out;
}

std::vector<uint8_t> EncodeBmpAlpha(const uint8_t* rows, int pitch, int width, int height) {
    std::vector<uint8_t> out = BmpHeader(width, height);
    const int pad = BmpStride(width) - width * 3;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rows + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) out.insert(out.end(), 3, row[x * 4 + 3]);
        out.insert(out.end(), size_t(pad), 0);
    }
    return out;
}

bool WriteBmp(const std::string& fileName, const uint8_t* rows, int pitch, int width, int height,
              bool writeAlpha) {
    // A pitch above width * 4 is fine, since surface rows may be padded; a smaller one would make
    // the encoders read past a row.
    if (!rows || width <= 0 || height <= 0 || pitch < width * 4) return false;
    const bool ok = WriteBytes(fileName, EncodeBmp(rows, pitch, width, height));
    if (!ok) std::fprintf(stderr, "Could not write %s\n", fileName.c_str());
    if (writeAlpha) {
        const std::string alphaName = ChannelFileName(fileName, 'A');
        if (!WriteBytes(alphaName, EncodeBmpAlpha(rows, pitch, width, height)))
            std::fprintf(stderr, "Could not write %s\n", alphaName.c_str());
    }
    return ok;
}

namespace {

enum class BmpMode { Plain, Panorama, HeightMap, PackedNormal };

// Looks at the two characters before a four-character extension: in "Tex/Wall_H.BMP" they are
// "_H". Only capital letters select a mode, so "_h" is plain, and so is a name under six
// characters.
BmpMode ModeFromName(const std::string& name) {
    if (name.size() < 6 || name[name.size() - 6] != '_') return BmpMode::Plain;
    const char c = name[name.size() - 5];
    if (c == 'C') return BmpMode::Panorama;
    if (c == 'H') return BmpMode::HeightMap;
    if (c == 'N') return BmpMode::PackedNormal;
    return BmpMode::Plain;
}

// The composers read a companion at the main picture's coordinates without bounds checks, so only
// one of equal size may reach them.
bool Counts(const BmpImage& channel, const BmpImage& main) {
    return !channel.Empty() && channel.width == main.width && channel.height == main.height;
}

// An alpha picture may be stored smaller than its picture, by the same power of two on both sides:
// large pictures with soft outlines (portraits) then carry a quarter or a sixteenth of the alpha
// bytes. Such a one is scaled up to the picture's size with bilinear filtering (texel centres
// aligned, edges clamped); any other size does not count.
int AlphaShrink(const BmpImage& alpha, const BmpImage& main) {
    if (alpha.Empty()) return 0;
    // A 512 x 256 picture with a 128 x 64 alpha fails for k = 1 and 2 and returns 4. Both sides
    // must agree on k, so a 128 x 128 alpha returns 0.
    for (int k = 1; k <= 8; k *= 2)
        if (alpha.width * k == main.width && alpha.height * k == main.height) return k;
    return 0;
}

BmpImage ScaledUp(const BmpImage& small, int k) {
    BmpImage big;
    big.width = small.width * k;
    big.height = small.height * k;
    big.stride = BmpStride(big.width);
    big.pixels.assign(size_t(big.stride) * size_t(big.height), 0);
    auto at = [&](int x, int y) {
        return float(
            small.Pixel(std::clamp(x, 0, small.width - 1), std::clamp(y, 0, small.height - 1))[0]);
    };
    for (int y = 0; y < big.height; ++y) {
        // For k = 2, row 0 gives sy = -0.25, so y0 = -1 and fy = 0.75, and at() clamps both rows
        // to row 0. Row 1 gives sy = 0.25: three quarters of row 0 and one quarter of row 1. Floor
        // is needed, as truncation would turn -0.25 into 0 and make fy negative.
        const float sy = (float(y) + 0.5f) / float(k) - 0.5f;
        const int y0 = int(std::floor(sy));
        const float fy = sy - float(y0);
        for (int x = 0; x < big.width; ++x) {
            const float sx = (float(x) + 0.5f) / float(k) - 0.5f;
            const int x0 = int(std::floor(sx));
            const float fx = sx - float(x0);
            const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
            const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
            const uint8_t v = uint8_t(std::lround(top + (bottom - top) * fy));
            uint8_t* p = big.pixels.data() + size_t(y) * size_t(big.stride) + size_t(x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    return big;
}

// Null companions fall back to the picture's own bytes. The magenta test uses the stored pixel,
// not the replaced channels, and applies only without an alpha picture, which otherwise decides
// transparency alone.
void ComposePlain(const BmpImage& img, const BmpImage* r, const BmpImage* g, const BmpImage* b,
                  const BmpImage* a, uint8_t* out) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x, out += 4) {
            const uint8_t* p = img.Pixel(x, y);
            out[0] = r ? r->Pixel(x, y)[0] : p[0];
            out[1] = g ? g->Pixel(x, y)[0] : p[1];
            out[2] = b ? b->Pixel(x, y)[0] : p[2];
            if (a) {
                out[3] = a->Pixel(x, y)[0];
            } else if (p[0] == 255 && p[1] == 0 && p[2] == 255) {
                out[0] = out[1] = out[2] = out[3] = 0; // the magenta key: transparent black
            } else {
                out[3] = 255;
            }
        }
    }
}

void ComposeHeightMap(const BmpImage& img, const BmpImage* a, uint8_t* out) {
    const int w = img.width;
    const size_t n = size_t(w) * size_t(img.height);
    std::vector<uint8_t> h(n);
    for (int y = 0, i = 0; y < img.height; ++y)
        for (int x = 0; x < w; ++x) h[size_t(i++)] = img.Pixel(x, y)[0];
    for (size_t i = 0; i < n; ++i) {
        // Neighbours wrap around the whole image, so tiling height maps stay seamless.
        const float dx = float(h[(i + 1) % n]) - float(h[i]);
        const float dy = float(h[(i + size_t(w)) % n]) - float(h[i]);
        // The fixed nz keeps the length above zero. A flat spot gives (0, 0, 1), stored as 255,
        // 127, 127. A step of dx = 8 with dy = 0 gives nx = -63.75, about as large as nz, so a
        // slope near 45 degrees: 217, 127, 37.
        float nx = -7.96875f * dx, ny = -7.96875f * dy, nz = 63.5009765625f;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= len;
        ny /= len;
        nz /= len;
        uint8_t* t = out + i * 4;
        t[0] = SignedToByte(nz);
        t[1] = SignedToByte(ny);
        t[2] = SignedToByte(nx);
        t[3] = h[i];
    }
    // Replaces the height written to alpha above; the normals still come from img.
    if (a)
        for (int y = 0, i = 0; y < img.height; ++y)
            for (int x = 0; x < w; ++x) out[size_t(i++) * 4 + 3] = a->Pixel(x, y)[0];
}

// Bytes 0 and 1 hold x and y as a point in the square -1..1; z is rebuilt from them, which leaves
// byte 2 free to serve as alpha when there is no companion.
void ComposePackedNormal(const BmpImage& img, const BmpImage* a, uint8_t* out) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x, out += 4) {
            const uint8_t* p = img.Pixel(x, y);
            float nx = p[0] / 255.0f * 2.0f - 1.0f;
            float ny = p[1] / 255.0f * 2.0f - 1.0f;
            float nz = 1.0f;
            const float big = std::max(std::fabs(nx), std::fabs(ny));
            if (big < 1e-9f) {
                nx = ny = 0.0f;
            } else {
                // Maps the square onto the unit disc.
                const float ratio = std::min(std::fabs(nx), std::fabs(ny)) / big;
                // The root is the distance from the centre to the square's edge in this direction,
                // so edge points land on the circle. The corner (1, 1) has ratio 1 and k = 0.707,
                // giving (0.707, 0.707) and nz near 0.
                const float k = 1.0f / std::sqrt(1.0f + ratio * ratio);
                nx *= k;
                ny *= k;
                // Rounding can put the point a hair outside the disc; never take a root of a negative.
                nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            }
            out[0] = SignedToByte(nz);
            out[1] = SignedToByte(ny);
            out[2] = SignedToByte(nx);
            out[3] = a ? a->Pixel(x, y)[0] : p[2];
        }
    }
}

// Treats the picture as a row of square tiles of side Hh and resamples each by angle: for an
// output texel, sixteen positions on a flat face are turned into angles, looked up in tmp and
// averaged.
void ComposePanorama(const BmpImage& img, uint8_t* out) {
    const int W = img.width, Hh = img.height;
    std::vector<uint8_t> tmp(size_t(W) * size_t(Hh) * 4);
    for (int y = 0; y < Hh; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = img.Pixel(x, y);
            uint8_t* t = &tmp[(size_t(y) * size_t(W) + size_t(x)) * 4];
            t[0] = p[2];
            t[1] = p[1];
            t[2] = p[0];
            t[3] = 255;
        }
    const double pi = 3.14159265358979323846;
    const double sin45 = std::sin(pi / 4.0);
    for (int i = 0; i < Hh; ++i) {
        for (int j = 0; j < W; ++j, out += 4) {
            const int tile = j / Hh;
            const int x = j % Hh;
            unsigned sum[3] = {0, 0, 0};
            for (int s = 0; s < 4; ++s)
                for (int r = 0; r < 4; ++r) {
                    const double u = (x + 0.125 + 0.125 * s) / Hh - 0.5;
                    const double v = (i + 0.125 + 0.125 * r) / Hh - 0.5 + 0.38671875;
                    // The face lies 0.5 away and u spans -0.5..0.5, so theta runs from -45 to 45
                    // degrees and col across the whole tile: with Hh = 256, u = 0 gives theta 0
                    // and col 128.
                    const double theta = std::atan2(u, 0.5);
                    const double phi = std::atan2(v, std::sqrt(u * u + 0.25));
                    int row = int(Hh * (std::sin(phi) / sin45 + 1.0) * 0.5 - 0.19140625 * Hh);
                    int col = int(Hh * (theta + pi / 4.0) / (pi / 2.0));
                    row = std::clamp(row, 0, Hh - 1);
                    col = std::clamp(col, 0, Hh - 1);
                    // When W is not a multiple of Hh the last tile is cut short: with W = 600 and
                    // Hh = 256, tile 2 could ask for column 767, so the column stops at 599.
                    const int srcCol = std::min(tile * Hh + col, W - 1);
                    const uint8_t* t = &tmp[(size_t(row) * size_t(W) + size_t(srcCol)) * 4];
                    sum[0] += t[0];
                    sum[1] += t[1];
                    sum[2] += t[2];
                }
            out[0] = uint8_t(sum[0] >> 4);
            out[1] = uint8_t(sum[1] >> 4);
            out[2] = uint8_t(sum[2] >> 4);
            out[3] = 255;
        }
    }
}

} // namespace

// Loads the main picture, lets the name pick the mode, gathers usable companions and hands them to
// one composer. A main file that cannot be used gives an empty buffer; a bad companion just counts
// as absent.
TexelBuffer ComposeBmpTexels(const std::string& name) {
    TexelBuffer result;
    BmpImage img;
    if (!img.Load(name)) return result;
    const BmpMode mode = ModeFromName(name);

    BmpImage channels[4]; // R, G, B, A
    const char letters[4] = {'R', 'G', 'B', 'A'};
    const BmpImage* use[4] = {nullptr, nullptr, nullptr, nullptr};
    if (mode != BmpMode::Panorama) {
        for (int c = 0; c < 4; ++c) {
            // The colour companions only matter to plain textures; the alpha one to all but panoramas.
            if (mode != BmpMode::Plain && c < 3) continue;
            if (!channels[c].Load(ChannelFileName(name, letters[c]))) continue;
            // Scaling has to precede the Counts test, which would otherwise drop a smaller alpha
            // picture.
            if (c == 3 && AlphaShrink(channels[c], img) > 1)
                channels[c] = ScaledUp(channels[c], AlphaShrink(channels[c], img));
            if (Counts(channels[c], img)) use[c] = &channels[c];
        }
    }

    result.width = img.width;
    result.height = img.height;
    result.texels.resize(size_t(img.width) * size_t(img.height) * 4);
    switch (mode) {
        case BmpMode::Plain:
            ComposePlain(img, use[0], use[1], use[2], use[3], result.texels.data());
            break;
        case BmpMode::HeightMap: ComposeHeightMap(img, use[3], result.texels.data()); break;
        case BmpMode::PackedNormal: ComposePackedNormal(img, use[3], result.texels.data()); break;
        case BmpMode::Panorama: ComposePanorama(img, result.texels.data()); break;
    }
    return result;
}

// 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1, four levels. The side that reaches 1 first is held
// there, or it would become 0.
int MipLevelCount(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width >> 1);
        height = std::max(1, height >> 1);
        ++levels;
    }
    return levels;
}

// Needs width * height * 4 bytes in texels and both sides at least 1. An odd side above 1 loses
// its last row or column: 5 x 3 becomes 2 x 1, made from columns 0 to 3 and rows 0 and 1.
void ShrinkToNextMip(std::vector<uint8_t>& texels, int& width, int& height) {
    const int w = width, h = height;
    const int nw = std::max(1, w >> 1), nh = std::max(1, h >> 1);
    // Writing in place is safe: texel (x, y) of the new level reads rows 2y and 2y+1 of the old one,
    // which lie at or after the place it is written to.
    for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            // With w = 1 both are column 0, so that texel simply counts twice in the mean.
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const uint8_t* a = &texels[(size_t(y0) * size_t(w) + size_t(x0)) * 4];
            const uint8_t* b = &texels[(size_t(y0) * size_t(w) + size_t(x1)) * 4];
            const uint8_t* c = &texels[(size_t(y1) * size_t(w) + size_t(x0)) * 4];
            const uint8_t* d = &texels[(size_t(y1) * size_t(w) + size_t(x1)) * 4];
            uint8_t v[4];
            for (int k = 0; k < 4; ++k) v[k] = uint8_t((unsigned(a[k]) + b[k] + c[k] + d[k]) >> 2);
            std::memcpy(&texels[(size_t(y) * size_t(nw) + size_t(x)) * 4], v, 4);
        }
    }
    // Cut only after the loop, since the last new rows still read near the old buffer's end.
    texels.resize(size_t(nw) * size_t(nh) * 4);
    width = nw;
    height = nh;
}
