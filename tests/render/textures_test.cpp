// Texture decoding (BMP modes, channel files, PNG), mip chains, the texture list and its cache.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gfx/recording_device.h"
#include "render/textures.h"
#include "render/image_fixture.h"

namespace {

std::vector<uint8_t> Bytes(const TexelBuffer& t, int x, int y) {
    const uint8_t* p = Texel(t, x, y);
    return {p[0], p[1], p[2], p[3]};
}
using B = std::vector<uint8_t>;

// ---- BMP reading ------------------------------------------------------------------------------

TEST(BmpReader, RejectsBadFilesAsMissing) {
    const std::vector<uint8_t> good = SolidBmp(4, 2, {1, 2, 3});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[0] = 'X'; }},
        {"32 bits per pixel", [](auto& f) { f[28] = 32; }},
        {"compressed", [](auto& f) { f[30] = 1; }},
        {"zero width", [](auto& f) { f[18] = f[19] = f[20] = f[21] = 0; }},
        {"negative height",
         [](auto& f) {
             f[22] = 0xFE;
             f[23] = f[24] = f[25] = 0xFF;
         }},
        {"huge width", [](auto& f) { f[21] = 0x7F; }},
        {"truncated pixels", [](auto& f) { f.pop_back(); }},
        {"header only", [](auto& f) { f.resize(30); }},
        {"pixel offset past the end", [](auto& f) { f[12] = 0x10; }},
    };
    BmpImage img;
    ASSERT_TRUE(img.Decode(good.data(), good.size()));
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.height, 2);
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        c.spoil(f);
        EXPECT_FALSE(img.Decode(f.data(), f.size())) << c.what;
        EXPECT_TRUE(img.Empty()) << c.what;
    }

    // A bad main file is a missing texture: no texels, an entry without a texture.
    MemoryFiles files;
    std::vector<uint8_t> bad = good;
    bad[28] = 8;
    files.files["Tex/Bad.BMP"] = bad;
    EXPECT_TRUE(ComposeBmpTexels("Tex/Bad.BMP").Empty());
    RecordingDevice device;
    Texturehandler handler(&device);
    const int slot = handler.LoadFile("Tex/Bad.BMP");
    EXPECT_EQ(handler.Texture(slot), nullptr);
    EXPECT_EQ(device.CountCalls(CallKind::CreateTexture), 0u);
}

TEST(BmpWriter, RowsArePaddedAndFlippedAndReadBack) {
    // A top-down 3 x 2 surface: row 0 (top) red, row 1 (bottom) blue; alpha 7 and 9.
    uint8_t surface[2][3][4];
    for (int x = 0; x < 3; ++x) {
        const uint8_t top[4] = {0, 0, 255, 7}, bottom[4] = {255, 0, 0, 9};
        std::memcpy(surface[0][x], top, 4);
        std::memcpy(surface[1][x], bottom, 4);
    }
    const std::vector<uint8_t> file = EncodeBmp(&surface[0][0][0], 12, 3, 2);
    ASSERT_EQ(file.size(), 54u + 2 * 12); // 9 bytes of pixels + 3 of padding per row
    BmpImage img;
    ASSERT_TRUE(img.Decode(file.data(), file.size()));
    EXPECT_EQ(img.stride, 12);
    // The first stored row is the picture's bottom: the surface's last row.
    EXPECT_EQ(img.Pixel(0, 0)[0], 255);
    EXPECT_EQ(img.Pixel(2, 1)[2], 255);
    EXPECT_EQ(file[54 + 9], 0); // padding bytes are zero

    const std::vector<uint8_t> alpha = EncodeBmpAlpha(&surface[0][0][0], 12, 3, 2);
    ASSERT_TRUE(img.Decode(alpha.data(), alpha.size()));
    EXPECT_EQ(img.Pixel(1, 0)[0], 9);
    EXPECT_EQ(img.Pixel(1, 1)[1], 7);

    // On disk: the picture and its alpha companion; a folder that does not exist is a failure.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "kelv_bmp_writer_test";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteBmp((dir / "Shot.BMP").string(), &surface[0][0][0], 12, 3, 2, true));
    for (const char* name : {"Shot.BMP", "Shot_A.BMP"}) {
        std::ifstream f(dir / name, std::ios::binary);
        const std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
        EXPECT_TRUE(img.Decode(onDisk.data(), onDisk.size())) << name;
        EXPECT_EQ(img.width, 3) << name;
    }
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(
        WriteBmp((dir / "missing" / "x.BMP").string(), &surface[0][0][0], 12, 3, 2, false));

    EXPECT_EQ(ChannelFileName("Tex/Leaf.BMP", 'A'), "Tex/Leaf_A.BMP");
    EXPECT_EQ(FileExtension("GUI/Icons.PNG"), "PNG");
    EXPECT_EQ(FileExtension("noext"), "");
}

