/*
 * A Device that renders nothing and keeps a log for later inspection. State setters append an
 * entry to calls_ and then forward to the base class, while draws also store a RecordedDraw
 * holding a snapshot of state_ and copies of the vertex and index data they would read. calls_
 * keeps the order of events, and a draw's entry there points into draws_ by index. Textures and
 * buffers are plain byte arrays, and the read-back functions return zeroed images of the right
 * size.
 */
#include "platform/gfx/recording_device.h"

#include <algorithm>

namespace {

// Each mip level is a tightly packed array of 4 bytes per texel, whatever the format, zeroed at
// creation. At most one level can be locked at a time.
class RecTexture final : public Texture {
public:
    RecTexture(Device* d, int w, int h, int levels, TextureUsage usage, Format format)
        : Texture(d, w, h, levels, format, usage) {
        data.resize(size_t(levels));
        for (int l = 0; l < levels; ++l)
            data[size_t(l)].assign(size_t(LevelWidth(l)) * LevelHeight(l) * 4, 0);
    }
    bool LockRect(int level, LockedRect& out, uint32_t) override {
        // Refuses a texture that no longer has a device, a level out of range, a render target,
        // and a second lock while one is held.
        if (!GetDevice() || level < 0 || level >= levels_ || usage_ == TextureUsage::RenderTarget ||
            locked >= 0)
            return false;
        locked = level;
        out.pitch = LevelWidth(level) * 4;
        out.bits = data[size_t(level)].data();
        return true;
    }
    void UnlockRect(int level) override {
        // Unlocking a level other than the locked one changes nothing.
        if (level == locked) locked = -1;
    }
    std::vector<std::vector<uint8_t>> data;
    // The level now locked, or -1 for none.
    int locked = -1;
};

// Vertex and index buffers keep their bytes alike; they differ only in their base and what that
// base keeps beside the size.
template <class Base, class Extra>
class RecBuffer final : public Base {
public:
    // The vector starts zeroed, so bytes that were never written are recorded as 0.
    RecBuffer(Device* d, uint32_t size, Extra extra) : Base(d, size, extra), data(size) {}
    void* Lock(uint32_t offset, uint32_t size, uint32_t) override {
        // Comparing size with the room left avoids offset + size wrapping in 32 bits. For a buffer
        // of 100 bytes, offset 60 and size 50 fail because 50 > 40. A size of 0 passes, even with
        // the offset at the very end. The this-> is needed because Base is a template parameter.
        if (!this->GetDevice() || offset > this->size_ ||
            (size != 0 && size > this->size_ - offset))
            return nullptr;
        return data.data() + offset;
    }
    // Nothing to do: Lock hands out the real storage, so writes are visible to the next draw at
    // once.
    void Unlock() override {}
    std::vector<uint8_t> data;
};

using RecVertexBuffer = RecBuffer<VertexBuffer, uint32_t>;
using RecIndexBuffer = RecBuffer<IndexBuffer, Format>;

class RecDeclaration final : public VertexDeclaration {
public:
    RecDeclaration(Device* d, std::vector<VertexElement> e) : VertexDeclaration(d, std::move(e)) {}
};

// Widens 16-bit indices to 32 bits and stops at the first one that would run past available. With
// 10 bytes of 16-bit indices, start 3 and count 6 return just two, read at bytes 6 and 8. The
// result can therefore be shorter than count.
std::vector<uint32_t> ReadIndices(const uint8_t* src, size_t available, Format format,
                                  uint32_t start, uint32_t count) {
    std::vector<uint32_t> out;
    const size_t size = format == Format::Index32 ? 4 : 2;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = (size_t(start) + i) * size;
        if (at + size > available) break;
        if (size == 4) {
            uint32_t v;
            // Copied by memcpy because src is a byte pointer with no promise of alignment.
            std::memcpy(&v, src + at, 4);
            out.push_back(v);
        } else {
            uint16_t v;
            std::memcpy(&v, src + at, 2);
            out.push_back(v);
        }
    }
    return out;
}

} // namespace

// The capabilities are fixed values, so code that adapts to them behaves alike on any machine.
RecordingDevice::RecordingDevice(int w, int h) : Device(w, h) {
    caps_.pixelShaderMajor = 3;
    caps_.vertexShaderMajor = 3;
    caps_.maxTextureWidth = caps_.maxTextureHeight = 8192;
    caps_.maxActiveLights = kFixedFunctionLights;
    caps_.maxTextureStages = kMaxTextureStages;
    caps_.maxPrimitiveCount = 1 << 24;
    caps_.description = "recording";
}

// Callers own the resources and may keep them longer than the device, so they are detached here.
// Locks test GetDevice() before handing out memory.
RecordingDevice::~RecordingDevice() { DetachAllResources(); }

