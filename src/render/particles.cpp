#include "render/particles.h"

namespace {
CParticleSystem* g_particles = nullptr;
}

CParticleSystem* CParticleSystem::Get() { return g_particles; }
void CParticleSystem::Set(CParticleSystem* system) { g_particles = system; }
