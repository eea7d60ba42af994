/*
 * Owns what drawing needs for the whole run (effect, fonts, vertex declarations, batchers, render
 * items, model cache and queue) and draws star and beam sprites and the sky. Sprites are collected
 * by AddStar and AddBeam, then one draw call per kind expands them into the shared SpriteScratch
 * array, submits it and empties the batch. Each sprite draw has two forms: through the effect when
 * shaders are on and it compiled, otherwise through the fixed-function set-up with corners placed
 * on the processor. Both forms put the render states they change back to values later draws
 * expect.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/debug_tweaks.h"
#include "core/noise.h"
#include "core/pak_file.h"
#include "core/ui_screen.h"
#include "platform/app/framework.h"
#include "platform/gfx/effect.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/particles.h"
#include "render/render_flags.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "world/game_clock.h"

// Shared by stars (6 vertices each) and beams (18 each), and refilled from index 0 by each batch,
// so a fill must be drawn before the next one starts.
D3D_CTN_VERT SpriteScratch[kSpriteScratchVertices];

namespace {

CRenderer* g_renderer = nullptr;
// Null when the effect file is missing or failed to compile, so users test it first. It is
// process-wide and must be unbound from the device before it is reset.
std::unique_ptr<Effect> g_effect;

// Sprites sit a little in front of what they stand on, so they never fight the surface for depth.
constexpr float kSpriteDepthBias = -0.002575f;

// Can be null, so draws and teardown test the result before using it.
Device* TheDevice() { return ImmediateDraw::GetDevice(); }

void SetState(Device* d, RenderState state, uint32_t value) { d->SetRenderState(state, value); }

// View comes first because vectors are rows here: a point is multiplied by the view, then by the
// projection. No world matrix is included.
Matrix ViewTimesProjection() {
    return MatrixMultiply(*ImmediateDraw::ViewTop(), *ImmediateDraw::ProjectionTop());
}

// UI screen size in pixels, never zero.
void ScreenSize(double& w, double& h) {
    // Clamping to 1 keeps the divisions by w and h below defined while the screen size is still
    // zero.
    w = std::max(1, UIVirtualSize.x);
    h = std::max(1, UIVirtualSize.y);
}

// A positive UIAspect overrides the ratio of the screen size; 1600 by 900 without it gives 1.78.
double Aspect() {
    if (UIAspect > 0.0) return UIAspect;
    double w = 0, h = 0;
    ScreenSize(w, h);
    return w / h;
}

// The vertex layouts as declarations.
std::vector<VertexElement> CtnElements() {
    // Offsets are running byte totals: three floats end at 12, three more at 24, the packed colour
    // at 28 and two floats at 36. They must agree with D3D_CTN_VERT, whose size is the stride of
    // the sprite draws.
    return {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
            {0, 12, DeclType::Float3, DeclUsage::Normal, 0},
            {0, 24, DeclType::Color, DeclUsage::Color, 0},
            {0, 28, DeclType::Float2, DeclUsage::TexCoord, 0}};
}

std::vector<VertexElement> BumpElements() {
    return {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
            {0, 12, DeclType::Float2, DeclUsage::TexCoord, 0},
            {0, 20, DeclType::Float3, DeclUsage::Normal, 0},
            {0, 32, DeclType::Float3, DeclUsage::Tangent, 0},
            {0, 44, DeclType::Float3, DeclUsage::Binormal, 0}};
}

std::vector<VertexElement> SkinElements() {
    // The four blend indices share one 4-byte slot, which is why the normal starts at 28, not 40;
    // a whole vertex is 48 bytes.
    return {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
            {0, 12, DeclType::Float3, DeclUsage::BlendWeight, 0},
            {0, 24, DeclType::UByte4, DeclUsage::BlendIndices, 0},
            {0, 28, DeclType::Float3, DeclUsage::Normal, 0},
            {0, 40, DeclType::Float2, DeclUsage::TexCoord, 0}};
}

// Gives null without a device, and the destructor allows for null declarations.
std::unique_ptr<VertexDeclaration> MakeDeclaration(const std::vector<VertexElement>& elements) {
    Device* d = TheDevice();
    return d ? d->CreateVertexDeclaration(elements) : nullptr;
}

// Binds the slot as the effect's scene texture or, for the fixed-function form, as the
// fixed-function texture.
void BindSpriteTexture(int fixedIndex, bool effectForm) {
    // Without a texture handler this binds null rather than leaving the previous texture in place.
    // The effect branch dereferences g_effect, so effectForm may be true only when EffectForm()
    // held.
    Texturehandler* handler = Texturehandler::Get();
    Texture* texture = handler ? handler->Texture(handler->gettextureid(fixedIndex)) : nullptr;
    if (effectForm)
        g_effect->SetTexture("g_txScene", texture);
    else
        FixedFunctionTexture = texture;
}

// Shaders on but no effect (a file that failed to compile) draws the fixed-function form whole.
bool EffectForm() { return ShadersEnabled && g_effect; }

} // namespace

// The fixed-function set-up whatever ShadersEnabled says (the sprite draws' fallback uses it too).
static bool FixedFunctionSetup(int kind);

// ---- construction ------------------------------------------------------------------------------

CRenderer::CRenderer() {
    // Order matters: the factory must be set before LoadBallModels adds models, and both font
    // faces must exist before LoadFonts fills them. The particle system and debug tweaks are not
    // stored here; the destructor reaches them again through their global getters to delete them.
    m_models.SetFactory(CSModelFactory);
    m_queue = std::make_unique<CRenderQueue>();
    g_renderer = this;
    ProfileCounterFrequency = GetPerformanceFrequency();
    InitNoise();
    new CParticleSystem();
    new CDebugTweaks();
    m_font0 = std::make_unique<CFontFace>();
    m_font1 = std::make_unique<CFontFace>();
    LoadFonts();
    LoadEffect();
    LoadBallModels();
    m_declBump = MakeDeclaration(BumpElements());
    m_declCtn = MakeDeclaration(CtnElements());
    m_declSkin = MakeDeclaration(SkinElements());
    m_ctnBatcher = std::make_unique<CMeshStufferCTN>(kMeshStufferCapacity);
    for (auto& b : m_bumpBatchers) b = std::make_unique<CMeshStufferBump>(kMeshStufferCapacity);
}

// Teardown detaches before it frees: the shader program and declarations leave the device, and the
// fonts and texture handler leave their global pointers, before the objects go. Items are released
// before the queue and the model cache because they can hold unowned pointers into both.
CRenderer::~CRenderer() {
    // The test keeps a renderer that was replaced from clearing its successor's pointer.
    if (g_renderer == this) g_renderer = nullptr;
    if (Device* d = TheDevice(); d && g_effect) d->SetShaderProgram(nullptr);
    g_effect.reset();
    if (Device* d = TheDevice()) {
        // A declaration still bound would outlive its object.
        for (VertexDeclaration* decl : {m_declBump.get(), m_declCtn.get(), m_declSkin.get()})
            if (decl && d->GetVertexDeclaration() == decl) d->SetVertexDeclaration(nullptr);
    }
    m_declBump.reset();
    m_declCtn.reset();
    m_declSkin.reset();
    m_ctnBatcher.reset();
    for (auto& b : m_bumpBatchers) b.reset();
    Font::SetFaces(nullptr, nullptr);
    m_font0.reset();
    m_font1.reset();
    Texturehandler* handler = Texturehandler::Get();
    Texturehandler::SetInstance(nullptr);
    if (handler) handler->Clear();
    delete handler;
    FixedFunctionTexture = nullptr;
    delete CParticleSystem::Get();
    CParticleSystem::Set(nullptr);
    delete GetDebugTweaks();
    ClearDebugTweaks();
    m_items.clear();
    m_queue.reset();
    m_models.Clear();
}

void CRenderer::LoadBallModels() {
    static const char* const kNames[2] = {"BallMid.obj", "BallHor.obj"};
    for (int i = 0; i < 2; ++i) {
        // A model already in the cache is loaded again in place and keeps its index, so indices
        // held elsewhere still refer to it; only an unknown name adds an entry.
        if (CSModel* known = m_models.Find(kNames[i])) {
            known->Load(kNames[i]);
            m_ballModels[i] = known->Index();
        } else {
            m_ballModels[i] = m_models.Add(kNames[i]);
        }
    }
}

// Takes ownership and returns the item's position as its handle: the first item gets 0, the second
// 1. A null item adds nothing.
RenderItemHandle CRenderer::AddRenderItem(std::unique_ptr<CRenderItem> item) {
    if (!item) return {};
    m_items.push_back(std::move(item));
    return {int(m_items.size()) - 1};
}

// Returns null both for an index out of range and for a slot that was released, so callers need
// one test for either.
CRenderItem* CRenderer::RenderItem(RenderItemHandle handle) const {
    if (handle.index < 0 || handle.index >= int(m_items.size())) return nullptr;
    return m_items[size_t(handle.index)].get();
}

void CRenderer::ReleaseRenderItem(RenderItemHandle handle) {
    if (handle.index < 0 || handle.index >= int(m_items.size())) return;
    // The slot is emptied but not erased, because erasing would shift later items and make their
    // handles name the wrong one. Slots are not reused.
    m_items[size_t(handle.index)].reset();
}

void CRenderer::Update() {
    if (CParticleSystem* particles = CParticleSystem::Get()) particles->Update(GetAnimDelta());
    if (CDebugTweaks* tweaks = GetDebugTweaks()) tweaks->Update();
}

void CRenderer::LoadFonts() {
    m_font0->Load("Fonts/Normal0.Fnt");
    m_font1->Load("Fonts/Normal1.Fnt");
    Font::SetFaces(m_font0.get(), m_font1.get());
    if (Texturehandler* handler = Texturehandler::Get()) handler->Load("Fonts/Normal.bmp", true);
}

void CRenderer::LoadEffect() {
    // The old effect is dropped before the file is read, so a missing file leaves no effect at all
    // instead of the previous one.
    if (Device* d = TheDevice(); d && g_effect) d->SetShaderProgram(nullptr);
    g_effect.reset();
    std::vector<uint8_t> bytes;
    // A missing effect file is quiet: the fixed-function path draws.
    if (!PakReadAll("Shaders.fx", bytes)) return;
    // The text ends at its first zero byte, as a C string would.
    std::string text(bytes.begin(), bytes.end());
    // The string is cut at its first zero byte: "ab", zero, "c" becomes "ab". A file without one
    // keeps its full length, since c_str() supplies the terminator.
    text.resize(std::char_traits<char>::length(text.c_str()));
    CreateEffect(text);
}

// Returns false with g_effect null when creation fails, after printing the result word and any
// compiler messages; drawing then falls back to the fixed-function forms. On success the
// pixel-sized constants are converted at once, before anything draws with them.
bool CRenderer::CreateEffect(const std::string& text) {
    if (Device* d = TheDevice(); d && g_effect) d->SetShaderProgram(nullptr);
    g_effect.reset();
    EffectResult result = EffectResult::Ok;
    std::string errors;
    g_effect = Effect::Create(TheDevice(), text, &result, &errors);
    if (!g_effect) {
        std::printf("%s\n", EffectResultWord(result));
        if (!errors.empty()) {
            for (char c : errors) std::putchar(c);
            std::putchar('\n');
        }
        std::fflush(stdout);
        return false;
    }
    ConvertPixelsToTexels();
    return true;
}

// A parameter with a string annotation "ConvertPixelsToTexels" receives a converted copy of the
// parameter the string names. The source stays in pixels as long as the two differ, so this can
// run again after a screen size change without converting twice.
void CRenderer::ConvertPixelsToTexels() {
    Effect* fx = g_effect.get();
    if (!fx) return;
    double w = 0, h = 0;
    ScreenSize(w, h);
    for (int index = 0;; ++index) {
        const int p = fx->GetParameter(index);
        // A negative handle marks the end of the parameter list and is the loop's only exit.
        if (p < 0) break;
        const EffectAnnotation* note = fx->GetAnnotationByName(p, "ConvertPixelsToTexels");
        if (!note || note->type != EffectType::String) continue;
        const int q = fx->GetParameterByName(note->text);
        if (q < 0) continue;
        // Counts elements of two floats, 8 bytes each: a 64-byte array gives 8. Each is read into
        // a Vec4, of which only x and y are converted.
        const int n = fx->GetParameterDesc(q)->bytes / 8;
        std::vector<Vec4> v(size_t(std::max(n, 0)));
        if (n <= 0 || !fx->GetVectorArray(q, v.data(), n)) continue;
        for (Vec4& e : v) {
            e.x = float((e.x + 0.5) / w);
            e.y = float(e.y / h);
        }
        fx->SetVectorArray(p, v.data(), n);
    }
}

void CRenderer::OnResetDevice() {
    // The screen size may differ after a reset, so the texel offsets are worked out again from the
    // pixel values.
    if (g_effect) {
        g_effect->OnResetDevice();
        ConvertPixelsToTexels();
    }
    // The draws below set AlphaRef but not the comparison, so they rely on this: a pixel passes
    // when its alpha is at least AlphaRef.
    if (Device* d = TheDevice()) SetState(d, RenderState::AlphaFunc, uint32_t(Cmp::GreaterEqual));
}

void CRenderer::OnLostDevice() {
    if (g_effect) g_effect->OnLostDevice();
}

// True tells the caller to go on drawing. With shaders enabled nothing is set up here, even if no
// effect exists; FixedFunction is the form that ignores that flag.
bool CRenderer::PrepareFixedFunction(int kind) {
    if (ShadersEnabled) return true;
    return FixedFunctionSetup(kind);
}

bool CRenderer::FixedFunction(int kind) { return FixedFunctionSetup(kind); }

static bool FixedFunctionSetup(int kind) {
    Device* d = TheDevice();
    // Kind 2 only switches the culling side and returns false, so the caller does not draw. Kinds
    // above 2 return false without touching any state; kind 1 sets clockwise culling and then
    // shares the full set-up with kind 0.
    if (kind == 2) {
        if (d) SetState(d, RenderState::CullMode, uint32_t(Cull::CCW));
        return false;
    }
    if (kind > 2) return false;
    if (kind == 1 && d) SetState(d, RenderState::CullMode, uint32_t(Cull::CW));
    ImmediateDraw::UploadTransforms();
    if (d) {
        SetState(d, RenderState::Lighting, 0);
        d->SetShaderProgram(nullptr);
        d->SetFixedFunction();
        // The texture is taken from FixedFunctionTexture at this moment, so it has to be chosen
        // before the set-up runs; the sprite draws do so through BindSpriteTexture.
        d->SetTexture(0, FixedFunctionTexture);
    }
    return true;
}

// ---- sprite batches ----------------------------------------------------------------------------

void CRenderer::AddStar(const StarEntry& star) {
    // A star that finds the batch full is dropped silently.
    if (m_starCount < kSpriteBatchSize) m_stars[m_starCount++] = star;
}

// Returns the number of beams held after the call, so the first beam gives 1. A full batch drops
// the beam and returns the unchanged count.
int CRenderer::AddBeam(const BeamEntry& beam) {
    if (m_beamCount < kSpriteBatchSize) m_beams[m_beamCount++] = beam;
    return m_beamCount;
}

namespace {

void DrawSpriteScratch(unsigned triangles) {
    ImmediateDraw::DrawPrimitiveUP(PrimitiveType::TriangleList, triangles, SpriteScratch,
                                   sizeof(D3D_CTN_VERT));
}

// A sprite batch through the effect: each pass sets its states around the one draw and puts them
// back after it.
template <class Before, class After>
void DrawSpritePasses(Effect& fx, const char* technique, unsigned triangles, Before&& before,
                      After&& after) {
    // Sprite vertices are already in world space, so "g_mWVP" is given view times projection only.
    // The before step runs after BeginPass, which lets it override states the pass itself sets,
    // and after runs while the pass is still open.
    fx.SetTechnique(technique);
    fx.SetMatrix("g_mWVP", ViewTimesProjection());
    const int passes = fx.Begin();
    for (int p = 0; p < passes; ++p) {
        fx.BeginPass(p);
        before();
        DrawSpriteScratch(triangles);
        after();
        fx.EndPass();
    }
    fx.End();
}

// Six corners per star into the scratch; the normal slot carries the camera-space offset of the
// corner (turned a little with time, except in the shadow pass).
void FillStarVertices(const StarEntry* stars, int count, double sizeX, double sizeY) {
    static constexpr float kCorner[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};
    static constexpr float kUv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    const double t = GetAnimTime();
    int seed = 0;
    for (int k = 0; k < count; ++k, seed += 901371) {
        const StarEntry& s = stars[k];
        // Spreads the stars' phases so they don't sway in step: star 0 gets 0, star 1 gets 901371
        // % 713 = 139 and star 2 gets 278. The sway itself is at most 0.05 radians either way and
        // repeats every 6 units of animation time.
        const double phase = double(seed % 713);
        const double a = 0.05 * std::sin(2.0 * 3.14159265358979323846 * t / 6.0 + phase / 360.0);
        const double c = std::cos(a), sn = std::sin(a);
        for (int i = 0; i < 6; ++i) {
            D3D_CTN_VERT& v = SpriteScratch[6 * k + i];
            v.x = s.position.x;
            v.y = s.position.y;
            v.z = s.position.z;
            v.colour = s.colour;
            v.u = kUv[i][0];
            v.v = kUv[i][1];
            const double cx = kCorner[i][0], cy = kCorner[i][1];
            // The shadow pass uses the unturned corners and no depth bias.
            if (ShadowPassActive) {
                v.nx = float(cx * s.size * sizeX);
                v.ny = float(cy * s.size * sizeY);
                v.nz = 0.0f;
            } else {
                v.nx = float((cx * c - cy * sn) * s.size * sizeX);
                v.ny = float((cx * sn + cy * c) * s.size * sizeY);
                v.nz = kSpriteDepthBias;
            }
        }
    }
}

// Without the effect: the corners are placed on the processor, then a white core at a third of
// the size is drawn over the coloured star.
void DrawStarsFixed(Device* d, VertexDeclaration* declaration, int count) {
    // Camera-space corner offsets to world space by the view's transposed rotation.
    const Matrix& view = *ImmediateDraw::ViewTop();
    const int vertices = 6 * count;
    const unsigned triangles = unsigned(2 * count);
    // The normal slot keeps the camera-space offset, so the core pass can turn it again.
    auto offset = [&view](const D3D_CTN_VERT& v) {
        return Vec3{v.nx * view(0, 0) + v.ny * view(0, 1) + v.nz * view(0, 2),
                    v.nx * view(1, 0) + v.ny * view(1, 1) + v.nz * view(1, 2),
                    v.nx * view(2, 0) + v.ny * view(2, 1) + v.nz * view(2, 2)};
    };
    for (int i = 0; i < vertices; ++i) {
        D3D_CTN_VERT& v = SpriteScratch[i];
        const Vec3 o = offset(v);
        v.x += o.x;
        v.y += o.y;
        v.z += o.z;
    }
    // The set-up comes before the declaration and blend states, which are this draw's own; depth
    // writes are off so that blended stars don't hide what is drawn behind them later.
    FixedFunctionSetup(0);
    d->SetVertexDeclaration(declaration);
    SetState(d, RenderState::ZWriteEnable, 0);
    SetState(d, RenderState::AlphaBlendEnable, 1);
    SetState(d, RenderState::AlphaTestEnable, 0);
    SetState(d, RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    SetState(d, RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    DrawSpriteScratch(triangles);
    for (int i = 0; i < vertices; ++i) {
        D3D_CTN_VERT& v = SpriteScratch[i];
        const Vec3 o = offset(v);
        // Sets red, green and blue to full and leaves the alpha byte alone, so the core fades with
        // its star.
        v.colour |= 0x00FFFFFFu;
        // The corner already sits at the centre plus o, so removing 0.66 of o leaves 0.34, about a
        // third of the size around the same centre.
        v.x -= 0.66f * o.x;
        v.y -= 0.66f * o.y;
        v.z -= 0.66f * o.z;
    }
    DrawSpriteScratch(triangles);
    SetState(d, RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    SetState(d, RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    SetState(d, RenderState::AlphaBlendEnable, 0);
    SetState(d, RenderState::AlphaTestEnable, 1);
    SetState(d, RenderState::ZWriteEnable, 1);
}

// Bit 3 is tested before bit 4 and wins if both are set. With it a beam spans a fifth of the
// texture: at t = 0 and phase 0, base 1 gives 0.2, and at t = 5 it gives 0. Bit 4 spans half the
// texture and scrolls faster; with neither, v stays on the middle row.
float BeamV(uint32_t flags, float base, double t, float phase) {
    if (flags & 8u) return float((base - t / 5.0) / 5.0 + phase);
    if (flags & 16u) return float(0.5 * base - 0.5 * t + phase);
    return 0.5f;
}

// Three quads per beam into the scratch: a fade-in fifth, the middle and a fade-out fifth. The
// normal slot carries the camera-space sideways offset of each edge.
void FillBeamVertices(const BeamEntry* beams, int count, float widthScale) {
    // Positions of the four cross-sections along the beam. They must match the 0.2 steps used for
    // the points below, or the texture would stretch unevenly between segments.
    static constexpr float kBase[4] = {0.0f, 0.2f, 0.8f, 1.0f};
    // near-left, near-right, far-left, far-right, near-right, far-left
    static constexpr int kFar[6] = {0, 0, 1, 1, 0, 1};
    static constexpr int kRight[6] = {0, 1, 0, 1, 1, 0};
    const double t = GetAnimTime();
    for (int b = 0; b < count; ++b) {
        const BeamEntry& beam = beams[b];
        const Vec3 dir = beam.end - beam.start;
        const Vec3 points[4] = {beam.start, beam.start + dir * 0.2f, beam.end - dir * 0.2f,
                                beam.end};
        // Both tips are fully zero, colour as well as alpha, so they fade out under either blend
        // mode: a black tip adds nothing even where alpha is ignored.
        const uint32_t colours[4] = {0u, beam.colour1, beam.colour2, 0u};
        for (int seg = 0; seg < 3; ++seg) {
            for (int i = 0; i < 6; ++i) {
                // Segment seg joins cross-sections seg and seg + 1, so the middle quad (seg 1)
                // runs from point 1 to point 2.
                const int end = seg + kFar[i];
                D3D_CTN_VERT& v = SpriteScratch[18 * b + 6 * seg + i];
                v.x = points[end].x;
                v.y = points[end].y;
                v.z = points[end].z;
                v.colour = colours[end];
                v.u = float(kRight[i]);
                v.v = BeamV(beam.flags, kBase[end], t, beam.phase);
                // Width is measured from the centre line to each edge: a width of 0.5 at scale 0.6
                // puts the edges at -0.3 and +0.3, 0.6 apart.
                v.nx = (kRight[i] ? 1.0f : -1.0f) * beam.width * widthScale;
                v.ny = 0.0f;
                v.nz = kSpriteDepthBias;
            }
        }
    }
}

// Without the effect: the edges are placed on the processor, then a white core at a tenth of the
// width is added over the coloured beam.
void DrawBeamsFixed(Device* d, VertexDeclaration* declaration, int count) {
    Matrix rotation;
    MakeInverseViewRotation(rotation);
    const int vertices = 18 * count;
    const unsigned triangles = unsigned(6 * count);
    for (int i = 0; i < vertices; ++i) {
        D3D_CTN_VERT& v = SpriteScratch[i];
        const Vec3 o = Vec3TransformNormal(Vec3{v.nx, v.ny, v.nz}, rotation);
        v.x += o.x;
        v.y += o.y;
        v.z += o.z;
    }
    FixedFunctionSetup(0);
    d->SetVertexDeclaration(declaration);
    SetState(d, RenderState::ZWriteEnable, 0);
    SetState(d, RenderState::AlphaBlendEnable, 1);
    // Source and destination are added unscaled, so the beam's alpha has no effect on its
    // brightness in this form.
    SetState(d, RenderState::SrcBlend, uint32_t(Blend::One));
    SetState(d, RenderState::DestBlend, uint32_t(Blend::One));
    SetState(d, RenderState::CullMode, uint32_t(Cull::None));
    DrawSpriteScratch(triangles);
    for (int i = 0; i < vertices; ++i) {
        D3D_CTN_VERT& v = SpriteScratch[i];
        const Vec3 o = Vec3TransformNormal(Vec3{v.nx, v.ny, v.nz}, rotation);
        // The tips have alpha zero and must stay black; whitened, they would add full white under
        // this blend and the beam would end in hard bright edges.
        if (v.colour >> 24) v.colour |= 0x00FFFFFFu;
        // Taking away 0.9 of the offset already applied leaves a tenth of the width, still centred
        // on the beam.
        v.x -= 0.9f * o.x;
        v.y -= 0.9f * o.y;
        v.z -= 0.9f * o.z;
    }
    DrawSpriteScratch(triangles);
    SetState(d, RenderState::CullMode, uint32_t(Cull::CW));
    SetState(d, RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    SetState(d, RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    SetState(d, RenderState::AlphaBlendEnable, 0);
    SetState(d, RenderState::ZWriteEnable, 1);
}

} // namespace

void CRenderer::DrawStars() {
    if (m_starCount == 0) return;
    Device* d = TheDevice();
    Effect* fx = EffectForm() ? g_effect.get() : nullptr;
    BindSpriteTexture(TEX_LEAF, fx != nullptr);
    double w = 0, h = 0;
    ScreenSize(w, h);
    // The effect form narrows x by h / w. At 1600 by 900 with no aspect override, base is about
    // 0.107 and the x scale becomes 0.06; the fixed form works in camera space and uses base for
    // both axes.
    const double base = Aspect() * 6.0 / 100.0;
    // Stars beyond the limit are not carried over, since the whole batch is cleared below.
    const int count = std::min(m_starCount, kMaxStarsDrawn);
    FillStarVertices(m_stars, count, fx ? base * h / w : base, base);
    if (fx) {
        VertexDeclaration* declaration = m_declCtn.get();
        DrawSpritePasses(
            *fx, ShadowPassActive ? "RenderStarB" : "RenderStar", unsigned(2 * count),
            [&] {
                if (!d) return;
                // Stars are cut out by the alpha test instead of blended: outside the shadow pass,
                // alpha below 128 is discarded.
                SetState(d, RenderState::AlphaBlendEnable, 0);
                SetState(d, RenderState::AlphaTestEnable, 1);
                SetState(d, RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
                SetState(d, RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
                if (!ShadowPassActive) SetState(d, RenderState::AlphaRef, 128);
                d->SetVertexDeclaration(declaration);
            },
            [&] {
                if (!d) return;
                SetState(d, RenderState::AlphaBlendEnable, 0);
                SetState(d, RenderState::AlphaRef, 1);
            });
    } else if (d) {
        DrawStarsFixed(d, m_declCtn.get(), count);
    }
    // The batch is emptied after any pass, the shadow pass included and even without a device, so
    // stars must be added again before the next pass that should show them.
    m_starCount = 0;
}

void CRenderer::DrawBeams() {
    if (m_beamCount == 0) return;
    Device* d = TheDevice();
    Effect* fx = EffectForm() ? g_effect.get() : nullptr;
    // Set outside the passes because the effect form's own steps don't touch depth writes; the
    // matching restore is at the end.
    if (d) SetState(d, RenderState::ZWriteEnable, 0);
    BindSpriteTexture(TEX_GLOW, fx != nullptr);
    double w = 0, h = 0;
    ScreenSize(w, h);
    const int count = std::min(m_beamCount, kMaxBeamsDrawn);
    FillBeamVertices(m_beams, count, float(fx ? 0.6 * h / w : 0.6));
    if (fx) {
        VertexDeclaration* declaration = m_declCtn.get();
        DrawSpritePasses(
            *fx, "RenderBeam", unsigned(6 * count),
            [&] {
                if (!d) return;
                SetState(d, RenderState::AlphaBlendEnable, 1);
                SetState(d, RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
                // Adds the beam scaled by its alpha, unlike the fixed form, which adds it
                // unscaled.
                SetState(d, RenderState::DestBlend, uint32_t(Blend::One));
                SetState(d, RenderState::CullMode, uint32_t(Cull::None));
                d->SetVertexDeclaration(declaration);
            },
            [&] {
                if (!d) return;
                SetState(d, RenderState::CullMode, uint32_t(Cull::CW));
                SetState(d, RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
                SetState(d, RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
                SetState(d, RenderState::AlphaBlendEnable, 0);
            });
    } else if (d) {
        DrawBeamsFixed(d, m_declCtn.get(), count);
    }
    if (d) SetState(d, RenderState::ZWriteEnable, 1);
    m_beamCount = 0;
}

// ---- process-wide helpers ----------------------------------------------------------------------

CRenderer* GetRenderer() { return g_renderer; }

Effect* GetEffect() { return g_effect.get(); }

// Relies on the view's upper 3 by 3 being a pure rotation, whose inverse is its transpose; a
// scaled view would give a wrong result. Translation is left out, so the result suits offsets and
// directions, not positions.
void MakeInverseViewRotation(Matrix& out) {
    const Matrix& view = *ImmediateDraw::ViewTop();
    out = Matrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out(r, c) = view(c, r);
    out(3, 3) = 1.0f;
}

void ResetDrawCallCounts() { ImmediateDraw::ResetDrawCalls(); }

int CountDrawCalls() { return ImmediateDraw::DrawCalls(); }

void SetEffectVector(const char* name, float x, float y, float z, float w) {
    if (g_effect) g_effect->SetVector(name, Vec4(x, y, z, w));
}

void SetEffectMatrix(const char* name, const Matrix& m) {
    if (g_effect) g_effect->SetMatrix(name, m);
}

void SetEffectTexture(const char* parameter, Texture* texture) {
    if (g_effect) g_effect->SetTexture(parameter, texture);
}

// Clears the texture from each effect parameter that holds it, so the effect keeps no pointer to a
// texture about to go away. A null argument returns early, as it would match parameters that hold
// nothing.
void ForgetEffectTexture(const Texture* texture) {
    if (!g_effect || !texture) return;
    for (int i = 0; i < g_effect->ParameterCount(); ++i) {
        const int handle = g_effect->GetParameter(i);
        if (g_effect->GetTexture(handle) == texture) g_effect->SetTexture(handle, nullptr);
    }
}

// ---- sky -----------------------------------------------------------------------------------------

namespace {

// The ten vertices of a band around the square x, y = +-1, from z = 0.5 down to z = -1.5.
void BandVertices() {
    // The first corner is repeated at the end so the strip closes, with u = 1 there instead of 0;
    // the texture thus wraps once around, a quarter per side.
    static constexpr float kCorners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 5; ++i) {
        const float u = 0.25f * float(i);
        ImmediateDraw::TexCoord2(u, 0.0f);
        ImmediateDraw::Vertex3(kCorners[i][0], kCorners[i][1], 0.5f);
        ImmediateDraw::TexCoord2(u, 1.0f);
        ImmediateDraw::Vertex3(kCorners[i][0], kCorners[i][1], -1.5f);
    }
}

// The world and view tops for a band centred on the camera.
void BeginBand(float degrees) {
    ImmediateDraw::MatrixMode(IM_WORLD);
    ImmediateDraw::PushMatrix();
    ImmediateDraw::LoadIdentity();
    // The negative z scale turns the band upside down: z = 0.5 lands at -50 and z = -1.5 at +150.
    // The pushed world matrix stays until EndBand.
    ImmediateDraw::Scale(100.0f, 100.0f, -100.0f);
    ImmediateDraw::Rotate(degrees, 0.0f, 0.0f, 1.0f);
}

void CentreView() {
    ImmediateDraw::MatrixMode(IM_VIEW);
    ImmediateDraw::PushMatrix();
    Matrix& view = *ImmediateDraw::ViewTop();
    // Only the pushed copy loses its translation row, so the camera turns inside the band without
    // moving towards it, and EndBand brings the real view back.
    view(3, 0) = view(3, 1) = view(3, 2) = 0.0f;
}

void EndBand() {
    // Pops both stacks, so it must be paired with one BeginBand and one CentreView.
    ImmediateDraw::MatrixMode(IM_VIEW);
    ImmediateDraw::PopMatrix();
    ImmediateDraw::MatrixMode(IM_WORLD);
    ImmediateDraw::PopMatrix();
}

} // namespace

void DrawSkyLayers(int skyTexture, int horizonTexture) {
    namespace ID = ImmediateDraw;
    Set2DRenderStates();
    ID::Enable(IM_BLEND);
    ID::Enable(IM_ALPHA_TEST);
    // With the GreaterEqual comparison, this drops pixels whose alpha is below 8.
    if (Device* d = TheDevice()) SetState(d, RenderState::AlphaRef, 8);
    ID::Disable(IM_DEPTH_TEST);
    ID::DepthMask(false);
    ID::Disable(IM_CULL_FACE);

    // The sky turns slowly; it is dimmed where the effect path lights the scene brighter.
    ID::BindTexture(IM_TEXTURE, skyTexture);
    BeginBand(float(GetSlowTime()));
    ID::ColourARGB(ShadersEnabled ? 0xFFA0A0A0u : 0xFFFFFFFFu);
    CentreView();
    ID::Begin(IM_QUAD_STRIP);
    BandVertices();
    // A cap 150 units above the camera; the triangles leading to it are degenerate.
    ID::TexCoord2(1.0f, 1.0f);
    // Three copies keep the strip's vertices in pairs: the last copy and the next vertex form one
    // edge of the cap, and the final two form the opposite edge. The single texture coordinate
    // gives the cap one flat colour, taken from the band's upper edge.
    for (int i = 0; i < 3; ++i) ID::Vertex3(-1.0f, -1.0f, -1.5f);
    ID::Vertex3(-1.0f, 1.0f, -1.5f);
    ID::Vertex3(1.0f, -1.0f, -1.5f);
    ID::Vertex3(1.0f, 1.0f, -1.5f);
    ID::End();
    EndBand();

    // The horizon silhouettes, with a floor 50 units below the camera.
    ID::BindTexture(IM_TEXTURE, horizonTexture);
    // A fixed angle, so the silhouettes stay put while the sky behind them turns.
    BeginBand(210.0f);
    ID::ColourARGB(0xFFFFFFFFu);
    CentreView();
    ID::Begin(IM_QUAD_STRIP);
    BandVertices();
    ID::TexCoord2(1.0f, 1.0f);
    ID::Vertex3(-1.0f, -1.0f, -1.5f);
    ID::Vertex3(-1.0f, -1.0f, 0.5f);
    // From here the coordinate is the texture corner used by the band's lower edge, so the floor
    // takes one flat colour from there. The vertices before it only form triangles without area.
    ID::TexCoord2(1.0f, 0.0f);
    ID::Vertex3(-1.0f, -1.0f, 0.5f);
    ID::Vertex3(-1.0f, 1.0f, 0.5f);
    ID::Vertex3(1.0f, -1.0f, 0.5f);
    ID::Vertex3(1.0f, 1.0f, 0.5f);
    ID::End();
    EndBand();

    // Depth writes come back on, but depth testing and face culling remain off on return, so a
    // later draw that needs them must enable them.
    ID::DepthMask(true);
    ID::BindTexture(IM_TEXTURE, -1);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    ID::Enable(IM_BLEND);
    ID::Enable(IM_ALPHA_TEST);
}
