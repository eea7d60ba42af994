/*
 * Implements the Device interface on OpenGL 3.3 or later. State set on the base class is only
 * remembered; a draw turns it into GL calls through ApplyDrawState, which skips what its caches
 * show to be set already. With no effect program set, the draw uses a build of the built-in
 * program chosen by a FixedKey taken from the state. Small user-memory draws are held in
 * Impl::pending and merged, so an operation that depends on draw order calls FlushPendingDraws
 * first. Code that touches framebuffer bindings, masks or the scissor directly must clear
 * applied.valid, or the next draw trusts stale state.
 */
#include "platform/gfx/gl_device.h"
#include "platform/gfx/draw_stats.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <ctime>
#include <cstdio>
#include <cstring>

// Fixed attribute locations shared with the effect programs.
namespace attrib {
// These numbers must agree with the layout(location = ...) lines in the vertex shader text.
// SetAttributes disables locations 0 to 7 before each layout, so a ninth attribute would need that
// loop widened as well.
constexpr GLuint Position = 0, TexCoord = 1, Normal = 2, Tangent = 3, Binormal = 4, Colour = 5,
                 BlendWeight = 6, BlendIndices = 7;
}

namespace {

// The built-in program stands in for the fixed-function pipeline. The switches that shape its
// work (the vertex layout, lighting, the stage-0 operations and arguments, alpha test, fog) are
// not uniforms but constants given to each build of it (FixedKey), so a program does only what its
// state asks: the software renderer runs every branch of a general program for every pixel.
const char* kVertexSource = R"(
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 2) in vec3 a_Normal;
layout(location = 5) in vec4 a_Colour;

uniform mat4 u_World;
uniform mat4 u_View;
uniform mat4 u_Proj;
uniform vec2 u_TargetSize;          // viewport size in pixels
uniform vec2 u_ViewportOrigin;
uniform vec4 u_MatDiffuse;
uniform vec4 u_MatAmbient;
uniform vec4 u_MatEmissive;
uniform vec4 u_Ambient;
uniform int u_LightCount;
uniform vec3 u_LightDir[3];
uniform vec4 u_LightDiffuse[3];
uniform vec4 u_LightAmbient[3];

out vec4 v_Colour;
out vec2 v_TexCoord;
out float v_FogDepth;

void main()
{
    vec4 vertexColour = u_HasColour ? a_Colour : vec4(1.0);
    if (u_Pretransformed) {
        float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
        vec2 p = (a_Position.xy - u_ViewportOrigin) / u_TargetSize;
        gl_Position = vec4((p.x * 2.0 - 1.0) * w, (1.0 - p.y * 2.0) * w, a_Position.z * w, w);
        v_Colour = vertexColour;
        v_FogDepth = 0.0;
    } else {
        vec4 worldPos = u_World * vec4(a_Position.xyz, 1.0);
        vec4 viewPos = u_View * worldPos;
        gl_Position = u_Proj * viewPos;
        v_FogDepth = viewPos.z;
        if (u_Lighting) {
            vec4 diffuseMat = u_DiffuseFromVertex && u_HasColour ? vertexColour : u_MatDiffuse;
            vec3 n = u_HasNormal ? (u_World * vec4(a_Normal, 0.0)).xyz : vec3(0.0);
            if (u_NormalizeNormals && dot(n, n) > 0.0)
                n = normalize(n);
            vec3 diffuse = vec3(0.0);
            vec3 ambient = u_Ambient.rgb;
            for (int i = 0; i < u_LightCount; ++i) {
                diffuse += max(dot(n, -u_LightDir[i]), 0.0) * u_LightDiffuse[i].rgb;
                ambient += u_LightAmbient[i].rgb;
            }
            vec3 rgb = u_MatEmissive.rgb + u_MatAmbient.rgb * ambient + diffuseMat.rgb * diffuse;
            v_Colour = vec4(clamp(rgb, 0.0, 1.0), diffuseMat.a);
        } else {
            v_Colour = vertexColour;
        }
    }
    v_TexCoord = a_TexCoord;
    // The game's arithmetic assumes pixel centres on integer coordinates: shift by half a pixel.
    gl_Position.xy += vec2(1.0 / u_TargetSize.x, -1.0 / u_TargetSize.y) * gl_Position.w;
}
)";

// The u_ switches tested here but not declared as uniforms are constants from FixedHeader. An
// operation Combine does not list multiplies its arguments. The alpha test compares whole numbers:
// an alpha of 0.5 becomes floor(127.5 + 0.5) = 128, so "greater or equal" against a reference of
// 128 keeps the pixel. Fog weights the pixel's own colour by f: start 10, end 50 and depth 20 give
// 30 / 40 = 0.75. Equal start and end would divide by zero, so they count as no fog.
const char* kFragmentSource = R"(
in vec4 v_Colour;
in vec2 v_TexCoord;
in float v_FogDepth;
out vec4 o_Colour;

uniform sampler2D u_Texture0;
uniform vec4 u_TFactor;
uniform int u_AlphaRef;
uniform vec4 u_FogColour;
uniform float u_FogStart, u_FogEnd;

vec4 Arg(int arg, vec4 tex)
{
    if (arg == 2) return tex;
    if (arg == 3) return u_TFactor;
    return v_Colour;    // diffuse, and current at stage 0
}

vec4 Combine(int op, vec4 a1, vec4 a2, vec4 fallback)
{
    if (op == 1) return fallback;          // disabled: the diffuse passes through
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
    return a1 * a2;
}

bool Passes(int func, int a, int ref)
{
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

void main()
{
    vec2 uv = u_FlipT ? vec2(v_TexCoord.x, 1.0 - v_TexCoord.y) : v_TexCoord;
    vec4 tex = texture(u_Texture0, uv);
    vec3 rgb = Combine(u_ColourOp, Arg(u_ColourArg1, tex), Arg(u_ColourArg2, tex), v_Colour).rgb;
    float a = Combine(u_AlphaOp, Arg(u_AlphaArg1, tex), Arg(u_AlphaArg2, tex), v_Colour).a;
    if (u_AlphaTest && !Passes(u_AlphaFunc, int(floor(a * 255.0 + 0.5)), u_AlphaRef))
        discard;
    if (u_Fog) {
        float f = u_FogEnd != u_FogStart ? clamp((u_FogEnd - v_FogDepth) / (u_FogEnd - u_FogStart), 0.0, 1.0) : 1.0;
        rgb = mix(u_FogColour.rgb, rgb, f);
    }
    o_Colour = vec4(rgb, a);
}
)";