// ---- BMP texture modes ------------------------------------------------------------------------

TEST(BmpTexels, PlainMagentaKeyAndChannelFiles) {
    MemoryFiles files;
    // Pixel (0, 0) magenta, (1, 0) a colour, row 1 grey.
    auto picture = [](int x, int row) -> Bgr {
        if (row == 0) return x == 0 ? Bgr{255, 0, 255} : Bgr{10, 20, 30};
        return Bgr{90, 90, 90};
    };
    files.files["a.BMP"] = MakeBmp(2, 2, picture);
    files.files["b.BMP"] = MakeBmp(2, 2, picture);
    files.files["b_A.BMP"] = MakeBmp(2, 2, [](int x, int row) {
        return Bgr{uint8_t(40 + x + 2 * row), 0, 0};
    });
    files.files["c.BMP"] = MakeBmp(2, 2, picture);
    files.files["c_A.BMP"] = SolidBmp(4, 4, {200, 200, 200}); // wrong size: ignored
    files.files["c_R.BMP"] = SolidBmp(2, 2, {77, 0, 0});      // replaces byte 0
    files.files["c_B.BMP"] = SolidBmp(2, 2, {66, 0, 0});      // replaces byte 2

    const TexelBuffer a = ComposeBmpTexels("a.BMP");
    ASSERT_EQ(a.width, 2);
    EXPECT_EQ(Bytes(a, 0, 0), (B{0, 0, 0, 0}));      // magenta keyed out
    EXPECT_EQ(Bytes(a, 1, 0), (B{10, 20, 30, 255})); // file byte order kept
    EXPECT_EQ(Bytes(a, 0, 1), (B{90, 90, 90, 255})); // row 1 is the second stored row

    const TexelBuffer b = ComposeBmpTexels("b.BMP");
    EXPECT_EQ(Bytes(b, 0, 0), (B{255, 0, 255, 40})); // with an alpha file magenta keeps its colour
    EXPECT_EQ(Bytes(b, 1, 1), (B{90, 90, 90, 43}));

    const TexelBuffer c = ComposeBmpTexels("c.BMP");
    EXPECT_EQ(Bytes(c, 0, 0), (B{0, 0, 0, 0})); // alpha file of another size does not count
    EXPECT_EQ(Bytes(c, 1, 0), (B{77, 20, 66, 255}));

    // An alpha file half the picture's size on both sides is scaled up bilinearly: a 0 | 200 step
    // becomes a ramp; one shrunk on one side only does not count.
    files.files["d.BMP"] = SolidBmp(4, 4, {10, 20, 30});
    files.files["d_A.BMP"] = MakeBmp(2, 2, [](int x, int) { return Bgr{uint8_t(200 * x), 0, 0}; });
    files.files["e.BMP"] = SolidBmp(4, 4, {10, 20, 30});
    files.files["e_A.BMP"] = SolidBmp(4, 2, {0, 0, 0});
    const TexelBuffer d = ComposeBmpTexels("d.BMP");
    ASSERT_EQ(d.width, 4);
    for (int row = 0; row < 4; ++row) {
        const uint8_t ramp[4] = {0, 50, 150, 200};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Bytes(d, x, row), (B{10, 20, 30, ramp[x]})) << x << "," << row;
    }
    EXPECT_EQ(Bytes(ComposeBmpTexels("e.BMP"), 2, 2), (B{10, 20, 30, 255}));
}

