#pragma once
// The begin/vertex/end drawing layer: a primitive is opened with a kind, vertices are emitted with
// the current normal, colour and texture coordinate, and the primitive is drawn from memory when it
// is closed. Three matrix stacks (world, view, projection) and a small table of state codes map
// onto the device. Every draw call of the program reaches the device through the three wrappers here.
//
// Process-wide state with free functions, like the fixed-function immediate mode it imitates.

#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"
#include "render/vertex_types.h"

// State codes.
enum ImCode : int {
    IM_PROJECTION = 2,
    IM_WORLD = 3,
    IM_WORLD_ALT = 50,
    IM_VIEW = 4,
    IM_CLEAR_COLOUR = 4,
    IM_CLEAR_DEPTH = 8,
    IM_LINES = 5,
    IM_LINE_STRIP = 6,
    IM_LINE_STRIP_ALT = 56,
    IM_QUAD_STRIP = 7,
    IM_QUADS = 8,
    IM_TRIANGLES = 9,
    IM_POINTS = 10,
    IM_TRIANGLE_FAN = 11,
    IM_POLYGON = 52,
    IM_TRIANGLE_STRIP = 83,
    IM_CULL_CCW = 12,
    IM_CULL_CW = 13,
    IM_LIGHTING = 17,
    IM_LIGHT0 = 18,
    IM_LIGHT1 = 19,
    IM_LIGHT2 = 60,
    IM_LIGHT_DIRECTION = 20,
    IM_LIGHT_COLOUR = 23,
    IM_DEPTH_TEST = 24,
    IM_DEPTH_LEQUAL = 25,
    IM_DEPTH_ALWAYS = 26,
    IM_DEPTH_LESS = 57,
    IM_CULL_FACE = 32,
    IM_BLEND = 33,
    IM_SRC_ALPHA = 34,
    IM_INV_SRC_ALPHA = 35,
    IM_ONE = 84,
    IM_FOG = 36,
    IM_TEXTURE = 47,
    IM_ALPHA_TEST = 53,
};

namespace ImmediateDraw {

// Room in the vertex array for one primitive. A longer primitive is drawn in pieces (see End).
inline constexpr unsigned kMaxVertices = 320000;
inline constexpr int kStackDepth = 16;

// True from a successful begin-scene until the frame's drawing is done; while false, End and
// BindTexture do nothing. Owned by the frame code.
extern bool DrawingEnabled;
// While set, End hands the primitive to the hook (kind, count and Vertices()) instead of drawing.
extern void (*EndHook)();

// The device every draw goes through (null: nothing reaches a device).
void SetDevice(Device* device);
Device* GetDevice();

// From the device-created callback: lights, identity stacks at depth 0, world stack current.
void Init();
// Per-frame diagnostic resets; nothing reads what they clear.
void BeginFrame();
void ResetPick();
void ResetBoundsCapture();

// Matrices (every change pre-multiplies the current matrix: current := M x current).
void MatrixMode(int code);
void PushMatrix();
void PopMatrix();
void LoadIdentity();
void Translate(float x, float y, float z);
void TranslateV(const Vec3& v);
void Scale(float x, float y, float z);
void Rotate(float degrees, float ax, float ay, float az);
void MultMatrix(const Matrix& m);
void Frustum(double left, double right, double bottom, double top, double nearZ, double farZ);
Matrix* WorldTop();
Matrix* ViewTop();
Matrix* ProjectionTop();
Matrix* StackTop(int index); // 0 world, 1 view, 2 projection
int StackDepth(int index);
int CurrentStack(); // 0 world, 1 view, 2 projection
// world top x view top x projection top, in one function-local matrix.
const Matrix* ViewProjection();
Vec3 TransformPoint(const Vec3& p);
Vec3 TransformNormal(const Vec3& n, float factor);
void UploadTransforms();
void InvalidateTransforms();
// Window point to world space through the inverse model-view (the editors' picking).
void UnProject(float wx, float wy, float wz, const Matrix& modelView, const Matrix& projection,
               int vx, int vy, int vw, int vh, float* ox, float* oy, float* oz);

// Vertices and attributes.
void Begin(int kind);
void Vertex3(float x, float y, float z);
void Vertex3v(const Vec3& v);
void Vertex2(float x, float y);
void Vertex2v(const float* xy);
void Normal3(float x, float y, float z);
void TexCoord2(float u, float v);
void TexCoord2v(const float* uv);
void Colour3(float r, float g, float b);
void Colour3v(const float* rgb);
void Colour4(float r, float g, float b, float a);
void Colour4v(const float* rgba);
void ColourARGB(uint32_t argb);
uint32_t CurrentColour();
void SetDepth(float z);
void ResetDepth();
void End();

// The open primitive, for an end hook.
int Kind();
unsigned Count();
D3D_CTN_VERT* Vertices();

// States.
void Enable(int code);
void Disable(int code);
void CullFace(int code);
void DepthFunc(int code);
void DepthMask(bool on);
void BlendFunc(int source, int destination);
void Light(int light, int parameter, const float* values);
void BindTexture(int target, int slot);
void Clear(int bits);
void ClearColour(float r, float g, float b, float a);
void Viewport(int x, int y, int width, int height);
void GetViewport(int kind, int* out);

// Draw wrappers: every draw of the program goes through these.
void DrawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount);
void DrawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex,
                          unsigned vertexCount, unsigned startIndex, unsigned primitiveCount);
void DrawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertexData,
                     unsigned stride);
// Every draw the wrappers hand to a device is counted until the next reset (once per frame).
int DrawCalls();
void ResetDrawCalls();

// Back to the state after Init, with no device and drawing disabled (tests).
void ResetForTests();

} // namespace ImmediateDraw

// A managed vertex buffer with an optional 16-bit index buffer. Set the counts and stride, then Create.
class CGeomBuffer {
public:
    int vertexCount = 0;
    int primitiveCount = 0; // triangles
    int indexCount = 0;
    int vertexStride = 0;
    std::unique_ptr<VertexBuffer> vertexBuffer;
    std::unique_ptr<IndexBuffer> indexBuffer;

    CGeomBuffer() = default;
    ~CGeomBuffer();
    CGeomBuffer(const CGeomBuffer&) = delete;
    CGeomBuffer& operator=(const CGeomBuffer&) = delete;

    bool Create();
    void* LockVertices();
    void* LockVertices(unsigned byteCount);
    void UnlockVertices();
    uint16_t* LockIndices();
    void UnlockIndices();
    void Release();
};