// Returns 0 on failure, with the info log in *log when the caller wants it; a log longer than the
// buffer is cut. The caller owns the returned shader.
GLuint Compile(GLenum kind, const std::string& header, const char* source, std::string* log) {
    GLuint s = glCreateShader(kind);
    // GL joins the two strings into one source, so the header's #version line comes first, as GLSL
    // requires, and its #defines are in force for the whole body.
    const char* parts[2] = {header.c_str(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        if (log) *log = std::string(buf, size_t(n));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The switches one build of the built-in program is made for, in the order of kFixedSwitches.
struct FixedKey {
    // Slots are addressed by bare number elsewhere (v[1] lit, v[15] fog, and so on), so reordering
    // the table means changing FixedProgramFor, ApplyState and GlDevice::Create too. Value
    // initialisation matters: slots left unset compare equal as 0.
    std::array<int, 16> v{};
    bool operator==(const FixedKey&) const = default;
};

// `boolean` decides how the value is written into the shader. GLSL does not convert int to bool,
// so a switch used as a condition must be spelled true or false, while operations and arguments
// stay numbers.
struct FixedSwitch {
    const char* name;
    bool boolean;
};
constexpr FixedSwitch kFixedSwitches[16] = {
    {"u_Pretransformed", true}, // positions are screen pixels with 1/w (rhw)
    {"u_Lighting", true},
    {"u_HasNormal", true},
    {"u_HasColour", true},
    {"u_DiffuseFromVertex", true},
    {"u_NormalizeNormals", true},
    {"u_FlipT", true}, // stage 0 holds a render target (rows bottom first)
    {"u_ColourOp", false},
    {"u_ColourArg1", false},
    {"u_ColourArg2", false},
    {"u_AlphaOp", false},
    {"u_AlphaArg1", false},
    {"u_AlphaArg2", false},
    {"u_AlphaTest", true},
    {"u_AlphaFunc", false},
    {"u_Fog", true},
};

// Writes one #define per switch, for instance "#define u_Fog true" for a non-zero slot 15 and
// "#define u_ColourOp 4" when slot 7 holds 4. Both shader stages get the same header, so they
// agree on the switches.
std::string FixedHeader(const FixedKey& key) {
    std::string h = "#version 330 core\n";
    for (size_t i = 0; i < key.v.size(); ++i) {
        h += "#define ";
        h += kFixedSwitches[i].name;
        h += ' ';
        h += kFixedSwitches[i].boolean ? (key.v[i] ? "true" : "false") : std::to_string(key.v[i]);
        h += '\n';
    }
    return h;
}

// The built-in program's uniform values, by location, so unchanged ones are not sent again.
struct UniformCache {
    // GL keeps uniform values inside the program object, so each FixedProgram has its own cache.
    // The setters act on the program in use: glUseProgram must come first, or the cache records a
    // value that went to another program.
    std::vector<std::array<float, 16>> values;
    std::vector<uint8_t> known;
    // True means nothing needs sending. Otherwise the new value is stored at once and the caller
    // must send it, or cache and program drift apart. A location of -1, which GL gives for a
    // uniform the build does not use, counts as unchanged.
    bool Same(GLint loc, const float* v, int n) {
        if (loc < 0) return true;
        if (size_t(loc) >= values.size()) {
            values.resize(size_t(loc) + 1);
            known.resize(size_t(loc) + 1, 0);
        }
        auto& slot = values[size_t(loc)];
        // The comparison is by bytes, not by float equality: a NaN that stays the same is not sent
        // again, while 0.0 and -0.0 count as different and cost one extra call.
        if (known[size_t(loc)] && std::memcmp(slot.data(), v, sizeof(float) * size_t(n)) == 0)
            return true;
        std::memcpy(slot.data(), v, sizeof(float) * size_t(n));
        known[size_t(loc)] = 1;
        return false;
    }
    void Int(GLint loc, int v) {
        // The integer's bits are carried in a float only so that it fits the common slot. Same
        // compares and copies bytes, so no numeric conversion takes place.
        const float f = BitsFloat(uint32_t(v));
        if (!Same(loc, &f, 1)) glUniform1i(loc, v);
    }
    void Float(GLint loc, float v) {
        if (!Same(loc, &v, 1)) glUniform1f(loc, v);
    }
    void Vec2(GLint loc, float x, float y) {
        const float v[2] = {x, y};
        if (!Same(loc, v, 2)) glUniform2f(loc, x, y);
    }
    void Vec3(GLint loc, const float* v) {
        if (!Same(loc, v, 3)) glUniform3fv(loc, 1, v);
    }
    void Vec4(GLint loc, const float* v) {
        if (!Same(loc, v, 4)) glUniform4fv(loc, 1, v);
    }
    void Mat(GLint loc, const float* v) {
        if (!Same(loc, v, 16)) glUniformMatrix4fv(loc, 1, GL_FALSE, v);
    }
};

// One build of the built-in program, its uniforms' locations and the values they hold.
struct FixedProgram {
    FixedKey key;
    GLuint id = 0;
    struct {
        GLint world, view, proj, targetSize, viewportOrigin, matDiffuse, matAmbient, matEmissive,
            ambient, lightCount, lightDir, lightDiffuse, lightAmbient, texture0, tfactor, alphaRef,
            fogColour, fogStart, fogEnd;
    } u{};
    // Starts empty, so the first value for a location is sent whatever it is, even zero.
    UniformCache uniforms;
    // Needs the GL context to be current. GlDevice's destructor clears the list of builds itself
    // for that reason, before it deletes its other GL names.
    ~FixedProgram() {
        if (id) glDeleteProgram(id);
    }
};

// Compiles both stages with the key's header, links them and looks up the uniforms. Null means
// failure, with the reason in *log. The fragment stage is not tried once the vertex stage has
// failed, so the log keeps the first error.
std::unique_ptr<FixedProgram> BuildFixedProgram(const FixedKey& key, std::string* log) {
    const std::string header = FixedHeader(key);
    GLuint vs = Compile(GL_VERTEX_SHADER, header, kVertexSource, log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, header, kFragmentSource, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    auto p = std::make_unique<FixedProgram>();
    p->key = key;
    p->id = glCreateProgram();
    glAttachShader(p->id, vs);
    glAttachShader(p->id, fs);
    glLinkProgram(p->id);
    // A shader attached to a program is only marked for deletion here; GL frees it together with
    // the program. From this point the program id is all there is to clean up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p->id, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (log) *log = "does not link";
        // The unique_ptr goes out of scope here and ~FixedProgram deletes the unlinked program.
        return nullptr;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(p->id, n); };
    // The list is positional: its order must match the members of the unnamed struct in
    // FixedProgram. Swapping two entries would compile and quietly send values to the wrong
    // uniforms. Uniforms that a build's constants make unreachable can come back as -1, which
    // UniformCache ignores.
    p->u = {
        loc("u_World"),          loc("u_View"),       loc("u_Proj"),       loc("u_TargetSize"),
        loc("u_ViewportOrigin"), loc("u_MatDiffuse"), loc("u_MatAmbient"), loc("u_MatEmissive"),
        loc("u_Ambient"),        loc("u_LightCount"), loc("u_LightDir"),   loc("u_LightDiffuse"),
        loc("u_LightAmbient"),   loc("u_Texture0"),   loc("u_TFactor"),    loc("u_AlphaRef"),
        loc("u_FogColour"),      loc("u_FogStart"),   loc("u_FogEnd")};
    return p;
}

// Splits a packed 0xAARRGGBB colour into floats from 0 to 1. For example 0x80FF0000 gives red 1,
// green 0, blue 0 and alpha 128 / 255, about 0.502.
ColorValue Unpack(uint32_t argb) {
    return {float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f,
            float(argb & 255) / 255.0f, float(argb >> 24) / 255.0f};
}

// The return after the switch serves a value outside the enumeration, which is drawn as triangles.
GLenum GlPrimitive(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::PointList: return GL_POINTS;
        case PrimitiveType::LineList: return GL_LINES;
        case PrimitiveType::LineStrip: return GL_LINE_STRIP;
        case PrimitiveType::TriangleList: return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// The state holds plain numbers, so a value outside Cmp is possible; it falls out of the switch
// and compares as "always". Used for the depth test; the alpha test has its own comparison in the
// fragment shader.
GLenum GlCompare(uint32_t c) {
    switch (Cmp(c)) {
        case Cmp::Never: return GL_NEVER;
        case Cmp::Less: return GL_LESS;
        case Cmp::Equal: return GL_EQUAL;
        case Cmp::LessEqual: return GL_LEQUAL;
        case Cmp::Greater: return GL_GREATER;
        case Cmp::NotEqual: return GL_NOTEQUAL;
        case Cmp::GreaterEqual: return GL_GEQUAL;
        case Cmp::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// A number that matches no listed factor blends as GL_ONE. Source and destination factors share
// this table.
GLenum GlBlend(uint32_t b) {
    switch (Blend(b)) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcColor: return GL_SRC_COLOR;
        case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha: return GL_DST_ALPHA;
        case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor: return GL_DST_COLOR;
        case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum GlBlendOp(uint32_t op) {
    switch (BlendOp(op)) {
        case BlendOp::Add: return GL_FUNC_ADD;
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// An unlisted addressing number repeats the texture, the same as Wrap.
GLint GlAddress(uint32_t a) {
    switch (TexAddress(a)) {
        case TexAddress::Wrap: return GL_REPEAT;
        case TexAddress::Mirror: return GL_MIRRORED_REPEAT;
        case TexAddress::Clamp: return GL_CLAMP_TO_EDGE;
        case TexAddress::Border: return GL_CLAMP_TO_BORDER;
    }
    return GL_REPEAT;
}

// ---- resources ------------------------------------------------------------------------------

class GlTexture final : public Texture {
public:
    // Allocates storage for the levels without filling it and, for a render target, adds a
    // depth-stencil buffer and a framebuffer of the same size. It leaves its own texture and
    // framebuffer bound, so CreateTexture saves the bindings before and puts them back afterwards.
    GlTexture(Device* d, int w, int h, int levels, TextureUsage usage, Format format)
        : Texture(d, w, h, levels, format, usage) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL treats a texture as incomplete when a mipmapping filter is used and levels up to the
        // maximum are absent. A 256 x 256 texture made with one level would otherwise be expected
        // to have nine, so the maximum is set to the last level that exists.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        for (int l = 0; l < levels; ++l) {
            if (format == Format::R32F)
                glTexImage2D(GL_TEXTURE_2D, l, GL_R32F, LevelWidth(l), LevelHeight(l), 0, GL_RED,
                             GL_FLOAT, nullptr);
            else
                glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, LevelWidth(l), LevelHeight(l), 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, nullptr);
        }
        if (format == Format::X8R8G8B8)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A,
                            GL_ONE); // the fourth byte is not alpha
        if (usage == TextureUsage::RenderTarget) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depth);
            // A constructor cannot return failure, so the result is kept in `complete` and
            // CreateTexture turns it into a null return.
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // One entry per level, but no bytes yet: a level's copy is allocated when it is first
        // locked, so textures that are never locked cost no CPU memory.
        shadow.resize(size_t(levels));
    }
    ~GlTexture() override {
        // With no device the GL names are left alone, since there is no device left to own them.
        if (GetDevice()) {
            glDeleteTextures(1, &tex);
            if (fbo) glDeleteFramebuffers(1, &fbo);
            if (depth) glDeleteRenderbuffers(1, &depth);
        }
    }
    // Hands out the CPU copy of one level; nothing reaches GL until UnlockRect. The first lock of
    // a level shows zeros, and later locks show what was last written through a lock. One level
    // can be locked at a time, and render targets are refused because their pixels exist only on
    // the GL side.
    bool LockRect(int level, LockedRect& out, uint32_t) override {
        // Waiting draws may sample this texture. They must be issued before the new texels are
        // uploaded, or they would show contents set after they were requested.
        if (auto* d = static_cast<GlDevice*>(GetDevice())) d->FlushPendingDraws();
        if (!GetDevice() || level < 0 || level >= levels_ || usage_ == TextureUsage::RenderTarget ||
            locked >= 0)
            return false;
        auto& s = shadow[size_t(level)];
        // Four bytes per texel holds for both storage kinds: one 32-bit float for R32F, four bytes
        // of blue, green, red and alpha otherwise. A level 256 texels wide therefore has a pitch
        // of 1024 bytes.
        s.resize(size_t(LevelWidth(level)) * LevelHeight(level) * 4);
        locked = level;
        out.pitch = LevelWidth(level) * 4;
        out.bits = s.data();
        return true;
    }
    void UnlockRect(int level) override {
        // Unlocking a level that is not the locked one does nothing, so an unmatched call uploads
        // nothing and leaves the real lock open.
        if (level != locked || !GetDevice()) return;
        locked = -1;
        // The upload goes through the active unit's binding, which BindTextures remembers in
        // boundTextures. Restoring the old texture afterwards keeps that record true; without it a
        // later draw could skip a bind it needs.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The whole level is sent, however small the change was, because no dirty rectangle is
        // recorded.
        const auto& s = shadow[size_t(level)];
        if (format_ == Format::R32F)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, LevelWidth(level), LevelHeight(level),
                            GL_RED, GL_FLOAT, s.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, LevelWidth(level), LevelHeight(level),
                            GL_BGRA, GL_UNSIGNED_BYTE, s.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    // fbo and depth stay 0 for textures that are not render targets, and the destructor uses that
    // to decide what to delete.
    GLuint tex = 0, fbo = 0, depth = 0;
    bool complete = true;
    // The level now locked, or -1 when none is.
    int locked = -1;
    std::vector<std::vector<uint8_t>> shadow; // the CPU copy a lock hands out
};

// GL buffer with a full copy of its bytes in CPU memory. Lock exposes the copy and notes the
// range; Unlock sends just that range. It has no destructor that frees the GL name: its owner
// calls Delete, because only the owner knows whether the device still exists.
class GlBuffer {
public:
    GlBuffer(GLenum target, uint32_t size) : target_(target), shadow_(size) {
        glGenBuffers(1, &name);
        glBindBuffer(target_, name);
        glBufferData(target_, GLsizeiptr(size), nullptr, GL_STATIC_DRAW);
    }
    void Delete() { glDeleteBuffers(1, &name); }
    void* Lock(uint32_t offset, uint32_t size) {
        // Written as a subtraction so that offset + size cannot wrap around in 32 bits. In a
        // buffer of 256 bytes, offset 200 with size 100 fails because 100 is more than the 56
        // bytes left.
        if (offset > shadow_.size() || (size != 0 && size > shadow_.size() - offset))
            return nullptr;
        lockFrom_ = offset;
        // A size of 0 means "to the end": offset 100 in a buffer of 256 bytes marks bytes 100 to
        // 256 for upload.
        lockTo_ = size ? offset + size : uint32_t(shadow_.size());
        return shadow_.data() + offset;
    }
    void Unlock() {
        // An empty range means there was no successful Lock since the last Unlock, or nothing in
        // it to send. The range is reset after an upload, so a repeated Unlock costs nothing.
        if (lockTo_ <= lockFrom_) return;
        glBindBuffer(target_, name);
        glBufferSubData(target_, GLintptr(lockFrom_), GLsizeiptr(lockTo_ - lockFrom_),
                        shadow_.data() + lockFrom_);
        lockFrom_ = lockTo_ = 0;
    }
    GLuint name = 0;

private:
    GLenum target_;
    std::vector<uint8_t> shadow_;
    uint32_t lockFrom_ = 0, lockTo_ = 0;
};

// Vertex and index buffers keep their bytes alike; they differ only in their base, what that base
// keeps beside the size, and the binding point.
template <class Base, class Extra, GLenum Target>
class GlBufferResource final : public Base {
public:
    GlBufferResource(Device* d, uint32_t size, Extra extra)
        : Base(d, size, extra), buf(Target, size) {}
    ~GlBufferResource() override {
        if (this->GetDevice()) buf.Delete();
    }
    // The flags are ignored. Unlike GlTexture::LockRect this needs no flush: the waiting draws own
    // copies of their vertices and never read from a buffer object. Null is returned once the
    // device is gone.
    void* Lock(uint32_t offset, uint32_t size, uint32_t) override {
        return this->GetDevice() ? buf.Lock(offset, size) : nullptr;
    }
    void Unlock() override {
        if (this->GetDevice()) buf.Unlock();
    }
    GlBuffer buf;
};

using GlVertexBuffer = GlBufferResource<VertexBuffer, uint32_t, GL_ARRAY_BUFFER>;
using GlIndexBuffer = GlBufferResource<IndexBuffer, Format, GL_ELEMENT_ARRAY_BUFFER>;

class GlDeclaration final : public VertexDeclaration {
public:
    GlDeclaration(Device* d, std::vector<VertexElement> e) : VertexDeclaration(d, std::move(e)) {}
};

} // namespace

// ---- the device -----------------------------------------------------------------------------

struct GlDevice::Impl {
    DrawStats* stats = nullptr; // the device's counters
    // The built-in program's builds, the first made with the device; `current` was used last.
    std::vector<std::unique_ptr<FixedProgram>> programs;
    // Points into `programs`. The elements are unique_ptrs, so the pointer stays good when the
    // vector grows.
    FixedProgram* current = nullptr;
    GLuint vao = 0;
    GLuint streamVbo = 0, streamIbo = 0;
    // The vertex ring: user-memory vertices go in at `streamHead`; a full ring is orphaned (the
    // driver hands out fresh storage while the GPU still reads the old) and refilled from 0.
    size_t streamCapacity = 0, streamHead = 0;
    // User-memory list draws waiting to be merged with the next one of the same state.
    struct Pending {
        // While active, `bytes` holds whole vertices of `stride` bytes and `state` is a copy of
        // the device state at the first draw of the batch. That copy still holds pointers to
        // textures, the render target and the declaration, so what they refer to must not change
        // before the flush.
        bool active = false;
        PrimitiveType type = PrimitiveType::TriangleList;
        uint32_t stride = 0;
        uint32_t vertices = 0;
        std::vector<uint8_t> bytes;
        DeviceState state;
    } pending;

    // Copies vertex bytes into the ring; the byte offset where they start.
    size_t Stream(const void* data, size_t bytes) {
        // Starts are rounded up to 64 bytes: 100 bytes written at 0 move the head to (0 + 100 +
        // 63) / 64 * 64 = 128. GL_ARRAY_BUFFER is left bound to the ring, which SetAttributes
        // relies on right afterwards.
        constexpr size_t kRingBytes = size_t(4) << 20, kAlign = 64;
        stats->streamedBytes += bytes;
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        // Covers the first use, when the capacity is 0, and a draw larger than the ring. A 5 MiB
        // draw makes the ring 10 MiB, so a similar one that follows fits without growing it again.
        if (streamCapacity < std::max(kRingBytes, bytes)) {
            streamCapacity = std::max(kRingBytes, bytes * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity), nullptr, GL_STREAM_DRAW);
            streamHead = 0;
        } else if (streamHead + bytes > streamCapacity) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity), nullptr, GL_STREAM_DRAW);
            streamHead = 0;
        }
        const size_t at = streamHead;
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes), data);
        streamHead = (at + bytes + kAlign - 1) / kAlign * kAlign;
        return at;
    }
    GLuint backFbo = 0, backColour = 0, backDepth = 0;
    // With multisampling the back buffer cannot be read or scaled directly: it is resolved into
    // this single-sample copy first.
    GLuint resolveFbo = 0, resolveColour = 0;
    int samples = 0; // 0: single-sample back buffer
    GLuint white = 0;
    GLuint samplers[kMaxTextureStages] = {};
    // What the samplers and units were last given, so unchanged stages cost no GL calls.
    std::array<std::array<uint32_t, size_t(SamplerState::Count)>, kMaxTextureStages>
        appliedSamplers{};
    std::array<bool, kMaxTextureStages> samplerApplied{};
    std::array<GLuint, kMaxTextureStages> boundTextures{};
    // The fixed GL state last set from the device state; invalid after anything else touched it.
    struct Applied {
        bool valid = false;
        std::array<uint32_t, size_t(RenderState::Count)> rs{};
        Viewport viewport;
        Rect scissor;
        GLuint fbo = 0;
        int targetH = 0;
    } applied;
    bool clipControl = false;
    int drawableW = 0, drawableH = 0;
    std::function<void()> swap;

    // Makes or remakes the storage of the back buffer at the given size and the current `samples`.
    // Names are created once and reused, but new storage has undefined contents, so the frame
    // drawn so far is lost. It leaves a framebuffer bound that may not be the state's target;
    // callers rebind and clear applied.valid.
    bool MakeBackBuffer(int w, int h) {
        if (!backFbo) glGenFramebuffers(1, &backFbo);
        if (!backColour) glGenRenderbuffers(1, &backColour);
        if (!backDepth) glGenRenderbuffers(1, &backDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, backColour);
        // A sample count of 0 asks for ordinary single-sample storage, so one call serves both
        // cases.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, backDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  backColour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  backDepth);
        // Checked before the resolve copy is touched. Colour and depth use the same sample count,
        // as GL requires of a complete framebuffer.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        if (samples == 0) {
            ReleaseResolve();
            return true;
        }
        // The resolve copy has colour only, because just the colour is presented, copied or read
        // back.
        if (!resolveFbo) glGenFramebuffers(1, &resolveFbo);
        if (!resolveColour) glGenRenderbuffers(1, &resolveColour);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColour);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
        return complete;
    }

    void ReleaseResolve() {
        if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (resolveColour) glDeleteRenderbuffers(1, &resolveColour);
        resolveFbo = resolveColour = 0;
    }

    // The framebuffer that holds the finished frame as single samples (the back buffer itself
    // unless it is multisampled, then its resolved copy). Leaves it bound for reading.
    GLuint ResolvedBack(int w, int h) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo);
        if (samples == 0 || !resolveFbo) return backFbo;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Source and destination rectangles are equal because GL does not allow scaling while it
        // resolves samples. Any scaling, as in Present, happens in a second blit from the resolved
        // copy. The scissor is off because it would clip the blit.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
        applied.valid = false;
        return resolveFbo;
    }
};

