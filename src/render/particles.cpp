#include "render/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/random.h"
#include "core/ui_screen.h"
#include "platform/gfx/effect.h"
#include "render/camera.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/view_frustum.h"

namespace {

constexpr float kTau = 6.28318530717958647692f;

CParticleSystem* g_system = nullptr;
ParticleList g_lists[kParticleLists];

const char* const kListTextures[kParticleLists] = {"Particles/Smoke.BMP", "Particles/Spark.BMP",
                                                   "Particles/Sick.BMP"};

// Frees the pool's blocks when the program ends, after forgetting the lists that point into them.
struct PoolAtExit {
    ParticleNodePool pool;
    ~PoolAtExit() {
        for (ParticleList& list : g_lists) list.head = nullptr;
        pool.ReleaseBlocks();
    }
};

PoolAtExit& Pool() {
    static PoolAtExit pool;
    return pool;
}

uint32_t Argb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

} // namespace

// ---- lists and pool ------------------------------------------------------------------------------

ParticleList& GetParticleList(int index) { return g_lists[std::clamp(index, 0, 2)]; }

int ParticleCount(int list) {
    int n = 0;
    for (const ParticleNode* p = GetParticleList(list).head; p; p = p->next) ++n;
    return n;
}

void ClearParticles() {
    ParticleNodePool& pool = GetParticleNodePool();
    for (ParticleList& list : g_lists) {
        while (ParticleNode* p = list.head) {
            list.head = p->next;
            pool.Free64(p);
        }
    }
}

void* ParticleNodePool::Alloc(size_t size) {
    if (size != sizeof(ParticleNode)) return ::operator new(size);
    if (!m_free) {
        // A new block: its link to the previous block, then 512 nodes. The first node is handed
        // out; the other 511 join the free list in address order.
        const size_t bytes = sizeof(void*) + kNodesPerBlock * sizeof(ParticleNode);
        auto* block = static_cast<unsigned char*>(std::malloc(bytes));
        if (!block) return nullptr;
        *reinterpret_cast<void**>(block) = m_blocks;
        m_blocks = block;
        unsigned char* nodes = block + sizeof(void*);
        FreeNode* next = nullptr;
        for (size_t i = kNodesPerBlock; i-- > 1;) {
            auto* node = reinterpret_cast<FreeNode*>(nodes + i * sizeof(ParticleNode));
            node->next = next;
            next = node;
        }
        m_free = next;
        return nodes;
    }
    FreeNode* node = m_free;
    m_free = node->next;
    return node;
}

void ParticleNodePool::Free64(void* node) {
    if (!node || !m_blocks) return;
    auto* f = static_cast<FreeNode*>(node);
    f->next = m_free;
    m_free = f;
}

void ParticleNodePool::ReleaseBlocks() {
    while (m_blocks) {
        void* previous = *static_cast<void**>(m_blocks);
        std::free(m_blocks);
        m_blocks = previous;
    }
    m_free = nullptr;
}

size_t ParticleNodePool::FreeCount() const {
    size_t n = 0;
    for (const FreeNode* f = m_free; f; f = f->next) ++n;
    return n;
}

size_t ParticleNodePool::BlockCount() const {
    size_t n = 0;
    for (void* b = m_blocks; b; b = *static_cast<void**>(b)) ++n;
    return n;
}

ParticleNodePool& GetParticleNodePool() { return Pool().pool; }

ParticleNode* NewParticle(ParticleList& list) {
    void* memory = GetParticleNodePool().Alloc(sizeof(ParticleNode));
    if (!memory) return nullptr;
    auto* p = new (memory) ParticleNode();
    p->next = list.head;
    list.head = p;
    return p;
}

// ---- random helpers ------------------------------------------------------------------------------

float CosmeticUnit() { return float(CosmeticRand()) / float(GAME_RAND_MAX); }

float CosmeticSigned() { return float(CosmeticRand()) * 2.0f / float(GAME_RAND_MAX) - 1.0f; }

Vec3 RandomVec() {
    Vec3 v;
    v.z = CosmeticSigned();
    v.y = CosmeticSigned();
    v.x = CosmeticSigned();
    return v;
}

