/*
 * Collects models during a frame and draws them grouped by material, so that textures and
 * techniques change less often. Push records an item with its world matrix; Flush lets each item
 * hang nodes on the lists of its materials, draws the lists bucket by bucket and hands the nodes
 * back. The nodes come from one pool shared by the whole process and are reused from frame to
 * frame. The item makers find or add materials in the renderer's own queue, so a renderer has to
 * exist before items are made.
 */
#include "render/render_queue.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/effect.h"
#include "render/immediate_draw.h"
#include "render/mesh_stuffer.h"
#include "render/model.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace ID = ImmediateDraw;

// ---- node pool -----------------------------------------------------------------------------------

namespace {

constexpr int kNodesPerBlock = 512;

// Unused nodes are chained through their own next pointer, so the free list needs no storage of
// its own. The pool keeps its blocks, since nodes from them may be in use on any material.
struct NodePool {
    std::vector<std::unique_ptr<RenderNode[]>> blocks;
    RenderNode* free = nullptr;
    int freeCount = 0;
};

NodePool& Pool() {
    static NodePool pool;
    return pool;
}

const char* g_materialTechnique = kTechRenderBuild;

} // namespace

RenderNode* RenderNodePool::Take() {
    NodePool& p = Pool();
    if (!p.free) {
        p.blocks.push_back(std::make_unique<RenderNode[]>(kNodesPerBlock));
        RenderNode* block = p.blocks.back().get();
        // Linking from the back leaves block[1] at the head, so nodes go out in memory order. The
        // first node is returned directly, which is why 511 are counted as free.
        for (int i = kNodesPerBlock - 1; i >= 1; --i) {
            block[i].next = p.free;
            p.free = &block[i];
        }
        p.freeCount += kNodesPerBlock - 1;
        block[0] = RenderNode{};
        return &block[0];
    }
    RenderNode* n = p.free;
    // The head moves on before the node is blanked, because blanking overwrites the link to the
    // next free node.
    p.free = n->next;
    --p.freeCount;
    *n = RenderNode{};
    return n;
}

// Overwrites the node's next, so a caller must first unlink it from its material's list, as Flush
// and Discard do. A node given twice in a row would point to itself.
void RenderNodePool::Give(RenderNode* node) {
    if (!node) return;
    NodePool& p = Pool();
    node->next = p.free;
    p.free = node;
    ++p.freeCount;
}

int RenderNodePool::FreeCount() { return Pool().freeCount; }
int RenderNodePool::BlockCount() { return int(Pool().blocks.size()); }

// ---- items -----------------------------------------------------------------------------------------

void CRenderSimple::Queue(int pass, const Matrix& world) {
    // An item without a second model or material is skipped in pass 1. New nodes go to the head of
    // the list, so a material draws its nodes in reverse order of queuing.
    if (pass < 0 || pass > 1 || !models[pass] || !materials[pass]) return;
    RenderNode* node = RenderNodePool::Take();
    node->model = models[pass];
    node->world = world;
    node->next = materials[pass]->nodes;
    materials[pass]->nodes = node;
}

void CRenderSimple::BoundingSphere(float out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = sphere[i];
}