GlDevice::GlDevice(int w, int h) : Device(w, h), impl_(std::make_unique<Impl>()) {
    impl_->stats = &DeviceDrawStats();
}

DrawStats& DeviceDrawStats() {
    static DrawStats stats;
    return stats;
}

// Needs a current GL context. On failure it returns null with the reason in *error; what was
// already made is released by the destructor, since GL ignores the name 0 for objects not yet
// created.
std::unique_ptr<GlDevice> GlDevice::Create(int w, int h, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<GlDevice> {
        if (error) *error = why;
        return nullptr;
    };
    if (w <= 0 || h <= 0) return fail("empty back buffer");
    // epoxy reports the version as major times ten plus minor, so 3.3 is 33. OpenGL ES is refused
    // even when its number would pass.
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0)
        return fail("OpenGL 3.3 is not available");
    std::unique_ptr<GlDevice> d(new GlDevice(w, h));
    Impl& m = *d->impl_;

    std::string log;
    FixedKey plain;
    plain.v[7] = plain.v[10] = 4; // stage 0 modulates texture and diffuse
    // One build is made up front so that a driver unable to compile the built-in program fails
    // here instead of at the first draw. It also stays first in the list, where FixedProgramFor
    // falls back to it.
    auto program = BuildFixedProgram(plain, &log);
    if (!program) return fail("built-in program: " + log);
    m.programs.push_back(std::move(program));

    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.streamVbo);
    glGenBuffers(1, &m.streamIbo);
    glGenSamplers(kMaxTextureStages, m.samplers);
    // Marks the units' contents as unknown: the value stands for no texture, so the first draw
    // binds each unit for real.
    m.boundTextures.fill(~GLuint(0));

    // Unbound stages sample opaque white.
    glGenTextures(1, &m.white);
    glBindTexture(GL_TEXTURE_2D, m.white);
    const uint32_t whiteTexel = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &whiteTexel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    // By default GL expects clip-space depth from -1 to 1. Depth from 0 to 1 would then land in
    // the upper half of the depth buffer, with 0 mapped to 0.5. Clip control changes the range to
    // match; where it is not offered, HasClipControl tells the caller so.
    if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) {
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        m.clipControl = true;
    }
    if (!m.MakeBackBuffer(w, h)) return fail("back buffer cannot be made");
    // Fixed for the life of the device: ApplyState maps its cull modes on the assumption that
    // counter-clockwise triangles are front faces.
    glFrontFace(GL_CCW);

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    d->caps_.pixelShaderMajor = 3;
    d->caps_.vertexShaderMajor = 3;
    d->caps_.maxTextureWidth = d->caps_.maxTextureHeight = maxSize;
    d->caps_.maxActiveLights = kFixedFunctionLights;
    d->caps_.maxTextureStages = kMaxTextureStages;
    d->caps_.maxPrimitiveCount = 1 << 24;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    d->caps_.description = renderer ? renderer : "OpenGL";
    return d;
}

