#pragma once
// Render items and the render queue. Models are not drawn where they are placed: an item is pushed
// with the world-stack top, and one flush per pass hands each item's model to its material and
// draws material by material.
//
// Materials sort by construction. A material is (texture slot, flags, technique) and lives in one
// of three buckets chosen by its flags: bit 1 set -> bucket 0, else bit 0 set -> bucket 2, else
// bucket 1. A flush draws bucket 0, 1, 2, each in creation order, and only materials holding nodes;
// so each technique and texture is set once per material and each model's buffers once per run of
// its nodes. Nodes of a material draw last-queued first, pass-0 models of all items before pass-1
// models. In the shadow pass every material draws with "RenderShadowB".
//
// Techniques are compared by pointer: use the named arrays below (one address in every file), never
// a string literal, whose address may differ between files.
//
// The queue holds kRenderQueueSize items between flushes; further pushes are dropped and counted.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/math.h"

class CSModel;
class CMetaDataCTN;

inline constexpr int kRenderQueueSize = 2048;
inline constexpr char kTechRenderBuild[] = "RenderBuild";
inline constexpr char kTechRenderBuildA[] = "RenderBuildA";
inline constexpr char kTechRenderShadowB[] = "RenderShadowB";

struct RenderNode {
    CSModel* model = nullptr;
    Matrix world;
    RenderNode* next = nullptr;
};

// Nodes come from blocks of 512 that are kept for the whole run, so queuing allocates nothing once
// the first frames have grown the pool.
namespace RenderNodePool {
RenderNode* Take();
void Give(RenderNode* node);
int FreeCount();  // nodes on the free list
int BlockCount(); // blocks taken so far
} // namespace RenderNodePool

struct RenderMaterial {
    int textureSlot = -1;
    int flags = 0;                   // bit 1: bucket 0; bit 0: bucket 2; neither: bucket 1
    const char* technique = nullptr; // compared by pointer
    RenderNode* nodes = nullptr;     // transient: filled and emptied by each flush
};

// Anything the queue can draw.
class CRenderItem {
public:
    virtual ~CRenderItem() = default;
    // Puts the item's model for the pass (0 or 1) on that pass's material, at the matrix.
    virtual void Queue(int pass, const Matrix& world) = 0;
    // min x, y, z, max x, y, z.
    virtual const float* Bounds() const = 0;
    // centre x, y, z and radius.
    virtual void BoundingSphere(float out[4]) const = 0;
    // Draws the item enlarged for highlighting, with the caller's texture and technique.
    virtual void DrawOutline(int /*level*/) {}
    // The CTN copy of the pass-0 model, for the batchers.
    virtual CMetaDataCTN* MetaData() { return nullptr; }
};

// One or two models (passes 0 and 1) with their materials.
class CRenderSimple final : public CRenderItem {
public:
    CSModel* models[2] = {nullptr, nullptr};           // not owned (the model cache's)
    RenderMaterial* materials[2] = {nullptr, nullptr}; // not owned (the queue's)
    float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    float sphere[4] = {0, 0, 0, 1e-9f};

    void Queue(int pass, const Matrix& world) override;
    const float* Bounds() const override { return box; }
    void BoundingSphere(float out[4]) const override;
    void DrawOutline(int level) override;
    CMetaDataCTN* MetaData() override;

    // Widens the box by a model's corners and recomputes the sphere around it.
    void Include(const CSModel& model);
};

class CRenderQueue {
public:
    CRenderQueue();
    ~CRenderQueue();
    CRenderQueue(const CRenderQueue&) = delete;
    CRenderQueue& operator=(const CRenderQueue&) = delete;

    // Appends the item with the world-stack top. False (and counted) when the queue is full.
    bool Push(CRenderItem* item);
    // The bucket's material equal to the key (slot, flags, technique pointer), or a new copy of it.
    RenderMaterial* FindOrAddMaterial(const RenderMaterial& key);
    // Draws every queued item for the current pass and empties the queue.
    void Flush();
    // Returns every node to the pool and empties the queue without drawing.
    void Discard();

    int Count() const { return m_count; }
    int Dropped() const { return m_dropped; } // pushes refused since construction
    const std::vector<std::unique_ptr<RenderMaterial>>& Bucket(int b) const { return m_buckets[b]; }
    static int BucketOf(int flags);

private:
    struct Entry {
        CRenderItem* item = nullptr;
        Matrix world;
    };
    Entry m_entries[kRenderQueueSize];
    std::vector<std::unique_ptr<RenderMaterial>> m_buckets[3];
    int m_count = 0;
    int m_dropped = 0;
};

// The technique of pass-0 materials made from now on (the building loader sets "RenderBuild").
void SetMaterialTechnique(const char* technique);
const char* MaterialTechnique();

// A new item: the model (name + ".obj") from the cache, its texture (texture name + "Col.BMP"), a
// material of the current technique in the render context's queue. Null without a render context.
std::unique_ptr<CRenderSimple> CreateRenderItem(const std::string& modelName,
                                                const std::string& textureName, bool flipV);
// An item of one or two models; the second draws in bucket 2 with "RenderBuildA". The texture is
// named by the first model (or the second without one).
std::unique_ptr<CRenderSimple> CreateRenderItemPair(const char* modelName, const char* secondName);

// The material's texture as the effect's scene texture, or the fixed-function texture.
void BindMaterialTexture(const RenderMaterial& material);
// "g_vEye" from the view-stack top (effect path only).
void SetEyeParameter();
// "g_mWVP" and "g_mWorld" from the stack tops (effect path only).
void SetNodeMatrices();
