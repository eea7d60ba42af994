#pragma once
// A device that draws nothing and remembers everything: every call in order, and for each draw a
// snapshot of the state and a copy of the vertices (and indices) it used. Textures and buffers
// keep their bytes, so tests can read back what was uploaded (every mip level).
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"

enum class CallKind {
    BeginScene,
    EndScene,
    Clear,
    Present,
    SetRenderState,
    SetSamplerState,
    SetTextureStageState,
    SetTransform,
    SetLight,
    LightEnable,
    SetMaterial,
    SetTexture,
    SetViewport,
    SetScissorRect,
    SetFVF,
    SetVertexDeclaration,
    SetStreamSource,
    SetIndices,
    SetFixedFunction,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    CreateTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateVertexDeclaration,
    SetRenderTarget,
    ResizeBackBuffer,
    CopyBackBuffer,
    Marker,
};

// One call. a, b, c hold the call's small arguments:
//   SetRenderState: a = state, b = value          SetSamplerState / SetTextureStageState: a = stage, b = state, c = value
//   SetTransform: a = which                        SetLight / LightEnable: a = index, b = enable
//   SetTexture: a = stage, object = texture        SetFVF: a = fvf
//   Clear: a = flags, b = colour, c = stencil      Draw*: a = primitive type, b = primitive count, c = index into Draws()
//   CreateTexture: a = width, b = height, c = levels; object = the texture (null on failure)
//   SetRenderTarget / CopyBackBuffer: object = the target (null: the back buffer)
struct RecordedCall {
    CallKind kind;
    uint32_t a = 0, b = 0, c = 0;
    const void* object = nullptr;
    float f = 0;                // Clear: z
    const char* name = nullptr; // Marker: the step's name
};

struct RecordedDraw {
    CallKind kind = CallKind::DrawPrimitiveUP;
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    uint32_t stride = 0;
    uint32_t startVertex = 0, minIndex = 0, numVertices = 0, startIndex = 0;
    int baseVertex = 0;
    // The vertices the draw read: for non-indexed draws VertexCountFor(type, count) vertices from the
    // start; for indexed draws the whole range the indices may reach (minIndex .. minIndex + numVertices,
    // relative to baseVertex) when it lies inside the data.
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices; // indexed draws: the indices used
    DeviceState state;             // the state at the draw

    uint32_t VertexCount() const { return stride ? uint32_t(vertices.size() / stride) : 0; }
    // Vertex i reinterpreted as a caller's vertex struct (its size must equal the stride).
    template <class V>
    V Vertex(uint32_t i) const {
        V v{};
        if (sizeof(V) == stride && (i + 1) * stride <= vertices.size())
            std::memcpy(&v, vertices.data() + size_t(i) * stride, sizeof(V));
        return v;
    }
};

class RecordingDevice : public Device {
public:
    explicit RecordingDevice(int backBufferWidth = 1024, int backBufferHeight = 768);
    ~RecordingDevice() override;

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    const std::vector<RecordedDraw>& Draws() const { return draws_; }
    size_t CountCalls(CallKind kind) const;
    size_t DrawCount() const { return draws_.size(); }
    void ClearLog();

    // Make the next texture creations fail (for failure paths).
    void SetFailTextureCreation(bool fail) { failTextures_ = fail; }
    // The bytes of a level of a texture this device made (tightly packed rows); empty otherwise.
    static const std::vector<uint8_t>* LevelBytes(const Texture* texture, int level);

    bool BeginScene() override;
    void EndScene() override;
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil,
               std::span<const Rect> rects = {}) override;
    void Present() override;
    void Marker(const char* name) override;

    void SetRenderState(RenderState state, uint32_t value) override;
    void SetSamplerState(int stage, SamplerState state, uint32_t value) override;
    void SetTextureStageState(int stage, TextureStageState state, uint32_t value) override;
    void SetTransform(TransformState which, const Matrix& m) override;
    void SetLight(int index, const Light& light) override;
    void LightEnable(int index, bool enable) override;
    void SetMaterial(const Material& material) override;
    void SetTexture(int stage, Texture* texture) override;
    void SetViewport(const Viewport& viewport) override;
    void SetScissorRect(const Rect& rect) override;
    void SetFVF(uint32_t fvf) override;
    void SetVertexDeclaration(VertexDeclaration* declaration) override;
    void SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset,
                         uint32_t stride) override;
    void SetIndices(IndexBuffer* buffer) override;
    void SetFixedFunction() override;

    bool DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    bool DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t minIndex,
                              uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    bool DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
    bool DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const void* indices, Format indexFormat,
                                const void* vertices, uint32_t stride) override;

    std::unique_ptr<Texture> CreateTexture(int width, int height, int levels, TextureUsage usage,
                                           Format format) override;
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf = 0) override;
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t bytes, Format format) override;
    std::unique_ptr<VertexDeclaration> CreateVertexDeclaration(
        std::span<const VertexElement> elements) override;

    bool SetRenderTarget(Texture* target) override;
    bool ResizeBackBuffer(int width, int height) override;
    bool CopyBackBuffer(Texture* target) override;
    // The recording device has no pixels: a black image of the right size.
    bool ReadBackBuffer(Image& out) override;
    bool ReadRenderTarget(Texture* target, Image& out) override;

private:
    void Log(CallKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
             const void* object = nullptr);
    void LogDraw(RecordedDraw draw);

    std::vector<RecordedCall> calls_;
    std::vector<RecordedDraw> draws_;
    bool failTextures_ = false;
    bool inScene_ = false;
};
