/*
 * Gathers geometry from models and from the immediate layer into a CPU batch, already moved to
 * world space, and draws it as one plain triangle list. AddItem and AddPrimitives ask Fits for
 * room before they write a vertex. Flush uploads the batch and notes its size in m_drawn, and Draw
 * works from that size and the buffer, so additions made after a Flush stay invisible until the
 * next one. Both vertex formats share these methods, with if constexpr choosing the vertex
 * handling.
 */
#include "render/mesh_stuffer.h"

#include <cstring>

#include "platform/gfx/effect.h"
#include "render/model.h"
#include "render/render_flags.h"
#include "render/renderer.h"

namespace ID = ImmediateDraw;

template <class V, int IsCtn, class Meta>
CMeshStufferT<V, IsCtn, Meta>::CMeshStufferT(int capacity) : m_batch(capacity) {
    m_geometry.vertexCount = m_batch.capacity;
    m_geometry.vertexStride = int(sizeof(V));
    m_geometry.Create(); // without a device the batch still collects; Draw then draws nothing
}

template <class V, int IsCtn, class Meta>
CMeshStufferT<V, IsCtn, Meta>::~CMeshStufferT() {
    m_geometry.Release();
}

template <class V, int IsCtn, class Meta>
bool CMeshStufferT<V, IsCtn, Meta>::Fits(int n) {
    // Subtracting avoids the overflow that count + n could reach, and count never exceeds
    // capacity, so the difference is not negative. With 65532 of 65534 slots used, a triangle is
    // refused because only 2 remain.
    if (n <= m_batch.capacity - m_batch.count) return true;
    ++m_dropped;
    return false;
}

template <class V, int IsCtn, class Meta>
void CMeshStufferT<V, IsCtn, Meta>::AddItem(CSModel* model) {
    if (!model) return;
    // Undo a uniform scale of the world matrix, so normals stay unit length.
    const float len = Vec3Length(ID::TransformNormal(Vec3{1, 0, 0}, 1.0f));
    // A world scale of 2 gives len 2 and k 0.5. A matrix that collapses the x axis gives 0, and k
    // then stays 1 rather than dividing by zero.
    const float k = len != 0.0f ? 1.0f / len : 1.0f;
    if constexpr (IsCtn) {
        const uint32_t colour = ID::CurrentColour();
        const CMetaDataCTN* meta = model->MetaDataCTN(colour);
        if (!Fits(meta->count)) return;
        for (int i = 0; i < meta->count; ++i) {
            D3D_CTN_VERT v = meta->vertices[size_t(i)];
            const Vec3 p = ID::TransformPoint(Vec3{v.x, v.y, v.z});
            const Vec3 n = ID::TransformNormal(Vec3{v.nx, v.ny, v.nz}, k);
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = n.x, v.ny = n.y, v.nz = n.z;
            // The model's cached copy keeps the colour it was first built with, so the current one
            // is written over it here.
            v.colour = colour;
            Put(v);
        }
    } else {
        const CMetaDataBump* meta = model->MetaDataBump();
        // The copy holds one vertex per index: that, not the model's vertex count, is what is added.
        if (!Fits(meta->count)) return;
        for (int i = 0; i < meta->count; ++i) {
            D3D_SIMP_VERT v = meta->vertices[size_t(i)];
            const Vec3 p = ID::TransformPoint(Vec3{v.x, v.y, v.z});
            const Vec3 n = ID::TransformNormal(Vec3{v.nx, v.ny, v.nz}, k);
            const Vec3 t = ID::TransformNormal(Vec3{v.tx, v.ty, v.tz}, k);
            const Vec3 b = ID::TransformNormal(Vec3{v.bx, v.by, v.bz}, k);
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = n.x, v.ny = n.y, v.nz = n.z;
            v.tx = t.x, v.ty = t.y, v.tz = t.z;
            v.bx = b.x, v.by = b.y, v.bz = b.z;
            Put(v);
        }
    }
}