GlDevice::~GlDevice() {
    impl_->pending.active = false; // nothing is drawn on the way out
    // Must come before the GL objects go: resources may outlive the device, and their destructors
    // and locks test GetDevice() before they use GL.
    DetachAllResources();
    Impl& m = *impl_;
    m.programs.clear();
    m.current = nullptr;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.streamVbo);
    glDeleteBuffers(1, &m.streamIbo);
    glDeleteFramebuffers(1, &m.backFbo);
    glDeleteRenderbuffers(1, &m.backColour);
    glDeleteRenderbuffers(1, &m.backDepth);
    m.ReleaseResolve();
    glDeleteTextures(1, &m.white);
    glDeleteSamplers(kMaxTextureStages, m.samplers);
}

bool GlDevice::HasClipControl() const { return impl_->clipControl; }

void GlDevice::SetPresentTarget(int w, int h, std::function<void()> swap) {
    impl_->drawableW = w;
    impl_->drawableH = h;
    impl_->swap = std::move(swap);
}

namespace {

// The framebuffer that draws go to: the texture's own when a GL texture is set, the back buffer
// for null. It is never framebuffer 0 for a null target; the window is touched only in Present.
GLuint TargetFbo(const GlDevice::Impl& m, Texture* target) {
    if (auto* t = dynamic_cast<GlTexture*>(target)) return t->fbo;
    return m.backFbo;
}

} // namespace

bool GlDevice::BeginScene() {
    FlushPendingDraws();
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, state_.renderTarget));
    return true;
}

void GlDevice::EndScene() {
    FlushPendingDraws();
    // Closes the last timed step of the frame, so work done after the scene is not charged to it.
    if (DeviceDrawStats().timeSteps) Marker(nullptr);
}

// Ends the step being timed and starts the one called `name`; null just ends it. It does nothing
// unless step timing is on, since waiting for the GPU at each marker is costly.
void GlDevice::Marker(const char* name) {
    DrawStats& s = DeviceDrawStats();
    if (!s.timeSteps) return;
    // Held-back draws belong to the step that asked for them, so they are issued before the clock
    // and the draw counter are read. glFinish then waits until the work is done, or it would be
    // charged to a later step.
    FlushPendingDraws();
    glFinish();
    // The thread's processor time: with the software renderer drawing on this thread
    // (LP_NUM_THREADS=0) it is the frame's own work, whatever else the machine does.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Milliseconds: 2 seconds and 500,000,000 nanoseconds give 2000 + 500 = 2500.
    const double now = double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    // With no step open there is no start time to subtract, so the first marker only sets the
    // starting point.
    if (s.step) {
        DrawStats::Step& step = s.steps[s.step];
        step.ms += now - s.stepStartMs;
        step.draws += s.draws - s.stepStartDraws;
    }
    s.step = name;
    s.stepStartMs = now;
    s.stepStartDraws = s.draws;
}

// Clears the chosen buffers of the current target, limited to the viewport and, if any are given,
// to the rectangles. Earlier draws still waiting are issued first, or they would appear on top of
// the cleared area.
void GlDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil,
                     std::span<const Rect> rects) {
    if (pixelsOff_) return;
    FlushPendingDraws();
    GLbitfield bits = 0;
    if (flags & ClearFlag::Target) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & ClearFlag::ZBuffer) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & ClearFlag::Stencil) bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits) return;
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, state_.renderTarget));
    const int targetH = state_.renderTarget ? state_.renderTarget->Height() : backBufferHeight_;
    // Our clear ignores write masks and the scissor; GL's obeys them, so open both around it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const ColorValue c = Unpack(argb);
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glClearStencil(GLint(stencil));
    // glClear covers the whole framebuffer unless the scissor limits it, so the scissor is what
    // confines each clear.
    glEnable(GL_SCISSOR_TEST);
    const Viewport& vp = state_.viewport;
    auto clearRect = [&](int l, int t, int r, int b) {
        l = std::max(l, vp.x);
        t = std::max(t, vp.y);
        r = std::min(r, vp.x + vp.width);
        b = std::min(b, vp.y + vp.height);
        // Nothing is left after clipping to the viewport. The test also keeps negative sizes away
        // from glScissor, which rejects them.
        if (r <= l || b <= t) return;
        // Rectangles count rows from the top, GL from the bottom. On a target 600 high, top 10 and
        // bottom 50 become y = 600 - 50 = 550 with height 40.
        glScissor(l, targetH - b, r - l, b - t);
        glClear(bits);
    };
    if (rects.empty()) clearRect(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height);
    for (const Rect& r : rects) clearRect(r.left, r.top, r.right, r.bottom);
    glDisable(GL_SCISSOR_TEST);
    impl_->applied.valid = false; // masks and scissor are set again from the state at the next draw
}