TEST(BmpTexels, HeightMapNormalsAndAlpha) {
    MemoryFiles files;
    files.files["Tex/Flat_H.BMP"] = SolidBmp(4, 4, {100, 0, 0});
    const TexelBuffer flat = ComposeBmpTexels("Tex/Flat_H.BMP");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Bytes(flat, x, y), (B{255, 127, 127, 100}));

    // A ramp rising to the right: the normal leans to -x, so red (x) drops below the middle, and
    // the last column wraps to the first (a steep fall back), leaning hard to +x.
    files.files["Tex/Ramp_H.BMP"] = MakeBmp(4, 1, [](int x, int) {
        return Bgr{uint8_t(10 * x), 0, 0};
    });
    files.files["Tex/Ramp_H_A.BMP"] = SolidBmp(4, 1, {33, 0, 0});
    const TexelBuffer ramp = ComposeBmpTexels("Tex/Ramp_H.BMP");
    EXPECT_LT(Texel(ramp, 0, 0)[2], 127);
    EXPECT_EQ(Texel(ramp, 0, 0)[1], 127);
    EXPECT_GT(Texel(ramp, 3, 0)[2], 127);
    EXPECT_EQ(Texel(ramp, 2, 0)[3], 33); // the alpha file replaces the height
}

TEST(BmpTexels, PackedNormals) {
    MemoryFiles files;
    files.files["n_N.BMP"] = MakeBmp(3, 1, [](int x, int) {
        if (x == 0) return Bgr{255, 255, 9}; // the disc's edge: z must be 0, never NaN
        if (x == 1) return Bgr{0, 255, 11};  // the other corner
        return Bgr{128, 128, 12};            // almost straight up
    });
    const TexelBuffer n = ComposeBmpTexels("n_N.BMP");
    ASSERT_EQ(n.width, 3);
    EXPECT_EQ(Bytes(n, 0, 0), (B{127, 217, 217, 9}));
    EXPECT_EQ(Texel(n, 1, 0)[0], 127);
    EXPECT_EQ(Texel(n, 1, 0)[1], 217);
    EXPECT_EQ(Texel(n, 1, 0)[2], 37);
    EXPECT_EQ(Texel(n, 2, 0)[0], 254); // z close to 1
    EXPECT_EQ(Texel(n, 2, 0)[3], 12);

    // The packed-normal sqrt argument is clamped: the edge never goes negative.
    for (int i = 0; i < 2; ++i) EXPECT_GE(Texel(n, i, 0)[0], 127);
}

