/*
 * Holds the groundwork of a rendering device: vertex layout arithmetic, resource bookkeeping, PNG
 * output and the cached drawing state. The setters here validate and store into state_; nothing is
 * drawn. Each Resource enters itself in its device's list when built and reports back when
 * destroyed, so the device can drop bindings to it; a device that goes first cuts that link
 * instead. Bindings carry no ownership, and resources made by another device are not bound.
 * ResolveTextureRequest settles size, format and level count for a new texture.
 */
#include "platform/gfx/device.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Vertices needed for n primitives: 4 strip triangles share edges and take 6, 4 listed ones take
// 12. Zero is handled first, or a strip or fan of none would ask for 2.
uint32_t VertexCountFor(PrimitiveType type, uint32_t n) {
    if (n == 0) return 0;
    switch (type) {
        case PrimitiveType::PointList: return n;
        case PrimitiveType::LineList: return n * 2;
        case PrimitiveType::LineStrip: return n + 1;
        case PrimitiveType::TriangleList: return n * 3;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

// Bytes per vertex for a packed format code. XYZRHW wins if both position bits are set. Position
// XYZ, normal and one texture set give 12 + 12 + 8 = 32. ElementsFromFvf lays out the same fields,
// so a change here needs one there too.
uint32_t FvfStride(uint32_t fvf) {
    uint32_t size = 0;
    if (fvf & Fvf::XYZRHW)
        size += 16;
    else if (fvf & Fvf::XYZ)
        size += 12;
    if (fvf & Fvf::Normal) size += 12;
    if (fvf & Fvf::Diffuse) size += 4;
    if (fvf & Fvf::Specular) size += 4;
    size += 8 * ((fvf & Fvf::TexCountMask) >> Fvf::TexCountShift);
    return size;
}

uint32_t DeclTypeSize(DeclType type) {
    switch (type) {
        case DeclType::Float1: return 4;
        case DeclType::Float2: return 8;
        case DeclType::Float3: return 12;
        case DeclType::Float4: return 16;
        case DeclType::Color: return 4;
        case DeclType::UByte4: return 4;
        case DeclType::UByte4N: return 4;
        case DeclType::Short2: return 4;
        case DeclType::Short4: return 8;
        case DeclType::Unused: return 0;
    }
    return 0;
}

// Lays the fields out one after another in stream 0. XYZ, diffuse and one texture set land at
// offsets 0, 12 and 16 and end at 24, the value FvfStride returns for that code.
std::vector<VertexElement> ElementsFromFvf(uint32_t fvf) {
    std::vector<VertexElement> e;
    uint16_t offset = 0;
    auto add = [&](DeclType t, DeclUsage u, uint8_t index = 0) {
        e.push_back({0, offset, t, u, index});
        offset = uint16_t(offset + DeclTypeSize(t));
    };
    if (fvf & Fvf::XYZRHW)
        add(DeclType::Float4, DeclUsage::Position);
    else if (fvf & Fvf::XYZ)
        add(DeclType::Float3, DeclUsage::Position);
    if (fvf & Fvf::Normal) add(DeclType::Float3, DeclUsage::Normal);
    if (fvf & Fvf::Diffuse) add(DeclType::Color, DeclUsage::Color, 0);
    if (fvf & Fvf::Specular) add(DeclType::Color, DeclUsage::Color, 1);
    const uint32_t texCount = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
    for (uint32_t i = 0; i < texCount; ++i) add(DeclType::Float2, DeclUsage::TexCoord, uint8_t(i));
    return e;
}

// ---- resources ------------------------------------------------------------------------------

Resource::Resource(Device* device) : device_(device) {
    if (device_) device_->resources_.push_back(this);
}

Resource::~Resource() {
    if (device_) device_->OnResourceDestroyed(this);
}

Texture::Texture(Device* device, int width, int height, int levels, Format format,
                 TextureUsage usage)
    : Resource(device),
      width_(width),
      height_(height),
      levels_(levels),
      format_(format),
      usage_(usage) {}

// The clamp keeps the shift within 0 to 30, where it is defined for a 32-bit int, and the floor of
// 1 serves textures that aren't square: 64 x 4 at level 3 is 8 x 1.
int Texture::LevelWidth(int level) const { return std::max(1, width_ >> std::clamp(level, 0, 30)); }
int Texture::LevelHeight(int level) const {
    return std::max(1, height_ >> std::clamp(level, 0, 30));
}

// Expects tightly packed source rows and copies them one at a time, because the locked level's
// pitch may be wider. A 100-texel-wide texture at level 1 has 50 texels, so 200 bytes a row.
bool Texture::Upload(int level, const void* texels) {
    if (!texels || level < 0 || level >= levels_) return false;
    const size_t row = size_t(LevelWidth(level)) * 4; // every colour format here is 4 bytes a texel
    LockedRect lr;
    if (!LockRect(level, lr)) return false;
    const auto* src = static_cast<const uint8_t*>(texels);
    auto* dst = static_cast<uint8_t*>(lr.bits);
    for (int y = 0; y < LevelHeight(level); ++y)
        std::memcpy(dst + size_t(y) * lr.pitch, src + size_t(y) * row, row);
    UnlockRect(level);
    return true;
}

// Takes the furthest end reached rather than a sum, so gaps and unordered elements count
// correctly: a Float3 at 0 and a Float2 at 16 give 24. Other streams are left out.
uint32_t VertexDeclaration::ImpliedStride() const {
    uint32_t end = 0;
    for (const auto& el : elements_)
        if (el.stream == 0) end = std::max(end, uint32_t(el.offset + DeclTypeSize(el.type)));
    return end;
}

// Bytes are stored B, G, R, A, hence the reversed arguments. Outside the image, or with too short
// a buffer, the result is 0.
uint32_t Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || bgra.size() < size_t(width) * height * 4)
        return 0;
    const uint8_t* p = bgra.data() + (size_t(y) * width + x) * 4;
    return PackARGB(p[3], p[2], p[1], p[0]);
}