// Puts the finished frame into the window and swaps. Without a swap function there is no window to
// show it in, so the commands are only sent off.
void GlDevice::Present() {
    if (pixelsOff_) return;
    FlushPendingDraws();
    Impl& m = *impl_;
    if (!m.swap) {
        glFlush();
        return;
    }
    m.ResolvedBack(backBufferWidth_, backBufferHeight_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A drawable size that is not positive counts as unknown, and the frame is shown at its own
    // size.
    const int dw = m.drawableW > 0 ? m.drawableW : backBufferWidth_;
    const int dh = m.drawableH > 0 ? m.drawableH : backBufferHeight_;
    const bool sameSize = dw == backBufferWidth_ && dh == backBufferHeight_;
    glBlitFramebuffer(0, 0, backBufferWidth_, backBufferHeight_, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    m.swap();
    // The window's framebuffer was bound for the blit. Later draws must go to the state's target
    // again, and the scissor and colour mask changed above no longer match what `applied`
    // recorded.
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(m, state_.renderTarget));
    m.applied.valid = false;
}

namespace {

struct Layout {
    const std::vector<VertexElement>* elements = nullptr; // the declaration's, or the FVF's own
    bool pretransformed = false;
    bool hasNormal = false;
    bool hasColour = false;
};

// The elements of a flexible vertex format, made once per format and kept for the run (a deque:
// adding a format moves none of those made before).
const std::vector<VertexElement>& FvfElements(uint32_t fvf) {
    static std::deque<std::pair<uint32_t, std::vector<VertexElement>>> made;
    for (const auto& [key, elements] : made)
        if (key == fvf) return elements;
    made.emplace_back(fvf, ElementsFromFvf(fvf));
    return made.back().second;
}

// A vertex declaration wins over the flexible vertex format, and only the latter can mark
// positions as already in pixels. The layout points at the elements without copying them, so it is
// valid as long as the declaration lives.
Layout CurrentLayout(const DeviceState& s) {
    Layout l;
    l.elements = s.declaration ? &s.declaration->Elements() : &FvfElements(s.fvf);
    l.pretransformed = !s.declaration && (s.fvf & Fvf::XYZRHW);
    for (const auto& e : *l.elements) {
        if (e.usage == DeclUsage::Normal && e.usageIndex == 0) l.hasNormal = true;
        if (e.usage == DeclUsage::Color && e.usageIndex == 0) l.hasColour = true;
    }
    return l;
}

// Gives the attribute location for an element, or -1 for one the programs have no input for, such
// as a second set of texture coordinates or a second colour. SetAttributes skips those.
int Location(const VertexElement& e) {
    switch (e.usage) {
        case DeclUsage::Position: return e.usageIndex == 0 ? int(attrib::Position) : -1;
        case DeclUsage::TexCoord: return e.usageIndex == 0 ? int(attrib::TexCoord) : -1;
        case DeclUsage::Normal: return e.usageIndex == 0 ? int(attrib::Normal) : -1;
        case DeclUsage::Tangent: return int(attrib::Tangent);
        case DeclUsage::Binormal: return int(attrib::Binormal);
        case DeclUsage::Color: return e.usageIndex == 0 ? int(attrib::Colour) : -1;
        case DeclUsage::BlendWeight: return int(attrib::BlendWeight);
        case DeclUsage::BlendIndices: return int(attrib::BlendIndices);
        default: return -1;
    }
}

// Points the attributes at the bound GL_ARRAY_BUFFER, starting at byte `base`.
void SetAttributes(const Layout& l, uint32_t stride, size_t base) {
    // All draws share one vertex array object, so attributes from the previous layout would stay
    // enabled and read from the wrong place. Disabled ones take the constants below: white for a
    // missing colour, a zero vector for a missing normal.
    for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
    glVertexAttrib4f(attrib::Position, 0, 0, 0, 1);
    glVertexAttrib4f(attrib::TexCoord, 0, 0, 0, 1);
    glVertexAttrib4f(attrib::Normal, 0, 0, 0, 0);
    glVertexAttrib4f(attrib::Colour, 1, 1, 1, 1);
    for (const auto& e : *l.elements) {
        // Only stream 0 is supported; elements of other streams are treated as absent and get the
        // constant values.
        if (e.stream != 0) continue;
        const int loc = Location(e);
        if (loc < 0) continue;
        const void* at = reinterpret_cast<const void*>(base + e.offset);
        const GLuint u = GLuint(loc);
        glEnableVertexAttribArray(u);
        switch (e.type) {
            case DeclType::Float1:
                glVertexAttribPointer(u, 1, GL_FLOAT, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::Float2:
                glVertexAttribPointer(u, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::Float3:
                glVertexAttribPointer(u, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::Float4:
                glVertexAttribPointer(u, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::Color:
                // The GL_BGRA size tells GL that the bytes lie in memory as blue, green, red,
                // alpha, which is how a packed 0xAARRGGBB value is stored on a little-endian
                // machine. Normalising turns 255 into 1.0.
                glVertexAttribPointer(u, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at);
                break;
            case DeclType::UByte4:
                // Not normalised, so a byte of 3 arrives in the shader as 3.0, which suits
                // indices. UByte4N below divides by 255 instead.
                glVertexAttribPointer(u, 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::UByte4N:
                glVertexAttribPointer(u, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at);
                break;
            case DeclType::Short2:
                glVertexAttribPointer(u, 2, GL_SHORT, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::Short4:
                glVertexAttribPointer(u, 4, GL_SHORT, GL_FALSE, GLsizei(stride), at);
                break;
            case DeclType::Unused: glDisableVertexAttribArray(u); break;
        }
    }
}

} // namespace

// The build of the built-in program for this state: the one used last when it fits, else one made
// before, else a new one (the first build when a new one cannot be made).
static FixedProgram& FixedProgramFor(GlDevice::Impl& m, const DeviceState& s, const Layout& layout,
                                     bool flipT) {
    auto rs = [&](RenderState r) { return s.renderStates[size_t(r)]; };
    auto stage = [&](TextureStageState t) { return int(s.stageStates[0][size_t(t)]); };
    // Only what the program reads is told apart: an argument counts as texture (2), factor (3) or
    // diffuse (0), and arguments an operation does not read are left out.
    auto arg = [](int a) { return a == 2 || a == 3 ? a : 0; };
    // Writes two neighbouring key slots. For operation 2, which returns its first argument, the
    // second is forced to 0, so states that differ just in that unread argument share a build.
    // Operation 1 reads neither argument.
    auto args = [&](int op, int a1, int a2, int* out) {
        out[0] = op == 1 || op == 3 ? 0 : arg(a1);
        out[1] = op == 1 || op == 2 ? 0 : arg(a2);
    };
    FixedKey k;
    const bool pretransformed = layout.pretransformed;
    // Pixel-space vertices skip lighting, whatever the state says. The switches that matter only
    // to lighting are tied to `lit`, so unlit states that differ in them do not cause extra
    // builds.
    const bool lit = !pretransformed && rs(RenderState::Lighting);
    k.v[0] = pretransformed;
    k.v[1] = lit;
    k.v[2] = lit && layout.hasNormal;
    k.v[3] = layout.hasColour;
    k.v[4] =
        lit && MaterialSource(rs(RenderState::DiffuseMaterialSource)) == MaterialSource::Color1;
    k.v[5] = lit && rs(RenderState::NormalizeNormals);
    k.v[6] = flipT;
    k.v[7] = stage(TextureStageState::ColorOp);
    args(k.v[7], stage(TextureStageState::ColorArg1), stage(TextureStageState::ColorArg2), &k.v[8]);
    k.v[10] = stage(TextureStageState::AlphaOp);
    args(k.v[10], stage(TextureStageState::AlphaArg1), stage(TextureStageState::AlphaArg2),
         &k.v[11]);
    k.v[13] = rs(RenderState::AlphaTestEnable) ? 1 : 0;
    // With the test off the comparison is never run, so it is folded to 0 to keep the keys equal.
    k.v[14] = k.v[13] ? int(rs(RenderState::AlphaFunc)) : 0;
    k.v[15] = rs(RenderState::FogEnable) ? 1 : 0;
    if (m.current && m.current->key == k) return *m.current;
    for (auto& p : m.programs)
        if (p->key == k) return *(m.current = p.get());
    std::string log;
    if (auto p = BuildFixedProgram(k, &log)) {
        m.programs.push_back(std::move(p));
    } else {
        std::fprintf(stderr, "built-in program for this state: %s\n", log.c_str());
        return *(m.current = m.programs.front().get());
    }
    return *(m.current = m.programs.back().get());
}

// Stage 0 feeds the fixed-function program; every stage's sampler mirrors its states so an effect
// program binding further units sees them too.
static void BindTextures(GlDevice::Impl& m, const DeviceState& s) {
    for (int i = 0; i < kMaxTextureStages; ++i) {
        auto* t = dynamic_cast<GlTexture*>(s.textures[size_t(i)]);
        const GLuint name = t ? t->tex : m.white;
        // Compares GL names rather than texture objects, so stages that have no texture all count
        // as holding the white one.
        if (m.boundTextures[size_t(i)] != name) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, name);
            m.boundTextures[size_t(i)] = name;
            m.stats->textureBinds += 1;
        }
        const auto& ss = s.samplerStates[size_t(i)];
        // The sampler object is already set up and bound to its unit. samplerApplied is needed
        // besides the comparison because the zeros in a fresh appliedSamplers entry are not values
        // that were ever sent.
        if (m.samplerApplied[size_t(i)] && m.appliedSamplers[size_t(i)] == ss) continue;
        m.samplerApplied[size_t(i)] = true;
        m.appliedSamplers[size_t(i)] = ss;
        const GLuint sampler = m.samplers[i];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                            GlAddress(ss[size_t(SamplerState::AddressU)]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                            GlAddress(ss[size_t(SamplerState::AddressV)]));
        const ColorValue border = Unpack(ss[size_t(SamplerState::BorderColor)]);
        const float bc[4] = {border.r, border.g, border.b, border.a};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, bc);
        const bool magLinear = TexFilter(ss[size_t(SamplerState::MagFilter)]) >= TexFilter::Linear;
        const bool minLinear = TexFilter(ss[size_t(SamplerState::MinFilter)]) >= TexFilter::Linear;
        const TexFilter mip = TexFilter(ss[size_t(SamplerState::MipFilter)]);
        // GL folds the minifying and mip filters into one setting. Linear minification with point
        // mip selection gives GL_LINEAR_MIPMAP_NEAREST; with neither mip case below, only the base
        // level is sampled. Filters above Linear in the enumeration are treated as linear.
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == TexFilter::Point)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= TexFilter::Linear)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glBindSampler(GLuint(i), sampler);
    }
    // Leaves unit 0 active, as code that binds textures outside this function expects.
    glActiveTexture(GL_TEXTURE0);
}

// Turns the remembered state into GL state and the built-in program's uniforms.
static void ApplyState(GlDevice::Impl& m, const DeviceState& s, const Layout& layout, int targetW,
                       int targetH, GLuint fbo) {
    auto rs = [&](RenderState r) { return s.renderStates[size_t(r)]; };
    const Viewport& vp = s.viewport;
    (void)targetW;
    auto& ap = m.applied;
    // The block below runs as a whole when any of its inputs changed, and not at all otherwise.
    // The target's height belongs to the test because the flipped viewport and scissor are
    // computed from it.
    if (!ap.valid || ap.rs != s.renderStates || !(ap.viewport == vp) ||
        !(ap.scissor == s.scissor) || ap.fbo != fbo || ap.targetH != targetH) {
        ap.valid = true;
        ap.rs = s.renderStates;
        ap.viewport = vp;
        ap.scissor = s.scissor;
        ap.fbo = fbo;
        ap.targetH = targetH;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // GL measures the viewport from the bottom edge: y 100 and height 200 on a target 600 high
        // give 600 - 300 = 300.
        glViewport(vp.x, targetH - (vp.y + vp.height), vp.width, vp.height);
        glDepthRange(vp.minZ, vp.maxZ);

        if (rs(RenderState::ZEnable)) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GlCompare(rs(RenderState::ZFunc)));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        if (rs(RenderState::AlphaBlendEnable)) {
            glEnable(GL_BLEND);
            glBlendFunc(GlBlend(rs(RenderState::SrcBlend)), GlBlend(rs(RenderState::DestBlend)));
            glBlendEquation(GlBlendOp(rs(RenderState::BlendOp)));
        } else {
            glDisable(GL_BLEND);
        }
        switch (Cull(rs(RenderState::CullMode))) {
            // The mode names the winding to remove. Since counter-clockwise faces are front faces,
            // removing clockwise ones means culling the back.
            case Cull::CW:
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                break;
            case Cull::CCW:
                glEnable(GL_CULL_FACE);
                glCullFace(GL_FRONT);
                break;
            default: glDisable(GL_CULL_FACE); break;
        }
        const uint32_t mask = rs(RenderState::ColorWriteEnable);
        glColorMask(mask & ColorWrite::Red ? GL_TRUE : GL_FALSE,
                    mask & ColorWrite::Green ? GL_TRUE : GL_FALSE,
                    mask & ColorWrite::Blue ? GL_TRUE : GL_FALSE,
                    mask & ColorWrite::Alpha ? GL_TRUE : GL_FALSE);
        if (rs(RenderState::ScissorTestEnable)) {
            glEnable(GL_SCISSOR_TEST);
            const Rect& r = s.scissor;
            // Same flip as the viewport. An inverted rectangle is held to size 0, which draws
            // nothing, because GL refuses negative sizes.
            glScissor(r.left, targetH - r.bottom, std::max(0, r.right - r.left),
                      std::max(0, r.bottom - r.top));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (rs(RenderState::StencilEnable))
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        glPolygonMode(GL_FRONT_AND_BACK,
                      Fill(rs(RenderState::FillMode)) == Fill::Wireframe ? GL_LINE
                      : Fill(rs(RenderState::FillMode)) == Fill::Point   ? GL_POINT
                                                                         : GL_FILL);
        // Some render states store a float's bits in their 32-bit number, so they are
        // reinterpreted, not converted.
        const float bias = BitsFloat(rs(RenderState::DepthBias)),
                    slope = BitsFloat(rs(RenderState::SlopeScaleDepthBias));
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // GL counts the constant offset in the smallest steps of the depth buffer, the state
            // in fractions of the full range. With 24 bits there are 2^24 - 1 = 16777215 steps, so
            // a bias of 0.0001 becomes about 1678 of them.
            glPolygonOffset(slope, bias * 16777215.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        // glPointSize raises an error for sizes of 0 or less, so a size never set, or below one
        // pixel, draws as 1.
        glPointSize(std::max(1.0f, BitsFloat(rs(RenderState::PointSize))));
    }

    // These stay outside the cached block because textures and samplers keep their own records.
    // The vertex array object must be bound before the caller sets attributes or an element
    // buffer, as both are stored in it.
    BindTextures(m, s);
    glBindVertexArray(m.vao);
    if (s.program) {
        s.program->Apply(s); // an effect pass's program replaces the built-in one
        return;
    }
    auto* texture0 = dynamic_cast<GlTexture*>(s.textures[0]);
    FixedProgram& p =
        FixedProgramFor(m, s, layout, texture0 && texture0->Usage() == TextureUsage::RenderTarget);
    glUseProgram(p.id);
    auto& u = p.uniforms;
    u.Mat(p.u.world, s.transforms[0].data());
    u.Mat(p.u.view, s.transforms[1].data());
    u.Mat(p.u.proj, s.transforms[2].data());
    // The vertex shader divides by this size, so an empty viewport is sent as 1 rather than 0.
    u.Vec2(p.u.targetSize, float(std::max(1, vp.width)), float(std::max(1, vp.height)));
    u.Vec2(p.u.viewportOrigin, float(vp.x), float(vp.y));
    auto colour = [&](GLint loc, const ColorValue& c) {
        const float v[4] = {c.r, c.g, c.b, c.a};
        u.Vec4(loc, v);
    };
    // The key of the build in hand decides, not the state, because FixedProgramFor may have
    // returned its fallback. Unlit builds do without the material and light values altogether.
    if (p.key.v[1]) { // lit
        colour(p.u.matDiffuse, s.material.diffuse);
        colour(p.u.matAmbient, s.material.ambient);
        colour(p.u.matEmissive, s.material.emissive);
        colour(p.u.ambient, Unpack(rs(RenderState::Ambient)));
        // Counts accepted lights, not light indices: if just lights 1 and 4 are enabled and
        // directional, the count ends at 2. Other light types are passed over, and the loop stops
        // once kFixedFunctionLights are taken.
        int count = 0;
        for (int i = 0; i < kMaxLights && count < kFixedFunctionLights; ++i) {
            if (!s.lightEnabled[size_t(i)] || s.lights[size_t(i)].type != LightType::Directional)
                continue;
            const Light& l = s.lights[size_t(i)];
            const Vec3 d = Vec3Normalize(l.direction);
            const float dir[3] = {d.x, d.y, d.z};
            u.Vec3(p.u.lightDir + count, dir);
            colour(p.u.lightDiffuse + count, l.diffuse);
            colour(p.u.lightAmbient + count, l.ambient);
            ++count;
        }
        u.Int(p.u.lightCount, count);
    }
    colour(p.u.tfactor, Unpack(rs(RenderState::TextureFactor)));
    u.Int(p.u.alphaRef, GLint(rs(RenderState::AlphaRef) & 255));
    if (p.key.v[15]) { // fog
        colour(p.u.fogColour, Unpack(rs(RenderState::FogColor)));
        u.Float(p.u.fogStart, BitsFloat(rs(RenderState::FogStart)));
        u.Float(p.u.fogEnd, BitsFloat(rs(RenderState::FogEnd)));
    }
    u.Int(p.u.texture0, 0);
}

// Every draw sets up alike: the state's vertex layout, drawn into the current target at that
// target's size (the back buffer's when none is set).
static Layout ApplyDrawState(GlDevice::Impl& m, const DeviceState& s, int backWidth, int backHeight,
                             uint32_t vertices) {
    // Counted once per GL draw, so a merged batch adds one draw here however many calls went into
    // it. For indexed draws `vertices` is the number of indices.
    m.stats->draws += 1;
    m.stats->setups += 1;
    m.stats->vertices += vertices;
    const Layout layout = CurrentLayout(s);
    const int tw = s.renderTarget ? s.renderTarget->Width() : backWidth;
    const int th = s.renderTarget ? s.renderTarget->Height() : backHeight;
    ApplyState(m, s, layout, tw, th, TargetFbo(m, s.renderTarget));
    return layout;
}

// Draws from the bound vertex buffer at once, after any waiting user-memory draws so that the
// order on screen is kept. While pixels are off it reports success before any check is made.
bool GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) {
    if (pixelsOff_) return true;
    FlushPendingDraws();
    auto* vb = dynamic_cast<GlVertexBuffer*>(state_.stream);
    if (!vb || count == 0 || state_.streamStride == 0) return false;
    const uint32_t n = VertexCountFor(type, count);
    // Computed in 64 bits so that a large start cannot wrap past the check. With offset 0, stride
    // 32, start 100 and 30 vertices, the buffer must hold 130 * 32 = 4160 bytes.
    if (state_.streamOffset + (uint64_t(startVertex) + n) * state_.streamStride > vb->Size())
        return false;
    const Layout layout = ApplyDrawState(*impl_, state_, backBufferWidth_, backBufferHeight_, n);
    glBindBuffer(GL_ARRAY_BUFFER, vb->buf.name);
    // The base is the stream offset alone; the start vertex is left to glDrawArrays, which counts
    // it in strides.
    SetAttributes(layout, state_.streamStride, state_.streamOffset);
    glDrawArrays(GlPrimitive(type), GLint(startVertex), GLsizei(n));
    return true;
}

bool GlDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t, uint32_t,
                                    uint32_t startIndex, uint32_t count) {
    if (pixelsOff_) return true;
    FlushPendingDraws();
    auto* vb = dynamic_cast<GlVertexBuffer*>(state_.stream);
    auto* ib = dynamic_cast<GlIndexBuffer*>(state_.indices);
    if (!vb || !ib || count == 0 || state_.streamStride == 0) return false;
    const uint32_t n = VertexCountFor(type, count);
    const uint32_t indexSize = ib->GetFormat() == Format::Index32 ? 4 : 2;
    // Checks the index range only: start 6 with 30 two-byte indices needs 72 bytes. The index
    // values themselves are not examined, so they must, with baseVertex added, stay inside the
    // vertex buffer.
    if ((uint64_t(startIndex) + n) * indexSize > ib->Size()) return false;
    const Layout layout = ApplyDrawState(*impl_, state_, backBufferWidth_, backBufferHeight_, n);
    glBindBuffer(GL_ARRAY_BUFFER, vb->buf.name);
    SetAttributes(layout, state_.streamStride, state_.streamOffset);
    // Must follow ApplyDrawState: the element buffer binding is stored in the vertex array object,
    // which is bound there.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->buf.name);
    glDrawElementsBaseVertex(
        GlPrimitive(type), GLsizei(n), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize), baseVertex);
    return true;
}

