#pragma once
// The particle system of the town view: chimney and fire smoke, the dust of collapsed buildings,
// the clouds over sick buildings, the burst of a demolition and the sparkle of an upgrade.
//
// Particles live in three process-wide lists, one per texture, and come from a pool of fixed-size
// nodes carved in blocks of 512:
//
//   list 0  "Particles/Smoke.BMP"  blended source alpha / inverse source alpha
//   list 1  "Particles/Spark.BMP"  blended source alpha / one (additive)
//   list 2  "Particles/Sick.BMP"   blended source alpha / inverse source alpha
//
// Only emitters (CParticleSpawn and its subclasses, each a function-local singleton bound to one
// list) and the two plain routines SpawnPlagueCloud and SpawnDust create particles. A particle
// then moves under its own constant acceleration, grows or shrinks from its start size to its end
// size, fades out over its life (alpha 255 - u^2/256 with u = 255 x age / life) and goes back to
// the pool when its life is over. Nothing else removes particles: leaving a town lets the live
// ones run out.
//
// The render context creates the one CParticleSystem and advances it every frame by the game's
// animation step, so particles freeze while the game is paused; the town view's last step draws
// them as camera-facing billboards (technique "RenderPtcl", or the fixed-function path with the
// billboards built on the CPU).
//
// Every random draw here comes from the cosmetic generator: drawing a frame never changes the game.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/math.h"

using ParticleVec = Vec3;

// The emitters by number, for the game code that spawns without knowing the emitter classes.
enum ParticleEmitter : int {
    EMITTER_DESTROY = 0,    // the burst at a demolished building
    EMITTER_UPGRADE = 1,    // the sparkle of an upgrade
    EMITTER_SMOKE = 2,      // fire smoke
    EMITTER_SMOKE_IND = 3,  // chimney smoke
    EMITTER_SMOKE_SICK = 4, // the cloud over an ill building
    EMITTER_COUNT = 5,
};

struct ParticleNode {
    Vec3 position;     // world units
    Vec3 velocity;     // units per second
    Vec3 acceleration; // units per second squared, for the whole life
    float age = 0.0f;  // seconds since creation
    float life = 0.0f; // the particle dies when age reaches it
    float startSize = 0.0f;
    float endSize = 0.0f;
    uint32_t colour = 0;   // ARGB; its alpha is replaced by the fade when drawn
    float rotation = 0.0f; // radians in the screen plane
    ParticleNode* next = nullptr;
};

inline constexpr int kParticleLists = 3;

struct ParticleList {
    int texture = -1;             // texture slot, -1 until the system loads it
    ParticleNode* head = nullptr; // new particles are pushed here
};

// The process-wide lists (index 0 smoke, 1 spark, 2 sick).
ParticleList& GetParticleList(int index);
int ParticleCount(int list);
// Returns every live particle to the pool (tests, and a fresh start of the view).
void ClearParticles();

// Particle nodes: a free list and a chain of blocks of 512 nodes. A request for anything but one
// node goes to the general allocator.
class ParticleNodePool {
public:
    static constexpr size_t kNodesPerBlock = 512;

    void* Alloc(size_t size);
    void Free64(void* node);
    // Frees every block (at exit); the lists must be empty or forgotten first.
    void ReleaseBlocks();

    size_t FreeCount() const;
    size_t BlockCount() const;

private:
    struct FreeNode {
        FreeNode* next;
    };
    FreeNode* m_free = nullptr;
    void* m_blocks = nullptr; // each block starts with the link to the block carved before it
};

ParticleNodePool& GetParticleNodePool();

// A node from the pool, value-initialised and pushed at the head of the list.
ParticleNode* NewParticle(ParticleList& list);

// ---- emitters ------------------------------------------------------------------------------------

class CParticleSpawn {
public:
    explicit CParticleSpawn(int list) : m_list(&GetParticleList(list)) {}
    virtual ~CParticleSpawn() = default;
    virtual void Spawn(const Vec3& position, const Vec3& direction) = 0;
    ParticleList& List() const { return *m_list; }

private:
    ParticleList* m_list;
};