// The cast also turns a null texture, or one of another device's class, into a null result. The
// returned pointer refers to the live storage, not a copy, so it shows later writes and is valid
// only while the texture exists.
const std::vector<uint8_t>* RecordingDevice::LevelBytes(const Texture* texture, int level) {
    const auto* t = dynamic_cast<const RecTexture*>(texture);
    if (!t || level < 0 || level >= t->LevelCount()) return nullptr;
    return &t->data[size_t(level)];
}

size_t RecordingDevice::CountCalls(CallKind kind) const {
    return size_t(std::count_if(calls_.begin(), calls_.end(),
                                [&](const RecordedCall& c) { return c.kind == kind; }));
}

// Both lists are cleared together because draw entries in calls_ hold indices into draws_.
void RecordingDevice::ClearLog() {
    calls_.clear();
    draws_.clear();
}

void RecordingDevice::Log(CallKind kind, uint32_t a, uint32_t b, uint32_t c, const void* object) {
    calls_.push_back({kind, a, b, c, object, 0.0f});
}

// The index is taken before the draw is appended, so it is the draw's own position: the third draw
// logs 2. The state is copied by this point, so later setters do not alter a recorded draw.
void RecordingDevice::LogDraw(RecordedDraw draw) {
    draw.state = state_;
    calls_.push_back({draw.kind, uint32_t(draw.type), draw.primitiveCount, uint32_t(draws_.size()),
                      nullptr, 0.0f});
    draws_.push_back(std::move(draw));
}

bool RecordingDevice::BeginScene() {
    // Logged before the check, so a refused nested call still shows up in the log.
    Log(CallKind::BeginScene);
    if (inScene_) return false;
    inScene_ = true;
    return true;
}

void RecordingDevice::EndScene() {
    Log(CallKind::EndScene);
    inScene_ = false;
}

// z goes into the entry's float slot. The rectangles are not kept, so a partial clear looks like a
// full one in the log.
void RecordingDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil,
                            std::span<const Rect>) {
    calls_.push_back({CallKind::Clear, flags, argb, stencil, nullptr, z});
}

void RecordingDevice::Present() { Log(CallKind::Present); }

void RecordingDevice::Marker(const char* name) {
    calls_.push_back({CallKind::Marker, 0, 0, 0, nullptr, 0.0f, name});
}

// Like the setters below, this logs first and then lets Device keep the state. A call that sets
// the value already in force is logged too, which lets redundant calls be counted.
void RecordingDevice::SetRenderState(RenderState s, uint32_t v) {
    Log(CallKind::SetRenderState, uint32_t(s), v);
    Device::SetRenderState(s, v);
}

void RecordingDevice::SetSamplerState(int stage, SamplerState s, uint32_t v) {
    // The stage is cast to unsigned, so a stage of -1 appears in the log as 4294967295.
    Log(CallKind::SetSamplerState, uint32_t(stage), uint32_t(s), v);
    Device::SetSamplerState(stage, s, v);
}

void RecordingDevice::SetTextureStageState(int stage, TextureStageState s, uint32_t v) {
    Log(CallKind::SetTextureStageState, uint32_t(stage), uint32_t(s), v);
    Device::SetTextureStageState(stage, s, v);
}

// Only the transform slot is logged, not the matrix.
void RecordingDevice::SetTransform(TransformState which, const Matrix& m) {
    Log(CallKind::SetTransform, uint32_t(which));
    Device::SetTransform(which, m);
}

void RecordingDevice::SetLight(int index, const Light& light) {
    Log(CallKind::SetLight, uint32_t(index));
    Device::SetLight(index, light);
}

void RecordingDevice::LightEnable(int index, bool enable) {
    Log(CallKind::LightEnable, uint32_t(index), enable ? 1 : 0);
    Device::LightEnable(index, enable);
}

void RecordingDevice::SetMaterial(const Material& material) {
    Log(CallKind::SetMaterial);
    Device::SetMaterial(material);
}

void RecordingDevice::SetTexture(int stage, Texture* texture) {
    // The pointer serves as an identity and does not keep the texture alive, so it must not be
    // followed after the texture is destroyed.
    Log(CallKind::SetTexture, uint32_t(stage), 0, 0, texture);
    Device::SetTexture(stage, texture);
}

void RecordingDevice::SetViewport(const Viewport& viewport) {
    // Only width and height are logged; the position and depth range are not.
    Log(CallKind::SetViewport, uint32_t(viewport.width), uint32_t(viewport.height));
    Device::SetViewport(viewport);
}

