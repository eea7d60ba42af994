/*
 * Checks the device that records draws instead of showing them, which other rendering tests can
 * then inspect. State set on the device is copied into each draw along with its vertices and
 * indices, so later changes leave the record alone. Textures and buffers stay tied to the device
 * that made them: destroying one unbinds it, and destroying the device leaves its resources
 * unusable but still valid to delete. The last test covers the vertex-format arithmetic the draws
 * rely on.
 */
#include <gtest/gtest.h>

#include "platform/gfx/recording_device.h"

namespace {

struct CtnVertex { // position, normal, colour, texture coordinate: 36 bytes
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// Six floats, a four-byte colour and two floats make 24 + 4 + 8 = 36; padding would break the
// stride of 36 passed to the draws below.
static_assert(sizeof(CtnVertex) == 36);
constexpr uint32_t kCtnFvf = Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;

TEST(RecordingDevice, StartsWithTheDeviceDefaults) {
    RecordingDevice d(640, 480);
    EXPECT_EQ(d.GetRenderState(RenderState::CullMode), uint32_t(Cull::CCW));
    EXPECT_EQ(d.GetRenderState(RenderState::ZFunc), uint32_t(Cmp::LessEqual));
    EXPECT_EQ(d.GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(d.GetRenderState(RenderState::SrcBlend), uint32_t(Blend::One));
    EXPECT_EQ(d.GetRenderState(RenderState::ColorWriteEnable), ColorWrite::All);
    EXPECT_EQ(d.GetSamplerState(0, SamplerState::AddressU), uint32_t(TexAddress::Wrap));
    EXPECT_EQ(d.GetTextureStageState(0, TextureStageState::ColorOp), uint32_t(TextureOp::Modulate));
    // Only stage 0 is active by default; a disabled stage ends the texture cascade.
    EXPECT_EQ(d.GetTextureStageState(1, TextureStageState::ColorOp), uint32_t(TextureOp::Disable));
    EXPECT_EQ(d.GetViewport().width, 640);
    EXPECT_EQ(d.GetViewport().height, 480);
    EXPECT_TRUE(MatrixIsIdentity(d.GetTransform(TransformState::Projection)));
    // Out-of-range stages read as zero and are not written.
    d.SetSamplerState(99, SamplerState::MinFilter, 2);
    EXPECT_EQ(d.GetSamplerState(99, SamplerState::MinFilter), 0u);
}

TEST(RecordingDevice, DrawUpRecordsVerticesAndStateAndUnbindsTheStream) {
    RecordingDevice d;
    auto vb = d.CreateVertexBuffer(36 * 3, kCtnFvf);
    // Bound only so that the user-memory draw below has a stream to unbind.
    d.SetStreamSource(0, vb.get(), 0, 36);
    d.SetFVF(kCtnFvf);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetTransform(TransformState::World, MatrixTranslation(1, 2, 3));

    const CtnVertex tri[3] = {{0, 0, 0, 0, 0, 1, 0xFF102030, 0, 0},
                              {1, 0, 0, 0, 0, 1, 0xFF405060, 1, 0},
                              {0, 1, 0, 0, 0, 1, 0xFF708090, 0, 1}};
    // The count is in primitives: one triangle reads three vertices of 36 bytes.
    EXPECT_TRUE(d.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, 36));
    d.SetRenderState(RenderState::AlphaBlendEnable, 0); // after the draw: not in its snapshot

    ASSERT_EQ(d.DrawCount(), 1u);
    const RecordedDraw& draw = d.Draws()[0];
    EXPECT_EQ(draw.type, PrimitiveType::TriangleList);
    EXPECT_EQ(draw.VertexCount(), 3u);
    EXPECT_EQ(draw.Vertex<CtnVertex>(1).colour, 0xFF405060u);
    EXPECT_EQ(draw.Vertex<CtnVertex>(2).v, 1.0f);
    EXPECT_EQ(draw.state.renderStates[size_t(RenderState::AlphaBlendEnable)], 1u);
    // Slot 0 holds the world matrix here. Translation is in the last row, so m[3][1] is the y
    // offset of 2.
    EXPECT_EQ(draw.state.transforms[0].m[3][1], 2.0f);
    EXPECT_EQ(draw.state.fvf, kCtnFvf);
    EXPECT_EQ(d.State().stream, nullptr); // user-memory draws leave no stream bound

    // Both calls count, the one after the draw included, though only the first shows in the
    // snapshot.
    EXPECT_EQ(d.CountCalls(CallKind::SetRenderState), 2u);
    EXPECT_EQ(d.CountCalls(CallKind::DrawPrimitiveUP), 1u);
    d.ClearLog();
    EXPECT_EQ(d.Calls().size(), 0u);
    EXPECT_EQ(d.DrawCount(), 0u);
}

TEST(RecordingDevice, BufferDrawsReadTheBoundBuffers) {
    RecordingDevice d;
    auto vb = d.CreateVertexBuffer(4 * sizeof(CtnVertex));
    auto ib = d.CreateIndexBuffer(6 * 2, Format::Index16);
    ASSERT_TRUE(vb && ib);
    auto* v = static_cast<CtnVertex*>(vb->Lock(0, 0, LockFlag::Discard));
    ASSERT_NE(v, nullptr);
    // x and the low colour bits carry the vertex's own index, so a recorded vertex shows which one
    // was read.
    for (int i = 0; i < 4; ++i) v[i] = {float(i), 0, 0, 0, 0, 0, 0xFF000000u | uint32_t(i), 0, 0};
    vb->Unlock();
    auto* idx = static_cast<uint16_t*>(ib->Lock(0, 0));
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, quad, sizeof quad);
    ib->Unlock();
    // Offset 4 * 36 = 144 is the buffer's size, so even one byte there is out of range.
    EXPECT_EQ(vb->Lock(4 * 36, 1), nullptr); // past the end

