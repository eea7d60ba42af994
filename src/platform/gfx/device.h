#pragma once
// The drawing device the game draws through. Its shape follows the fixed-function immediate
// devices the game's renderer was designed for: render states, sampler and texture-stage states,
// three transforms, directional lights, textures with mip levels, vertex formats and
// declarations, vertex/index buffers, draws from buffers or user memory, render targets.
//
// Conventions:
// - Colours are packed 32-bit ARGB (0xAARRGGBB); texels are 4 bytes B, G, R, A in memory.
// - Texel row 0 is the first row uploaded (t = 0); captures return rows top of the frame first.
// - Matrices are row-vector (v' = v * M) as in gfx/math.h; clip depth is 0..1.
// - Failures are results: null objects, false.
//
// Back ends: GlDevice (OpenGL 3.3 core) and RecordingDevice (records calls, for tests).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/math.h"

// ---- enums -----------------------------------------------------------------------------------

enum class Format : uint32_t {
    Unknown = 0,
    A8R8G8B8, // 32-bit colour, bytes B G R A
    X8R8G8B8, // as A8R8G8B8, alpha ignored
    R32F,     // one float channel (shadow depth)
    D24S8,    // depth-stencil
    Index16,
    Index32,
};

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};
// The number of vertices (or indices) `primitiveCount` primitives of `type` use.
uint32_t VertexCountFor(PrimitiveType type, uint32_t primitiveCount);

enum class TransformState : uint32_t { World = 0, View = 1, Projection = 2, Count = 3 };

enum class RenderState : uint32_t {
    ZEnable,               // bool: depth test
    ZWriteEnable,          // bool
    ZFunc,                 // Cmp
    AlphaBlendEnable,      // bool
    SrcBlend,              // Blend
    DestBlend,             // Blend
    BlendOp,               // BlendOp
    CullMode,              // Cull
    AlphaTestEnable,       // bool
    AlphaRef,              // 0..255
    AlphaFunc,             // Cmp
    Lighting,              // bool
    Ambient,               // ARGB
    FogEnable,             // bool
    FogColor,              // ARGB
    FogStart,              // float bits (FloatBits)
    FogEnd,                // float bits
    ScissorTestEnable,     // bool
    ColorWriteEnable,      // ColorWrite mask
    StencilEnable,         // bool
    FillMode,              // Fill
    ShadeMode,             // accepted, always smooth
    DiffuseMaterialSource, // MaterialSource
    AmbientMaterialSource, // MaterialSource
    NormalizeNormals,      // bool
    SpecularEnable,        // bool (no specular term is drawn)
    TextureFactor,         // ARGB
    PointSize,             // float bits
    DepthBias,             // float bits
    SlopeScaleDepthBias,   // float bits
    Count
};

enum class Cmp : uint32_t {
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
enum class Blend : uint32_t {
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor
};
enum class BlendOp : uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class Cull : uint32_t { None = 1, CW = 2, CCW = 3 };
enum class Fill : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class MaterialSource : uint32_t { Material = 0, Color1 = 1 };
namespace ColorWrite {
inline constexpr uint32_t Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15;
}

enum class SamplerState : uint32_t {
    AddressU,
    AddressV,
    AddressW,
    MagFilter,
    MinFilter,
    MipFilter,
    BorderColor,
    MaxAnisotropy,
    Count
};
enum class TexAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };
enum class TexFilter : uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

enum class TextureStageState : uint32_t {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TexCoordIndex,
    Count
};
enum class TextureOp : uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    Subtract = 10,
};
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3 };

// Clear flags.
namespace ClearFlag {
inline constexpr uint32_t Target = 1, ZBuffer = 2, Stencil = 4;
}

// Lock flags (hints; both back ends keep a CPU copy).
namespace LockFlag {
inline constexpr uint32_t None = 0, ReadOnly = 0x10, Discard = 0x2000, NoOverwrite = 0x1000;
}