// Fire smoke: 0 to 2 dark grey puffs rising along the direction.
class CSmokeSpawn : public CParticleSpawn {
public:
    static CSmokeSpawn& Get();
    void Spawn(const Vec3& position, const Vec3& direction) override;

protected:
    CSmokeSpawn() : CParticleSpawn(0) {}
};

// Chimney smoke: one puff in six calls, paler when the chimney faces away from the land's origin.
class CSmokeSpawnInd : public CSmokeSpawn {
public:
    static CSmokeSpawnInd& Get();
    void Spawn(const Vec3& position, const Vec3& direction) override;
};

// The burst of a demolition: two rings of 48 to 59 dusty puffs (the direction is not used).
class CDestroySpawn : public CParticleSpawn {
public:
    static CDestroySpawn& Get();
    void Spawn(const Vec3& position, const Vec3& direction) override;

private:
    CDestroySpawn() : CParticleSpawn(0) {}
};

// The sparkle of an upgrade: a rising spiral of 64 to 127 sparks and a spray of up to 63 more.
class CUpgradeSpawn : public CParticleSpawn {
public:
    static CUpgradeSpawn& Get();
    void Spawn(const Vec3& position, const Vec3& direction) override;

private:
    CUpgradeSpawn() : CParticleSpawn(1) {}
};

// The cyan cloud over an ill building: one wisp in twelve calls.
class CSmokeSpawnSick : public CParticleSpawn {
public:
    static CSmokeSpawnSick& Get();
    void Spawn(const Vec3& position, const Vec3& direction) override;

private:
    CSmokeSpawnSick() : CParticleSpawn(2) {}
};

// The emitter of a number, or null outside the table.
CParticleSpawn* EmitterById(int id);

// One magenta plague wisp in eight calls (list 2), pulled a unit toward the camera.
void SpawnPlagueCloud(const Vec3& position);
// One grey dust puff in eight calls (list 0), drifting east, pulled a unit toward the camera.
void SpawnDust(const Vec3& position);

// ---- the system ------------------------------------------------------------------------------------

class CParticleSystem {
public:
    // Registers itself as the instance and loads the three list textures (when a texture handler
    // exists).
    CParticleSystem();
    virtual ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // The system, or null while none exists.
    static CParticleSystem* Get();
    // Replaces the registration (test doubles; never deletes).
    static void Set(CParticleSystem* system);

    // Spawns from the numbered emitter (game code holds numbers, not emitters).
    virtual void Spawn(int emitter, ParticleVec position, ParticleVec direction);
    // Forwards to the emitter; needs no instance.
    static void Spawn(CParticleSpawn& emitter, const Vec3& position, const Vec3& direction) {
        emitter.Spawn(position, direction);
    }
    // Advances every particle by this frame's animation step; once a frame from the render context.
    virtual void Update(float animDelta);
    // Draws the three lists as billboards (the town view's last step).
    void Draw();
};

// The town view's last step: the render states the particles draw in (no fog, lighting on, no
// texture, clockwise culling, no depth writes), the draw, then counter-clockwise culling.
void DrawSceneParticles();

// Steps every particle of the three lists by dt seconds and frees the ones whose life is over.
void UpdateParticles(float dt);

// ---- cosmetic random helpers ------------------------------------------------------------------------

// A uniform number in [0, 1] (rand() / 32767 of the cosmetic generator).
float CosmeticUnit();
// A uniform number in [-1, 1].
float CosmeticSigned();
// Three uniform numbers in [-1, 1]; z is drawn first, then y, then x.
Vec3 RandomVec();
// a + (b - a) x a uniform number.
float CosmeticRandRange(float a, float b);
// (sin(2 pi i / n), cos(2 pi i / n), 0).
Vec3 RingDir(int i, int n);
// Normalises in place; a zero vector is left unchanged.
void NormalizeInPlace(Vec3& v);

// The fade and size of a particle as drawn: colour with the fade's alpha, and the size.
uint32_t ParticleDrawColour(const ParticleNode& p);
float ParticleDrawSize(const ParticleNode& p);
