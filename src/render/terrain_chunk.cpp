#include "render/terrain_chunk.h"

#include <cstring>

TerrainChunk::TerrainChunk(int capacity) {
    buffer.vertexCount = capacity;
    buffer.vertexStride = int(sizeof(D3D_CTN_VERT));
    buffer.Create();
}

bool TerrainChunk::Upload(const D3D_CTN_VERT* vertices, int count) {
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
    static std::vector<D3D_CTN_VERT> staging;
    return staging;
}
