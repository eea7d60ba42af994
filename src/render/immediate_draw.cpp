// The immediate drawing layer. Vertices go into one preallocated array and are drawn from memory
// with one draw call per End; matrices live in three 16-level stacks and reach the device only when
// they changed since the last upload.

#include "render/immediate_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/textures.h"

namespace ImmediateDraw {

// Gates End's drawing and BindTexture. Clear, the state setters and the DrawPrimitive wrappers
// look only at the device, so they still act while this is false.
bool DrawingEnabled = false;
// When set, it replaces the drawing in End, even with DrawingEnabled false. The hook reads the
// primitive through Kind, Count and Vertices, and is called once per piece when a long primitive
// is split.
void (*EndHook)() = nullptr;

namespace {

// Room for the largest primitive plus the two copies a finished quad appends.
constexpr unsigned kArraySize = kMaxVertices + 2;

// The depth is the index of the top matrix, not a count, so level 0 is in use from the start.
struct Stack {
    Matrix m[kStackDepth];
    int depth = 0;
    int overflow = 0; // pushes refused at the top, so the matching pops keep the caller's balance
};

// The layer's whole state. Colour, normal, texture coordinate and 2D depth persist across
// primitives until they are set again.
struct State {
    Device* device = nullptr;
    std::unique_ptr<D3D_CTN_VERT[]> vertices;
    unsigned count = 0;
    int kind = 0;
    // Corners emitted since the last finished quad, 0 to 3. SplitIfFull uses it to avoid cutting a
    // quad in half.
    int quadCorner = 0;
    float normal[3] = {0, 0, 0};
    uint32_t colour = 0xFFFFFFFFu;
    float tex[2] = {0, 0};
    float depth2D = 0.999f;
    // Left, top, right and bottom edges, unlike the width and height that Viewport takes.
    int clearRect[4] = {0, 0, 0, 0};
    uint32_t clearColour = 0;
    Cull storedCull = Cull::CCW;
    Stack stacks[3]; // 0 world, 1 view, 2 projection
    int current = 0;
    // The matrices last sent to the device, compared with the stack tops to skip needless uploads.
    Matrix uploaded[3];
    ::Light lights[3];
    bool reportedStack = false;
    bool reportedSplit = false;
    int drawCalls = 0; // draws handed to the device since ResetDrawCalls
};

State& S() {
    static State s;
    return s;
}

D3D_CTN_VERT* Array() {
    State& s = S();
    if (!s.vertices) s.vertices.reset(new D3D_CTN_VERT[kArraySize]);
    return s.vertices.get();
}

Matrix& Top(int stack) { return S().stacks[stack].m[S().stacks[stack].depth]; }
Matrix& Current() { return Top(S().current); }

void ReportStackOnce(const char* what) {
    State& s = S();
    if (s.reportedStack) return;
    s.reportedStack = true;
    std::fprintf(stderr, "Matrix stack %s: clamped to %d levels (reported once)\n", what,
                 kStackDepth);
}

// Packs value x 255 truncated into a byte, the way the colour macros of the original device did:
// no clamping, only the low eight bits kept.
uint32_t ByteNoClamp(float v) {
    const float f = v * 255.0f;
    // Converting a float outside the int32 range is undefined, so such values and NaN give 0
    // first. In range, 1.5 gives 382, whose low byte is 126, and -0.5 gives -127, whose low byte
    // is 129.
    if (!std::isfinite(f) || f > 2.0e9f || f < -2.0e9f) return 0;
    return uint32_t(int32_t(f)) & 0xFFu;
}
uint32_t ByteClamped(float v) {
    // Written as a negated test so that NaN also gives 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint32_t(v * 255.0f);
}

// Sets the stored lights to white directional ones. The device learns of them when Enable is
// called for a light.
void InitLights() {
    for (::Light& l : S().lights) {
        l = ::Light();
        l.type = LightType::Directional;
        l.diffuse = {1, 1, 1, 1};
        l.specular = {0, 0, 0, 0};
        l.ambient = {0, 0, 0, 1};
        l.direction = Vec3(0.70711f, 0.0f, -0.70711f);
    }
}

int LightIndex(int code) {
    switch (code) {
        case IM_LIGHT0: return 0;
        case IM_LIGHT1: return 1;
        case IM_LIGHT2: return 2;
        default: return -1;
    }
}

struct DeviceDraw {
    PrimitiveType type = PrimitiveType::TriangleList;
    unsigned primitives = 0;
};

// Turns a vertex count into a primitive count, dropping leftovers by integer division. The
// small-count tests keep the unsigned subtraction from wrapping to a huge number. Quads count as
// plain triangles because Emit has already expanded them: one quad is 6 vertices, so 6 / 3 = 2.
DeviceDraw ChooseDraw(int kind, unsigned n) {
    switch (kind) {
        case IM_LINES: return {PrimitiveType::LineList, n / 2};
        case IM_LINE_STRIP:
        case IM_LINE_STRIP_ALT: return {PrimitiveType::LineStrip, n < 2 ? 0 : n - 1};
        case IM_QUAD_STRIP: return {PrimitiveType::TriangleStrip, n < 4 ? 0 : n - 2};
        case IM_QUADS:
        case IM_TRIANGLES: return {PrimitiveType::TriangleList, n / 3};
        case IM_POINTS: return {PrimitiveType::PointList, n};
        case IM_TRIANGLE_FAN:
        case IM_POLYGON: return {PrimitiveType::TriangleFan, n < 3 ? 0 : n - 2};
        case IM_TRIANGLE_STRIP: return {PrimitiveType::TriangleStrip, n < 3 ? 0 : n - 2};
        default: return {PrimitiveType::TriangleList, 0};
    }
}

// Draws (or hands to the hook) what the array holds now. Shared by End and the long-primitive split.
void DrawArray() {
    State& s = S();
    if (EndHook) {
        EndHook();
        return;
    }
    if (!DrawingEnabled) return;
    // Runs before the empty test below, so even an empty primitive brings the device's matrices up
    // to date and turns lighting off.
    UploadTransforms();
    if (!s.device) return;
    // These vertices show their own colours, so lighting is switched off and stays off. Code that
    // draws lit geometry afterwards must enable it again.
    s.device->SetRenderState(RenderState::Lighting, 0);
    const DeviceDraw d = ChooseDraw(s.kind, s.count);
    if (s.count == 0 || d.primitives == 0) return;
    s.device->SetFixedFunction();
    s.device->SetFVF(Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1);
    DrawPrimitiveUP(d.type, d.primitives, Array(), sizeof(D3D_CTN_VERT));
}

// A primitive longer than the array is drawn in pieces: the full array is drawn, and the vertices
// the rest of the primitive still needs (an unfinished triangle, the strip's last two, the fan's
// centre and last) start the next piece. Strips always break at an even count, so the triangles
// of the next piece keep their winding.
void SplitIfFull() {
    State& s = S();
    if (s.kind == IM_QUADS) {
        // Tested only between quads. A new quad needs 6 slots: its 4 corners fit below
        // kMaxVertices and its 2 copies may use the two extra ones.
        if (s.quadCorner != 0 || s.count + 6 <= kArraySize) return;
    } else if (s.count < kMaxVertices) {
        return;
    }
    if (!s.reportedSplit) {
        s.reportedSplit = true;
        std::fprintf(stderr,
                     "A primitive of more than %u vertices is drawn in pieces (reported once)\n",
                     kMaxVertices);
    }
    DrawArray();
    D3D_CTN_VERT* v = Array();
    const unsigned n = s.count;
    switch (s.kind) {
        case IM_TRIANGLES: {
            // With 1000 vertices, 333 triangles are drawn and 1 vertex is carried over. The source
            // and target may overlap, hence memmove.
            const unsigned keep = n % 3;
            std::memmove(v, v + (n - keep), keep * sizeof(D3D_CTN_VERT));
            s.count = keep;
            break;
        }
        case IM_LINES: {
            const unsigned keep = n % 2;
            std::memmove(v, v + (n - keep), keep * sizeof(D3D_CTN_VERT));
            s.count = keep;
            break;
        }
        case IM_LINE_STRIP:
        case IM_LINE_STRIP_ALT:
            v[0] = v[n - 1];
            s.count = 1;
            break;
        case IM_QUAD_STRIP:
        case IM_TRIANGLE_STRIP:
            v[0] = v[n - 2];
            v[1] = v[n - 1];
            s.count = 2;
            break;
        case IM_TRIANGLE_FAN:
        case IM_POLYGON:
            // The centre is still in v[0], so just the last vertex has to be moved.
            v[1] = v[n - 1];
            s.count = 2;
            break;
        default: s.count = 0; break; // points, quads and unknown kinds carry nothing
    }
}

// Appends one vertex with the current normal, colour and texture coordinate, so those must be set
// before the vertex call. The split comes first to guarantee a free slot.
void Emit(float x, float y, float z) {
    State& s = S();
    SplitIfFull();
    D3D_CTN_VERT* arr = Array();
    D3D_CTN_VERT& v = arr[s.count];
    v.x = x;
    v.y = y;
    v.z = z;
    v.nx = s.normal[0];
    v.ny = s.normal[1];
    v.nz = s.normal[2];
    v.colour = s.colour;
    v.u = s.tex[0];
    v.v = s.tex[1];
    ++s.count;
    if (s.kind == IM_QUADS && ++s.quadCorner == 4) {
        // A quad a, b, c, d becomes the triangles (a, b, c) and (d, a, c).
        arr[s.count] = arr[s.count - 4];
        arr[s.count + 1] = arr[s.count - 2];
        s.count += 2;
        s.quadCorner = 0;
    }
}

// Puts the new transform in front of the current one. Points are multiplied from the left, so the
// transform given last acts on them first: after Translate then Scale, a point is scaled and then
// moved.
void PreMultiply(const Matrix& m) { Current() = MatrixMultiply(m, Current()); }

} // namespace

// Stores the pointer without taking ownership, and leaves the record of uploaded matrices as it
// was.
void SetDevice(Device* device) { S().device = device; }
Device* GetDevice() { return S().device; }

// Puts the lights and matrix stacks in their starting state and selects the world stack. The
// device is not touched; the next UploadTransforms sends whatever now differs.
void Init() {
    State& s = S();
    InitLights();
    for (Stack& st : s.stacks) {
        st.depth = 0;
        st.overflow = 0;
        st.m[0] = MatrixIdentity();
    }
    s.current = 0;
}

void BeginFrame() {}
void ResetPick() {}
void ResetBoundsCapture() {}

// Selects the stack that the matrix calls below work on. An unknown code keeps the current choice.
void MatrixMode(int code) {
    switch (code) {
        case IM_PROJECTION: S().current = 2; break;
        case IM_WORLD:
        case IM_WORLD_ALT: S().current = 0; break;
        case IM_VIEW: S().current = 1; break;
        default: break;
    }
}

void PushMatrix() {
    Stack& st = S().stacks[S().current];
    // With 16 levels, fifteen pushes are stored and the sixteenth is merely counted. After a
    // refused push, matrix calls go on changing the top level in place.
    if (st.depth + 1 >= kStackDepth) {
        ReportStackOnce("overflow");
        ++st.overflow;
        return;
    }
    st.m[st.depth + 1] = st.m[st.depth];
    ++st.depth;
}

void PopMatrix() {
    Stack& st = S().stacks[S().current];
    // Refused pushes are paid back first. Otherwise the pop would drop a level that belongs to an
    // outer push.
    if (st.overflow > 0) {
        --st.overflow;
        return;
    }
    // Level 0 is kept, so there is a current matrix however many pops arrive.
    if (st.depth == 0) {
        ReportStackOnce("underflow");
        return;
    }
    --st.depth;
}

void LoadIdentity() { Current() = MatrixIdentity(); }
void Translate(float x, float y, float z) { PreMultiply(MatrixTranslation(x, y, z)); }
void TranslateV(const Vec3& v) { Translate(v.x, v.y, v.z); }
void Scale(float x, float y, float z) { PreMultiply(MatrixScaling(x, y, z)); }
// The angle is in degrees and its sign is turned round for MatrixRotationAxis: 90 is passed on as
// -pi/2.
void Rotate(float degrees, float ax, float ay, float az) {
    PreMultiply(MatrixRotationAxis(Vec3(ax, ay, az), degrees * (-kPi / 180.0f)));
}
void MultMatrix(const Matrix& m) { PreMultiply(m); }

void Frustum(double l, double r, double b, double t, double n, double f) {
    Matrix m;
    m.m[0][0] = float(8.0 * n / (r - l));
    m.m[0][2] = float((r + l) / (r - l));
    m.m[1][1] = float(8.0 * n / (t - b));
    m.m[1][2] = float((t + b) / (t - b));
    m.m[2][2] = float((f + n) / (f - n));
    // Copies the view distance into w for the perspective divide. UnProject tests this same
    // element to recognise a perspective projection.
    m.m[2][3] = 1.0f;
    m.m[3][2] = float(-2.0 * f * n / (f - n));
    PreMultiply(m);
}

// These pointers refer to the live top level, so writing through them changes the stack and the
// next upload notices. A later push or pop makes another level the top, so fetch them again after
// one.
Matrix* WorldTop() { return &Top(0); }
Matrix* ViewTop() { return &Top(1); }
Matrix* ProjectionTop() { return &Top(2); }
Matrix* StackTop(int index) { return index >= 0 && index < 3 ? &Top(index) : nullptr; }
int StackDepth(int index) { return index >= 0 && index < 3 ? S().stacks[index].depth : 0; }
int CurrentStack() { return S().current; }

// The product also includes the world matrix: world, then view, then projection. The result lives
// in one static matrix that the next call overwrites, so copy it to keep it.
const Matrix* ViewProjection() {
    static Matrix m;
    m = MatrixMultiply(MatrixMultiply(Top(0), Top(1)), Top(2));
    return &m;
}

// Applies the world matrix alone and drops w, so no perspective divide takes place.
Vec3 TransformPoint(const Vec3& p) {
    const Vec4 r = Vec3Transform(p, Top(0));
    return {r.x, r.y, r.z};
}

// Transforms by the world matrix and scales by the factor. The result is not brought back to unit
// length.
Vec3 TransformNormal(const Vec3& n, float factor) {
    return Vec3TransformNormal(n, Top(0)) * factor;
}

// Must run before any draw that relies on the stacks. End does it itself, while the DrawPrimitive
// wrappers leave it to their caller.
void UploadTransforms() {
    State& s = S();
    if (!s.device) return;
    static const TransformState which[3] = {TransformState::World, TransformState::View,
                                            TransformState::Projection};
    for (int i = 0; i < 3; ++i) {
        // A byte comparison can at worst cause a needless upload, as for 0.0 against -0.0.
        if (std::memcmp(&s.uploaded[i], &Top(i), sizeof(Matrix)) == 0) continue;
        s.uploaded[i] = Top(i);
        s.device->SetTransform(which[i], s.uploaded[i]);
    }
}

// Sends the three matrices without comparing. Use it when the device's own matrices may have
// changed behind this layer, since UploadTransforms would trust its old copies and skip them.
void InvalidateTransforms() {
    State& s = S();
    for (Matrix& m : s.uploaded) m = Matrix();
    if (!s.device) return;
    static const TransformState which[3] = {TransformState::World, TransformState::View,
                                            TransformState::Projection};
    for (int i = 0; i < 3; ++i) {
        s.uploaded[i] = Top(i);
        s.device->SetTransform(which[i], s.uploaded[i]);
    }
}

void UnProject(float wx, float wy, float wz, const Matrix& modelView, const Matrix& projection,
               int vx, int vy, int vw, int vh, float* ox, float* oy, float* oz) {
    Device* d = S().device;
    // Without a device the viewport stands in for the back buffer, which makes the vw / W and vh /
    // H factors below equal 1.
    const float W = d ? float(d->BackBufferWidth()) : float(vw);
    const float H = d ? float(d->BackBufferHeight()) : float(vh);
    // Each of these is a divisor below, so a zero or negative size gives the origin instead of
    // infinities.
    if (vw <= 0 || vh <= 0 || W <= 0 || H <= 0 || projection.m[0][0] == 0 ||
        projection.m[1][1] == 0) {
        *ox = *oy = *oz = 0;
        return;
    }
    // Maps the window position to -1..1 across the viewport, then undoes the projection's scale.
    // With vx = 0, vw = 800 and W = 800, a wx of 600 gives 0.5 before the last division.
    const float x =
        ((wx - float(vx)) * 2.0f / float(vw) - 1.0f) * (float(vw) / W) / projection.m[0][0];
    const float y =
        ((wy - float(vy)) * 2.0f / float(vh) - 1.0f) * (float(vh) / H) / projection.m[1][1];
    Matrix inv;
    MatrixInverse(modelView, inv);
    // Under a perspective projection the window z is a view distance: x and y scale with it.
    Vec3 p(x, y, wz);
    if (projection.m[2][3] >= 1.0f) p = Vec3(x * wz, y * wz, wz);
    const Vec4 r = Vec3Transform(p, inv);
    *ox = r.x;
    *oy = r.y;
    *oz = -r.z;
}

// Discards the vertices of the previous primitive. The current colour, normal and texture
// coordinate carry over.
void Begin(int kind) {
    State& s = S();
    s.kind = kind;
    s.count = 0;
    s.quadCorner = 0;
}

void Vertex3(float x, float y, float z) { Emit(x, y, z); }
void Vertex3v(const Vec3& v) { Emit(v.x, v.y, v.z); }
// Flat vertices take their z from SetDepth, which holds until it is changed or reset.
void Vertex2(float x, float y) { Emit(x, y, S().depth2D); }
void Vertex2v(const float* xy) { Emit(xy[0], xy[1], S().depth2D); }
void Normal3(float x, float y, float z) {
    float* n = S().normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}
void TexCoord2(float u, float v) {
    S().tex[0] = u;
    S().tex[1] = v;
}
void TexCoord2v(const float* uv) { TexCoord2(uv[0], uv[1]); }

// Opaque, with each channel limited to its range: 1.5 gives 255 here but 126 in Colour3v, which
// keeps the low byte.
void Colour3(float r, float g, float b) {
    S().colour = 0xFF000000u | ByteClamped(r) << 16 | ByteClamped(g) << 8 | ByteClamped(b);
}
void Colour3v(const float* rgb) {
    S().colour =
        0xFF000000u | ByteNoClamp(rgb[0]) << 16 | ByteNoClamp(rgb[1]) << 8 | ByteNoClamp(rgb[2]);
}
// Alpha alone is clamped; the colour channels wrap.
void Colour4(float r, float g, float b, float a) {
    S().colour = ByteClamped(a) << 24 | ByteNoClamp(r) << 16 | ByteNoClamp(g) << 8 | ByteNoClamp(b);
}
void Colour4v(const float* rgba) { Colour4(rgba[0], rgba[1], rgba[2], rgba[3]); }
void ColourARGB(uint32_t argb) { S().colour = argb; }
uint32_t CurrentColour() { return S().colour; }
void SetDepth(float z) { S().depth2D = z; }
void ResetDepth() { S().depth2D = 0.999f; }

// The vertices stay in the array until the next Begin, so Count and Vertices still describe the
// primitive afterwards.
void End() { DrawArray(); }

int Kind() { return S().kind; }
unsigned Count() { return S().count; }
D3D_CTN_VERT* Vertices() { return Array(); }

void Enable(int code) {
    Device* d = S().device;
    if (!d) return;
    switch (code) {
        case IM_LIGHTING: d->SetRenderState(RenderState::Lighting, 1); break;
        case IM_LIGHT0:
        case IM_LIGHT1: {
            const int i = LightIndex(code);
            // The stored values reach the device here. A call to Light after this has no visible
            // effect until the light is enabled again.
            d->SetLight(i, S().lights[i]);
            d->LightEnable(i, true);
            break;
        }
        // Depth testing is switched through the comparison, not by turning the depth buffer off.
        // Disable sets it to Always, and depth writing stays under DepthMask's control.
        case IM_DEPTH_TEST: d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::LessEqual)); break;
        case IM_CULL_FACE:
            d->SetRenderState(RenderState::CullMode, uint32_t(S().storedCull));
            break;
        case IM_BLEND: d->SetRenderState(RenderState::AlphaBlendEnable, 1); break;
        case IM_FOG: d->SetRenderState(RenderState::FogEnable, 1); break;
        case IM_ALPHA_TEST: d->SetRenderState(RenderState::AlphaTestEnable, 1); break;
        default: break; // IM_LIGHT2 and IM_TEXTURE change nothing on the device
    }
}