namespace {

// In these types each primitive has its own vertices, so two draws can be joined end to end.
// Joined strips or fans would grow extra triangles between the two.
bool Mergeable(PrimitiveType type) {
    return type == PrimitiveType::TriangleList || type == PrimitiveType::LineList ||
           type == PrimitiveType::PointList;
}

// Small strips and fans (a quad is a four-vertex strip) are unrolled into triangle lists so they
// can join a merged draw; the vertex order keeps every triangle's winding.
constexpr uint32_t kUnrollVertices = 64;

// Fewer than three vertices make no triangle. The upper limit bounds the copying: n vertices
// become 3 * (n - 2), so 64 turn into 186.
bool Unrollable(PrimitiveType type, uint32_t vertices) {
    return (type == PrimitiveType::TriangleStrip || type == PrimitiveType::TriangleFan) &&
           vertices >= 3 && vertices <= kUnrollVertices;
}

// Writes one list triangle for each strip or fan triangle. A four-vertex strip becomes 0 1 2 and 2
// 1 3, a four-vertex fan 0 1 2 and 0 2 3. Odd strip triangles swap their first two vertices
// because a strip's winding alternates; without the swap culling would remove every second one.
void AppendUnrolled(std::vector<uint8_t>& out, PrimitiveType type, const uint8_t* v,
                    uint32_t vertices, uint32_t stride) {
    auto put = [&](uint32_t i) {
        out.insert(out.end(), v + size_t(i) * stride, v + size_t(i + 1) * stride);
    };
    for (uint32_t t = 0; t + 2 < vertices; ++t) {
        if (type == PrimitiveType::TriangleFan) {
            put(0), put(t + 1), put(t + 2);
        } else if (t % 2 == 0) {
            put(t), put(t + 1), put(t + 2);
        } else {
            put(t + 1), put(t), put(t + 2);
        }
    }
}

// Compares object memory, so it suits plain data only; a type that owns memory would be compared
// by its pointers.
template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether a user-memory draw under state b looks exactly as it would under state a. Conservative:
// any difference, even in padding, counts as a change.
bool SameDrawState(const DeviceState& a, const DeviceState& b) {
    return !a.program && !b.program && a.renderTarget == b.renderTarget && a.fvf == b.fvf &&
           a.declaration == b.declaration && a.textures == b.textures &&
           a.renderStates == b.renderStates && a.samplerStates == b.samplerStates &&
           a.stageStates == b.stageStates && SameBytes(a.transforms, b.transforms) &&
           SameBytes(a.viewport, b.viewport) && SameBytes(a.scissor, b.scissor) &&
           SameBytes(a.material, b.material) && a.lightEnabled == b.lightEnabled &&
           SameBytes(a.lights, b.lights);
}

} // namespace