float CosmeticRandRange(float a, float b) {
    return a + float(CosmeticRand()) * (b - a) / float(GAME_RAND_MAX);
}

Vec3 RingDir(int i, int n) {
    const float a = kTau * float(i) / float(n);
    return {std::sin(a), std::cos(a), 0.0f};
}

void NormalizeInPlace(Vec3& v) {
    const float length = Vec3Length(v);
    if (length > 0.0f) v *= 1.0f / length;
}

// ---- emitters ------------------------------------------------------------------------------------

namespace {

// The drift every smoke-like particle shares: it slows down in proportion to its own speed.
void Brake(ParticleNode& p, float s) { p.acceleration = p.velocity * (-0.33f * s); }

} // namespace

CSmokeSpawn& CSmokeSpawn::Get() {
    static CSmokeSpawn emitter;
    return emitter;
}

void CSmokeSpawn::Spawn(const Vec3& p, const Vec3& d) {
    const int k = CosmeticRand() % 3;
    for (int i = 0; i < k; ++i) {
        ParticleNode* n = NewParticle(List());
        if (!n) return;
        n->position = p + 0.25f * d + 0.5f * RandomVec();
        const float s = 0.1f + 0.9f * CosmeticUnit();
        const Vec3 r = RandomVec();
        n->velocity = s * (2.0f * d + 0.25f * r);
        Brake(*n, s);
        n->life = 1.5f + 2.5f * CosmeticUnit();
        n->startSize = 0.5f + 9.6f * CosmeticUnit();
        n->endSize = n->startSize + 18.35f * s;
        n->colour = Argb(102, 102, 102);
        n->rotation = kTau * CosmeticUnit();
    }
}

CSmokeSpawnInd& CSmokeSpawnInd::Get() {
    static CSmokeSpawnInd emitter;
    return emitter;
}

void CSmokeSpawnInd::Spawn(const Vec3& p, const Vec3& d) {
    if (CosmeticRand() % 6 != 0) return;
    Vec3 away = -p;
    NormalizeInPlace(away);
    const float facing = std::clamp(Vec3Dot(d, away), 0.2f, 1.0f);
    ParticleNode* n = NewParticle(List());
    if (!n) return;
    n->position = p + 0.02f * RandomVec();
    const float s = 0.05f + 0.95f * CosmeticUnit();
    const Vec3 r = RandomVec();
    n->velocity = 3.0f * (s * d + 0.05f * r);
    Brake(*n, s);
    n->life = 1.5f + 2.5f * CosmeticUnit();
    n->startSize = 1.0f;
    n->endSize = 23.5f * s + 0.15f;
    n->rotation = kTau * CosmeticUnit();
    const int shade = int(facing * float(64 + CosmeticRand() % 64));
    const int g = std::min(255, shade + int((1.0f - s) * 255.0f));
    n->colour = Argb(g, g, g);
}

CSmokeSpawnSick& CSmokeSpawnSick::Get() {
    static CSmokeSpawnSick emitter;
    return emitter;
}

void CSmokeSpawnSick::Spawn(const Vec3& p, const Vec3& d) {
    if (CosmeticRand() % 12 != 0) return;
    ParticleNode* n = NewParticle(List());
    if (!n) return;
    const float sx = CosmeticSigned();
    const float sy = CosmeticSigned();
    n->position = p + Vec3(sx, sy, 0.0f);
    const float s = 0.05f + 0.95f * CosmeticUnit();
    const Vec3 r = RandomVec();
    n->velocity = 1.5f * (s * d + 0.05f * r);
    Brake(*n, s);
    n->life = 1.0f + 2.5f * CosmeticUnit();
    n->startSize = 1.5f;
    n->endSize = 13.5f * s + 0.15f;
    n->colour = Argb(0, 255, 255);
    n->rotation = 0.0f;
}

CDestroySpawn& CDestroySpawn::Get() {
    static CDestroySpawn emitter;
    return emitter;
}

