#pragma once
// The bloom of the bright desert light: after the scene passes, while shaders are on, the frame is
// copied, its bright parts are extracted at a quarter of the size in each direction, blurred
// horizontally and vertically between two quarter targets, and added back onto the frame.
//
// Three targets, all A8R8G8B8 render targets of one level: 0 and 1 at (width / 4) x (height / 4)
// of the back buffer, 2 at its full size. Target 2 keeps the frame's copy until the next bloom;
// the water reads it as the picture beneath its surface. The targets follow the back buffer: they
// are released on every device loss and made again, at the new size, on every reset.
//
// The image work is done by the effect's "RenderPostExtract", "RenderPostGaussianH",
// "RenderPostGaussianV" and "RenderPostCombine"; this file supplies the targets, the quads and
// the order. A missing target (a failed creation) or a missing effect skips the bloom whole and
// leaves the frame as it was.

#include <memory>

class Texture;

class CBloomTargets {
public:
    static CBloomTargets& Get();
    CBloomTargets();
    ~CBloomTargets();
    CBloomTargets(const CBloomTargets&) = delete;
    CBloomTargets& operator=(const CBloomTargets&) = delete;

    // On device reset: target 2, then 0, then 1. The first failure stops (false).
    bool Create();
    // On device loss.
    void Release();
    // The bloom of one frame.
    void Render();

    Texture* Target(int i) const { return (i >= 0 && i < 3) ? m_targets[i].get() : nullptr; }
    bool HasTargets() const { return m_targets[0] && m_targets[1] && m_targets[2]; }

    // Draws a full-target quad from the source into the destination with a technique (pass 0).
    void DrawPass(Texture* source, Texture* destination, const char* technique);
    // Draws the source over the current target with a technique, in white.
    void Combine(Texture* source, const char* technique);

private:
    std::unique_ptr<Texture> m_targets[3];
};