void CRenderSimple::Include(const CSModel& model) {
    const Vec3 lo = model.Min(), hi = model.Max();
    for (int i = 0; i < 3; ++i) {
        box[i] = std::min(box[i], lo[i]);
        box[3 + i] = std::max(box[3 + i], hi[i]);
    }
    // The sphere encloses the whole box, with half its diagonal as radius: a box from (0, 0, 0) to
    // (2, 4, 4) gives centre (1, 2, 2) and radius 3.
    const Vec3 centre{(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f};
    sphere[0] = centre.x;
    sphere[1] = centre.y;
    sphere[2] = centre.z;
    sphere[3] = Vec3Length(Vec3{box[3], box[4], box[5]} - centre);
}

CMetaDataCTN* CRenderSimple::MetaData() {
    return models[0] ? models[0]->MetaDataCTN(ID::CurrentColour()) : nullptr;
}

namespace {

// The world stack, whatever stack is current.
void PushWorld() {
    const int mode = ID::CurrentStack();
    ID::MatrixMode(IM_WORLD);
    ID::PushMatrix();
    ID::MatrixMode(mode == 0 ? IM_WORLD : mode == 1 ? IM_VIEW : IM_PROJECTION);
}

void PopWorld() {
    const int mode = ID::CurrentStack();
    ID::MatrixMode(IM_WORLD);
    ID::PopMatrix();
    ID::MatrixMode(mode == 0 ? IM_WORLD : mode == 1 ? IM_VIEW : IM_PROJECTION);
}

// Pre-multiplies the world top (the last change applies first).
void PreMultiplyWorld(const Matrix& m) {
    Matrix& top = *ID::WorldTop();
    top = MatrixMultiply(m, top);
}

void SetCull(Device* d, Cull cull) {
    if (d) d->SetRenderState(RenderState::CullMode, uint32_t(cull));
}

} // namespace

void CRenderSimple::DrawOutline(int level) {
    CSModel* model = models[0];
    Device* d = ID::GetDevice();
    CGeomBuffer* g = model ? model->Geometry() : nullptr;
    if (!d || !g) return;
    // Position and texture coordinate: the first 20 bytes of the bump vertex.
    d->SetFVF(Fvf::XYZ | Fvf::Tex1);
    d->SetStreamSource(0, g->vertexBuffer.get(), 0, uint32_t(g->vertexStride));
    d->SetIndices(g->indexBuffer.get());
    ID::Enable(IM_BLEND);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    if (level >= 2) return;
    const float s = level == 0 ? 1.06f : level == 1 ? 1.08f : 1.2f - 0.15f * float(level);
    ID::DepthMask(true);
    PushWorld();
    const float h = box[5] - box[2];
    const float size = std::max(box[3] - box[0], box[4] - box[1]);
    // A flat or zero-width box keeps that axis unscaled rather than dividing by zero.
    const float kxy = size > 0.0f ? 1.0f + 4.0f * (s - 1.0f) / size : 1.0f;
    // Dividing by the size makes the added rim equal for small and large models: at level 0 the
    // height grows by 8 x 0.06 = 0.48 units whatever h is, and the larger side by 0.24.
    const float kz = h > 0.0f ? 1.0f + 8.0f * (s - 1.0f) / h : 1.0f;
    PreMultiplyWorld(MatrixScaling(kxy, kxy, kz));
    // Applied before the scaling, this lowers the model by half the added height, so that one
    // standing on z 0 grows about equally at top and bottom. For h 10 at level 0, kz is 1.048 and
    // the shift 0.24.
    PreMultiplyWorld(MatrixTranslation(0.0f, 0.0f, -(kz - 1.0f) * h * 0.5f));
    ID::UploadTransforms();
    const unsigned vertices = unsigned(g->vertexCount), triangles = unsigned(g->primitiveCount);
    SetCull(d, Cull::CCW);
    ID::DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, vertices, 0, triangles);
    ID::DepthMask(false);
    SetCull(d, Cull::CW);
    ID::DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, vertices, 0, triangles);
    PopWorld();
    ID::DepthMask(true);
    ID::BindTexture(IM_TEXTURE, -1);
}

// ---- queue -----------------------------------------------------------------------------------------

CRenderQueue::CRenderQueue() = default;

CRenderQueue::~CRenderQueue() { Discard(); }

// Flag 2 wins over flag 1, so flags 3 goes to bucket 0. Flush draws the buckets in rising order,
// which puts materials with flag 1 alone last.
int CRenderQueue::BucketOf(int flags) {
    if (flags & 2) return 0;
    if (flags & 1) return 2;
    return 1;
}

bool CRenderQueue::Push(CRenderItem* item) {
    if (m_count >= kRenderQueueSize) {
        ++m_dropped;
        return false;
    }
    m_entries[m_count].item = item;
    // The matrix is copied, so the caller may pop its stack right after. The item is held by
    // pointer and must live until Flush.
    m_entries[m_count].world = *ID::WorldTop();
    ++m_count;
    return true;
}

