#include "render/peep_crowd.h"

namespace {
CPeepCrowd* g_crowd = nullptr;
} // namespace

CPeepCrowd::CPeepCrowd() { g_crowd = this; }

CPeepCrowd::~CPeepCrowd() {
    if (g_crowd == this) g_crowd = nullptr;
}

void CPeepCrowd::Clear() { m_count = 0; }

// Walkers are spawned and moved by the town view's work; until then none walk.
void CPeepCrowd::Update(float) {}

CPeepCrowd* GetPeepCrowd() { return g_crowd; }
