#pragma once
// Textures by slot: every caller keeps a slot (an index into the texture list), never a device
// texture. Images come from the pack as 24-bit BMP (with channel, height-map, packed-normal and
// panorama name endings) or PNG, and are uploaded as B,G,R,A texels with a mip chain made here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

// Fixed texture table indices (gettextureid).
enum FixedTexture : int {
    TEX_FONT = 0,
    TEX_GUI = 1,
    TEX_ICONS = 2,
    TEX_LEAF = 13,
    TEX_GLOW = 14,
    TEX_BACK = 16,
    TEX_TRACK = 17,
    TEX_CACHE0 = 18, // the four primed picture-cache slots: splash, black, red, tcol
    TEX_CACHE1 = 19,
    TEX_CACHE2 = 20,
    TEX_CACHE3 = 21,
    TEX_TABLE_SIZE = 22,
};

// ---------------------------------------------------------------------------------------------
// Image files

// Where image files come from: the pack by default. Tests put an in-memory source in its place.
using ImageFileSource = std::function<bool(const std::string& name, std::vector<uint8_t>& out)>;
void SetImageFileSource(ImageFileSource source); // an empty function restores the pack
bool ReadImageFile(const std::string& name, std::vector<uint8_t>& out);

// A 24-bit BMP as stored: rows bottom first, three bytes per pixel (blue, green, red), each row
// padded to a multiple of four bytes.
struct BmpImage {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool Empty() const { return pixels.empty(); }
    const uint8_t* Pixel(int x, int y) const {
        return pixels.data() + size_t(y) * stride + size_t(x) * 3;
    }

    // Reads through the image file source. A missing, malformed, not 24-bit, compressed or
    // truncated file gives an empty image (a bad file counts as missing; the reason goes to stderr).
    bool Load(const std::string& name);
    // Decodes file bytes; false (and an empty image) when they are not a usable 24-bit BMP.
    bool Decode(const uint8_t* data, size_t size, std::string* why = nullptr);
};

inline int BmpStride(int width) { return (width * 3 + 3) & ~3; }

// "Tex/Leaf.BMP", 'A' -> "Tex/Leaf_A.BMP": the last four characters replaced by _<letter>.BMP.
std::string ChannelFileName(const std::string& name, char letter);

// The text after the last '.', or empty.
std::string FileExtension(const std::string& name);

// (x + 1) * 0.5 * 255 truncated, clamped to 0..255.
uint8_t SignedToByte(float x);

// Builds the BMP file bytes of a 32-bit surface: bytes 0,1,2 of each pixel are blue, green, red;
// source rows are taken last first, so a top-down surface becomes a bottom-up file.
std::vector<uint8_t> EncodeBmp(const uint8_t* rows, int pitch, int width, int height);
// The grey alpha companion: all three bytes of each pixel hold byte 3 of the source.
std::vector<uint8_t> EncodeBmpAlpha(const uint8_t* rows, int pitch, int width, int height);

// Writes the BMP (and with writeAlpha the "_A" companion) to disk, each file replaced only when
// written whole.
// Returns whether the main file was written.
bool WriteBmp(const std::string& fileName, const uint8_t* rows, int pitch, int width, int height,
              bool writeAlpha);

// A texel buffer: width x height x 4 bytes (blue, green, red, alpha), row 0 uploaded first
// (texture v = 0 is row 0, which for a BMP is the picture's bottom).
struct TexelBuffer {
    std::vector<uint8_t> texels;
    int width = 0;
    int height = 0;
    bool Empty() const { return texels.empty(); }
};

// The texels of a BMP texture from the main file and its _R, _G, _B, _A companions, in the
// plain, height-map (_H), packed-normal (_N) or panorama (_C) mode chosen by the name.
TexelBuffer ComposeBmpTexels(const std::string& name);