void RecordingDevice::SetScissorRect(const Rect& rect) {
    Log(CallKind::SetScissorRect);
    Device::SetScissorRect(rect);
}

void RecordingDevice::SetFVF(uint32_t fvf) {
    Log(CallKind::SetFVF, fvf);
    Device::SetFVF(fvf);
}

void RecordingDevice::SetVertexDeclaration(VertexDeclaration* declaration) {
    Log(CallKind::SetVertexDeclaration, 0, 0, 0, declaration);
    Device::SetVertexDeclaration(declaration);
}

void RecordingDevice::SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset,
                                      uint32_t stride) {
    Log(CallKind::SetStreamSource, uint32_t(stream), offset, stride, buffer);
    Device::SetStreamSource(stream, buffer, offset, stride);
}

void RecordingDevice::SetIndices(IndexBuffer* buffer) {
    Log(CallKind::SetIndices, 0, 0, 0, buffer);
    Device::SetIndices(buffer);
}

void RecordingDevice::SetFixedFunction() {
    Log(CallKind::SetFixedFunction);
    Device::SetFixedFunction();
}

bool RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) {
    RecordedDraw d;
    d.kind = CallKind::DrawPrimitive;
    d.type = type;
    d.primitiveCount = count;
    d.startVertex = startVertex;
    d.stride = state_.streamStride;
    const auto* vb = dynamic_cast<RecVertexBuffer*>(state_.stream);
    if (vb && d.stride) {
        // The range is stream offset plus whole vertices: with offset 0, startVertex 3 and stride
        // 24, one triangle of a list needs bytes 72 to 143. If the range does not fit the buffer,
        // vertices stays empty, but the draw is still logged.
        const size_t from = state_.streamOffset + size_t(startVertex) * d.stride;
        const size_t bytes = size_t(VertexCountFor(type, count)) * d.stride;
        if (from + bytes <= vb->data.size())
            d.vertices.assign(vb->data.begin() + long(from), vb->data.begin() + long(from + bytes));
    }
    const bool drawn = count > 0 && vb;
    LogDraw(std::move(d));
    return drawn;
}

bool RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t minIndex,
                                           uint32_t numVertices, uint32_t startIndex,
                                           uint32_t count) {
    RecordedDraw d;
    d.kind = CallKind::DrawIndexedPrimitive;
    d.type = type;
    d.primitiveCount = count;
    d.baseVertex = baseVertex;
    d.minIndex = minIndex;
    d.numVertices = numVertices;
    d.startIndex = startIndex;
    d.stride = state_.streamStride;
    const auto* vb = dynamic_cast<RecVertexBuffer*>(state_.stream);
    const auto* ib = dynamic_cast<RecIndexBuffer*>(state_.indices);
    // Indices are recorded as stored, without baseVertex added.
    if (ib)
        d.indices = ReadIndices(ib->data.data(), ib->data.size(), ib->GetFormat(), startIndex,
                                VertexCountFor(type, count));
    if (vb && d.stride) {
        // Signed 64-bit arithmetic, because baseVertex may be negative: offset 200, baseVertex
        // -10, minIndex 4 and stride 20 give 200 - 120 = 80. The copy starts at minIndex, so the
        // vertex for index i is at (i - minIndex) * stride within it.
        const long long from =
            (long long)state_.streamOffset + ((long long)baseVertex + minIndex) * d.stride;
        const long long bytes = (long long)numVertices * d.stride;
        if (from >= 0 && from + bytes <= (long long)vb->data.size())
            d.vertices.assign(vb->data.begin() + from, vb->data.begin() + from + bytes);
    }
    const bool drawn = count > 0 && vb && ib;
    LogDraw(std::move(d));
    return drawn;
}

bool RecordingDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t count, const void* vertices,
                                      uint32_t stride) {
    RecordedDraw d;
    d.kind = CallKind::DrawPrimitiveUP;
    d.type = type;
    d.primitiveCount = count;
    d.stride = stride;
    // The bytes are copied now because the caller may reuse its memory after the call. That memory
    // must hold the full vertex count for the type, as no length is passed to check against.
    if (vertices && stride) {
        const auto* p = static_cast<const uint8_t*>(vertices);
        d.vertices.assign(p, p + size_t(VertexCountFor(type, count)) * stride);
    }
    const bool drawn = count > 0 && vertices;
    // Must come before the stream is cleared, so the snapshot shows the state at the time of the
    // call.
    LogDraw(std::move(d));
    state_.stream = nullptr; // a user-memory draw leaves no stream bound
    return drawn;
}