void CDestroySpawn::Spawn(const Vec3& p, const Vec3&) {
    const int n = CosmeticRand() % 12 + 48;
    for (int i = 0; i < n; ++i) {
        const Vec3 ring = RingDir(i, n);
        ParticleNode* q = NewParticle(List());
        if (!q) return;
        q->position = p + 0.25f * ring + 0.5f * RandomVec() - Vec3(0, 0, 0.25f);
        q->velocity = 4.0f * ring + Vec3(0, 0, 0.5f);
        q->acceleration = -q->velocity + Vec3(0, 0, -0.5f);
        q->life = 0.1f + 0.45f * CosmeticUnit();
        q->startSize = 4.5f + 3.6f * CosmeticUnit();
        q->endSize = q->startSize / 2.0f;
        q->colour = Argb(68, 51, 34);
        q->rotation = kTau * CosmeticUnit();
    }
    for (int i = 0; i < n; ++i) {
        const Vec3 ring = RingDir(i, n);
        ParticleNode* q = NewParticle(List());
        if (!q) return;
        q->position = p + 0.5f * ring + 0.5f * RandomVec();
        q->velocity = 3.0f * ring + Vec3(0, 0, 0.5f);
        q->acceleration = -0.75f * q->velocity + Vec3(0, 0, -0.5f);
        q->life = 0.4f + CosmeticUnit();
        q->startSize = 6.5f + 3.6f * CosmeticUnit();
        q->endSize = 3.0f * q->startSize;
        q->colour = Argb(153, 119, 68);
        q->rotation = kTau * CosmeticUnit();
    }
}

CUpgradeSpawn& CUpgradeSpawn::Get() {
    static CUpgradeSpawn emitter;
    return emitter;
}

void CUpgradeSpawn::Spawn(const Vec3& p, const Vec3& d) {
    const uint32_t gold = Argb(239, 223, 112);
    const int n = CosmeticRand() % 64 + 64;
    const int k = n / 3;
    for (int i = 0; i < n; ++i) {
        ParticleNode* q = NewParticle(List());
        if (!q) return;
        const float along = float(i) / float(n);
        q->position = p + 0.2f * RandomVec();
        const float f = 0.8f * along + 0.2f;
        const Vec3 r = RandomVec();
        q->velocity = 1.8f * f * RingDir(i, k) + 0.5f * r + Vec3(0, 0, 12.0f * along + 0.5f);
        q->acceleration = Vec3(0, 0, -2.0f);
        q->life = 0.5f + 1.5f * CosmeticUnit();
        q->startSize = (0.2f + 1.4f * CosmeticUnit()) * 30.0f * (1.0f - along);
        q->endSize = (0.1f + 0.4f * CosmeticUnit()) * 10.0f;
        q->colour = gold;
        q->rotation = kTau * CosmeticUnit();
    }
    const int m = CosmeticRand() % 64;
    for (int i = 0; i < m; ++i) {
        ParticleNode* q = NewParticle(List());
        if (!q) return;
        q->position = p + 0.5f * RandomVec();
        const Vec3 r = RandomVec();
        q->velocity = 10.0f * (0.5f * d + 0.25f * r) + Vec3(0, 0, 2.0f);
        q->acceleration = -2.0f * d;
        q->life = 0.25f + 1.25f * CosmeticUnit();
        q->startSize = 15.0f;
        q->endSize = 1.0f;
        q->colour = gold;
        q->rotation = kTau * CosmeticUnit();
    }
}

CParticleSpawn* EmitterById(int id) {
    switch (id) {
        case EMITTER_DESTROY: return &CDestroySpawn::Get();
        case EMITTER_UPGRADE: return &CUpgradeSpawn::Get();
        case EMITTER_SMOKE: return &CSmokeSpawn::Get();
        case EMITTER_SMOKE_IND: return &CSmokeSpawnInd::Get();
        case EMITTER_SMOKE_SICK: return &CSmokeSpawnSick::Get();
        default: return nullptr;
    }
}