// Flexible vertex format bits: the fixed-function vertex layouts, in this order in memory:
// position (3 floats, or 4 with XYZRHW), normal (3 floats), diffuse (ARGB), specular (ARGB),
// then 0..8 texture coordinate sets of 2 floats.
namespace Fvf {
inline constexpr uint32_t XYZ = 0x002, XYZRHW = 0x004, Normal = 0x010, Diffuse = 0x040,
                          Specular = 0x080;
inline constexpr uint32_t TexCountShift = 8, TexCountMask = 0xF00;
inline constexpr uint32_t Tex0 = 0x000, Tex1 = 0x100, Tex2 = 0x200;
} // namespace Fvf
// The size in bytes of one vertex of an FVF layout.
uint32_t FvfStride(uint32_t fvf);

enum class DeclType : uint8_t {
    Float1,
    Float2,
    Float3,
    Float4,
    Color,
    UByte4,
    Short2,
    Short4,
    UByte4N,
    Unused
};
enum class DeclUsage : uint8_t {
    Position,
    BlendWeight,
    BlendIndices,
    Normal,
    PSize,
    TexCoord,
    Tangent,
    Binormal,
    Color
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    DeclType type = DeclType::Float3;
    DeclUsage usage = DeclUsage::Position;
    uint8_t usageIndex = 0;
};
// Bytes of one element of a type.
uint32_t DeclTypeSize(DeclType type);
// The elements an FVF layout stands for.
std::vector<VertexElement> ElementsFromFvf(uint32_t fvf);

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse{1, 1, 1, 1};
    ColorValue specular{};
    ColorValue ambient{};
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, 1}; // the way the light travels
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0,
          phi = 0;
};

struct Material {
    ColorValue diffuse{1, 1, 1, 1};
    ColorValue ambient{1, 1, 1, 1};
    ColorValue specular{};
    ColorValue emissive{};
    float power = 0;
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0; // pixels, from the top left
    float minZ = 0, maxZ = 1;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct BackBufferDesc {
    int width = 0, height = 0;
    Format format = Format::A8R8G8B8;
};

struct DeviceCaps {
    int pixelShaderMajor = 0, pixelShaderMinor = 0; // 3.0 on GL back ends
    int vertexShaderMajor = 0, vertexShaderMinor = 0;
    int maxTextureWidth = 0, maxTextureHeight = 0;
    int maxActiveLights = 0; // lights the fixed-function program evaluates
    int maxTextureStages = 0;
    int maxPrimitiveCount = 0;
    std::string description; // renderer name
};

inline constexpr int kMaxTextureStages = 8;
inline constexpr int kMaxLights = 8;
inline constexpr int kFixedFunctionLights = 3; // lights evaluated by the fixed-function path

inline uint32_t FloatBits(float f) {
    uint32_t u;
    static_assert(sizeof u == sizeof f);
    __builtin_memcpy(&u, &f, 4);
    return u;
}
inline float BitsFloat(uint32_t u) {
    float f;
    __builtin_memcpy(&f, &u, 4);
    return f;
}
inline constexpr uint32_t PackARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 255u) << 24) | ((r & 255u) << 16) | ((g & 255u) << 8) | (b & 255u);
}

// ---- resources -------------------------------------------------------------------------------

class Device;

// Resources belong to the device that made them. Destroying a resource unbinds it everywhere;
// a resource that outlives its device becomes inert (its calls fail, its destructor frees nothing).
class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    virtual ~Resource();
    Device* GetDevice() const { return device_; }

protected:
    explicit Resource(Device* device);

private:
    friend class Device;
    Device* device_;
};

struct LockedRect {
    int pitch = 0; // bytes per row
    void* bits = nullptr;
};

enum class TextureUsage : uint32_t { None = 0, RenderTarget = 1 };

class Texture : public Resource {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    int LevelCount() const { return levels_; }
    Format GetFormat() const { return format_; }
    TextureUsage Usage() const { return usage_; }
    // Size of a mip level (each dimension halves per level and stops at 1).
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;
    // Locks a level of a plain texture for reading and writing; rows top first, pitch = width * texel
    // size. Render targets cannot be locked (false).
    virtual bool LockRect(int level, LockedRect& out, uint32_t flags = LockFlag::None) = 0;
    virtual void UnlockRect(int level) = 0;
    // Writes a whole level from tightly packed rows (width * texel size bytes each).
    bool Upload(int level, const void* texels);

protected:
    Texture(Device* device, int width, int height, int levels, Format format, TextureUsage usage);
    int width_, height_, levels_;
    Format format_;
    TextureUsage usage_;
};