    d.SetStreamSource(0, vb.get(), 0, 36);
    d.SetIndices(ib.get());
    EXPECT_TRUE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2));
    // One strip triangle starting at vertex 1 reads vertices 1, 2 and 3.
    EXPECT_TRUE(d.DrawPrimitive(PrimitiveType::TriangleStrip, 1, 1));
    ASSERT_EQ(d.DrawCount(), 2u);
    // The 16-bit indices are recorded as 32-bit values, so tests can read them without knowing the
    // buffer's format.
    EXPECT_EQ(d.Draws()[0].indices, std::vector<uint32_t>(quad, quad + 6));
    EXPECT_EQ(d.Draws()[0].VertexCount(), 4u);
    EXPECT_EQ(d.Draws()[1].VertexCount(), 3u);
    EXPECT_EQ(d.Draws()[1].Vertex<CtnVertex>(0).x, 1.0f); // from the start vertex

    // Destroying a bound resource unbinds it.
    vb.reset();
    EXPECT_EQ(d.State().stream, nullptr);
    // With no stream bound the draw must fail rather than read freed memory.
    EXPECT_FALSE(d.DrawPrimitive(PrimitiveType::TriangleList, 0, 1));
}

TEST(RecordingDevice, TexturesKeepEveryLevel) {
    RecordingDevice d;
    struct Case {
        int w, h, levels, expectLevels, lastW, lastH;
    } cases[] = {
        {256, 256, 0, 9, 1, 1}, {256, 64, 0, 9, 1, 1}, {5, 3, 0, 3, 1, 1},
        {64, 64, 2, 2, 32, 32}, {1, 1, 0, 1, 1, 1},
    };
    // A level count of 0 asks for the full chain, halving and rounding down until both sides are
    // 1. 256x64 takes 9 levels, the short side staying at 1 once there; 5x3 goes to 2x1 and 1x1,
    // so 3.
    for (const auto& c : cases) {
        auto t = d.CreateTexture(c.w, c.h, c.levels, TextureUsage::None, Format::A8R8G8B8);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->LevelCount(), c.expectLevels) << c.w << "x" << c.h;
        EXPECT_EQ(t->LevelWidth(c.expectLevels - 1), c.lastW);
        EXPECT_EQ(t->LevelHeight(c.expectLevels - 1), c.lastH);
    }
    auto t = d.CreateTexture(4, 2, 0, TextureUsage::None, Format::A8R8G8B8);
    // Level 1 of a 4x2 texture is 2x1 at four bytes a pixel, so 8 bytes.
    std::vector<uint8_t> level1(2 * 1 * 4, 0xAB);
    ASSERT_TRUE(t->Upload(1, level1.data()));
    EXPECT_EQ(*RecordingDevice::LevelBytes(t.get(), 1), level1);
    EXPECT_EQ(RecordingDevice::LevelBytes(t.get(), 5), nullptr);

    LockedRect lr;
    ASSERT_TRUE(t->LockRect(0, lr));
    // Four pixels of four bytes each give a row of 16 bytes.
    EXPECT_EQ(lr.pitch, 16);
    EXPECT_FALSE(t->LockRect(0, lr)); // already locked
    t->UnlockRect(0);

    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}, std::pair{100000, 4}})
        EXPECT_EQ(d.CreateTexture(w, h, 0, TextureUsage::None, Format::A8R8G8B8), nullptr);
    d.SetFailTextureCreation(true);
    EXPECT_EQ(d.CreateTexture(4, 4, 0, TextureUsage::None, Format::A8R8G8B8), nullptr);
}