RenderMaterial* CRenderQueue::FindOrAddMaterial(const RenderMaterial& key) {
    auto& bucket = m_buckets[BucketOf(key.flags)];
    // Techniques are compared by address, not by text, so callers have to pass the shared
    // constants; the same name from another buffer would make a second material.
    for (auto& m : bucket)
        if (m->textureSlot == key.textureSlot && m->flags == key.flags &&
            m->technique == key.technique)
            return m.get();
    auto copy = std::make_unique<RenderMaterial>(key);
    // The copy starts with an empty list, since nodes shared with the key would have two owners.
    // Each material is a separate heap object, so pointers held by items stay valid when the
    // bucket grows.
    copy->nodes = nullptr;
    bucket.push_back(std::move(copy));
    return bucket.back().get();
}

// Drops what is waiting without drawing it; the materials stay because items keep pointers to
// them.
void CRenderQueue::Discard() {
    for (auto& bucket : m_buckets)
        for (auto& m : bucket) {
            while (RenderNode* n = m->nodes) {
                m->nodes = n->next;
                RenderNodePool::Give(n);
            }
        }
    m_count = 0;
}

void BindMaterialTexture(const RenderMaterial& material) {
    Texturehandler* handler = Texturehandler::Get();
    Texture* texture = handler ? handler->Texture(material.textureSlot) : nullptr;
    // Shaders on without an effect draw the fixed-function form, which reads this texture.
    if (ShadersEnabled && GetEffect())
        SetEffectTexture("g_txScene", texture);
    else
        FixedFunctionTexture = texture;
}

void SetEyeParameter() {
    if (!ShadersEnabled) return;
    Matrix inverse;
    MatrixInverse(*ID::ViewTop(), inverse);
    SetEffectVector("g_vEye", inverse(3, 0), inverse(3, 1), inverse(3, 2), 1.0f);
}

void SetNodeMatrices() {
    if (!ShadersEnabled) return;
    // Reads the top of the world stack, so Flush puts the node's matrix there first.
    const Matrix& world = *ID::WorldTop();
    SetEffectMatrix("g_mWVP",
                    MatrixMultiply(MatrixMultiply(world, *ID::ViewTop()), *ID::ProjectionTop()));
    SetEffectMatrix("g_mWorld", world);
}

void CRenderQueue::Flush() {
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_count; ++i)
            if (m_entries[i].item) m_entries[i].item->Queue(pass, m_entries[i].world);

    Device* d = ID::GetDevice();
    // Shaders on without an effect (a file that failed) draws the fixed-function form whole.
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    if (!fx && d) {
        d->SetRenderState(RenderState::AlphaBlendEnable, 0);
        d->SetRenderState(RenderState::AlphaTestEnable, 0);
    }
    // The loop below overwrites the world top with each node's matrix; the push keeps the caller's
    // matrix for PopWorld.
    PushWorld();
    SetEyeParameter();
    if (CRenderer* r = GetRenderer(); r && d) d->SetVertexDeclaration(r->BumpDeclaration());
    const char* previous = nullptr;
    bool open = false;
    int passes = 0;
    for (auto& bucket : m_buckets) {
        for (auto& material : bucket) {
            if (!material->nodes) continue;
            const bool twoSided = !fx && material->technique == kTechRenderBuildA;
            if (!fx) {
                // Without an effect this technique goes through three rounds, and
                // CRenderer::FixedFunction decides for each whether it draws; the others take one.
                passes = twoSided ? 3 : 1;
            } else if (material->technique != previous || ShadowPassActive) {
                // In the shadow pass every material restarts the depth technique.
                if (open) fx->End();
                // Outside the shadow pass, neighbouring materials with the same technique share
                // one Begin; the last one stays open until the End after the loops.
                fx->SetTechnique(ShadowPassActive ? kTechRenderShadowB : material->technique);
                passes = fx->Begin();
                open = true;
                previous = material->technique;
            }
            BindMaterialTexture(*material);
            for (int p = 0; p < passes; ++p) {
                if (fx) {
                    fx->BeginPass(p);
                } else if (twoSided && d) {
                    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
                    d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
                    d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
                }
                CGeomBuffer* bound = nullptr;
                for (RenderNode* n = material->nodes; n; n = n->next) {
                    *ID::WorldTop() = n->world;
                    SetNodeMatrices();
                    CGeomBuffer* g = n->model->Geometry();
                    if (!g) continue; // an empty model draws nothing
                    if (g != bound && d) {
                        d->SetStreamSource(0, g->vertexBuffer.get(), 0, uint32_t(g->vertexStride));
                        d->SetIndices(g->indexBuffer.get());
                        bound = g;
                    }
                    // Inside an open pass, changed parameters reach the device only through this
                    // call, so it follows SetNodeMatrices and precedes the draw.
                    if (fx) fx->CommitChanges();
                    const bool draw = fx ? true : CRenderer::FixedFunction(p);
                    if (draw)
                        ID::DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0,
                                                 unsigned(g->vertexCount), 0,
                                                 unsigned(g->primitiveCount));
                }
                if (fx) fx->EndPass();
            }
            if (twoSided && d) d->SetRenderState(RenderState::AlphaBlendEnable, 0);
            // Nodes are given back only after the last pass, because each pass walks the same list
            // again.
            while (RenderNode* n = material->nodes) {
                material->nodes = n->next;
                RenderNodePool::Give(n);
            }
        }
    }
    PopWorld();
    if (fx && open) fx->End();
    if (!fx && d) d->SetRenderState(RenderState::AlphaTestEnable, 1);
    m_count = 0;
}