namespace {

// The rising wisp shared by the plague cloud and the dust: pulled a unit toward the camera so it
// stands in front of the building it comes from.
ParticleNode* Wisp(int list, const Vec3& at, const Vec3& drift) {
    ParticleNode* n = NewParticle(GetParticleList(list));
    if (!n) return nullptr;
    n->position = at;
    const float s = 0.05f + 0.95f * CosmeticUnit();
    const Vec3 r = RandomVec();
    n->velocity = 1.5f * (s * Vec3(0, 0, 1) + 0.05f * r + drift);
    Brake(*n, s);
    n->life = 1.2f + 2.5f * CosmeticUnit();
    n->startSize = 1.5f;
    n->endSize = 23.5f * s + 0.15f;
    n->rotation = 0.0f;
    return n;
}

} // namespace

void SpawnPlagueCloud(const Vec3& p) {
    if (CosmeticRand() % 8 != 0) return;
    const float sx = CosmeticSigned();
    const float sy = CosmeticSigned();
    if (ParticleNode* n = Wisp(2, p + Vec3(sx, sy, 0.0f) - CameraLook(), Vec3()))
        n->colour = Argb(255, 0, 255);
}

void SpawnDust(const Vec3& p) {
    if (CosmeticRand() % 8 != 0) return;
    if (ParticleNode* n = Wisp(0, p - CameraLook(), Vec3(0.5f, 0, 0)))
        n->colour = Argb(136, 136, 136);
}

// ---- the system ------------------------------------------------------------------------------------

CParticleSystem::CParticleSystem() {
    g_system = this;
    if (Texturehandler* handler = Texturehandler::Get())
        for (int i = 0; i < kParticleLists; ++i)
            g_lists[i].texture = handler->Load(kListTextures[i], false);
}

CParticleSystem::~CParticleSystem() {
    if (g_system == this) g_system = nullptr;
}

CParticleSystem* CParticleSystem::Get() { return g_system; }

void CParticleSystem::Set(CParticleSystem* system) { g_system = system; }

void CParticleSystem::Spawn(int emitter, ParticleVec position, ParticleVec direction) {
    if (CParticleSpawn* e = EmitterById(emitter)) e->Spawn(position, direction);
}

void CParticleSystem::Update(float animDelta) { UpdateParticles(animDelta); }

void UpdateParticles(float dt) {
    ParticleNodePool& pool = GetParticleNodePool();
    for (ParticleList& list : g_lists) {
        ParticleNode** link = &list.head;
        while (ParticleNode* p = *link) {
            p->position += p->velocity * dt;
            p->age += dt;
            p->velocity += p->acceleration * dt;
            if (p->life <= p->age) {
                *link = p->next;
                pool.Free64(p);
            } else {
                link = &p->next;
            }
        }
    }
}

uint32_t ParticleDrawColour(const ParticleNode& p) {
    const float t = p.life > 0.0f ? p.age / p.life : 1.0f;
    const int u = std::clamp(int(255.0f * t), 0, 255);
    const uint32_t alpha = uint32_t(255 - ((u * u) >> 8));
    return alpha << 24 | (p.colour & 0x00FFFFFFu);
}

float ParticleDrawSize(const ParticleNode& p) {
    const float t = p.life > 0.0f ? p.age / p.life : 1.0f;
    return (1.0f - t) * p.startSize + t * p.endSize;
}