namespace {

// Kept apart so that nothing live in the caller is modified between setjmp and a longjmp.
bool WritePngRows(png_structp png, png_infop info, FILE* f, int width, int height,
                  png_bytep* rows) {
    // libpng reports errors by longjmp to this point, where setjmp then returns a second time with
    // a nonzero value. The caller still owns png, info and the file and cleans them up.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.bgra.size() < size_t(image.width) * image.height * 4) {
        std::fprintf(stderr, "Cannot write %s: empty image\n", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> rgba(image.bgra.size());
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = image.bgra[i + 2];
        rgba[i + 1] = image.bgra[i + 1];
        rgba[i + 2] = image.bgra[i];
        rgba[i + 3] = image.bgra[i + 3];
    }
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = rgba.data() + size_t(y) * image.width * 4;
    bool ok = png && info && WritePngRows(png, info, f, image.width, image.height, rows.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "Cannot write %s\n", path.c_str());
    return ok;
}

// ---- state ----------------------------------------------------------------------------------

DeviceState DeviceState::Defaults(int w, int h) {
    DeviceState s;
    auto rs = [&](RenderState r, uint32_t v) { s.renderStates[size_t(r)] = v; };
    rs(RenderState::ZEnable, 1);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::ZFunc, uint32_t(Cmp::LessEqual));
    rs(RenderState::AlphaBlendEnable, 0);
    rs(RenderState::SrcBlend, uint32_t(Blend::One));
    rs(RenderState::DestBlend, uint32_t(Blend::Zero));
    rs(RenderState::BlendOp, uint32_t(BlendOp::Add));
    rs(RenderState::CullMode, uint32_t(Cull::CCW));
    rs(RenderState::AlphaTestEnable, 0);
    rs(RenderState::AlphaRef, 0);
    rs(RenderState::AlphaFunc, uint32_t(Cmp::Always));
    rs(RenderState::Lighting, 1);
    rs(RenderState::Ambient, 0);
    rs(RenderState::FogEnable, 0);
    rs(RenderState::FogColor, 0);
    // Render states are 32-bit integers, so float values are stored by their bit pattern, not
    // converted; reading them back needs the reverse.
    rs(RenderState::FogStart, FloatBits(0.0f));
    rs(RenderState::FogEnd, FloatBits(1.0f));
    rs(RenderState::ScissorTestEnable, 0);
    rs(RenderState::ColorWriteEnable, ColorWrite::All);
    rs(RenderState::StencilEnable, 0);
    rs(RenderState::FillMode, uint32_t(Fill::Solid));
    rs(RenderState::ShadeMode, 2);
    rs(RenderState::DiffuseMaterialSource, uint32_t(MaterialSource::Color1));
    rs(RenderState::AmbientMaterialSource, uint32_t(MaterialSource::Material));
    rs(RenderState::NormalizeNormals, 0);
    rs(RenderState::SpecularEnable, 0);
    rs(RenderState::TextureFactor, 0xFFFFFFFFu);
    rs(RenderState::PointSize, FloatBits(1.0f));
    rs(RenderState::DepthBias, FloatBits(0.0f));
    rs(RenderState::SlopeScaleDepthBias, FloatBits(0.0f));
    for (int i = 0; i < kMaxTextureStages; ++i) {
        auto& ss = s.samplerStates[size_t(i)];
        ss[size_t(SamplerState::AddressU)] = uint32_t(TexAddress::Wrap);
        ss[size_t(SamplerState::AddressV)] = uint32_t(TexAddress::Wrap);
        ss[size_t(SamplerState::AddressW)] = uint32_t(TexAddress::Wrap);
        ss[size_t(SamplerState::MagFilter)] = uint32_t(TexFilter::Point);
        ss[size_t(SamplerState::MinFilter)] = uint32_t(TexFilter::Point);
        ss[size_t(SamplerState::MipFilter)] = uint32_t(TexFilter::None);
        ss[size_t(SamplerState::BorderColor)] = 0;
        ss[size_t(SamplerState::MaxAnisotropy)] = 1;
        auto& ts = s.stageStates[size_t(i)];
        // Only stage 0 starts active: it modulates the texture colour with the current colour and
        // takes alpha from the texture alone. Later stages stay disabled until set up.
        ts[size_t(TextureStageState::ColorOp)] =
            uint32_t(i == 0 ? TextureOp::Modulate : TextureOp::Disable);
        ts[size_t(TextureStageState::ColorArg1)] = uint32_t(TextureArg::Texture);
        ts[size_t(TextureStageState::ColorArg2)] = uint32_t(TextureArg::Current);
        ts[size_t(TextureStageState::AlphaOp)] =
            uint32_t(i == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        ts[size_t(TextureStageState::AlphaArg1)] = uint32_t(TextureArg::Texture);
        ts[size_t(TextureStageState::AlphaArg2)] = uint32_t(TextureArg::Current);
        ts[size_t(TextureStageState::TexCoordIndex)] = uint32_t(i);
    }
    for (auto& m : s.transforms) m = MatrixIdentity();
    s.viewport = {0, 0, w, h, 0.0f, 1.0f};
    s.scissor = {0, 0, w, h};
    return s;
}

Device::Device(int w, int h)
    : state_(DeviceState::Defaults(w, h)), backBufferWidth_(w), backBufferHeight_(h) {}

// Resources may outlive the device; clearing their back pointers keeps their destructors from
// calling into it.
Device::~Device() { DetachAllResources(); }

namespace {

// Counts levels down to 1 x 1, halving with rounding down and holding the shorter side at 1: 256 x
// 64 takes 9, and 5 x 3 takes 3 (5 x 3, 2 x 1, 1 x 1).
int FullChain(int w, int h) {
    int levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
        ++levels;
    }
    return levels;
}

} // namespace

