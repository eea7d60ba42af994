#pragma once
// The particle system of the location view (smoke, sparks, destruction and upgrade bursts).
// The particle work fills in the emitters and the drawing; until then no system exists.

struct ParticleVec {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

enum ParticleEmitter : int {
    EMITTER_DESTROY = 0, // the burst at a demolished building
    EMITTER_UPGRADE = 1, // the sparkle of an upgrade
};

class CParticleSystem {
public:
    virtual ~CParticleSystem() = default;
    // The system, or null while none exists.
    static CParticleSystem* Get();
    static void Set(CParticleSystem* system);
    virtual void Spawn(int emitter, ParticleVec position, ParticleVec direction) = 0;
    // Advances every particle by this frame's animation step; called once a frame by the render context.
    virtual void Update(float /*animDelta*/) {}
};