void CParticleSystem::Draw() {
    namespace ID = ImmediateDraw;
    Device* d = ID::GetDevice();
    CRenderer* renderer = GetRenderer();
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    Texturehandler* handler = Texturehandler::Get();
    const float q =
        0.1f * float(std::max(1, UIVirtualSize.y)) / float(std::max(1, UIVirtualSize.x));

    if (fx) fx->SetTechnique("RenderPtcl");
    ID::MatrixMode(IM_WORLD);
    ID::PushMatrix();
    ID::LoadIdentity();
    if (fx) fx->SetMatrix("g_mWVP", *ID::ViewProjection());
    Matrix toWorld;
    MakeInverseViewRotation(toWorld);
    // The effect offsets in clip units, which the width stretches: x is narrowed by H / W. The
    // fixed-function billboard is built in world units, where no such correction belongs.
    const float qx = fx ? q : 0.1f;
    // A billboard reaches size x 0.1 x sqrt 2 from its particle in world units (the effect's
    // clip-space offset comes to the same); 0.25 x size also covers an interface aspect that
    // differs from the frame's. Particles wholly outside the view are left out.
    const ViewFrustum view = CurrentViewFrustum();

    static constexpr float kCorner[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    auto flush = [](int particles) {
        if (particles > 0)
            ID::DrawPrimitiveUP(PrimitiveType::TriangleList, unsigned(2 * particles), SpriteScratch,
                                sizeof(D3D_CTN_VERT));
    };

    const int passes = fx ? fx->Begin() : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (fx) fx->BeginPass(pass);
        if (d) {
            d->SetRenderState(RenderState::AlphaBlendEnable, 1);
            if (renderer) d->SetVertexDeclaration(renderer->CtnDeclaration());
        }
        for (int l = 0; l < kParticleLists; ++l) {
            const ParticleList& list = g_lists[l];
            if (!list.head) continue;
            Texture* texture = handler ? handler->Texture(list.texture) : nullptr;
            if (fx) {
                fx->SetTexture("g_txScene", texture);
                fx->CommitChanges();
            } else {
                FixedFunctionTexture = texture;
                CRenderer::FixedFunction(0); // also when shaders are on but no effect loaded
                if (d && renderer) d->SetVertexDeclaration(renderer->CtnDeclaration());
            }
            if (d) {
                d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
                d->SetRenderState(RenderState::DestBlend,
                                  uint32_t(l == 1 ? Blend::One : Blend::InvSrcAlpha));
            }
            int written = 0;
            for (const ParticleNode* p = list.head; p; p = p->next) {
                const float size = ParticleDrawSize(*p);
                if (CullingEnabled && !view.SphereVisible(p->position, 0.25f * std::abs(size)))
                    continue;
                if (6 * (written + 1) > kSpriteScratchVertices) {
                    flush(written);
                    written = 0;
                }
                const uint32_t colour = ParticleDrawColour(*p);
                const float cs = std::cos(p->rotation), sn = std::sin(p->rotation);
                for (int i = 0; i < 6; ++i) {
                    D3D_CTN_VERT& v = SpriteScratch[6 * written + i];
                    const float a = kCorner[i][0], b = kCorner[i][1];
                    const float x = 2.0f * a - 1.0f, y = 2.0f * b - 1.0f;
                    v.x = p->position.x;
                    v.y = p->position.y;
                    v.z = p->position.z;
                    v.colour = colour;
                    v.u = a;
                    v.v = b;
                    v.nx = (x * cs - y * sn) * size * qx;
                    v.ny = (x * sn + y * cs) * size * 0.1f;
                    v.nz = 0.0f;
                    if (!fx) {
                        const Vec3 o = Vec3TransformNormal(Vec3(v.nx, v.ny, v.nz), toWorld);
                        v.x += o.x;
                        v.y += o.y;
                        v.z += o.z;
                    }
                }
                ++written;
            }
            flush(written);
        }
        if (d) {
            d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
            d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
            d->SetRenderState(RenderState::AlphaBlendEnable, 0);
        }
        if (fx) fx->EndPass();
    }
    if (fx) fx->End();
    ID::MatrixMode(IM_WORLD);
    ID::PopMatrix();
}

void DrawSceneParticles() {
    namespace ID = ImmediateDraw;
    ID::Disable(IM_FOG);
    ID::Enable(IM_LIGHTING);
    ID::Disable(IM_BLEND);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    Device* d = ID::GetDevice();
    if (d) {
        d->SetTexture(0, nullptr);
        d->SetRenderState(RenderState::CullMode, uint32_t(Cull::CW));
    }
    ID::DepthMask(false);
    if (CParticleSystem* system = CParticleSystem::Get()) system->Draw();
    if (d) d->SetRenderState(RenderState::CullMode, uint32_t(Cull::CCW));
    ID::Disable(IM_FOG);
}