// levels is both request and answer. For 256 x 64, 0 and 12 both become 9 while 3 stays 3; a
// render target gets 1 instead of a larger request. On a refusal levels keeps its value.
bool Device::ResolveTextureRequest(int width, int height, int& levels, TextureUsage usage,
                                   Format format) const {
    const bool formatOk =
        format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::R32F;
    if (!formatOk || width <= 0 || height <= 0 || width > caps_.maxTextureWidth ||
        height > caps_.maxTextureHeight || levels < 0)
        return false;
    const int full = FullChain(width, height);
    if (usage == TextureUsage::RenderTarget)
        levels = 1;
    else if (levels == 0 || levels > full)
        levels = full;
    return true;
}

void Device::DetachAllResources() {
    for (Resource* r : resources_) r->device_ = nullptr;
    resources_.clear();
}

// Runs from the Resource destructor, when the derived part of r is already gone, so r is only
// compared as an address. Bindings to it are cleared, or later use of the state would follow a
// dangling pointer.
void Device::OnResourceDestroyed(Resource* r) {
    for (auto& t : state_.textures)
        if (t == r) t = nullptr;
    if (state_.declaration == r) state_.declaration = nullptr;
    if (state_.stream == r) state_.stream = nullptr;
    if (state_.indices == r) state_.indices = nullptr;
    // Goes through the setter so the viewport returns to the back buffer's size as well.
    if (state_.renderTarget == r) SetRenderTarget(nullptr);
    auto it = std::find(resources_.begin(), resources_.end(), r);
    if (it != resources_.end()) resources_.erase(it);
}

void Device::Marker(const char*) {}

void Device::SetRenderState(RenderState state, uint32_t value) {
    if (size_t(state) < state_.renderStates.size()) state_.renderStates[size_t(state)] = value;
}

void Device::SetSamplerState(int stage, SamplerState state, uint32_t value) {
    // The stage is tested while still signed, before the cast to size_t; out-of-range requests are
    // ignored here and read as 0 in the getter.
    if (stage >= 0 && stage < kMaxTextureStages && size_t(state) < size_t(SamplerState::Count))
        state_.samplerStates[size_t(stage)][size_t(state)] = value;
}