// Issues the waiting batch, if any, as one draw, using the state saved with it and not the
// device's present state. It is therefore correct to call after state has changed. The vertex
// bytes stay in the vector, which keeps its memory for the next batch.
void GlDevice::FlushPendingDraws() {
    Impl::Pending& p = impl_->pending;
    if (!p.active) return;
    p.active = false;
    const Layout layout =
        ApplyDrawState(*impl_, p.state, backBufferWidth_, backBufferHeight_, p.vertices);
    // The order matters: ApplyDrawState binds the vertex array object, Stream binds the ring
    // buffer, and SetAttributes records that buffer and the offset in the array object.
    const size_t at = impl_->Stream(p.bytes.data(), p.bytes.size());
    SetAttributes(layout, p.stride, at);
    glDrawArrays(GlPrimitive(p.type), 0, GLsizei(p.vertices));
}

// Draws vertices from the caller's memory. Lists and small strips or fans are copied into the
// pending batch and drawn later; the rest go to GL at once. Either way the bytes are copied before
// the call returns, so the caller may reuse its memory. Three quads sent as four-vertex strips
// under one state become a single draw of 18 vertices.
bool GlDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t count, const void* vertices,
                               uint32_t stride) {
    if (!vertices || count == 0 || stride == 0) return false;
    if (pixelsOff_) {
        state_.stream = nullptr;
        return true;
    }
    const uint32_t n = VertexCountFor(type, count);
    const size_t bytes = size_t(n) * stride;
    const auto* src = static_cast<const uint8_t*>(vertices);
    const bool unroll = Unrollable(type, n);
    const PrimitiveType listType = unroll ? PrimitiveType::TriangleList : type;
    // Effect programs are kept out because their parameter values are not part of the state that
    // SameDrawState compares; two such draws could look alike and still differ.
    const bool merge = (unroll || Mergeable(type)) && !state_.program;
    Impl::Pending& p = impl_->pending;
    // A draw that cannot join the batch pushes it out first, even when it will not be merged
    // itself, so the screen order stays the order of the calls.
    if (p.active &&
        (!merge || p.type != listType || p.stride != stride || !SameDrawState(p.state, state_)))
        FlushPendingDraws();
    // A user-memory draw leaves no stream bound, as the buffer draws expect to set their own.
    state_.stream = nullptr;
    if (merge) {
        if (!p.active) {
            p.active = true;
            p.type = listType;
            p.stride = stride;
            p.bytes.clear();
            // Taken once, when the batch starts. Draws that join later passed SameDrawState
            // against this copy, so it stands for them as well.
            p.state = state_;
        }
        if (unroll)
            AppendUnrolled(p.bytes, type, src, n, stride);
        else
            p.bytes.insert(p.bytes.end(), src, src + bytes);
        // Recomputed from the byte count, so it covers earlier draws in the batch and the vertices
        // added by unrolling.
        p.vertices = uint32_t(p.bytes.size() / stride);
        return true;
    }
    const Layout layout = ApplyDrawState(*impl_, state_, backBufferWidth_, backBufferHeight_, n);
    const size_t at = impl_->Stream(vertices, bytes);
    SetAttributes(layout, stride, at);
    glDrawArrays(GlPrimitive(type), 0, GLsizei(n));
    return true;
}