bool RecordingDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex,
                                             uint32_t numVertices, uint32_t count,
                                             const void* indices, Format indexFormat,
                                             const void* vertices, uint32_t stride) {
    RecordedDraw d;
    d.kind = CallKind::DrawIndexedPrimitiveUP;
    d.type = type;
    d.primitiveCount = count;
    d.minIndex = minIndex;
    d.numVertices = numVertices;
    d.stride = stride;
    // The index size is computed from the primitive count, so ReadIndices does not cut the list
    // short here; the caller's array has to hold all n entries.
    const uint32_t n = VertexCountFor(type, count);
    const size_t indexSize = indexFormat == Format::Index32 ? 4 : 2;
    if (indices)
        d.indices =
            ReadIndices(static_cast<const uint8_t*>(indices), n * indexSize, indexFormat, 0, n);
    if (vertices && stride) {
        const auto* p = static_cast<const uint8_t*>(vertices);
        // Unlike DrawIndexedPrimitive, the copy starts at vertex 0 and includes those before
        // minIndex, so the vertex for index i is at i * stride.
        d.vertices.assign(p, p + size_t(minIndex + numVertices) * stride);
    }
    const bool drawn = count > 0 && vertices && indices;
    LogDraw(std::move(d));
    // Both bindings are dropped after logging, since both the vertices and the indices came from
    // user memory.
    state_.stream = nullptr;
    state_.indices = nullptr;
    return drawn;
}

std::unique_ptr<Texture> RecordingDevice::CreateTexture(int width, int height, int levels,
                                                        TextureUsage usage, Format format) {
    std::unique_ptr<Texture> t;
    // failTextures_ makes each request fail before it is even examined, which lets callers'
    // failure paths be exercised.
    if (!failTextures_ && ResolveTextureRequest(width, height, levels, usage, format))
        t = std::make_unique<RecTexture>(this, width, height, levels, usage, format);
    // Logged after creation so the entry can carry the new texture's address, or null when the
    // request failed.
    calls_.push_back({CallKind::CreateTexture, uint32_t(width), uint32_t(height), uint32_t(levels),
                      t.get(), 0.0f});
    return t;
}

std::unique_ptr<VertexBuffer> RecordingDevice::CreateVertexBuffer(uint32_t bytes, uint32_t fvf) {
    Log(CallKind::CreateVertexBuffer, bytes, fvf);
    // An empty buffer is refused, yet the request is already in the log.
    if (bytes == 0) return nullptr;
    return std::make_unique<RecVertexBuffer>(this, bytes, fvf);
}

std::unique_ptr<IndexBuffer> RecordingDevice::CreateIndexBuffer(uint32_t bytes, Format format) {
    Log(CallKind::CreateIndexBuffer, bytes, uint32_t(format));
    // Admitting just these two formats is what lets ReadIndices treat anything but Index32 as
    // 16-bit.
    if (bytes == 0 || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    return std::make_unique<RecIndexBuffer>(this, bytes, format);
}

std::unique_ptr<VertexDeclaration> RecordingDevice::CreateVertexDeclaration(
    std::span<const VertexElement> elements) {
    Log(CallKind::CreateVertexDeclaration, uint32_t(elements.size()));
    if (elements.empty()) return nullptr;
    // The elements are copied, so the caller's array need not outlive this call.
    return std::make_unique<RecDeclaration>(
        this, std::vector<VertexElement>(elements.begin(), elements.end()));
}

bool RecordingDevice::SetRenderTarget(Texture* target) {
    // Logged whether or not Device then accepts the target.
    Log(CallKind::SetRenderTarget, 0, 0, 0, target);
    return Device::SetRenderTarget(target);
}

bool RecordingDevice::ResizeBackBuffer(int width, int height) {
    Log(CallKind::ResizeBackBuffer, uint32_t(width), uint32_t(height));
    return Device::ResizeBackBuffer(width, height);
}

bool RecordingDevice::CopyBackBuffer(Texture* target) {
    Log(CallKind::CopyBackBuffer, 0, 0, 0, target);
    return Device::CopyBackBuffer(target);
}

// Returns zeros in all four channels whatever was cleared or drawn before, and leaves no entry in
// the log.
bool RecordingDevice::ReadBackBuffer(Image& out) {
    out.width = backBufferWidth_;
    out.height = backBufferHeight_;
    out.bgra.assign(size_t(out.width) * out.height * 4, 0);
    return true;
}

bool RecordingDevice::ReadRenderTarget(Texture* target, Image& out) {
    // Only a render target created by this very device can be read; otherwise out is left
    // untouched.
    if (!target || target->GetDevice() != this || target->Usage() != TextureUsage::RenderTarget)
        return false;
    out.width = target->Width();
    out.height = target->Height();
    out.bgra.assign(size_t(out.width) * out.height * 4, 0);
    return true;
}