class VertexBuffer : public Resource {
public:
    uint32_t Size() const { return size_; }
    uint32_t Fvf() const { return fvf_; }
    // Lock a range for writing (size 0 = to the end). Null when out of range.
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t flags = LockFlag::None) = 0;
    virtual void Unlock() = 0;

protected:
    VertexBuffer(Device* device, uint32_t size, uint32_t fvf)
        : Resource(device), size_(size), fvf_(fvf) {}
    uint32_t size_;
    uint32_t fvf_;
};

class IndexBuffer : public Resource {
public:
    uint32_t Size() const { return size_; }
    Format GetFormat() const { return format_; } // Index16 or Index32
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t flags = LockFlag::None) = 0;
    virtual void Unlock() = 0;

protected:
    IndexBuffer(Device* device, uint32_t size, Format format)
        : Resource(device), size_(size), format_(format) {}
    uint32_t size_;
    Format format_;
};

class VertexDeclaration : public Resource {
public:
    const std::vector<VertexElement>& Elements() const { return elements_; }
    // The stride of stream 0 implied by the elements (end of the furthest element).
    uint32_t ImpliedStride() const;

protected:
    VertexDeclaration(Device* device, std::vector<VertexElement> elements)
        : Resource(device), elements_(std::move(elements)) {}
    std::vector<VertexElement> elements_;
};

// A captured picture: rows top of the frame first, 4 bytes B, G, R, A per pixel, no padding.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
    uint32_t Pixel(int x, int y) const; // packed ARGB; 0 outside the image
};
// Writes an image as an RGBA PNG. False (with a line on stderr) when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

// ---- the device ------------------------------------------------------------------------------

struct DeviceState;

// A shader program that an effect pass installs (gfx/effect.h). While one is set, the back end
// still applies render states, textures and samplers from the device state, then calls Apply just
// before the draw so the program can take over from the fixed-function one. The recording device
// never calls it. The device does not own the program.
class ShaderProgram {
public:
    virtual ~ShaderProgram() = default;
    virtual void Apply(const DeviceState& state) = 0;
};

// Everything the device remembers between calls. Both back ends keep it the same way, so the
// getters answer alike; GlDevice turns it into GL state before each draw.
struct DeviceState {
    std::array<uint32_t, size_t(RenderState::Count)> renderStates{};
    std::array<std::array<uint32_t, size_t(SamplerState::Count)>, kMaxTextureStages>
        samplerStates{};
    std::array<std::array<uint32_t, size_t(TextureStageState::Count)>, kMaxTextureStages>
        stageStates{};
    std::array<Matrix, size_t(TransformState::Count)> transforms{};
    std::array<Light, kMaxLights> lights{};
    std::array<bool, kMaxLights> lightEnabled{};
    Material material{};
    std::array<Texture*, kMaxTextureStages> textures{};
    Viewport viewport{};
    Rect scissor{};
    uint32_t fvf = 0;
    VertexDeclaration* declaration = nullptr; // null: the FVF layout applies
    VertexBuffer* stream = nullptr;
    uint32_t streamOffset = 0, streamStride = 0;
    IndexBuffer* indices = nullptr;
    Texture* renderTarget = nullptr;  // null: the back buffer
    ShaderProgram* program = nullptr; // null: the fixed-function program draws

    // The defaults a new device starts with.
    static DeviceState Defaults(int backBufferWidth, int backBufferHeight);
};

class Device {
public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device();

