#pragma once
// The OpenGL 3.3 core back end. Draws into an offscreen back buffer (RGBA8 colour, depth24 /
// stencil8) and presents it by a blit into the window's framebuffer, so windowed and headless
// runs draw alike. Fixed-function draws go through one built-in program.
//
// Small draws: user-memory vertices stream into one ring buffer, written front to back without
// waiting for the GPU and orphaned when full, and consecutive user-memory list draws (triangles,
// lines, points) that share every state are merged into one GL draw, drawn when the state changes,
// another kind of draw comes, or the frame is read, cleared or shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/device.h"

class GlDevice : public Device {
public:
    // Needs a current OpenGL 3.3 (or later) core context. Null (with the reason in *error) when
    // the context is too old or the built-in program or back buffer cannot be made.
    static std::unique_ptr<GlDevice> Create(int backBufferWidth, int backBufferHeight,
                                            std::string* error = nullptr);
    ~GlDevice() override;

    // Where Present puts the picture: the window's drawable size, and the swap to call after the blit.
    // Without a swap function Present only finishes the frame (headless).
    void SetPresentTarget(int drawableWidth, int drawableHeight, std::function<void()> swap);
    // Whether clip control gave the 0..1 clip-space depth the game's projections produce (otherwise
    // the near plane differs slightly).
    bool HasClipControl() const;

    // Multisampling of the back buffer, by the device settings' multisample type: 0 or 1 is one
    // sample, 2 to 16 that many, held to the most the driver offers. The back buffer is made anew
    // (its contents are lost); returns the type in force. Present and ReadBackBuffer resolve it.
    int SetMultisampleType(int type);
    int MultisampleType() const;
    // The largest sample count the driver offers for the back buffer (0 when none).
    int MaxMultisampleType() const;

    // Draws the user-memory draws held back for merging (see DrawPrimitiveUP). Every operation that
    // could change what they show calls it first; callers outside the device never need to.
    void FlushPendingDraws();

    // Frames without pixels: while set, draws, clears, back-buffer copies and presents leave the
    // targets as they are, and every other call (state, resources, targets) works as always, so
    // the code above cannot tell the difference except by reading pixels back. The interface
    // tests step the frames whose pixels they do not look at this way.
    void SetPixelsOff(bool off) { pixelsOff_ = off; }
    bool PixelsOff() const { return pixelsOff_; }

    bool BeginScene() override;
    void EndScene() override;
    // With step timing on (DeviceDrawStats), waits for the work so far and books its time to the
    // step that ends here.
    void Marker(const char* name) override;
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil,
               std::span<const Rect> rects = {}) override;
    void Present() override;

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
    bool ReadBackBuffer(Image& out) override;
    bool ReadRenderTarget(Texture* target, Image& out) override;

    struct Impl;

protected:
    void OnResourceDestroyed(Resource* resource) override;

private:
    GlDevice(int w, int h);
    std::unique_ptr<Impl> impl_;
    bool pixelsOff_ = false;
};