uint32_t Device::GetSamplerState(int stage, SamplerState state) const {
    if (stage < 0 || stage >= kMaxTextureStages || size_t(state) >= size_t(SamplerState::Count))
        return 0;
    return state_.samplerStates[size_t(stage)][size_t(state)];
}

void Device::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    if (stage >= 0 && stage < kMaxTextureStages && size_t(state) < size_t(TextureStageState::Count))
        state_.stageStates[size_t(stage)][size_t(state)] = value;
}

uint32_t Device::GetTextureStageState(int stage, TextureStageState state) const {
    if (stage < 0 || stage >= kMaxTextureStages ||
        size_t(state) >= size_t(TextureStageState::Count))
        return 0;
    return state_.stageStates[size_t(stage)][size_t(state)];
}

void Device::SetTransform(TransformState which, const Matrix& m) {
    if (size_t(which) < state_.transforms.size()) state_.transforms[size_t(which)] = m;
}

void Device::SetLight(int index, const Light& light) {
    if (index >= 0 && index < kMaxLights) state_.lights[size_t(index)] = light;
}

const Light& Device::GetLight(int index) const {
    // A reference is returned, so the fallback for a bad index has to outlive the call; hence the
    // static default light.
    static const Light none{};
    return index >= 0 && index < kMaxLights ? state_.lights[size_t(index)] : none;
}

void Device::LightEnable(int index, bool enable) {
    if (index >= 0 && index < kMaxLights) state_.lightEnabled[size_t(index)] = enable;
}

bool Device::IsLightEnabled(int index) const {
    return index >= 0 && index < kMaxLights && state_.lightEnabled[size_t(index)];
}

void Device::SetMaterial(const Material& material) { state_.material = material; }

void Device::SetTexture(int stage, Texture* texture) {
    if (stage < 0 || stage >= kMaxTextureStages) return;
    // A texture of another device unbinds the stage instead of leaving the old one bound, while a
    // bad stage number changes nothing.
    if (texture && texture->GetDevice() != this) texture = nullptr;
    state_.textures[size_t(stage)] = texture;
}

Texture* Device::GetTexture(int stage) const {
    return stage >= 0 && stage < kMaxTextureStages ? state_.textures[size_t(stage)] : nullptr;
}

void Device::SetViewport(const Viewport& viewport) { state_.viewport = viewport; }
void Device::SetScissorRect(const Rect& rect) { state_.scissor = rect; }

void Device::SetFVF(uint32_t fvf) {
    state_.fvf = fvf;
    // Dropping the declaration leaves the FVF code as the sole layout description;
    // SetVertexDeclaration, in contrast, leaves fvf as it was.
    state_.declaration = nullptr;
}

void Device::SetVertexDeclaration(VertexDeclaration* declaration) {
    if (declaration && declaration->GetDevice() != this) declaration = nullptr;
    state_.declaration = declaration;
}

void Device::SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    // There is one stream slot: calls for other streams are ignored and leave stream 0 as it was.
    // Offset and stride are stored even when the buffer is null.
    if (stream != 0) return;
    if (buffer && buffer->GetDevice() != this) buffer = nullptr;
    state_.stream = buffer;
    state_.streamOffset = offset;
    state_.streamStride = stride;
}

void Device::SetIndices(IndexBuffer* buffer) {
    if (buffer && buffer->GetDevice() != this) buffer = nullptr;
    state_.indices = buffer;
}

void Device::SetFixedFunction() {}

// Null selects the back buffer. A refused target leaves the old target and viewport in place; a
// successful call resets the viewport to the full target, even for the same target, so a custom
// viewport must be set afterwards.
bool Device::SetRenderTarget(Texture* target) {
    if (target && (target->GetDevice() != this || target->Usage() != TextureUsage::RenderTarget))
        return false;
    state_.renderTarget = target;
    const int w = target ? target->Width() : backBufferWidth_;
    const int h = target ? target->Height() : backBufferHeight_;
    state_.viewport = {0, 0, w, h, 0.0f, 1.0f};
    return true;
}

bool Device::CopyBackBuffer(Texture* target) {
    return target && target->GetDevice() == this && target->Usage() == TextureUsage::RenderTarget &&
           target->GetFormat() == Format::A8R8G8B8;
}

bool Device::ResizeBackBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    backBufferWidth_ = width;
    backBufferHeight_ = height;
    // With a render target bound the viewport belongs to that target and stays;
    // SetRenderTarget(nullptr) picks up the new size later.
    if (!state_.renderTarget) state_.viewport = {0, 0, width, height, 0.0f, 1.0f};
    return true;
}