template <class V, int IsCtn, class Meta>
void CMeshStufferT<V, IsCtn, Meta>::AddPrimitives() {
    const int kind = ID::Kind();
    const int n = int(ID::Count());
    const D3D_CTN_VERT* src = ID::Vertices();
    if constexpr (IsCtn) {
        // Triangles of the strip, fan or polygon, three corners each.
        std::vector<int> corners;
        // Every second triangle swaps its first two corners so that the whole strip keeps one
        // winding: vertices 0 to 3 give 0,1,2 and 2,1,3.
        if (kind == IM_QUAD_STRIP) {
            for (int i = 2; i < n; ++i) {
                if (i % 2 == 0)
                    corners.insert(corners.end(), {i - 2, i - 1, i});
                else
                    corners.insert(corners.end(), {i - 1, i - 2, i});
            }
        } else if (kind == IM_TRIANGLE_FAN || kind == IM_POLYGON) {
            for (int i = 2; i < n; ++i) corners.insert(corners.end(), {0, i, i - 1});
            if (kind == IM_POLYGON && n >= 3) corners.insert(corners.end(), {0, 1, n - 1});
        }
        // Room is needed per corner, not per source vertex: a strip of 4 vertices takes 6 slots.
        // Other primitive kinds leave the list empty and return without counting a drop.
        if (corners.empty() || !Fits(int(corners.size()))) return;
        for (int c : corners) {
            D3D_CTN_VERT v = src[c];
            const Vec3 p = ID::TransformPoint(Vec3{v.x, v.y, v.z});
            v.x = p.x, v.y = p.y, v.z = p.z;
            Put(v);
        }
    } else {
        if (kind != IM_TRIANGLES) return;
        // Trailing vertices that do not complete a triangle are left out: 8 vertices add 6.
        const int whole = n - n % 3;
        if (whole == 0 || !Fits(whole)) return;
        for (int j = 0; j < whole; j += 3) {
            // Taking the corners as first, third, second reverses the source triangle's winding.
            for (int c : {j, j + 2, j + 1}) {
                const D3D_CTN_VERT& s = src[c];
                const Vec3 p = ID::TransformPoint(Vec3{s.x, s.y, s.z});
                const Vec3 nn = ID::TransformNormal(Vec3{s.nx, s.ny, s.nz}, 1.0f);
                D3D_SIMP_VERT v{};
                v.x = p.x, v.y = p.y, v.z = p.z;
                v.u = s.u * 0.25f, v.v = s.v * 0.25f;
                v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
                // The source vertex carries no tangent space, so a fixed one along world x and y
                // is filled in, whatever the normal or the world matrix.
                v.tx = 1.0f;
                v.by = 1.0f;
                Put(v);
            }
        }
    }
}

template <class V, int IsCtn, class Meta>
void CMeshStufferT<V, IsCtn, Meta>::Flush() {
    const int count = m_batch.count;
    if (count > 0) {
        if (void* dst = m_geometry.LockVertices(unsigned(count) * unsigned(sizeof(V)))) {
            std::memcpy(dst, m_batch.vertices.data(), size_t(count) * sizeof(V));
            m_geometry.UnlockVertices();
        }
    }
    // Set for an empty batch too, so that Draw then does nothing instead of repeating the previous
    // contents.
    m_drawn = count;
    m_batch.count = 0;
}

template <class V, int IsCtn, class Meta>
void CMeshStufferT<V, IsCtn, Meta>::Draw() {
    if (m_drawn == 0) return;
    Device* d = ID::GetDevice();
    if (!d || !m_geometry.vertexBuffer) return;
    if (CRenderer* r = GetRenderer())
        d->SetVertexDeclaration(IsCtn ? r->CtnDeclaration() : r->BumpDeclaration());
    d->SetStreamSource(0, m_geometry.vertexBuffer.get(), 0, uint32_t(sizeof(V)));
    // Both ways of adding append whole triangles, so the division leaves no remainder.
    const unsigned triangles = unsigned(m_drawn / 3);
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    if (fx) {
        const int passes = fx->Begin();
        for (int p = 0; p < passes; ++p) {
            fx->BeginPass(p);
            ID::DrawPrimitive(PrimitiveType::TriangleList, 0, triangles);
            fx->EndPass();
        }
        fx->End();
    } else if (CRenderer::FixedFunction(0)) {
        ID::DrawPrimitive(PrimitiveType::TriangleList, 0, triangles);
    }
}

// The member definitions live in this source file, so other files can link only against the
// instantiations named here; a new vertex format needs its own line.
template class CMeshStufferT<D3D_CTN_VERT, 1, CMetaDataCTN>;
template class CMeshStufferT<D3D_SIMP_VERT, 0, CMetaDataBump>;
