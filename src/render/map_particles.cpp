/*
 * Accumulates animation time in one shared object, created on first request.
 */
#include "render/map_particles.h"

void CMapParticles::Update(float animSeconds) { time += animSeconds; }

CMapParticles* GetMapParticles() {
    static CMapParticles particles;
    return &particles;
}