void Disable(int code) {
    Device* d = S().device;
    if (!d) return;
    switch (code) {
        case IM_LIGHTING: d->SetRenderState(RenderState::Lighting, 0); break;
        case IM_LIGHT0:
        case IM_LIGHT1:
        case IM_LIGHT2: d->LightEnable(LightIndex(code), false); break;
        case IM_DEPTH_TEST: d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::Always)); break;
        case IM_CULL_FACE: d->SetRenderState(RenderState::CullMode, uint32_t(Cull::None)); break;
        case IM_BLEND: d->SetRenderState(RenderState::AlphaBlendEnable, 0); break;
        case IM_FOG: d->SetRenderState(RenderState::FogEnable, 0); break;
        // This removes the texture, and Enable does not bring it back: BindTexture must be called
        // again.
        case IM_TEXTURE: d->SetTexture(0, nullptr); break;
        case IM_ALPHA_TEST: d->SetRenderState(RenderState::AlphaTestEnable, 0); break;
        default: break;
    }
}

// Remembers the mode for Enable and also applies it at once, so it turns culling back on after a
// Disable. An unknown code reapplies the stored mode.
void CullFace(int code) {
    State& s = S();
    if (code == IM_CULL_CCW) s.storedCull = Cull::CCW;
    if (code == IM_CULL_CW) s.storedCull = Cull::CW;
    if (s.device) s.device->SetRenderState(RenderState::CullMode, uint32_t(s.storedCull));
}