    // -- frame --
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    // Clears the given rectangles (none: the viewport) of the current target, whatever the write
    // masks and scissor say. flags: ClearFlag bits.
    virtual void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil,
                       std::span<const Rect> rects = {}) = 0;
    // Shows the back buffer (GlDevice: blit to the window; headless: nothing to show).
    virtual void Present() = 0;
    // Names the step of the frame that follows (name has static storage). A device that keeps a log
    // records it; nothing is drawn or changed.
    virtual void Marker(const char* name);

    // -- state --
    virtual void SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const { return state_.renderStates[size_t(state)]; }
    virtual void SetSamplerState(int stage, SamplerState state, uint32_t value);
    uint32_t GetSamplerState(int stage, SamplerState state) const;
    virtual void SetTextureStageState(int stage, TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(int stage, TextureStageState state) const;
    virtual void SetTransform(TransformState which, const Matrix& m);
    const Matrix& GetTransform(TransformState which) const {
        return state_.transforms[size_t(which)];
    }
    virtual void SetLight(int index, const Light& light);
    const Light& GetLight(int index) const;
    virtual void LightEnable(int index, bool enable);
    bool IsLightEnabled(int index) const;
    virtual void SetMaterial(const Material& material);
    const Material& GetMaterial() const { return state_.material; }
    virtual void SetTexture(int stage, Texture* texture); // null unbinds
    Texture* GetTexture(int stage) const;
    virtual void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return state_.viewport; }
    virtual void SetScissorRect(const Rect& rect);
    const Rect& GetScissorRect() const { return state_.scissor; }
    // Fixed-function layout by FVF bits; clears any declaration.
    virtual void SetFVF(uint32_t fvf);
    uint32_t GetFVF() const { return state_.fvf; }
    virtual void SetVertexDeclaration(VertexDeclaration* declaration);
    VertexDeclaration* GetVertexDeclaration() const { return state_.declaration; }
    virtual void SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset,
                                 uint32_t stride);
    virtual void SetIndices(IndexBuffer* buffer);
    // Drop any shader program: draws use the fixed-function path.
    virtual void SetFixedFunction();
    // The effect program for the following draws (null: fixed function). Effects set and clear it
    // around their passes.
    void SetShaderProgram(ShaderProgram* program) { state_.program = program; }
    ShaderProgram* GetShaderProgram() const { return state_.program; }
    const DeviceState& State() const { return state_; }

    // -- draws (device errors are ignored by callers; the result says whether anything was drawn) --
    virtual bool DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                               uint32_t primitiveCount) = 0;
    virtual bool DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t minIndex,
                                      uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) = 0;
    virtual bool DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) = 0;
    virtual bool DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t primitiveCount, const void* indices,
                                        Format indexFormat, const void* vertices,
                                        uint32_t stride) = 0;

    // -- resources --
    // levels 0 = the full chain down to 1 x 1. RenderTarget usage: a target (A8R8G8B8 or R32F),
    // one level. Null on failure (zero or oversized dimensions, unsupported format).
    virtual std::unique_ptr<Texture> CreateTexture(int width, int height, int levels,
                                                   TextureUsage usage, Format format) = 0;
    virtual std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf = 0) = 0;
    virtual std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t bytes, Format format) = 0;
    virtual std::unique_ptr<VertexDeclaration> CreateVertexDeclaration(
        std::span<const VertexElement> elements) = 0;

    // -- targets --
    // Draw into a render-target texture (with its own depth-stencil), or null for the back buffer.
    // Resets the viewport to the whole target.
    virtual bool SetRenderTarget(Texture* target);
    Texture* GetRenderTarget() const { return state_.renderTarget; }
    int BackBufferWidth() const { return backBufferWidth_; }
    int BackBufferHeight() const { return backBufferHeight_; }
    // Reallocates the back buffer (window resize / mode change). Contents are lost.
    virtual bool ResizeBackBuffer(int width, int height);
    // Copies the back buffer's picture into a colour render target (A8R8G8B8) of this device,
    // scaled to its size without filtering. False for anything else.
    virtual bool CopyBackBuffer(Texture* target);
    // Reads the back buffer (or a render target with ReadRenderTarget) into an image.
    virtual bool ReadBackBuffer(Image& out) = 0;
    virtual bool ReadRenderTarget(Texture* target, Image& out) = 0;
    const DeviceCaps& Caps() const { return caps_; }

protected:
    Device(int backBufferWidth, int backBufferHeight);
    // Resource bookkeeping: a resource registers on creation and unregisters on destruction.
    friend class Resource;
    virtual void OnResourceDestroyed(Resource* resource);
    void DetachAllResources(); // back ends call this from their destructors
    // The checks every back end makes before creating a texture: false for a format, size or level
    // count it cannot make (levels left as they were); otherwise levels becomes the count the texture
    // gets: one for a render target, the whole chain for 0 or more than the chain holds.
    bool ResolveTextureRequest(int width, int height, int& levels, TextureUsage usage,
                               Format format) const;

    DeviceState state_;
    DeviceCaps caps_;
    int backBufferWidth_, backBufferHeight_;

private:
    std::vector<Resource*> resources_;
};
