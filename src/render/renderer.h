#pragma once
// The render context: created once the device exists (start-up state 1), deleted when the device
// goes, reached through GetRenderer(). It owns the effect from "Shaders.fx", the vertex
// declarations, the two bitmap fonts, the star and beam sprite batches and the sky backdrop of the
// location view. It also owns the model cache with the two ball models, the render queue, the
// render items made for the game (handed out by handle), the four batchers and the particle
// system (render/particles.h), which it advances every frame by the animation step.
//
// Every draw has two forms: the effect path while ShadersEnabled (techniques and parameters by
// name), and a fixed-function path otherwise.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "render/font_face.h"
#include "render/mesh_stuffer.h"
#include "render/model.h"
#include "render/model_handle.h"
#include "render/render_queue.h"
#include "render/vertex_types.h"

class Effect;

// One camera-facing sprite (foliage points of the location view).
struct StarEntry {
    Vec3 position; // world space
    uint32_t colour = 0xFFFFFFFFu;
    float size = 1.0f;
};

// A glowing ribbon between two points. colour1 and colour2 are the colours at one fifth and four
// fifths of its length; both ends fade to transparent. flags bit 3 (8) or bit 4 (16) scroll the
// texture along the beam, from phase.
struct BeamEntry {
    Vec3 start, end;
    uint32_t colour1 = 0, colour2 = 0;
    float width = 1.0f;
    uint32_t flags = 0;
    float phase = 0.0f;
};

inline constexpr int kSpriteBatchSize = 1048;
inline constexpr int kSpriteScratchVertices = 60000;
inline constexpr int kMaxStarsDrawn = 10000;
inline constexpr int kMaxBeamsDrawn = 3333;

// The vertex scratch shared by the star and beam draws, bloom quads, particles and water: its
// contents last only until the next user.
extern D3D_CTN_VERT SpriteScratch[kSpriteScratchVertices];

class CRenderer {
public:
    // Loads fonts and effect from the pack and creates the declarations (see the .cpp for the order).
    CRenderer();
    // Clears the global, releases the effect, declarations and fonts, and deletes the texture handler.
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Per frame in the running game.
    void Update();

    // Reset and loss act on the process-wide effect only, so they are safe before the context exists.
    static void OnResetDevice();
    static void OnLostDevice();

    void LoadFonts();
    // (Re)loads "Shaders.fx" from the pack; on a compile failure the failure word and the error
    // text go to standard output and the effect stays null.
    void LoadEffect();
    // Steps after the read: builds the effect from the text, reports a failure, converts the pixel
    // tables. True when an effect exists afterwards.
    static bool CreateEffect(const std::string& text);
    // Fills every vector-array parameter whose "ConvertPixelsToTexels" annotation names a vec2
    // array parameter, from that array converted from UI pixels to texels.
    static void ConvertPixelsToTexels();

    // Fixed-function set-up before a draw. kind 0: plain; 1: clockwise culling first; 2: sets
    // counter-clockwise culling and draws nothing; above 2: nothing. True when the caller should draw
    // (always while shaders are on, without touching any state).
    static bool PrepareFixedFunction(int kind);
    // The same set-up whatever ShadersEnabled says (draws that fall back when no effect exists).
    static bool FixedFunction(int kind);

    // The ball models: for each name, a known model is reloaded from its file, otherwise it joins
    // the cache (at start-up they take indices 0 and 1).
    void LoadBallModels();
    ModelHandle BallModel(int which) const { return {m_ballModels[which & 1]}; }

    ModelCache& Models() { return m_models; }
    CRenderQueue& Queue() { return *m_queue; }
    CMeshStufferCTN& CtnBatcher() { return *m_ctnBatcher; }
    CMeshStufferBump& BumpBatcher(int i) { return *m_bumpBatchers[i]; }

    // Render items live as long as the context; callers keep handles. A released handle's slot
    // stays empty (never reused), so a stale copy of a handle finds nothing.
    RenderItemHandle AddRenderItem(std::unique_ptr<CRenderItem> item);
    CRenderItem* RenderItem(RenderItemHandle handle) const;
    void ReleaseRenderItem(RenderItemHandle handle);

    void AddStar(const StarEntry& star);
    int AddBeam(const BeamEntry& beam);
    int StarCount() const { return m_starCount; }
    int BeamCount() const { return m_beamCount; }
    const StarEntry& Star(int i) const { return m_stars[i]; }
    const BeamEntry& Beam(int i) const { return m_beams[i]; }
    void DrawStars();
    void DrawBeams();

    const CFontFace& Font0() const { return *m_font0; }
    const CFontFace& Font1() const { return *m_font1; }
    VertexDeclaration* BumpDeclaration() const { return m_declBump.get(); }
    VertexDeclaration* CtnDeclaration() const { return m_declCtn.get(); }
    VertexDeclaration* SkinDeclaration() const { return m_declSkin.get(); }

private:
    ModelCache m_models;
    int m_ballModels[2] = {-1, -1};
    std::unique_ptr<CRenderQueue> m_queue;
    std::vector<std::unique_ptr<CRenderItem>> m_items;
    std::unique_ptr<CMeshStufferCTN> m_ctnBatcher;
    std::unique_ptr<CMeshStufferBump> m_bumpBatchers[3];

    std::unique_ptr<VertexDeclaration> m_declBump, m_declCtn, m_declSkin;
    std::unique_ptr<CFontFace> m_font0, m_font1;

    StarEntry m_stars[kSpriteBatchSize];
    int m_starCount = 0;
    BeamEntry m_beams[kSpriteBatchSize];
    int m_beamCount = 0;
};

CRenderer* GetRenderer();
// The effect from "Shaders.fx", or null (not loaded, failed, or no context).
Effect* GetEffect();

// out = the transpose of the upper 3 x 3 of the view-stack top, zero translation: camera-space
// offsets to world space.
void MakeInverseViewRotation(Matrix& out);

// The frame's draw calls.
void ResetDrawCallCounts();
int CountDrawCalls();

// Sets an effect vector or matrix parameter by name; nothing while no effect is loaded.
void SetEffectVector(const char* name, float x, float y, float z, float w);
void SetEffectMatrix(const char* name, const Matrix& m);

// The location view's sky backdrop: the sky band and the horizon band, by texture slot.
void DrawSkyLayers(int skyTexture, int horizonTexture);