// Sets the same render state as the depth test switch, so a later Enable of IM_DEPTH_TEST returns
// it to LessEqual.
void DepthFunc(int code) {
    Device* d = S().device;
    if (!d) return;
    switch (code) {
        case IM_DEPTH_LEQUAL:
            d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::LessEqual));
            break;
        case IM_DEPTH_ALWAYS: d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::Always)); break;
        case IM_DEPTH_LESS: d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::Less)); break;
        default: break;
    }
}

void DepthMask(bool on) {
    if (Device* d = S().device) d->SetRenderState(RenderState::ZWriteEnable, on ? 1 : 0);
}

// The source factor is source alpha whatever the caller passes. An unknown destination leaves the
// former one in place.
void BlendFunc(int, int destination) {
    Device* d = S().device;
    if (!d) return;
    d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    if (destination == IM_INV_SRC_ALPHA)
        d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    if (destination == IM_ONE) d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::One));
}

void Light(int light, int parameter, const float* values) {
    const int i = LightIndex(light);
    if (i < 0 || !values) return;
    ::Light& l = S().lights[i];
    // The caller gives the direction towards the light, and the stored one is the way the light
    // travels: (0, 0, 1) becomes (0, 0, -1). The colour case reads four values.
    if (parameter == IM_LIGHT_DIRECTION) l.direction = Vec3(-values[0], -values[1], -values[2]);
    if (parameter == IM_LIGHT_COLOUR) l.diffuse = {values[0], values[1], values[2], values[3]};
}