// A panorama is resampled through its projection, so the fixture's colours run in gradients: blue
// with the column, green with the row, red with both; a texel then tells which source pixels it
// averaged. The expected texels come from the projection worked out separately.
TEST(BmpTexels, PanoramaResamplesItsTilesAndSwapsToRgb) {
    MemoryFiles files;
    files.files["sky_C.BMP"] = MakeBmp(8, 4, [](int x, int row) {
        return Bgr{uint8_t(30 * x), uint8_t(60 * row + 10), uint8_t(7 * x + 13 * row + 5)};
    });
    files.files["sky_C_A.BMP"] = SolidBmp(8, 4, {1, 1, 1}); // panoramas ignore channel files
    const TexelBuffer p = ComposeBmpTexels("sky_C.BMP");
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 4);
    const struct {
        int column, row;
        B texel; // red, green, blue sums of the 16 samples, shifted down by 4; opaque
    } cases[] = {
        {0, 0, {14, 55, 0, 255}},    // first tile, bottom corner
        {3, 1, {50, 122, 90, 255}},  // first tile, right edge
        {5, 2, {74, 178, 142, 255}}, // second tile samples only its own columns
        {7, 3, {93, 190, 210, 255}}, // top right corner
        {0, 3, {44, 190, 0, 255}},   {6, 0, {53, 40, 180, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bytes(p, c.column, c.row), c.texel) << c.column << ", " << c.row;
}

// ---- PNG ------------------------------------------------------------------------------------

TEST(PngTexels, RgbAndRgbaGiveTheSameLayout) {
    // 2 x 2, top row red then green, bottom row blue then grey.
    const uint8_t rgba[] = {255, 0, 0, 200, 0, 255, 0, 255, 0, 0, 255, 100, 50, 60, 70, 0};
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 50, 60, 70};
    MemoryFiles files;
    files.files["four.png"] = EncodePngRgba(rgba, 2, 2);
    files.files["three.PNG"] = EncodePngRgb(rgb, 2, 2);
    const TexelBuffer four = LoadPngPixels("four.png");
    const TexelBuffer three = LoadPngPixels("three.PNG");
    ASSERT_EQ(four.width, 2);
    ASSERT_EQ(three.width, 2);
    // Row 0 of the texels is the picture's bottom, each texel blue, green, red, alpha.
    EXPECT_EQ(Bytes(four, 0, 0), (B{255, 0, 0, 100}));
    EXPECT_EQ(Bytes(four, 1, 0), (B{70, 60, 50, 0}));
    EXPECT_EQ(Bytes(four, 0, 1), (B{0, 0, 255, 200}));
    EXPECT_EQ(Bytes(three, 0, 0), (B{255, 0, 0, 255}));
    EXPECT_EQ(Bytes(three, 1, 0), (B{70, 60, 50, 255}));
    EXPECT_EQ(Bytes(three, 1, 1), (B{0, 255, 0, 255}));

    files.files["junk.png"] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(LoadPngPixels("junk.png").Empty());
    std::vector<uint8_t> cut = EncodePngRgba(rgba, 2, 2);
    cut.resize(cut.size() / 2);
    files.files["cut.png"] = cut;
    EXPECT_TRUE(LoadPngPixels("cut.png").Empty());
    EXPECT_TRUE(LoadPngPixels("absent.png").Empty());
}

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}

// An interlaced (Adam7) RGBA file, as image editors often save them.
std::vector<uint8_t> InterlacedPng(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_interlace_handling(png);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(rgba.data()) + size_t(y) * size_t(w) * 4;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

TEST(PngTexels, InterlacedFilesDecodeLikePlainOnes) {
    constexpr int W = 9, H = 7; // every Adam7 pass holds pixels
    std::vector<uint8_t> rgba(size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &rgba[(size_t(y) * W + size_t(x)) * 4];
            p[0] = uint8_t(x * 25);
            p[1] = uint8_t(y * 30);
            p[2] = uint8_t(x * 7 + y * 11);
            p[3] = uint8_t(255 - x - y);
        }
    const std::vector<uint8_t> interlaced = InterlacedPng(rgba, W, H);
    ASSERT_FALSE(interlaced.empty());
    const TexelBuffer a = DecodePng(interlaced.data(), interlaced.size());
    const std::vector<uint8_t> plainBytes = EncodePngRgba(rgba.data(), W, H);
    const TexelBuffer b = DecodePng(plainBytes.data(), plainBytes.size());
    ASSERT_EQ(a.width, W);
    ASSERT_EQ(a.height, H);
    EXPECT_EQ(a.texels, b.texels);
}

namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    PutBigEndian(out, uint32_t(body.size()));
    std::vector<uint8_t> crcBytes(type, type + 4);
    crcBytes.insert(crcBytes.end(), body.begin(), body.end());
    out.insert(out.end(), crcBytes.begin(), crcBytes.end());
    PutBigEndian(out, uint32_t(crc32(0, crcBytes.data(), uInt(crcBytes.size()))));
}