TEST(RecordingDevice, RenderTargetsAndBindings) {
    RecordingDevice d(800, 600);
    auto rt = d.CreateTexture(256, 128, 0, TextureUsage::RenderTarget, Format::A8R8G8B8);
    auto plain = d.CreateTexture(16, 16, 0, TextureUsage::None, Format::A8R8G8B8);
    ASSERT_TRUE(rt && plain);
    // Level count 0 gives a render target a single level, not the full chain that a plain texture
    // gets.
    EXPECT_EQ(rt->LevelCount(), 1);
    LockedRect lr;
    EXPECT_FALSE(rt->LockRect(0, lr));
    // Only a texture created with render-target usage may become the target.
    EXPECT_FALSE(d.SetRenderTarget(plain.get()));
    ASSERT_TRUE(d.SetRenderTarget(rt.get()));
    // Setting a target also resets the viewport to the target's size, so a caller with its own
    // viewport must set it afterwards.
    EXPECT_EQ(d.GetViewport().width, 256);
    EXPECT_EQ(d.GetViewport().height, 128);
    d.SetTexture(0, plain.get());
    EXPECT_EQ(d.GetTexture(0), plain.get());

    plain.reset();
    EXPECT_EQ(d.GetTexture(0), nullptr);
    rt.reset(); // the target goes: drawing returns to the back buffer
    EXPECT_EQ(d.GetRenderTarget(), nullptr);
    EXPECT_EQ(d.GetViewport().width, 800);

    // A texture from another device is not bound.
    RecordingDevice other;
    auto foreign = other.CreateTexture(4, 4, 1, TextureUsage::None, Format::A8R8G8B8);
    d.SetTexture(1, foreign.get());
    EXPECT_EQ(d.GetTexture(1), nullptr);
}

TEST(RecordingDevice, ResourcesOutlivingTheirDeviceAreInert) {
    // Declared outside the block so that both outlive the device that created them.
    std::unique_ptr<Texture> t;
    std::unique_ptr<VertexBuffer> vb;
    {
        RecordingDevice d;
        t = d.CreateTexture(8, 8, 0, TextureUsage::None, Format::A8R8G8B8);
        vb = d.CreateVertexBuffer(64);
    }
    // The device's destruction clears the link back to it, and locks then fail instead of reaching
    // a dead device.
    EXPECT_EQ(t->GetDevice(), nullptr);
    LockedRect lr;
    EXPECT_FALSE(t->LockRect(0, lr));
    EXPECT_EQ(vb->Lock(0, 0), nullptr);
}

TEST(DeviceFormats, FvfStridesAndElements) {
    EXPECT_EQ(FvfStride(kCtnFvf), 36u);
    // Position with RHW is four floats: 16 + 4 + 8 = 28.
    EXPECT_EQ(FvfStride(Fvf::XYZRHW | Fvf::Diffuse | Fvf::Tex1), 28u);
    EXPECT_EQ(FvfStride(Fvf::XYZ | Fvf::Tex2), 28u);
    const auto e = ElementsFromFvf(kCtnFvf);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[2].usage, DeclUsage::Color);
    // The colour follows position and normal at 12 + 12 = 24, and the texture coordinate comes
    // four bytes later.
    EXPECT_EQ(e[2].offset, 24);
    EXPECT_EQ(e[3].offset, 28);
    EXPECT_EQ(VertexCountFor(PrimitiveType::TriangleStrip, 2), 4u);
    EXPECT_EQ(VertexCountFor(PrimitiveType::LineList, 3), 6u);
    // No primitives need no vertices; the fan rule of count + 2 would give 2 here.
    EXPECT_EQ(VertexCountFor(PrimitiveType::TriangleFan, 0), 0u);
}

} // namespace
