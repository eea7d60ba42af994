#pragma once
// A mesh chunk of ground drawn with one texture layer: the location view's terrain tiles keep one
// per ground layer, the world map its own. Vertices are D3D_CTN_VERT triangle lists in a managed
// vertex buffer.

#include <vector>

#include "render/immediate_draw.h"
#include "render/vertex_types.h"

struct TerrainChunk {
    // Makes the buffer for `capacity` vertices on the immediate layer's device (none without one).
    explicit TerrainChunk(int capacity = kDefaultCapacity);

    static constexpr int kDefaultCapacity = 300000;

    int layer = -1;      // ground layer drawn from this chunk; -1 none
    int vertexCount = 0; // vertices uploaded, a multiple of three
    CGeomBuffer buffer;

    // Copies the vertices into the buffer; false (and nothing drawn later) when they do not fit or
    // the buffer cannot be locked.
    bool Upload(const D3D_CTN_VERT* vertices, int count);
    // One triangle-list draw of the uploaded vertices: through the declaration when one is given
    // (the effect path), else in the fixed-function format.
    void Draw(Device& device, VertexDeclaration* declaration, uint32_t fvf) const;
};

// Stage 0 of the fixed-function path as texture times vertex colour, alpha too: the layer mix of
// ground chunks rides in the vertex alpha (the stage's default would take the texture's).
void SetTextureTimesVertexColour(Device& device);

// The scratch array chunks are assembled in before upload; it grows to the largest need.
std::vector<D3D_CTN_VERT>& MeshStaging();