// The first argument is ignored. With no texture handler, a negative slot can still unbind, and
// other slots do nothing.
void BindTexture(int, int slot) {
    if (!DrawingEnabled) return;
    if (Texturehandler* t = Texturehandler::Get()) {
        t->Bind(slot, 0);
    } else if (slot < 0 && S().device) {
        S().device->SetTexture(0, nullptr);
    }
}

void Clear(int bits) {
    State& s = S();
    if (!s.device || !(bits & (IM_CLEAR_COLOUR | IM_CLEAR_DEPTH))) return;
    // Each bit clears its own buffer: a depth clear between the sky and the scene must keep the sky.
    uint32_t flags = 0;
    if (bits & IM_CLEAR_COLOUR) flags |= ClearFlag::Target;
    // Stencil goes together with depth, to 0 and 1.0 in the call below.
    if (bits & IM_CLEAR_DEPTH) flags |= ClearFlag::ZBuffer | ClearFlag::Stencil;
    const Rect r{s.clearRect[0], s.clearRect[1], s.clearRect[2], s.clearRect[3]};
    s.device->Clear(flags, s.clearColour, 1.0f, 0, std::span<const Rect>(&r, 1));
}

void ClearColour(float r, float g, float b, float a) {
    S().clearColour =
        ByteNoClamp(a) << 24 | ByteNoClamp(r) << 16 | ByteNoClamp(g) << 8 | ByteNoClamp(b);
}

