#pragma once
// Size-dependent render targets of the scene: the shadow map and the bloom
// targets. They follow every device loss and reset; the GL context itself is
// never re-created, so only these are rebuilt.

class CShadowMap {
public:
    // The depth pass from the light.
    void RenderShadowPass();
    // The scene pass of the current view.
    void RenderScenePass();
    void CreateTargets();
    void ReleaseTargets();

    bool HasTargets() const { return m_hasTargets; }
    int createCount = 0; // how often the targets were made (a loss and reset makes them once)

private:
    bool m_hasTargets = false;
};

CShadowMap* GetShadowMap();

class CBloomTargets {
public:
    static CBloomTargets& Get();
    void Render();
    void Create();
    void Release();

    bool HasTargets() const { return m_hasTargets; }
    int createCount = 0;

private:
    bool m_hasTargets = false;
};
