#include "render/scene_targets.h"

#include "render/render_map.h"

// The passes draw the town and map views as they come; the target
// bookkeeping is kept now so loss and reset stay paired from the start.
void CShadowMap::RenderShadowPass() {}

void CShadowMap::RenderScenePass() { RenderWorldScene(0); }

void CShadowMap::CreateTargets() {
    if (m_hasTargets) return;
    m_hasTargets = true;
    ++createCount;
}

void CShadowMap::ReleaseTargets() { m_hasTargets = false; }

CShadowMap* GetShadowMap() {
    static CShadowMap shadowMap;
    return &shadowMap;
}

CBloomTargets& CBloomTargets::Get() {
    static CBloomTargets bloom;
    return bloom;
}

void CBloomTargets::Render() {}

void CBloomTargets::Create() {
    if (m_hasTargets) return;
    m_hasTargets = true;
    ++createCount;
}

void CBloomTargets::Release() { m_hasTargets = false; }