// Records the rectangle for Clear and GetViewport without calling the device. Position (10, 20)
// and size 100 x 50 are stored as 10, 20, 110, 70.
void Viewport(int x, int y, int width, int height) {
    int* c = S().clearRect;
    c[0] = x;
    c[1] = y;
    c[2] = x + width;
    c[3] = y + height;
}

void GetViewport(int kind, int* out) {
    // For other kinds the output is left untouched, so the caller must not rely on it being
    // filled.
    if (kind != 1 || !out) return;
    const int* c = S().clearRect;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2] - c[0];
    out[3] = c[3] - c[1];
}

// This and the two wrappers below keep the draw count right, so draws that bypass them go
// uncounted. Without a device nothing is drawn or counted.
void DrawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) {
    State& s = S();
    if (!s.device) return;
    ++s.drawCalls;
    s.device->DrawPrimitive(type, startVertex, primitiveCount);
}

void DrawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex,
                          unsigned vertexCount, unsigned startIndex, unsigned primitiveCount) {
    State& s = S();
    if (!s.device) return;
    ++s.drawCalls;
    s.device->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex,
                                   primitiveCount);
}

void DrawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertexData,
                     unsigned stride) {
    State& s = S();
    if (!s.device) return;
    ++s.drawCalls;
    // SplitIfFull and Begin reuse the vertex array as soon as this returns, so the device must not
    // need vertexData any longer.
    s.device->DrawPrimitiveUP(type, primitiveCount, vertexData, stride);
}

