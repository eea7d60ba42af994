#pragma once
// Batchers: many small pieces of geometry, transformed to world space on the CPU as they are
// added, copied into one vertex buffer and drawn with one call per effect pass.
//
// Two inputs: whole models placed by the world-stack top (AddItem), and the primitive open in the
// immediate layer (AddPrimitives). Two vertex formats: CTN (36 bytes, with the immediate layer's
// colour) and bump (56 bytes, with tangent space). Use: add any number of times, Flush once, then
// Draw as often as wanted until the next Flush.
//
// A batch never grows: an addition that would not fit is dropped whole and counted (Dropped()).

#include <cstdint>
#include <memory>
#include <vector>

#include "render/immediate_draw.h"
#include "render/vertex_types.h"

class CSModel;

// A model's de-indexed vertex copy: one vertex per index, in index order.
class CMetaData {
public:
    virtual ~CMetaData() = default;
};

template <class V>
class CMetaDataT : public CMetaData {
public:
    explicit CMetaDataT(int capacity)
        : vertices(size_t(capacity > 0 ? capacity : 0)), capacity(capacity > 0 ? capacity : 0) {}
    // False (and nothing added) when full.
    bool Append(const V& v) {
        if (count >= capacity) return false;
        vertices[size_t(count++)] = v;
        return true;
    }
    std::vector<V> vertices;
    int capacity = 0;
    int count = 0;
};

class CMetaDataCTN final : public CMetaDataT<D3D_CTN_VERT> {
public:
    using CMetaDataT::CMetaDataT;
};

class CMetaDataBump final : public CMetaDataT<D3D_SIMP_VERT> {
public:
    using CMetaDataT::CMetaDataT;
};

class CMeshStuffer {
public:
    virtual ~CMeshStuffer() = default;
    // Appends the model placed by the world-stack top.
    virtual void AddItem(CSModel* model) = 0;
    // Appends the immediate layer's open primitive.
    virtual void AddPrimitives() = 0;
    // Copies the batch to the vertex buffer; the batch starts again empty.
    virtual void Flush() = 0;
    // One draw per pass of the effect's current technique (set by the caller), or one
    // fixed-function draw; nothing when the last flush held nothing.
    virtual void Draw() = 0;

    int DrawnCount() const { return m_drawn; }
    // Additions dropped because they would not fit, since construction.
    int Dropped() const { return m_dropped; }

protected:
    int m_drawn = 0;
    int m_dropped = 0;
};

template <class V, int IsCtn, class Meta>
class CMeshStufferT final : public CMeshStuffer {
public:
    explicit CMeshStufferT(int capacity);
    ~CMeshStufferT() override;

    void AddItem(CSModel* model) override;
    void AddPrimitives() override;
    void Flush() override;
    void Draw() override;

    int Count() const { return m_batch.count; }
    int Capacity() const { return m_batch.capacity; }
    const V* Batch() const { return m_batch.vertices.data(); }

private:
    // Room for n more vertices; counts a drop when there is none.
    bool Fits(int n);
    void Put(const V& v) { m_batch.Append(v); }

    Meta m_batch;
    CGeomBuffer m_geometry;
};

using CMeshStufferCTN = CMeshStufferT<D3D_CTN_VERT, 1, CMetaDataCTN>;
using CMeshStufferBump = CMeshStufferT<D3D_SIMP_VERT, 0, CMetaDataBump>;

// Room of each batcher the render context makes: 0xfffe vertices.
inline constexpr int kMeshStufferCapacity = 0xfffe;