// Indexed draw from the caller's memory. It is never merged, since joining batches would mean
// renumbering the indices; waiting draws are issued first to keep the order.
bool GlDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t count, const void* indices, Format indexFormat,
                                      const void* vertices, uint32_t stride) {
    if (!vertices || !indices || count == 0 || stride == 0) return false;
    if (pixelsOff_) {
        state_.stream = nullptr;
        state_.indices = nullptr;
        return true;
    }
    FlushPendingDraws();
    const uint32_t n = VertexCountFor(type, count);
    const uint32_t indexSize = indexFormat == Format::Index32 ? 4 : 2;
    const Layout layout = ApplyDrawState(*impl_, state_, backBufferWidth_, backBufferHeight_, n);
    // The copy begins at vertex 0, not at minIndex, so the indices can be used as they are:
    // minIndex 4 with 8 vertices copies 12.
    const size_t at = impl_->Stream(vertices, size_t(minIndex + numVertices) * stride);
    SetAttributes(layout, stride, at);
    // The index buffer gets new storage for each such draw instead of a ring, so the indices start
    // at byte 0 and data still in use by the GPU is not overwritten.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->streamIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(n) * indexSize), indices,
                 GL_STREAM_DRAW);
    glDrawElements(GlPrimitive(type), GLsizei(n),
                   indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    state_.stream = nullptr;
    state_.indices = nullptr;
    return true;
}

std::unique_ptr<Texture> GlDevice::CreateTexture(int width, int height, int levels,
                                                 TextureUsage usage, Format format) {
    if (!ResolveTextureRequest(width, height, levels, usage, format)) return nullptr;
    while (glGetError() != GL_NO_ERROR) {
        // An error left by an earlier call must not be taken for this creation's.
    }
    GLint previous = 0, previousFbo = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glActiveTexture(GL_TEXTURE0);
    auto t = std::make_unique<GlTexture>(this, width, height, levels, usage, format);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
    impl_->applied.valid = false;
    // The constructor reports neither a failed allocation nor a refused format, so GL's error flag
    // is the place where they show. This works because old errors were drained above.
    if (!t->complete || glGetError() != GL_NO_ERROR) return nullptr;
    return t;
}

std::unique_ptr<VertexBuffer> GlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t fvf) {
    if (bytes == 0) return nullptr;
    return std::make_unique<GlVertexBuffer>(this, bytes, fvf);
}

std::unique_ptr<IndexBuffer> GlDevice::CreateIndexBuffer(uint32_t bytes, Format format) {
    if (bytes == 0 || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    glBindVertexArray(impl_->vao); // element-array bindings live in the vertex array object
    return std::make_unique<GlIndexBuffer>(this, bytes, format);
}

std::unique_ptr<VertexDeclaration> GlDevice::CreateVertexDeclaration(
    std::span<const VertexElement> elements) {
    if (elements.empty()) return nullptr;
    return std::make_unique<GlDeclaration>(
        this, std::vector<VertexElement>(elements.begin(), elements.end()));
}

bool GlDevice::SetRenderTarget(Texture* target) {
    FlushPendingDraws();
    if (!Device::SetRenderTarget(target)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, target));
    impl_->applied.valid = false;
    return true;
}

// The highest usable sample count, or 0 if the driver offers fewer than two: 8 stays 8, 32 is held
// to 16, and 1 gives 0.
int GlDevice::MaxMultisampleType() const {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    return maxSamples >= 2 ? std::min(int(maxSamples), 16) : 0;
}

// Rebuilds the back buffer with another sample count and returns the count in force, which may
// differ from the request: asking for 8 where the driver offers 4 gives 4. If the new buffer
// cannot be made, the old count is restored and its buffer built again.
int GlDevice::SetMultisampleType(int type) {
    FlushPendingDraws();
    Impl& m = *impl_;
    // Types 0 and 1 (no multisampling, and the "non-maskable" level a driver picks itself) both
    // mean one sample here; larger types are sample counts, held to what the driver offers.
    const int wanted = type >= 2 ? std::min(type, MaxMultisampleType()) : 0;
    const int samples = wanted >= 2 ? wanted : 0;
    if (samples == m.samples) return m.samples;
    const int previous = m.samples;
    m.samples = samples;
    if (!m.MakeBackBuffer(backBufferWidth_, backBufferHeight_)) {
        m.samples = previous;
        m.MakeBackBuffer(backBufferWidth_, backBufferHeight_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(m, state_.renderTarget));
    m.applied.valid = false;
    return m.samples;
}

int GlDevice::MultisampleType() const { return impl_->samples; }

bool GlDevice::ResizeBackBuffer(int width, int height) {
    FlushPendingDraws();
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth ||
        height > caps_.maxTextureHeight)
        return false;
    // The base class learns the new size only after GL has accepted it, so a failed resize leaves
    // the recorded size as it was.
    if (!impl_->MakeBackBuffer(width, height)) return false;
    Device::ResizeBackBuffer(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, state_.renderTarget));
    impl_->applied.valid = false;
    return true;
}

// Copies the frame so far into a render target, stretching with nearest sampling if the sizes
// differ. The base class judges first whether the target is acceptable. No rows are swapped: both
// sides store the bottom row first, and sampling the texture later flips it.
bool GlDevice::CopyBackBuffer(Texture* target) {
    FlushPendingDraws();
    auto* t = dynamic_cast<GlTexture*>(target);
    if (!t || !Device::CopyBackBuffer(target)) return false;
    if (pixelsOff_) return true;
    impl_->ResolvedBack(backBufferWidth_, backBufferHeight_); // binds the read framebuffer
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, backBufferWidth_, backBufferHeight_, 0, 0, t->Width(), t->Height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, state_.renderTarget));
    impl_->applied.valid = false;
    return true;
}

namespace {

// Reads a single-sample framebuffer into 32-bit pixels, top row first. Old GL errors are drained
// so that the result speaks only for this read. It leaves the read binding changed, and its
// callers restore it.
bool ReadFbo(GLuint fbo, int w, int h, Image& out) {
    out.width = w;
    out.height = h;
    out.bgra.assign(size_t(w) * h * 4, 0);
    while (glGetError() != GL_NO_ERROR) {}
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> rows(out.bgra.size());
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // GL's row 0 is the bottom of the frame; ours is the top.
    const size_t pitch = size_t(w) * 4;
    // For a height of 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.bgra.data() + size_t(y) * pitch, rows.data() + size_t(h - 1 - y) * pitch,
                    pitch);
    return glGetError() == GL_NO_ERROR;
}

} // namespace

bool GlDevice::ReadBackBuffer(Image& out) {
    FlushPendingDraws();
    // glReadPixels cannot read a multisampled framebuffer, so it is given the resolved one, which
    // is the back buffer itself when there is a single sample.
    const bool ok = ReadFbo(impl_->ResolvedBack(backBufferWidth_, backBufferHeight_),
                            backBufferWidth_, backBufferHeight_, out);
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, state_.renderTarget));
    impl_->applied.valid = false;
    return ok;
}

bool GlDevice::ReadRenderTarget(Texture* target, Image& out) {
    FlushPendingDraws();
    auto* t = dynamic_cast<GlTexture*>(target);
    // The framebuffer name means something only to the device that made it, so another device's
    // texture is refused. R32F is refused because the image holds four colour bytes per pixel, not
    // a float.
    if (!t || t->GetDevice() != this || t->Usage() != TextureUsage::RenderTarget ||
        t->GetFormat() == Format::R32F)
        return false;
    const bool ok = ReadFbo(t->fbo, t->Width(), t->Height(), out);
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(*impl_, state_.renderTarget));
    impl_->applied.valid = false;
    return ok;
}

void GlDevice::OnResourceDestroyed(Resource* resource) {
    FlushPendingDraws();
    // A deleted texture's name can be handed out again: forget what the units hold.
    impl_->boundTextures.fill(~GLuint(0));
    impl_->applied.valid = false; // a deleted target's framebuffer name can come back too
    Device::OnResourceDestroyed(resource);
}