int DrawCalls() { return S().drawCalls; }

void ResetDrawCalls() { S().drawCalls = 0; }

// Restores the starting values so that one test cannot affect the next. The vertex array stays
// allocated, and Init handles the stacks and lights.
void ResetForTests() {
    State& s = S();
    s.device = nullptr;
    s.drawCalls = 0;
    s.count = 0;
    s.kind = 0;
    s.quadCorner = 0;
    s.normal[0] = s.normal[1] = s.normal[2] = 0;
    s.colour = 0xFFFFFFFFu;
    s.tex[0] = s.tex[1] = 0;
    s.depth2D = 0.999f;
    std::fill(std::begin(s.clearRect), std::end(s.clearRect), 0);
    s.clearColour = 0;
    s.storedCull = Cull::CCW;
    for (Matrix& m : s.uploaded) m = Matrix();
    s.reportedStack = false;
    s.reportedSplit = false;
    DrawingEnabled = false;
    EndHook = nullptr;
    Init();
}

} // namespace ImmediateDraw

CGeomBuffer::~CGeomBuffer() { Release(); }

// The counts and stride must be set beforehand. Indices take two bytes each, so 36 of them need 72
// bytes; an indexCount of 0 makes a buffer without indices. If the index buffer fails, the vertex
// buffer is kept until Release.
bool CGeomBuffer::Create() {
    Device* d = ImmediateDraw::GetDevice();
    if (!d || vertexCount <= 0 || vertexStride <= 0) return false;
    vertexBuffer = d->CreateVertexBuffer(uint32_t(vertexCount) * uint32_t(vertexStride), 0);
    if (indexCount != 0)
        indexBuffer = d->CreateIndexBuffer(uint32_t(indexCount) * 2u, Format::Index16);
    return vertexBuffer && (indexCount == 0 || indexBuffer);
}

void* CGeomBuffer::LockVertices() {
    // Discard gives up the former contents, so the caller must write all the vertices it will
    // draw. A null result means there is no buffer or the lock failed.
    return vertexBuffer ? vertexBuffer->Lock(0, 0, LockFlag::Discard) : nullptr;
}
void* CGeomBuffer::LockVertices(unsigned byteCount) {
    return vertexBuffer ? vertexBuffer->Lock(0, byteCount, LockFlag::Discard) : nullptr;
}
void CGeomBuffer::UnlockVertices() {
    if (vertexBuffer) vertexBuffer->Unlock();
}
uint16_t* CGeomBuffer::LockIndices() {
    // Locked without Discard, so indices that are not rewritten keep their values.
    return indexBuffer ? static_cast<uint16_t*>(indexBuffer->Lock(0, 0, LockFlag::None)) : nullptr;
}
void CGeomBuffer::UnlockIndices() {
    if (indexBuffer) indexBuffer->Unlock();
}
// Drops the buffers but keeps the counts and stride, so Create can be called again.
void CGeomBuffer::Release() {
    vertexBuffer.reset();
    indexBuffer.reset();
}