// The texels of a PNG. Three-channel and four-channel files give the same layout: rows reversed
// (bottom of the picture first, like a BMP) and each texel blue, green, red, alpha.
// Files wider or taller than kMaxPngSide, or too short to hold the image they declare, are refused
// before their pixels are allocated.
inline constexpr int kMaxPngSide = 4096;
TexelBuffer LoadPngPixels(const std::string& name);
TexelBuffer DecodePng(const uint8_t* data, size_t size, std::string* why = nullptr);

// Encodes 8-bit RGBA rows (top row first, bytes red, green, blue, alpha) as a PNG file image.
// The generators and the frame capture use it; the game itself only reads PNGs.
std::vector<uint8_t> EncodePngRgba(const uint8_t* rgba, int width, int height);
// Same for 8-bit RGB rows (three bytes per pixel).
std::vector<uint8_t> EncodePngRgb(const uint8_t* rgb, int width, int height);

// Number of levels of a full mip chain: down to 1 x 1.
int MipLevelCount(int width, int height);
// Shrinks a texel buffer in place to the next mip level: each dimension halves but stays at least
// 1; each new texel is the truncated mean of its 2 x 2 block, the block clamped at the edges.
void ShrinkToNextMip(std::vector<uint8_t>& texels, int& width, int& height);

// ---------------------------------------------------------------------------------------------
// The texture list

class Texturehandler {
public:
    struct TextureEntry {
        std::string name;
        int width = 0;
        int height = 0;
        std::unique_ptr<::Texture> texture; // null: the file could not be read
    };

    explicit Texturehandler(Device* device = nullptr);
    ~Texturehandler();
    Texturehandler(const Texturehandler&) = delete;
    Texturehandler& operator=(const Texturehandler&) = delete;

    static void SetInstance(Texturehandler* handler);
    static Texturehandler* Get();

    void SetDevice(Device* device) { m_device = device; }
    Device* GetDevice() const { return m_device; }

    // Slot of the entry with exactly this name; loaded into a new entry when absent (a file that
    // cannot be read still gets an entry, without a texture). With reload, a known name is re-read.
    int Load(const std::string& name, bool reload);
    int LoadFile(const std::string& name) { return Load(name, false); }
    // Releases the slot's texture and loads the named file into the same entry (which takes the name).
    void Reload(int slot, const std::string& name);

    // slot >= 0 puts the entry's texture (possibly none) on the stage; slot < 0 unbinds it.
    void Bind(int slot, int stage = 0);
    // The effect's scene texture, or the fixed-function texture when shaders are off.
    void BindEffect(int slot);

    ::Texture* Texture(int slot) const; // null: unknown slot or no texture
    // Width and height of the slot's image (0, 0 for an unknown slot).
    void Size(int slot, int& width, int& height) const;
    // File name of the slot (empty for an unknown slot).
    const std::string& Find(int slot) const;
    int Count() const { return int(m_entries.size()); }

    void Clear();

    // Fills the fixed table at start-up.
    void loadtextures();
    // The slot at that index of the fixed table; -1 outside the table.
    int gettextureid(int index) const;

    // Slot of a large picture through the four-slot cache (least recently used first).
    int LoadCached(const std::string& name);
    // Loads the four cached pictures into table indices 18..21 and the cache.
    void PrimeImageCache();
    bool CachePrimed() const { return m_cachePrimed; }
    const int* CacheOrder() const { return m_cache; } // four slots, least recent first

private:
    void LoadEntry(TextureEntry& entry, const std::string& name);
    void ReleaseEntry(TextureEntry& entry);

    Device* m_device = nullptr;
    std::vector<TextureEntry> m_entries;
    int m_table[TEX_TABLE_SIZE] = {};
    int m_cache[4] = {-1, -1, -1, -1};
    bool m_cachePrimed = false;
};

// Convenience: the registered handler's PrimeImageCache (does nothing without one).
void PrimeImageCache();

// Writes a texture's level 0 as a BMP (the frame capture uses it with a copy of the back buffer).
bool SaveSurfaceToBmp(const std::string& fileName, ::Texture* texture, bool writeAlpha);
// The same for a captured picture (the back buffer read by the device).
bool SaveImageToBmp(const std::string& fileName, const Image& image, bool writeAlpha);