// A PNG of a header claiming width x height RGBA pixels and a token image stream (a few bytes).
std::vector<uint8_t> HeaderOnlyPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBigEndian(ihdr, width);
    PutBigEndian(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no interlace
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace

// A small file claiming a huge picture is refused from its header, before its pixels would be
// allocated; pictures up to the largest side still load.
TEST(PngTexels, SizesBeyondTheGamesPicturesAreRefusedFromTheHeader) {
    const struct {
        uint32_t width, height;
        const char* why; // part of the reason; libpng's own ("Invalid IHDR data") over its limits
    } cases[] = {
        {16384, 16384, "IHDR"}, // the whole buffer would be a gigabyte
        {kMaxPngSide + 1, 1, "IHDR"},
        {1, kMaxPngSide + 1, "IHDR"},
        // Within the sides, but no file this small can hold the picture.
        {kMaxPngSide, kMaxPngSide, "too short"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = HeaderOnlyPng(c.width, c.height);
        std::string why;
        EXPECT_TRUE(DecodePng(file.data(), file.size(), &why).Empty())
            << c.width << "x" << c.height;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.width << "x" << c.height << ": " << why;
    }
    std::vector<uint8_t> wide(size_t(kMaxPngSide) * 2 * 4, 0x80);
    const std::vector<uint8_t> file = EncodePngRgba(wide.data(), kMaxPngSide, 2);
    const TexelBuffer loaded = DecodePng(file.data(), file.size());
    EXPECT_EQ(loaded.width, kMaxPngSide);
    EXPECT_EQ(loaded.height, 2);
}

// ---- mips -----------------------------------------------------------------------------------

TEST(Mips, NonSquareChainsStopAtOneAndClampTheBox) {
    struct Case {
        int w, h, levels;
    };
    for (const Case c :
         {Case{1, 1, 1}, Case{4, 4, 3}, Case{8, 2, 4}, Case{1, 4, 3}, Case{256, 32, 9}})
        EXPECT_EQ(MipLevelCount(c.w, c.h), c.levels) << c.w << "x" << c.h;

    // 4 x 1 -> 2 x 1 -> 1 x 1: the missing second row repeats the first.
    std::vector<uint8_t> t = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12};
    int w = 4, h = 1;
    ShrinkToNextMip(t, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(t, (std::vector<uint8_t>{2, 2, 2, 2, 10, 10, 10, 10}));
    ShrinkToNextMip(t, w, h);
    EXPECT_EQ(t, (std::vector<uint8_t>{6, 6, 6, 6}));

    // Every level of a non-square texture is uploaded at its own size with the box mean.
    MemoryFiles files;
    files.files["strip.BMP"] = MakeBmp(4, 2, [](int x, int row) {
        return Bgr{uint8_t(x * 40 + row * 4), 0, 0};
    });
    RecordingDevice device;
    Texturehandler handler(&device);
    const int slot = handler.LoadFile("strip.BMP");
    ::Texture* tex = handler.Texture(slot);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->LevelCount(), 3);
    const std::vector<uint8_t>* l1 = RecordingDevice::LevelBytes(tex, 1);
    const std::vector<uint8_t>* l2 = RecordingDevice::LevelBytes(tex, 2);
    ASSERT_TRUE(l1 && l2);
    ASSERT_EQ(l1->size(), 2u * 1 * 4);
    ASSERT_EQ(l2->size(), 4u);
    EXPECT_EQ((*l1)[0], (0 + 40 + 4 + 44) / 4);
    EXPECT_EQ((*l1)[4], (80 + 120 + 84 + 124) / 4);
    EXPECT_EQ((*l2)[0], ((*l1)[0] + (*l1)[4] + (*l1)[0] + (*l1)[4]) / 4);
}

// ---- the texture list -------------------------------------------------------------------------

TEST(TextureList, SlotsNamesReloadAndTable) {
    MemoryFiles files;
    files.files["x.BMP"] = SolidBmp(2, 2, {1, 1, 1});
    files.files["x.bmp"] = SolidBmp(4, 4, {1, 1, 1});
    RecordingDevice device;
    Texturehandler handler(&device);

    const int a = handler.Load("x.BMP", false);
    const int b = handler.Load("x.bmp", false); // another name (exact match), still read as BMP
    EXPECT_NE(a, b);
    EXPECT_NE(handler.Texture(b), nullptr);
    EXPECT_EQ(handler.Load("x.BMP", false), a);

    int w = 0, h = 0;
    files.files["x.BMP"] = SolidBmp(8, 8, {1, 1, 1});
    EXPECT_EQ(handler.Load("x.BMP", false), a);
    handler.Size(a, w, h);
    EXPECT_EQ(w, 2); // without reload the slot is untouched
    EXPECT_EQ(handler.Load("x.BMP", true), a);
    handler.Size(a, w, h);
    EXPECT_EQ(w, 8);

    const int missing = handler.LoadFile("nothing.BMP");
    EXPECT_EQ(handler.Texture(missing), nullptr);
    EXPECT_EQ(handler.Find(missing), "nothing.BMP");
    const int other = handler.LoadFile("readme.txt");
    EXPECT_EQ(handler.Texture(other), nullptr);

    device.ClearLog();
    handler.Bind(a, 0);
    handler.Bind(missing, 1);
    handler.Bind(-1, 2);
    EXPECT_EQ(device.GetTexture(0), handler.Texture(a));
    EXPECT_EQ(device.GetTexture(1), nullptr);
    EXPECT_EQ(device.CountCalls(CallKind::SetTexture), 3u);

    // The fixed table: index 0 loaded first, unfilled indices hold 0, outside the table -1.
    Texturehandler fresh(&device);
    files.files["Fonts/Normal.bmp"] = SolidBmp(2, 2, {5, 5, 5});
    fresh.loadtextures();
    EXPECT_EQ(fresh.gettextureid(TEX_FONT), 0);
    EXPECT_EQ(fresh.Find(fresh.gettextureid(TEX_TRACK)), "Tex/track.png");
    EXPECT_EQ(fresh.Find(fresh.gettextureid(TEX_BACK)), "GUI/Back2.BMP");
    EXPECT_EQ(fresh.gettextureid(5), 0);
    EXPECT_EQ(fresh.gettextureid(-1), -1);
    EXPECT_EQ(fresh.gettextureid(TEX_TABLE_SIZE), -1);
    EXPECT_EQ(fresh.gettextureid(1000000), -1);
}

TEST(TextureList, PictureCacheKeepsLeastRecentFirst) {
    MemoryFiles files;
    RecordingDevice device;
    Texturehandler handler(&device);
    handler.PrimeImageCache();
    const int* order = handler.CacheOrder();
    const int A = order[0], B = order[1], C = order[2], D = order[3];
    EXPECT_EQ(handler.Find(A), "GUI/tollbeck.BMP");
    EXPECT_EQ(handler.Find(D), "GUI/tcol.BMP");
    EXPECT_EQ(handler.gettextureid(TEX_CACHE1), B);

    EXPECT_EQ(handler.LoadCached("GUI/black.BMP"), B);
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{A, C, D, B}));

    files.files["Story/E.BMP"] = SolidBmp(4, 2, {9, 9, 9});
    EXPECT_EQ(handler.LoadCached("Story/E.BMP"), A); // the least recent slot is reloaded
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{C, D, B, A}));
    EXPECT_EQ(handler.Find(A), "Story/E.BMP");
    int w = 0, h = 0;
    handler.Size(A, w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(handler.Count(), 4); // the cache never adds slots

    EXPECT_EQ(handler.LoadCached("GUI/tcol.BMP"), D);
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{C, B, A, D}));
}

TEST(TextureList, CacheUsedBeforePrimingPrimesFirst) {
    MemoryFiles files;
    Texturehandler handler(nullptr);
    const int slot = handler.LoadCached("GUI/Loading.BMP");
    EXPECT_TRUE(handler.CachePrimed());
    EXPECT_EQ(handler.Find(slot), "GUI/Loading.BMP");
    EXPECT_EQ(handler.Count(), 4);
}

} // namespace
