// The texture list: slots in order of first load, the fixed table filled at start-up and the
// four-slot cache that large pictures (splash, story pages, sky layers) pass through.

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "render/render_flags.h"
#include "render/textures.h"

namespace {

Texturehandler* g_instance = nullptr;

// The casts keep toupper defined for bytes above 127, which are negative where char is signed. The
// final test rejects a mere prefix: "PN" against "PNG" passes the loop but fails there.
bool SameTextNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// Find returns a reference, so its answer for an unknown slot needs a string that outlives the
// call.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

// The fixed table's files, in the order loadtextures fills them (index 0 comes first).
struct FixedFile {
    int index;
    const char* file;
};
constexpr FixedFile kFixedFiles[] = {
    {TEX_FONT, "Fonts/Normal.bmp"}, {TEX_GUI, "GUI/RadazuVUR.BMP"}, {TEX_ICONS, "GUI/Icons.PNG"},
    {TEX_LEAF, "Tex/Leaf.BMP"},     {TEX_GLOW, "Tex/Glow.BMP"},     {TEX_BACK, "GUI/Back2.BMP"},
    {TEX_TRACK, "Tex/track.png"},
};

// Entry i goes to table index TEX_CACHE0 + i and to cache place i, so the first picture listed is
// the first one LoadCached replaces, unless it is asked for before that.
constexpr const char* kCachedPictures[4] = {"GUI/tollbeck.BMP", "GUI/black.BMP", "GUI/red.BMP",
                                            "GUI/tcol.BMP"};

} // namespace

Texturehandler::Texturehandler(Device* device) : m_device(device) {}

Texturehandler::~Texturehandler() {
    Clear();
    if (g_instance == this) g_instance = nullptr;
}

void Texturehandler::SetInstance(Texturehandler* handler) { g_instance = handler; }
Texturehandler* Texturehandler::Get() { return g_instance; }

// FixedFunctionTexture is a plain pointer to a texture that an entry owns, so it is nulled before
// that texture is destroyed and does not dangle.
void Texturehandler::ReleaseEntry(TextureEntry& entry) {
    if (entry.texture && FixedFunctionTexture == entry.texture.get())
        FixedFunctionTexture = nullptr;
    entry.texture.reset();
}

// The name is set before anything can fail, so Load finds a broken file's entry again and does not
// retry it. The size is kept even without a device or a texture; it stays 0 x 0 only when no
// pixels were decoded.
void Texturehandler::LoadEntry(TextureEntry& entry, const std::string& name) {
    entry.name = name;
    entry.width = 0;
    entry.height = 0;
    const std::string ext = FileExtension(name);
    TexelBuffer buffer;
    if (SameTextNoCase(ext, "PNG"))
        buffer = LoadPngPixels(name);
    else if (SameTextNoCase(ext, "BMP"))
        buffer = ComposeBmpTexels(name);
    if (buffer.Empty()) return;
    entry.width = buffer.width;
    entry.height = buffer.height;
    if (!m_device) return;
    std::unique_ptr<::Texture> texture = m_device->CreateTexture(
        buffer.width, buffer.height, 0, TextureUsage::None, Format::A8R8G8B8);
    if (!texture) return;
    int w = buffer.width, h = buffer.height;
    // ShrinkToNextMip halves the buffer in place and updates w and h, so each level is made from
    // the one before: 256 x 64 becomes 128 x 32, then 64 x 16. A level whose device size differs
    // is skipped, but the shrinking goes on.
    for (int level = 0; level < texture->LevelCount(); ++level) {
        if (texture->LevelWidth(level) == w && texture->LevelHeight(level) == h)
            texture->Upload(level, buffer.texels.data());
        if (level + 1 < texture->LevelCount()) ShrinkToNextMip(buffer.texels, w, h);
    }
    entry.texture = std::move(texture);
}

int Texturehandler::Load(const std::string& name, bool reload) {
    for (size_t slot = 0; slot < m_entries.size(); ++slot) {
        if (m_entries[slot].name == name) {
            if (reload) Reload(int(slot), name);
            return int(slot);
        }
    }
    // Growing the vector may move the entries, so a reference to one must not be kept across a
    // Load; slot numbers and the textures behind their unique_ptr stay valid.
    m_entries.emplace_back();
    LoadEntry(m_entries.back(), name);
    return int(m_entries.size()) - 1;
}

void Texturehandler::Reload(int slot, const std::string& name) {
    if (slot < 0 || slot >= Count()) return;
    // The name is copied first: it may be the entry's own name, which LoadEntry overwrites.
    const std::string copy = name;
    ReleaseEntry(m_entries[size_t(slot)]);
    LoadEntry(m_entries[size_t(slot)], copy);
}