// ---- making items ------------------------------------------------------------------------------

void SetMaterialTechnique(const char* technique) { g_materialTechnique = technique; }
const char* MaterialTechnique() { return g_materialTechnique; }

namespace {

int TextureSlot(const std::string& fileName) {
    Texturehandler* handler = Texturehandler::Get();
    return handler ? handler->LoadFile(fileName) : -1;
}

} // namespace

// The technique is the one SetMaterialTechnique has set by now, so it must be chosen before the
// call. Names "A" and "B" load A.obj and BCol.BMP. A model that fails to load still gives an item,
// which Queue then skips.
std::unique_ptr<CRenderSimple> CreateRenderItem(const std::string& modelName,
                                                const std::string& textureName, bool flipV) {
    CRenderer* r = GetRenderer();
    if (!r) return nullptr;
    auto item = std::make_unique<CRenderSimple>();
    item->models[0] = LoadModel(r->Models(), modelName + ".obj", flipV);
    if (item->models[0]) item->Include(*item->models[0]);
    RenderMaterial key;
    key.textureSlot = TextureSlot(textureName + "Col.BMP");
    key.technique = g_materialTechnique;
    item->materials[0] = r->Queue().FindOrAddMaterial(key);
    return item;
}

std::unique_ptr<CRenderSimple> CreateRenderItemPair(const char* modelName, const char* secondName) {
    CRenderer* r = GetRenderer();
    if (!r) return nullptr;
    auto item = std::make_unique<CRenderSimple>();
    const char* names[2] = {modelName, secondName};
    for (int i = 0; i < 2; ++i) {
        if (!names[i]) continue;
        item->models[i] = LoadModel(r->Models(), std::string(names[i]) + ".obj", false);
        if (item->models[i]) item->Include(*item->models[i]);
    }
    // Both halves share one texture, named after the first model if there is one: "A" and "B" load
    // A.obj and B.obj but only ACol.BMP.
    const char* textureName = modelName ? modelName : secondName;
    RenderMaterial key;
    key.textureSlot = textureName ? TextureSlot(std::string(textureName) + "Col.BMP") : -1;
    key.technique = g_materialTechnique;
    item->materials[0] = r->Queue().FindOrAddMaterial(key);
    if (secondName) {
        // Flag 1 puts the second material in the bucket drawn last, so its blending falls on what
        // the other two buckets have already drawn.
        key.flags = 1;
        key.technique = kTechRenderBuildA;
        item->materials[1] = r->Queue().FindOrAddMaterial(key);
    }
    return item;
}
