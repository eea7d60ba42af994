#pragma once
// The reference scene every view benchmark is measured against, and that must never change: one
// draw of a lit, textured grid of 131,072 triangles (256 x 256 quads) filling a 1024 x 768 frame,
// through the GL device headless (the software renderer where there is no GPU). A view benchmark
// times its own frame and this one in the same process and reports the ratio, so the figure does
// not depend on the machine.
//
//   if (!OpenBenchDevice(1024, 768)) ...;
//   ReferenceScene reference;
//   reference.Create(*FrameworkGetDevice());
//   const double referenceMs = reference.MeanFrameMs(*FrameworkGetDevice(), 20);
//   ... time the view's frames ...;
//   state.counters["ratio"] = viewMs / referenceMs;
//   FrameworkShutdown();
//
// Header-only: each bench/*.cpp is its own program.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/app/framework.h"
#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

// Starts the framework headless with a windowed device of the given size; false without GL.
inline bool OpenBenchDevice(int width, int height) {
    char prog[] = "bench", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes";
    char* argv[] = {prog, windowed, quiet};
    return FrameworkInit(3, argv, true, false) && FrameworkCreateWindow("bench") &&
           FrameworkCreateDevice(-1, true, width, height);
}

class ReferenceScene {
public:
    static constexpr int kQuads = 256; // per side: 2 x 256 x 256 = 131,072 triangles
    static constexpr uint32_t kTriangles = 2u * kQuads * kQuads;

    bool Create(Device& d) {
        struct Vertex {
            float x, y, z, nx, ny, nz;
            uint32_t colour;
            float u, v;
        };
        constexpr int n = kQuads + 1;
        std::vector<Vertex> vertices;
        vertices.reserve(size_t(n) * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // A gently rolling sheet, so the lighting varies across it.
                const float x = float(i) / kQuads * 2.0f - 1.0f,
                            y = float(j) / kQuads * 2.0f - 1.0f;
                const float h = 0.03f * std::sin(9.0f * x) * std::cos(7.0f * y);
                const float dx = 0.27f * std::cos(9.0f * x) * std::cos(7.0f * y);
                const float dy = -0.21f * std::sin(9.0f * x) * std::sin(7.0f * y);
                const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
                vertices.push_back({x, y, h, -dx / len, -dy / len, 1.0f / len, 0xFFFFFFFFu,
                                    float(i) / 16.0f, float(j) / 16.0f});
            }
        std::vector<uint32_t> indices;
        indices.reserve(size_t(kTriangles) * 3);
        for (int j = 0; j < kQuads; ++j)
            for (int i = 0; i < kQuads; ++i) {
                const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), e = c + 1;
                for (uint32_t k : {a, c, b, b, c, e}) indices.push_back(k);
            }
        fvf_ = Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;
        vb_ = d.CreateVertexBuffer(uint32_t(vertices.size() * sizeof(Vertex)), fvf_);
        ib_ = d.CreateIndexBuffer(uint32_t(indices.size() * 4), Format::Index32);
        if (!vb_ || !ib_) return false;
        if (void* p = vb_->Lock(0, 0)) {
            std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
            vb_->Unlock();
        }
        if (void* p = ib_->Lock(0, 0)) {
            std::memcpy(p, indices.data(), indices.size() * 4);
            ib_->Unlock();
        }
        stride_ = sizeof(Vertex);
        vertexCount_ = uint32_t(vertices.size());
        // A 256 x 256 texture of soft checks with a mip chain.
        texture_ = d.CreateTexture(256, 256, 0, TextureUsage::None, Format::A8R8G8B8);
        if (!texture_) return false;
        std::vector<uint8_t> texels(size_t(256) * 256 * 4);
        for (int level = 0; level < texture_->LevelCount(); ++level) {
            const int w = texture_->LevelWidth(level), h = texture_->LevelHeight(level);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool check = ((x * 256 / w / 32) + (y * 256 / h / 32)) % 2 == 0;
                    uint8_t* t = &texels[size_t(y * w + x) * 4];
                    t[0] = check ? 90 : 60;
                    t[1] = check ? 160 : 120;
                    t[2] = check ? 200 : 170;
                    t[3] = 255;
                }
            texture_->Upload(level, texels.data());
        }
        return true;
    }

    // One frame: clear, the grid lit by one directional light, and the read-back that waits for
    // the renderer to finish.
    void DrawFrame(Device& d) {
        d.BeginScene();
        d.Clear(ClearFlag::Target | ClearFlag::ZBuffer, 0xFF203040u, 1.0f, 0);
        d.SetFixedFunction();
        d.SetTransform(TransformState::World, MatrixIdentity());
        d.SetTransform(TransformState::View,
                       MatrixLookAtLH(Vec3(0, -1.25f, 1.2f), Vec3(0, 0.05f, 0), Vec3(0, 0, 1)));
        const float aspect = float(d.BackBufferWidth()) / float(d.BackBufferHeight());
        d.SetTransform(TransformState::Projection,
                       MatrixPerspectiveFovLH(1.0f, aspect, 0.05f, 10.0f));
        d.SetRenderState(RenderState::ZEnable, 1);
        d.SetRenderState(RenderState::ZWriteEnable, 1);
        d.SetRenderState(RenderState::ZFunc, uint32_t(Cmp::LessEqual));
        d.SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
        d.SetRenderState(RenderState::AlphaBlendEnable, 0);
        d.SetRenderState(RenderState::Lighting, 1);
        d.SetRenderState(RenderState::Ambient, 0xFF404040u);
        Light sun;
        sun.direction = Vec3(0.3f, 0.5f, -0.8f);
        d.SetLight(0, sun);
        d.LightEnable(0, true);
        d.SetMaterial(Material{});
        d.SetTexture(0, texture_.get());
        d.SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
        d.SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));
        d.SetFVF(fvf_);
        d.SetStreamSource(0, vb_.get(), 0, stride_);
        d.SetIndices(ib_.get());
        d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, vertexCount_, 0, kTriangles);
        d.SetTexture(0, nullptr);
        d.SetStreamSource(0, nullptr, 0, 0);
        d.SetIndices(nullptr);
        d.LightEnable(0, false);
        d.SetRenderState(RenderState::Lighting, 0);
        d.EndScene();
        Image img;
        d.ReadBackBuffer(img);
    }

    // Mean milliseconds of `frames` frames after one warm-up frame.
    double MeanFrameMs(Device& d, int frames) {
        DrawFrame(d);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) DrawFrame(d);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        return took.count() / frames;
    }

    // Frees the device objects (before the device goes).
    void Release() {
        vb_.reset();
        ib_.reset();
        texture_.reset();
    }

private:
    std::unique_ptr<VertexBuffer> vb_;
    std::unique_ptr<IndexBuffer> ib_;
    std::unique_ptr<Texture> texture_;
    uint32_t fvf_ = 0, stride_ = 0, vertexCount_ = 0;
};
