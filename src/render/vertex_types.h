#pragma once
// The vertex layouts shared by the immediate layer, models, sprites, terrain and roads.

#include <cstdint>

// Position, normal, ARGB colour, texture coordinate: 36 bytes. Also the immediate layer's vertex.
struct D3D_CTN_VERT {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(D3D_CTN_VERT) == 36);

// Position, texture coordinate, normal, tangent, binormal: 56 bytes (bump-mapped surfaces).
struct D3D_SIMP_VERT {
    float x, y, z;
    float u, v;
    float nx, ny, nz;
    float tx, ty, tz;
    float bx, by, bz;
};
static_assert(sizeof(D3D_SIMP_VERT) == 56);

// Position, blend weights, blend indices, normal, texture coordinate: 48 bytes (skinned models).
struct D3D_SKIN_VERT {
    float x, y, z;
    float w0, w1, w2;
    uint8_t indices[4];
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(D3D_SKIN_VERT) == 48);