void Texturehandler::Bind(int slot, int stage) {
    if (!m_device) return;
    m_device->SetTexture(stage, slot >= 0 ? Texture(slot) : nullptr);
}

void Texturehandler::BindEffect(int slot) {
    if (slot < 0) {
        SetEffectTexture("g_txScene", nullptr);
        return;
    }
    if (ShadersEnabled)
        SetEffectTexture("g_txScene", Texture(slot));
    else
        FixedFunctionTexture = Texture(slot);
}

::Texture* Texturehandler::Texture(int slot) const {
    if (slot < 0 || slot >= Count()) return nullptr;
    return m_entries[size_t(slot)].texture.get();
}

void Texturehandler::Size(int slot, int& width, int& height) const {
    width = height = 0;
    if (slot < 0 || slot >= Count()) return;
    width = m_entries[size_t(slot)].width;
    height = m_entries[size_t(slot)].height;
}

const std::string& Texturehandler::Find(int slot) const {
    if (slot < 0 || slot >= Count()) return EmptyName();
    return m_entries[size_t(slot)].name;
}

// Entries go through ReleaseEntry first so that FixedFunctionTexture is reset with them. Slots
// handed out earlier are void afterwards, and the unset m_cachePrimed makes the next LoadCached
// prime again.
void Texturehandler::Clear() {
    for (TextureEntry& e : m_entries) ReleaseEntry(e);
    m_entries.clear();
    std::fill(std::begin(m_table), std::end(m_table), 0);
    std::fill(std::begin(m_cache), std::end(m_cache), -1);
    m_cachePrimed = false;
}

void Texturehandler::loadtextures() {
    for (const FixedFile& f : kFixedFiles) m_table[f.index] = Load(f.file, false);
}

int Texturehandler::gettextureid(int index) const {
    if (index < 0 || index >= TEX_TABLE_SIZE) return -1;
    return m_table[index];
}

void Texturehandler::PrimeImageCache() {
    for (int i = 0; i < 4; ++i) {
        const int slot = Load(kCachedPictures[i], false);
        m_table[TEX_CACHE0 + i] = slot;
        m_cache[i] = slot;
    }
    m_cachePrimed = true;
}

// A hit returns the slot without reading a file; a miss reloads the least recently used slot with
// the new picture. A slot returned earlier therefore shows its picture only until a later miss
// replaces it.
int Texturehandler::LoadCached(const std::string& name) {
    // Every caller is meant to prime first; doing it here keeps a stray early call from reloading
    // slot -1 into nowhere.
    if (!m_cachePrimed) PrimeImageCache();
    int p = -1;
    for (int i = 0; i < 4; ++i) {
        if (m_cache[i] >= 0 && Find(m_cache[i]) == name) {
            p = i;
            break;
        }
    }
    int answer;
    if (p < 0) {
        p = 0;
        answer = m_cache[0];
        Reload(answer, name);
    } else {
        answer = m_cache[p];
    }
    // The used slot moves to the back and those behind it close the gap: {5, 6, 7, 8} with a hit
    // at p = 1 becomes {5, 7, 8, 6}, and a miss gives {6, 7, 8, 5}.
    for (int i = p; i < 3; ++i) m_cache[i] = m_cache[i + 1];
    m_cache[3] = answer;
    return answer;
}

void PrimeImageCache() {
    if (Texturehandler* t = Texturehandler::Get()) t->PrimeImageCache();
}

bool SaveSurfaceToBmp(const std::string& fileName, ::Texture* texture, bool writeAlpha) {
    if (!texture) return false;
    LockedRect rect;
    if (!texture->LockRect(0, rect, LockFlag::ReadOnly)) return false;
    const bool ok = WriteBmp(fileName, static_cast<const uint8_t*>(rect.bits), rect.pitch,
                             texture->Width(), texture->Height(), writeAlpha);
    texture->UnlockRect(0);
    return ok;
}

bool SaveImageToBmp(const std::string& fileName, const Image& image, bool writeAlpha) {
    // WriteBmp gets no buffer length, so the size is checked here, in size_t because the int
    // product of large sides could overflow.
    if (image.width <= 0 || image.height <= 0 ||
        image.bgra.size() < size_t(image.width) * size_t(image.height) * 4)
        return false;
    return WriteBmp(fileName, image.bgra.data(), image.width * 4, image.width, image.height,
                    writeAlpha);
}
