// PNG textures through libpng, read from memory that the pack layer filled. Both three- and
// four-channel files become bottom-row-first B,G,R,A texels, the same layout as a BMP texture.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "render/textures.h"

namespace {

// Every picture of the game is far below these; a file claiming more is refused before anything of
// its size is allocated. A deflate stream expands at most 1032 times, so a file also cannot hold
// more image bytes than that many times its own size.
constexpr png_uint_32 kMaxSide = kMaxPngSide;
constexpr size_t kMaxImageBytes = size_t(kMaxSide) * kMaxSide * 4;
constexpr size_t kMaxInflateRatio = 1032;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20; // text and colour-profile chunks

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > r->size - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

void QuietWarning(png_structp, png_const_charp) {}

// libpng's own handler prints; ours keeps the text for the caller's one-line report and unwinds.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
    if (char* text = static_cast<char*>(png_get_error_ptr(png)))
        std::snprintf(text, 128, "%s", message);
    png_longjmp(png, 1);
}

// The decoder proper. Kept apart from objects with destructors because libpng unwinds with longjmp.
bool DecodeRows(const uint8_t* data, size_t size, std::vector<uint8_t>& pixels, int& width,
                int& height, int& channels, char* errorText) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, errorText, KeepError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{data, size, 8};
    png_bytep* volatile rowPointers = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, rowPointers);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        std::snprintf(errorText, 128, "bad size");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const size_t storedRowBytes = png_get_rowbytes(png, info); // before any expansion
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
    // Interlaced files are common from image editors: the passes are merged into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) {
        std::snprintf(errorText, 128, "unexpected channel count");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The budget before the allocation: the rows must fit it, and the file must be large enough to
    // hold them compressed (one filter byte per stored row).
    if (rowBytes == 0 || rowBytes * h > kMaxImageBytes) {
        std::snprintf(errorText, 128, "too large");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if ((storedRowBytes + 1) * h > size * kMaxInflateRatio + 1024) {
        std::snprintf(errorText, 128, "too short for its size");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    pixels.resize(rowBytes * h);
    rowPointers = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * h));
    for (png_uint_32 y = 0; y < h; ++y) rowPointers[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rowPointers);
    png_read_end(png, nullptr);
    png_free(png, rowPointers);
    png_destroy_read_struct(&png, &info, nullptr);
    width = int(w);
    height = int(h);
    return true;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}

bool EncodeRows(const uint8_t* pixels, int width, int height, int channels,
                std::vector<uint8_t>& out) {
    char errorText[128] = "";
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, errorText, KeepError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_bytep* volatile rowPointers = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, rowPointers);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    rowPointers = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * png_size_t(height)));
    for (int y = 0; y < height; ++y)
        rowPointers[y] =
            const_cast<png_bytep>(pixels) + size_t(y) * size_t(width) * size_t(channels);
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    png_free(png, rowPointers);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, int channels) {
    std::vector<uint8_t> out;
    if (!pixels || width <= 0 || height <= 0 || !EncodeRows(pixels, width, height, channels, out))
        out.clear();
    return out;
}

} // namespace

TexelBuffer DecodePng(const uint8_t* data, size_t size, std::string* why) {
    TexelBuffer result;
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        if (why) *why = "not a PNG";
        return result;
    }
    std::vector<uint8_t> pixels;
    int w = 0, h = 0, channels = 0;
    char errorText[128] = "";
    if (!DecodeRows(data, size, pixels, w, h, channels, errorText)) {
        if (why) *why = errorText[0] ? errorText : "libpng could not start";
        return result;
    }
    // Whatever the channel count, the texels come out the same way: bottom row first (like a BMP,
    // so v = 0 is the picture's bottom) and blue, green, red, alpha.
    result.width = w;
    result.height = h;
    result.texels.resize(size_t(w) * size_t(h) * 4);
    const size_t rowBytes = size_t(w) * size_t(channels);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels.data() + size_t(h - 1 - y) * rowBytes;
        uint8_t* dst = result.texels.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, src += channels, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = channels == 4 ? src[3] : 255;
        }
    }
    return result;
}

TexelBuffer LoadPngPixels(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(name, bytes)) return {};
    std::string why;
    TexelBuffer t = DecodePng(bytes.data(), bytes.size(), &why);
    if (t.Empty())
        std::fprintf(stderr, "Image %s is unusable (%s); treated as missing\n", name.c_str(),
                     why.c_str());
    return t;
}

std::vector<uint8_t> EncodePngRgba(const uint8_t* rgba, int width, int height) {
    return Encode(rgba, width, height, 4);
}
std::vector<uint8_t> EncodePngRgb(const uint8_t* rgb, int width, int height) {
    return Encode(rgb, width, height, 3);
}
