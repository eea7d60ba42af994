/*
 * Holds ground triangles in a vertex buffer: callers assemble vertices in the shared staging
 * array, Upload copies them in, and Draw issues them as one triangle list.
 */
#include "render/terrain_chunk.h"

#include <cstring>
#include <tuple>

TerrainChunk::TerrainChunk(int capacity) {
    // The buffer's own count is the capacity and must be set before Create; the chunk's
    // vertexCount is how much of it is filled.
    buffer.vertexCount = capacity;
    buffer.vertexStride = int(sizeof(D3D_CTN_VERT));
    buffer.Create();
}

bool TerrainChunk::Upload(const D3D_CTN_VERT* vertices, int count) {
    // Zeroed first, so a failed upload leaves no stale triangles to draw.
    vertexCount = 0;
    if (count <= 0 || count > buffer.vertexCount) return false;
    const unsigned bytes = unsigned(count) * unsigned(sizeof(D3D_CTN_VERT));
    void* dst = buffer.LockVertices(bytes);
    if (!dst) return false;
    std::memcpy(dst, vertices, bytes);
    buffer.UnlockVertices();
    vertexCount = count;
    return true;
}

std::vector<D3D_CTN_VERT>& MeshStaging() {
    // One array shared by all callers, so its contents last only until the next chunk is
    // assembled.
    static std::vector<D3D_CTN_VERT> staging;
    return staging;
}

void TerrainChunk::Draw(Device& device, VertexDeclaration* declaration, uint32_t fvf) const {
    if (declaration)
        device.SetVertexDeclaration(declaration);
    else
        device.SetFVF(fvf);
    device.SetStreamSource(0, buffer.vertexBuffer.get(), 0, sizeof(D3D_CTN_VERT));
    // Twelve uploaded vertices make four triangles.
    ImmediateDraw::DrawPrimitive(PrimitiveType::TriangleList, 0, unsigned(vertexCount / 3));
}

void SetTextureTimesVertexColour(Device& device) {
    for (auto [op, a1, a2] : {std::tuple{TextureStageState::ColorOp, TextureStageState::ColorArg1,
                                         TextureStageState::ColorArg2},
                              std::tuple{TextureStageState::AlphaOp, TextureStageState::AlphaArg1,
                                         TextureStageState::AlphaArg2}}) {
        device.SetTextureStageState(0, op, uint32_t(TextureOp::Modulate));
        device.SetTextureStageState(0, a1, uint32_t(TextureArg::Texture));
        device.SetTextureStageState(0, a2, uint32_t(TextureArg::Diffuse));
    }
}
