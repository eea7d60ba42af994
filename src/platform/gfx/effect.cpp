/*
 * Turns the text of an effect file into parameters, shader stages and techniques, and runs the
 * passes of a chosen technique on a device. Create lets a parser, fed one token at a time by a
 * lexer, fill the effect's Impl, then builds one program for each distinct pair of stages. For
 * drawing the order is SetTechnique, Begin, BeginPass, draws, EndPass, End. Numeric parameters
 * live in Impl and are read by Program::Apply just before a draw, while textures, sampler settings
 * and render states go through the device's own state. A texture changed inside a pass therefore
 * needs CommitChanges before the next draw, but a changed number does not.
 */
#include "platform/gfx/effect.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "platform/gfx/gl_device.h"

// Failed leaves the switch instead of returning, so a value outside the enumeration also gets a
// word.
const char* EffectResultWord(EffectResult result) {
    switch (result) {
        case EffectResult::Ok: return "ok";
        case EffectResult::OutOfMemory: return "out of memory";
        case EffectResult::InvalidCall: return "invalid call";
        case EffectResult::InvalidData: return "invalid data";
        case EffectResult::Failed: break;
    }
    return "failed";
}

namespace {

// TechniqueName and PassName return references, so their answer for a bad handle must be a string
// that outlives the call.
const std::string kNoName;

// An int or bool parameter keeps its value in a float slot: whole numbers an int can hold.
bool FitsInt(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// The int a slot sends to the shader; a value set from outside the int range is held at its ends.
GLint IntOfSlot(float v) {
    // NaN fails every comparison, so without this test it would fall through to the upper end of
    // the range instead of 0.
    if (std::isnan(v)) return 0;
    // Casting a float outside the int range is undefined in C++, so it is clamped first: 3e9 gives
    // 2147483647.
    if (!FitsInt(v))
        return v < 0 ? std::numeric_limits<GLint>::min() : std::numeric_limits<GLint>::max();
    // The cast drops the fraction toward zero, so 2.7 is sent as 2.
    return GLint(v);
}

// Floats stored per array element (or per single value).
int SlotsPerElement(EffectType type) { return type == EffectType::Mat4 ? 16 : 4; }

// The floats of one element that count as data. This differs from SlotsPerElement, which includes
// padding: a vec3 has 3 components in 4 slots.
int ComponentCount(EffectType type) {
    switch (type) {
        case EffectType::Vec2: return 2;
        case EffectType::Vec3: return 3;
        case EffectType::Vec4: return 4;
        case EffectType::Mat4: return 16;
        default: return 1;
    }
}

// Matches the exact spelling, case included, and leaves out alone on failure. Both the GLSL and
// the float4 style of name are taken. The string type is for annotations; ParseParam turns it
// down.
bool TypeFromName(std::string_view name, EffectType& out) {
    static const std::pair<const char*, EffectType> kTypes[] = {
        {"float", EffectType::Float},   {"vec2", EffectType::Vec2},
        {"vec3", EffectType::Vec3},     {"vec4", EffectType::Vec4},
        {"mat4", EffectType::Mat4},     {"int", EffectType::Int},
        {"bool", EffectType::Bool},     {"float2", EffectType::Vec2},
        {"float3", EffectType::Vec3},   {"float4", EffectType::Vec4},
        {"float4x4", EffectType::Mat4}, {"string", EffectType::String},
    };
    for (const auto& [n, t] : kTypes)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

// Source deals with textures and strings before it asks for a type word, so the default is just a
// fallback.
const char* GlslType(EffectType type) {
    switch (type) {
        case EffectType::Float: return "float";
        case EffectType::Vec2: return "vec2";
        case EffectType::Vec3: return "vec3";
        case EffectType::Vec4: return "vec4";
        case EffectType::Mat4: return "mat4";
        case EffectType::Int: return "int";
        case EffectType::Bool: return "bool";
        default: return "float";
    }
}

struct StateName {
    const char* name;
    RenderState state;
};
// The render states a pass may set, matched without regard to case by ParseTechnique. A state that
// is not listed here is an unknown pass setting, which fails the whole file.
const StateName kStateNames[] = {
    {"ZEnable", RenderState::ZEnable},
    {"ZWriteEnable", RenderState::ZWriteEnable},
    {"ZFunc", RenderState::ZFunc},
    {"AlphaBlendEnable", RenderState::AlphaBlendEnable},
    {"SrcBlend", RenderState::SrcBlend},
    {"DestBlend", RenderState::DestBlend},
    {"BlendOp", RenderState::BlendOp},
    {"CullMode", RenderState::CullMode},
    {"AlphaTestEnable", RenderState::AlphaTestEnable},
    {"AlphaRef", RenderState::AlphaRef},
    {"AlphaFunc", RenderState::AlphaFunc},
    {"FogEnable", RenderState::FogEnable},
    {"FogStart", RenderState::FogStart},
    {"FogEnd", RenderState::FogEnd},
    {"ColorWriteEnable", RenderState::ColorWriteEnable},
    {"FillMode", RenderState::FillMode},
    {"DepthBias", RenderState::DepthBias},
    {"SlopeScaleDepthBias", RenderState::SlopeScaleDepthBias},
};

// The cast to unsigned char matters because tolower is undefined for negative char values.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value of a pass state written as a word or a number; false when it means nothing for it.
bool StateValue(RenderState state, std::string_view word, uint32_t& out) {
    struct Named {
        const char* name;
        uint32_t value;
    };
    // The numbers in these tables repeat the enumerators of Blend, Cmp, Cull, BlendOp and Fill in
    // device.h and must change together with them.
    static const Named kBlend[] = {{"Zero", 1},         {"One", 2},          {"SrcColor", 3},
                                   {"InvSrcColor", 4},  {"SrcAlpha", 5},     {"InvSrcAlpha", 6},
                                   {"DestAlpha", 7},    {"InvDestAlpha", 8}, {"DestColor", 9},
                                   {"InvDestColor", 10}};
    static const Named kCmp[] = {{"Never", 1},        {"Less", 2},    {"Equal", 3},
                                 {"LessEqual", 4},    {"Greater", 5}, {"NotEqual", 6},
                                 {"GreaterEqual", 7}, {"Always", 8}};
    static const Named kCull[] = {{"None", 1}, {"CW", 2}, {"CCW", 3}};
    static const Named kOp[] = {
        {"Add", 1}, {"Subtract", 2}, {"RevSubtract", 3}, {"Min", 4}, {"Max", 5}};
    static const Named kFill[] = {{"Point", 1}, {"Wireframe", 2}, {"Solid", 3}};
    static const Named kBool[] = {{"true", 1}, {"false", 0}};
    // Writes out on a match and leaves it alone otherwise, so a failed lookup can go on to the
    // numeric reading.
    auto find = [&](const auto& table) {
        for (const Named& n : table)
            if (IEquals(word, n.name)) {
                out = n.value;
                return true;
            }
        return false;
    };
    // A word is looked up just in the table that fits the state. Leaving the switch means no word
    // matched, and the text is then tried as a number, so SrcBlend = 5 means the same as SrcBlend
    // = SrcAlpha.
    switch (state) {
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
            if (find(kBlend)) return true;
            break;
        case RenderState::ZFunc:
        case RenderState::AlphaFunc:
            if (find(kCmp)) return true;
            break;
        case RenderState::CullMode:
            if (find(kCull)) return true;
            break;
        case RenderState::BlendOp:
            if (find(kOp)) return true;
            break;
        case RenderState::FillMode:
            if (find(kFill)) return true;
            break;
        default:
            if (find(kBool)) return true;
            break;
    }
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string text(word);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "12abc" is refused. The empty test is needed because
    // strtod stops at once on an empty string, where the terminator would look like success.
    if (text.empty() || *end != '\0') return false;
    const bool floatState = state == RenderState::FogStart || state == RenderState::FogEnd ||
                            state == RenderState::DepthBias ||
                            state == RenderState::SlopeScaleDepthBias;
    // inf, nan and numbers no state can hold are bad values, not conversions out of range.
    if (!std::isfinite(number)) return false;
    if (floatState) {
        // The range is checked before narrowing, since a double too large for float has no defined
        // conversion. Float states travel as their bit pattern: 1.0 becomes 0x3F800000.
        if (std::fabs(number) > double(std::numeric_limits<float>::max())) return false;
        out = FloatBits(float(number));
    } else {
        // The range spans both signed and unsigned 32-bit values. Going through int64_t keeps
        // negative input defined: -1 ends up as 4294967295. Fractions are dropped.
        if (number < double(INT32_MIN) || number > double(UINT32_MAX)) return false;
        out = uint32_t(int64_t(number)); // negative values wrap into the state's 32 bits
    }
    return true;
}

// ---- tokens --------------------------------------------------------------------------------------

enum class Tok { End, Word, Number, String, Punct };

// The line is the one the token starts on; Parser::Fail reports it.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    int line = 1;
};

// Cuts the text into tokens on demand. It keeps a view and not a copy, so the text must stay alive
// while parsing runs; the tokens own their strings. Newlines are counted in SkipSpace, SkipComment
// and RawBlock, and each newline passed must be counted in just one of them or later error lines
// drift.
class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    Token Next() {
        SkipSpace();
        Token t;
        // Taken after the space is skipped, so blank lines and comments ahead of a token do not
        // count as its position.
        t.line = line_;
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
                ++pos_;
            t.kind = Tok::Word;
            t.text = std::string(s_.substr(start, pos_ - start));
            return t;
        }
        // A sign belongs to the number, so "-1" is one token. The scan is deliberately loose and
        // leaves the judgement to strtof: "1.0f" comes out whole, and so does "12abc", which
        // Parser::Number then refuses.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            const size_t start = pos_;
            ++pos_;
            // A sign continues the number just after an e or E: "1e-5" is one token, while "1-5"
            // splits into "1" and "-5".
            while (pos_ < s_.size()) {
                const char d = s_[pos_];
                if (std::isalnum(static_cast<unsigned char>(d)) || d == '.' ||
                    ((d == '-' || d == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E')))
                    ++pos_;
                else
                    break;
            }
            t.kind = Tok::Number;
            t.text = std::string(s_.substr(start, pos_ - start));
            return t;
        }
        // The text is kept without its quotes. There are no escapes, so a backslash is an ordinary
        // character, and a string cannot run past the end of its line.
        if (c == '"') {
            const size_t start = ++pos_;
            while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\n') ++pos_;
            t.kind = Tok::String;
            t.text = std::string(s_.substr(start, pos_ - start));
            if (pos_ < s_.size() && s_[pos_] == '"')
                ++pos_;
            else
                t.kind = Tok::End, t.text = "unterminated string";
            return t;
        }
        // Whatever is left becomes a one-character token, known or not; the parser's grammar
        // decides whether it is acceptable.
        ++pos_;
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        return t;
    }

    // The raw text up to the brace matching an opening brace just read; false when unbalanced.
    bool RawBlock(std::string& out, int& firstLine) {
        firstLine = line_;
        const size_t start = pos_;
        int depth = 1;
        while (pos_ < s_.size()) {
            if (SkipComment()) continue; // a brace inside a comment does not count
            const char c = s_[pos_];
            if (c == '\n') ++line_;
            if (c == '{') ++depth;
            // The depth starts at 1 for the brace already read. In "{ if (x) { y; } }" it goes 1,
            // 2, 1, 0, and the text is cut before the last brace, with the position left after it.
            if (c == '}' && --depth == 0) {
                out = std::string(s_.substr(start, pos_ - start));
                ++pos_;
                return true;
            }
            ++pos_;
        }
        return false;
    }

private:
    // Newlines are tested before isspace, which would also accept them but without counting the
    // line.
    void SkipSpace() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (!SkipComment()) {
                break;
            }
        }
    }

    // Steps over a // or /* */ comment starting here (counting the lines a block comment spans;
    // an unclosed one runs to the end); false when none starts here.
    bool SkipComment() {
        // The caller must make sure there is a character at the position; both callers test for
        // the end first.
        if (s_[pos_] != '/' || pos_ + 1 >= s_.size()) return false;
        if (s_[pos_ + 1] == '/') {
            while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            // Stops on the newline, not after it, so that the caller counts the line.
            return true;
        }
        if (s_[pos_ + 1] != '*') return false;
        pos_ += 2;
        while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
            if (s_[pos_] == '\n') ++line_;
            ++pos_;
        }
        // An unclosed comment ends the loop near the end of the text, where two more steps would
        // overrun it, hence the limit.
        pos_ = std::min(s_.size(), pos_ + 2);
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

// ---- the effect's contents ---------------------------------------------------------------------

struct Parameter {
    // A parameter's handle is its index in Impl::params. Textures leave the values empty; numeric
    // parameters leave the texture null and the sampler settings empty.
    EffectParameterDesc desc;
    std::vector<float> values; // SlotsPerElement per element
    // Not owned. CommitChanges hands this pointer to the device, so the caller must replace or
    // clear it before the texture goes away.
    Texture* texture = nullptr;
    // Applied in file order at each BeginPass, so a later setting for the same state wins.
    std::vector<std::pair<SamplerState, uint32_t>> samplerStates;
};

struct Stage {
    std::string name;
    std::string source;
    // The file line of the opening brace, from RawBlock.
    int line = 1;
};

struct Program;

// The stages are kept by name, and the two names together decide which program the pass uses. The
// states stay in file order.
struct Pass {
    std::string name;
    std::string vertex, fragment;
    std::vector<std::pair<RenderState, uint32_t>> states;
    // Owned by Impl::programs and filled in by Compile; passes with the same two stages point to
    // the same program.
    Program* program = nullptr;
};

struct Technique {
    std::string name;
    std::vector<Pass> passes;
};

// Parser fills everything but the programs, which Compile adds. After Create the lists keep their
// size and order; just the values and textures of parameters change.
struct Effect::Impl {
    Device* device = nullptr;
    // False on a device that is not a GlDevice. Compile then makes programs without a single GL
    // call.
    bool gl = false;
    // The order matters: it gives the handles, the sampler units of textures, and the index that
    // Program::locations shares.
    std::vector<Parameter> params;
    // Text that goes into the source of each vertex and fragment stage alike, ahead of the stage's
    // own code.
    std::vector<std::string> common;
    std::vector<Stage> vertexStages, fragmentStages;
    std::vector<Technique> techniques;
    // Program is still incomplete here. That is allowed because the vector is grown and destroyed
    // by code further down, after Program is defined.
    std::vector<std::unique_ptr<Program>> programs;

    // The result points into the list, so it holds until another stage is added. A missing name
    // gives null.
    const Stage* FindStage(const std::vector<Stage>& list, const std::string& name) const {
        for (const Stage& s : list)
            if (s.name == name) return &s;
        return nullptr;
    }
    std::string Source(bool vertex, const Stage& stage) const;
    bool Compile(Pass& pass, std::string& errors);
};

// A linked program and where its uniforms live. On devices other than GL, `name` stays 0 and
// nothing calls Apply.
struct Program final : ShaderProgram {
    // Impl owns the program and sits on the heap, so this pointer stays valid for the program's
    // whole life.
    Effect::Impl* fx = nullptr;
    // The stage names serve as the key by which Compile finds a program to reuse.
    std::string vertex, fragment;
    GLuint name = 0;
    std::vector<GLint> locations; // per parameter
    // Uniforms that Source adds to each shader. A location of -1 means the linked program does not
    // use the uniform, and GL ignores writes to it.
    GLint alphaRef = -1, alphaFunc = -1, fogColor = -1, viewport = -1;
    // Scratch for the values of one upload, kept so a draw allocates nothing.
    std::vector<float> packed;
    std::vector<GLint> ints;

    // Deleting needs the GL context to be current, so an effect on a GL device must be destroyed
    // while that still holds.
    ~Program() override {
        if (name) glDeleteProgram(name);
    }

    // Parameters belong to the effect and not to a program, so another program or a setter may
    // have moved on since this one last ran. All the values it uses are therefore sent again at
    // each draw.
    void Apply(const DeviceState& s) override {
        if (!name) return;
        glUseProgram(name);
        for (size_t i = 0; i < fx->params.size(); ++i) {
            const GLint loc = locations[i];
            const Parameter& p = fx->params[i];
            // A negative location is a uniform the linked program does not use. Textures need
            // nothing here: Compile fixed their sampler units, and the device binds them.
            if (loc < 0 || p.desc.type == EffectType::Texture || p.desc.type == EffectType::String)
                continue;
            // An element count of 0 marks a plain value, which is uploaded as one element.
            const int n = std::max(1, p.desc.elements);
            const int comps = ComponentCount(p.desc.type);
            const int slots = SlotsPerElement(p.desc.type);
            if (p.desc.type == EffectType::Int || p.desc.type == EffectType::Bool) {
                // Each int or bool sits in the first of its element's 4 slots, so element 2 is
                // read from slot 8. GL takes bool uniforms through the integer call, with nonzero
                // as true.
                ints.resize(size_t(n));
                for (int e = 0; e < n; ++e)
                    ints[size_t(e)] = IntOfSlot(p.values[size_t(e * slots)]);
                glUniform1iv(loc, n, ints.data());
                continue;
            }
            // Squeezes out the padding, since GL expects tight arrays. A vec3[2] is stored in 8
            // floats but sent as 6, with element 1 copied from slot 4 to position 3.
            packed.resize(size_t(n * comps));
            for (int e = 0; e < n; ++e)
                std::memcpy(&packed[size_t(e * comps)], &p.values[size_t(e * slots)],
                            sizeof(float) * size_t(comps));
            switch (p.desc.type) {
                case EffectType::Float: glUniform1fv(loc, n, packed.data()); break;
                case EffectType::Vec2: glUniform2fv(loc, n, packed.data()); break;
                case EffectType::Vec3: glUniform3fv(loc, n, packed.data()); break;
                case EffectType::Vec4: glUniform4fv(loc, n, packed.data()); break;
                // GL_FALSE means no transpose: GL reads the 16 floats as four columns, in the
                // order in which SetMatrix stored them.
                case EffectType::Mat4: glUniformMatrix4fv(loc, n, GL_FALSE, packed.data()); break;
                default: break;
            }
        }
        auto rs = [&](RenderState r) { return s.renderStates[size_t(r)]; };
        glUniform1i(alphaRef, GLint(rs(RenderState::AlphaRef) & 255));
        // Core GL has no alpha test, so fx_Output in the fragment shader does it. 0 means the test
        // is off and is not a Cmp value.
        glUniform1i(alphaFunc,
                    rs(RenderState::AlphaTestEnable) ? GLint(rs(RenderState::AlphaFunc)) : 0);
        // Unpacks ARGB into the r, g, b, a order of the shader: 0xFF804020 gives 128/255, 64/255,
        // 32/255 and 1.
        const uint32_t fog = rs(RenderState::FogColor);
        glUniform4f(fogColor, float((fog >> 16) & 255) / 255.0f, float((fog >> 8) & 255) / 255.0f,
                    float(fog & 255) / 255.0f, float(fog >> 24) / 255.0f);
        // The vertex wrapper divides by this width and height, so neither may be 0.
        glUniform4f(viewport, float(s.viewport.x), float(s.viewport.y),
                    float(std::max(1, s.viewport.width)), float(std::max(1, s.viewport.height)));
    }
};

// Builds the full GLSL text of a stage. The order is fixed by GLSL: the version must come first,
// and names must be declared before use, so parameters and helpers precede the common blocks and
// the stage itself. All parameters are declared in both stages, whether used or not.
std::string Effect::Impl::Source(bool vertex, const Stage& stage) const {
    std::string src = "#version 330 core\n";
    if (vertex) {
        // Pinned locations give each program the same attribute numbers, so the vertex set-up need
        // not depend on the program.
        src +=
            "layout(location = 0) in vec3 a_Position;\n"
            "layout(location = 1) in vec2 a_TexCoord;\n"
            "layout(location = 2) in vec3 a_Normal;\n"
            "layout(location = 3) in vec3 a_Tangent;\n"
            "layout(location = 4) in vec3 a_Binormal;\n"
            "layout(location = 5) in vec4 a_Colour;\n"
            "layout(location = 6) in vec4 a_BlendWeight;\n"
            "layout(location = 7) in vec4 a_BlendIndices;\n";
    }
    for (const Parameter& p : params) {
        if (p.desc.type == EffectType::String) continue;
        if (p.desc.type == EffectType::Texture) {
            src += "uniform sampler2D " + p.desc.name + ";\n";
            continue;
        }
        src += std::string("uniform ") + GlslType(p.desc.type) + " " + p.desc.name;
        // A declared size of 1 is still an array in GLSL; just a count of 0 gives a plain uniform.
        if (p.desc.elements > 0) src += "[" + std::to_string(p.desc.elements) + "]";
        src += ";\n";
    }
    src +=
        "uniform int fx_AlphaRef;\nuniform int fx_AlphaFunc;\nuniform vec4 fx_FogColor;\nuniform "
        "vec4 fx_Viewport;\n";
    if (!vertex) {
        // A stage must write its colour through fx_Output for the alpha test to work. Alpha is
        // rounded to 0..255 first: 0.5 becomes 128, so against a reference of 128, GreaterEqual
        // (7) keeps the pixel and Greater (5) drops it. Never (1) matches no clause and so always
        // discards.
        src +=
            "out vec4 fx_FragColour;\n"
            "void fx_Output(vec4 c)\n{\n"
            "    int a = int(floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5));\n"
            "    bool pass = fx_AlphaFunc == 0 || fx_AlphaFunc == 8 || (fx_AlphaFunc == 2 && a < "
            "fx_AlphaRef) ||\n"
            "        (fx_AlphaFunc == 3 && a == fx_AlphaRef) || (fx_AlphaFunc == 4 && a <= "
            "fx_AlphaRef) ||\n"
            "        (fx_AlphaFunc == 5 && a > fx_AlphaRef) || (fx_AlphaFunc == 6 && a != "
            "fx_AlphaRef) ||\n"
            "        (fx_AlphaFunc == 7 && a >= fx_AlphaRef);\n"
            "    if (!pass) discard;\n"
            "    fx_FragColour = c;\n}\n";
    }
    for (const std::string& c : common) src += c + "\n";
    // Renames the stage's main so that the wrapper added below can be the real entry point and
    // adjust the position afterwards. The define comes after the common blocks and is removed
    // before the wrapper.
    if (vertex) src += "#define main fx_UserMain\n";
    // Info-log line numbers then count in the effect file.
    src += "#line " + std::to_string(stage.line) + "\n" + stage.source + "\n";
    // Clip space is 2 units wide after the divide by w, so 1/width is half a pixel: for 800
    // pixels, 0.00125. Multiplying by gl_Position.w keeps the shift the same size at each depth,
    // because the later divide cancels it.
    if (vertex) {
        // Pixel centres follow the fixed-function program: half a pixel, as the game's arithmetic expects.
        src +=
            "#undef main\nvoid main()\n{\n    fx_UserMain();\n"
            "    gl_Position.xy += vec2(1.0 / fx_Viewport.z, -1.0 / fx_Viewport.w) * "
            "gl_Position.w;\n}\n";
    }
    return src;
}

namespace {

// On success the caller owns the returned shader and must delete it. On failure the shader is
// already deleted, the log is set and 0 comes back.
GLuint CompileStage(GLenum kind, const std::string& source, std::string& log) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The length counts the terminator and is 0 when there is no log, so the buffer gets at
        // least one byte. The count written leaves the terminator out, which is why the text is
        // cut to n.
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        std::string buf(size_t(std::max(length, 1)), '\0');
        GLsizei n = 0;
        glGetShaderInfoLog(s, GLsizei(buf.size()), &n, buf.data());
        log = buf.substr(0, size_t(n));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Gives the pass its program, building one when the pair of stages is new. On failure it appends
// the reason to errors and the pass keeps its null program.
bool Effect::Impl::Compile(Pass& pass, std::string& errors) {
    for (auto& p : programs)
        if (p->vertex == pass.vertex && p->fragment == pass.fragment) {
            pass.program = p.get();
            return true;
        }
    auto program = std::make_unique<Program>();
    program->fx = this;
    program->vertex = pass.vertex;
    program->fragment = pass.fragment;
    // Runs parallel to params, so parsing must be complete before the first program is built.
    program->locations.assign(params.size(), -1);
    if (gl) {
        std::string log;
        // FindStage can be dereferenced unchecked because ParseTechnique accepts just the names of
        // stages already declared.
        const GLuint vs = CompileStage(GL_VERTEX_SHADER,
                                       Source(true, *FindStage(vertexStages, pass.vertex)), log);
        if (!vs) {
            errors += "vertex " + pass.vertex + ":\n" + log;
            return false;
        }
        const GLuint fs = CompileStage(
            GL_FRAGMENT_SHADER, Source(false, *FindStage(fragmentStages, pass.fragment)), log);
        if (!fs) {
            // GL names have no owner here, so the vertex shader must be released by hand on this
            // path.
            glDeleteShader(vs);
            errors += "fragment " + pass.fragment + ":\n" + log;
            return false;
        }
        // From here on the Program object owns the GL name, so the early return after a failed
        // link still frees it.
        program->name = glCreateProgram();
        glAttachShader(program->name, vs);
        glAttachShader(program->name, fs);
        glLinkProgram(program->name);
        // Deleting an attached shader just marks it: GL keeps it until the program goes, so
        // nothing has to remember the two names.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(program->name, GL_LINK_STATUS, &linked);
        if (!linked) {
            char buf[4096];
            GLsizei n = 0;
            glGetProgramInfoLog(program->name, sizeof buf, &n, buf);
            errors += "program " + pass.vertex + " + " + pass.fragment + ":\n" +
                      std::string(buf, size_t(n));
            return false;
        }
        // glUniform1i writes to the program in use. Sampler units are fixed by the parser, so
        // setting them once here is enough.
        glUseProgram(program->name);
        for (size_t i = 0; i < params.size(); ++i) {
            // For an array the bare name gives the location of its first element, and Apply
            // uploads the whole array from there.
            const GLint loc = glGetUniformLocation(program->name, params[i].desc.name.c_str());
            program->locations[i] = loc;
            if (loc >= 0 && params[i].desc.type == EffectType::Texture)
                glUniform1i(loc, params[i].desc.textureUnit);
        }
        program->alphaRef = glGetUniformLocation(program->name, "fx_AlphaRef");
        program->alphaFunc = glGetUniformLocation(program->name, "fx_AlphaFunc");
        program->fogColor = glGetUniformLocation(program->name, "fx_FogColor");
        program->viewport = glGetUniformLocation(program->name, "fx_Viewport");
        glUseProgram(0);
    }
    // The raw pointer is taken before the move, which would leave program null; the object itself
    // does not move.
    pass.program = program.get();
    programs.push_back(std::move(program));
    return true;
}

// ---- parsing -----------------------------------------------------------------------------------

namespace {

// Recursive descent with one token of lookahead in tok_. A parse method starts with tok_ on its
// keyword and, on success, leaves it on the first token after the declaration. On failure it
// returns false with the reason in error_, and Run adds the line.
class Parser {
public:
    Parser(std::string_view text, Effect::Impl& fx) : lex_(text), fx_(fx) { Advance(); }

    bool Run(std::string& errors) {
        // The header is mandatory, and the version is compared as text, so "1.0" is not accepted
        // for "1".
        if (!(tok_.kind == Tok::Word && tok_.text == "fx"))
            return Fail("the file does not start with \"fx 1\"", errors);
        Advance();
        if (tok_.kind != Tok::Number || tok_.text != "1")
            return Fail("unknown format version", errors);
        Advance();
        while (tok_.kind != Tok::End) {
            if (tok_.kind != Tok::Word)
                return Fail("expected a declaration, found \"" + tok_.text + "\"", errors);
            bool ok = false;
            if (tok_.text == "param")
                ok = ParseParam();
            else if (tok_.text == "texture")
                ok = ParseTexture();
            else if (tok_.text == "glsl")
                ok = ParseGlsl();
            else if (tok_.text == "technique")
                ok = ParseTechnique();
            else
                error_ = "unknown declaration \"" + tok_.text + "\"";
            // Parsing stops at the first error. Whatever was stored by then goes away with the
            // effect that Create drops.
            if (!ok) return Fail(error_, errors);
        }
        return true;
    }

private:
    void Advance() { tok_ = lex_.Next(); }
    // Reports the line of the token where parsing stopped, which can lie after the cause: a name
    // declared twice is noticed when the token behind it has already been read.
    bool Fail(const std::string& why, std::string& errors) {
        errors += "line " + std::to_string(tok_.line) + ": " + why + "\n";
        return false;
    }
    bool Error(const std::string& why) {
        error_ = why;
        return false;
    }
    // Consumes the token just when it matches; otherwise it stays current, so that the message and
    // the line refer to it.
    bool Expect(const char* punct) {
        if (tok_.kind != Tok::Punct || tok_.text != punct)
            return Error(std::string("expected \"") + punct + "\", found \"" + tok_.text + "\"");
        Advance();
        return true;
    }
    bool Is(const char* punct) const { return tok_.kind == Tok::Punct && tok_.text == punct; }
    // Any word will do, keywords included, since nothing is reserved.
    bool Name(std::string& out) {
        if (tok_.kind != Tok::Word) return Error("expected a name, found \"" + tok_.text + "\"");
        out = tok_.text;
        Advance();
        return true;
    }
    // One trailing f is allowed, as in "0.5f", but "0.5ff" is refused. A lone "-" also fails,
    // because strtof consumes nothing and leaves end on the sign.
    bool Number(float& out) {
        if (tok_.kind != Tok::Number)
            return Error("expected a number, found \"" + tok_.text + "\"");
        char* end = nullptr;
        out = std::strtof(tok_.text.c_str(), &end);
        if (*end != '\0' && !(*end == 'f' && end[1] == '\0'))
            return Error("bad number \"" + tok_.text + "\"");
        Advance();
        return true;
    }
    // Numeric parameters and textures share one list and all become GLSL uniforms, so they share
    // one set of names.
    bool Unique(const std::string& name) {
        for (const Parameter& p : fx_.params)
            if (p.desc.name == name) return Error("\"" + name + "\" is declared twice");
        return true;
    }

    // Reads an optional list such as < float Low = 0; string Label = "x"; >. Without a "<" it
    // succeeds and adds nothing. Running out of text ends the loop with an error, because Name
    // refuses an End token.
    bool ParseAnnotations(std::vector<EffectAnnotation>& out) {
        if (!Is("<")) return true;
        Advance();
        while (!Is(">")) {
            EffectAnnotation a;
            std::string type;
            if (!Name(type)) return false;
            if (!TypeFromName(type, a.type))
                return Error("unknown annotation type \"" + type + "\"");
            if (!Name(a.name) || !Expect("=")) return false;
            if (a.type == EffectType::String) {
                if (tok_.kind != Tok::String)
                    return Error("expected a string for \"" + a.name + "\"");
                a.text = tok_.text;
                Advance();
            } else {
                // A numeric annotation takes a single number, even when its type is a vector.
                float v = 0;
                if (!Number(v)) return false;
                a.values.push_back(v);
            }
            if (!Expect(";")) return false;
            out.push_back(std::move(a));
        }
        Advance();
        return true;
    }

    // The parts come in a fixed order: type, name, optional array size, optional annotations,
    // optional initial values, semicolon.
    bool ParseParam() {
        Advance();
        Parameter p;
        std::string type;
        if (!Name(type)) return false;
        if (!TypeFromName(type, p.desc.type) || p.desc.type == EffectType::String)
            return Error("unknown parameter type \"" + type + "\"");
        if (!Name(p.desc.name) || !Unique(p.desc.name)) return false;
        if (Is("[")) {
            Advance();
            float n = 0;
            if (!Number(n)) return false;
            // Written as a negated range so that NaN, which "-nan" would yield, is refused too.
            // The range is tested before the cast to int, which keeps the cast defined; comparing
            // back rejects sizes such as 2.5.
            if (!(n >= 1 && n <= 4096) || float(int(n)) != n)
                return Error("bad array size for \"" + p.desc.name + "\"");
            p.desc.elements = int(n);
            if (!Expect("]")) return false;
        }
        if (!ParseAnnotations(p.desc.annotations)) return false;
        const int elements = std::max(1, p.desc.elements);
        const int comps = ComponentCount(p.desc.type);
        const int slots = SlotsPerElement(p.desc.type);
        // The size without padding, unlike the storage: a vec3[2] reports 24 bytes while its
        // values take 8 floats, or 32 bytes.
        p.desc.bytes = 4 * comps * elements;
        // Components without an initial value stay 0, and so does the padding, which
        // GetVectorArray hands out for types shorter than four components.
        p.values.assign(size_t(slots * elements), 0.0f);
        if (Is("=")) {
            Advance();
            std::vector<float> init;
            const bool braced = Is("{");
            if (braced) Advance();
            const bool whole = p.desc.type == EffectType::Int || p.desc.type == EffectType::Bool;
            // Without braces just one number is read. With braces the test at the top of the loop
            // allows an empty list and a comma after the last value.
            do {
                if (braced && Is("}")) break;
                // Kept for the error message, because Number moves on to the next token.
                const std::string text = tok_.text;
                float v = 0;
                if (!Number(v)) return false;
                if (whole && !FitsInt(v))
                    return Error("bad value \"" + text + "\" for " + p.desc.name);
                init.push_back(v);
                if (!braced || !Is(",")) break;
                Advance();
            } while (true);
            if (braced && !Expect("}")) return false;
            if (init.size() > size_t(comps * elements))
                return Error("too many initial values for \"" + p.desc.name + "\"");
            // Initial values are written tight but stored with padding. For a vec3[2], value 4
            // goes to 4 / 3 * 4 + 4 % 3 = slot 5, the y of element 1.
            for (size_t i = 0; i < init.size(); ++i)
                p.values[i / size_t(comps) * size_t(slots) + i % size_t(comps)] = init[i];
        }
        if (!Expect(";")) return false;
        fx_.params.push_back(std::move(p));
        return true;
    }

    // The block of sampler settings and the final semicolon are both optional.
    bool ParseTexture() {
        Advance();
        Parameter p;
        p.desc.type = EffectType::Texture;
        if (!Name(p.desc.name) || !Unique(p.desc.name)) return false;
        if (!ParseAnnotations(p.desc.annotations)) return false;
        // Units are handed out in order of declaration, 0 to 7, so reordering textures in a file
        // changes their units. The ninth texture is an error.
        int unit = 0;
        for (const Parameter& q : fx_.params)
            if (q.desc.type == EffectType::Texture) ++unit;
        if (unit >= kMaxTextureStages) return Error("more textures than sampler units");
        p.desc.textureUnit = unit;
        p.desc.bytes = 4;
        if (Is("{")) {
            Advance();
            while (!Is("}")) {
                std::string key, value;
                if (!Name(key) || !Expect("=") || !Name(value) || !Expect(";")) return false;
                if (!SamplerSetting(key, value, p.samplerStates)) return false;
            }
            Advance();
        }
        if (Is(";")) Advance();
        fx_.params.push_back(std::move(p));
        return true;
    }

    // Appends the sampler states one setting stands for. Both helpers return false for a word they
    // do not know, so a good key with a bad value reaches the same error as an unknown key.
    bool SamplerSetting(const std::string& key, const std::string& value,
                        std::vector<std::pair<SamplerState, uint32_t>>& out) {
        auto filter = [&](uint32_t& f) {
            if (IEquals(value, "none"))
                f = uint32_t(TexFilter::None);
            else if (IEquals(value, "point"))
                f = uint32_t(TexFilter::Point);
            else if (IEquals(value, "linear"))
                f = uint32_t(TexFilter::Linear);
            else if (IEquals(value, "anisotropic"))
                f = uint32_t(TexFilter::Anisotropic);
            else
                return false;
            return true;
        };
        auto address = [&](uint32_t& a) {
            if (IEquals(value, "wrap"))
                a = uint32_t(TexAddress::Wrap);
            else if (IEquals(value, "mirror"))
                a = uint32_t(TexAddress::Mirror);
            else if (IEquals(value, "clamp"))
                a = uint32_t(TexAddress::Clamp);
            else if (IEquals(value, "border"))
                a = uint32_t(TexAddress::Border);
            else
                return false;
            return true;
        };
        uint32_t v = 0;
        // One word sets three states. The mip filter becomes Linear unless the word is none, so
        // "filter = point" still blends between mip levels. A mipfilter line written after it
        // overrides that, since settings are applied in order.
        if (IEquals(key, "filter") && filter(v)) {
            out.push_back({SamplerState::MinFilter, v});
            out.push_back({SamplerState::MagFilter, v});
            out.push_back({SamplerState::MipFilter,
                           v == uint32_t(TexFilter::None) ? v : uint32_t(TexFilter::Linear)});
        } else if (IEquals(key, "mipfilter") && filter(v)) {
            out.push_back({SamplerState::MipFilter, v});
        } else if (IEquals(key, "address") && address(v)) {
            out.push_back({SamplerState::AddressU, v});
            out.push_back({SamplerState::AddressV, v});
        } else if (IEquals(key, "addressu") && address(v)) {
            out.push_back({SamplerState::AddressU, v});
        } else if (IEquals(key, "addressv") && address(v)) {
            out.push_back({SamplerState::AddressV, v});
        } else {
            return Error("unknown texture setting \"" + key + " = " + value + "\"");
        }
        return true;
    }

    bool ParseGlsl() {
        Advance();
        std::string kind;
        if (!Name(kind)) return false;
        Stage stage;
        // A common block has no name and cannot be referred to; it is simply included everywhere.
        if (kind != "common") {
            if (kind != "vertex" && kind != "fragment")
                return Error("a glsl block is common, vertex or fragment, not \"" + kind + "\"");
            if (!Name(stage.name)) return false;
            // The two kinds have separate lists, so a vertex and a fragment stage may share a
            // name.
            const auto& list = kind == "vertex" ? fx_.vertexStages : fx_.fragmentStages;
            if (fx_.FindStage(list, stage.name))
                return Error(kind + " stage \"" + stage.name + "\" is declared twice");
        }
        // The raw text starts right after the brace; the token after the block is read afterwards.
        if (!(tok_.kind == Tok::Punct && tok_.text == "{"))
            return Error("expected \"{\" after the glsl header");
        // Expect would not do for the brace: it advances, and the first piece of GLSL would be
        // lost as a token.
        if (!lex_.RawBlock(stage.source, stage.line))
            return Error("unbalanced braces in a glsl block");
        Advance();
        if (kind == "common")
            fx_.common.push_back(std::move(stage.source));
        else if (kind == "vertex")
            fx_.vertexStages.push_back(std::move(stage));
        else
            fx_.fragmentStages.push_back(std::move(stage));
        return true;
    }

    // The stages a pass names must already have been declared above the technique. The words pass,
    // vertex and fragment are case-sensitive, while state names are not.
    bool ParseTechnique() {
        Advance();
        Technique t;
        if (!Name(t.name)) return false;
        for (const Technique& other : fx_.techniques)
            if (other.name == t.name)
                return Error("technique \"" + t.name + "\" is declared twice");
        if (!Expect("{")) return false;
        while (!Is("}")) {
            if (!(tok_.kind == Tok::Word && tok_.text == "pass"))
                return Error("expected \"pass\" in technique \"" + t.name + "\"");
            Advance();
            Pass pass;
            if (!Name(pass.name) || !Expect("{")) return false;
            while (!Is("}")) {
                std::string key, value;
                if (!Name(key) || !Expect("=")) return false;
                if (tok_.kind != Tok::Word && tok_.kind != Tok::Number)
                    return Error("expected a value for \"" + key + "\"");
                value = tok_.text;
                Advance();
                if (!Expect(";")) return false;
                if (key == "vertex") {
                    if (!fx_.FindStage(fx_.vertexStages, value))
                        return Error("no vertex stage \"" + value + "\"");
                    pass.vertex = value;
                } else if (key == "fragment") {
                    if (!fx_.FindStage(fx_.fragmentStages, value))
                        return Error("no fragment stage \"" + value + "\"");
                    pass.fragment = value;
                } else {
                    bool known = false;
                    for (const StateName& s : kStateNames)
                        if (IEquals(key, s.name)) {
                            uint32_t v = 0;
                            if (!StateValue(s.state, value, v))
                                return Error("bad value \"" + value + "\" for " + key);
                            // A state given twice is stored twice; BeginPass applies both in
                            // order, so the last one holds.
                            pass.states.push_back({s.state, v});
                            known = true;
                        }
                    if (!known) return Error("unknown pass setting \"" + key + "\"");
                }
            }
            Advance();
            // Compile counts on both names being set and known.
            if (pass.vertex.empty() || pass.fragment.empty())
                return Error("pass \"" + pass.name + "\" of \"" + t.name +
                             "\" needs a vertex and a fragment stage");
            t.passes.push_back(std::move(pass));
        }
        Advance();
        if (Is(";")) Advance();
        fx_.techniques.push_back(std::move(t));
        return true;
    }

    Lexer lex_;
    Effect::Impl& fx_;
    // The current token, read but not yet consumed.
    Token tok_;
    std::string error_;
};

} // namespace

// ---- the effect --------------------------------------------------------------------------------

Effect::Effect() : impl_(std::make_unique<Impl>()) {}

// The device keeps a bare pointer to the installed program, so it is cleared before the programs
// are freed. The device must therefore still exist when an effect is destroyed.
Effect::~Effect() {
    if (impl_->device) {
        for (const auto& p : impl_->programs)
            if (impl_->device->GetShaderProgram() == p.get())
                impl_->device->SetShaderProgram(nullptr);
    }
}

// Both result and errors may be null. On failure errors receives the collected text, which is
// empty for an invalid call; on success it is cleared.
std::unique_ptr<Effect> Effect::Create(Device* device, std::string_view text, EffectResult* result,
                                       std::string* errors) {
    std::string messages;
    auto fail = [&](EffectResult why) -> std::unique_ptr<Effect> {
        if (result) *result = why;
        if (errors) *errors = messages;
        return nullptr;
    };
    if (!device || text.empty()) return fail(EffectResult::InvalidCall);
    std::unique_ptr<Effect> fx(new Effect());
    Impl& m = *fx->impl_;
    m.device = device;
    // Other devices still get the full parse and a program object for each pair of stages, so
    // passes can be begun and ended there without GL.
    m.gl = dynamic_cast<GlDevice*>(device) != nullptr;
    Parser parser(text, m);
    if (!parser.Run(messages)) return fail(EffectResult::InvalidData);
    // Runs after the whole file is parsed, as each program needs the complete parameter list. One
    // failing pass fails the effect, and its destructor frees the programs already built.
    for (Technique& t : m.techniques)
        for (Pass& p : t.passes)
            if (!m.Compile(p, messages)) return fail(EffectResult::Failed);
    if (result) *result = EffectResult::Ok;
    if (errors) errors->clear();
    return fx;
}

int Effect::ParameterCount() const { return int(impl_->params.size()); }

// A handle is just a checked index. The other methods call this to test the handles they are
// given, with -1 for a bad one.
int Effect::GetParameter(int index) const {
    return index >= 0 && index < ParameterCount() ? index : -1;
}

int Effect::GetParameterByName(std::string_view name) const {
    for (size_t i = 0; i < impl_->params.size(); ++i)
        if (impl_->params[i].desc.name == name) return int(i);
    return -1;
}

// The pointer stays good for the life of the effect, since the parameter list does not change
// after Create.
const EffectParameterDesc* Effect::GetParameterDesc(int handle) const {
    return GetParameter(handle) >= 0 ? &impl_->params[size_t(handle)].desc : nullptr;
}

const EffectAnnotation* Effect::GetAnnotation(int handle, int index) const {
    const EffectParameterDesc* d = GetParameterDesc(handle);
    if (!d || index < 0 || index >= int(d->annotations.size())) return nullptr;
    return &d->annotations[size_t(index)];
}

const EffectAnnotation* Effect::GetAnnotationByName(int handle, std::string_view name) const {
    const EffectParameterDesc* d = GetParameterDesc(handle);
    if (!d) return nullptr;
    for (const EffectAnnotation& a : d->annotations)
        if (a.name == name) return &a;
    return nullptr;
}

namespace {

// Tells whether a parameter has values at all; the setters rely on it before they touch the array,
// which is empty for a texture.
bool Numeric(EffectType t) { return t != EffectType::Texture && t != EffectType::String; }

} // namespace

// Writes the first slot alone, so on a vector, matrix or array the other values stay as they were.
bool Effect::SetFloat(int handle, float value) {
    if (GetParameter(handle) < 0 || !Numeric(impl_->params[size_t(handle)].desc.type)) return false;
    impl_->params[size_t(handle)].values[0] = value;
    return true;
}

// The value passes through a float, which is exact for whole numbers up to 16777216. The largest
// int rounds up to 2147483648.0, and IntOfSlot brings it back into range.
bool Effect::SetInt(int handle, int value) { return SetFloat(handle, float(value)); }

bool Effect::SetVector(int handle, const Vec4& value) { return SetVectorArray(handle, &value, 1); }

bool Effect::SetVectorArray(int handle, const Vec4* values, int count) {
    if (GetParameter(handle) < 0 || !values || count < 0) return false;
    Parameter& p = impl_->params[size_t(handle)];
    if (!Numeric(p.desc.type) || p.desc.type == EffectType::Mat4) return false;
    // Extra values are silently left out here, whereas GetVectorArray refuses a count that is too
    // large.
    const int n = std::min(count, std::max(1, p.desc.elements));
    const int comps = ComponentCount(p.desc.type);
    for (int e = 0; e < n; ++e) {
        const float v[4] = {values[e].x, values[e].y, values[e].z, values[e].w};
        // Elements lie 4 slots apart because matrices were ruled out above. Just the type's own
        // components are copied, so the padding stays 0.
        std::memcpy(&p.values[size_t(e * 4)], v, sizeof(float) * size_t(comps));
    }
    return true;
}

bool Effect::GetVectorArray(int handle, Vec4* out, int count) const {
    if (GetParameter(handle) < 0 || !out || count < 0) return false;
    const Parameter& p = impl_->params[size_t(handle)];
    if (!Numeric(p.desc.type) || p.desc.type == EffectType::Mat4 ||
        count > std::max(1, p.desc.elements))
        return false;
    for (int e = 0; e < count; ++e) {
        const float* v = &p.values[size_t(e * 4)];
        // Shorter types give 0 for the components they lack: a vec2 comes back as x, y, 0, 0.
        out[e] = Vec4(v[0], v[1], v[2], v[3]);
    }
    return true;
}

bool Effect::GetVector(int handle, Vec4& out) const { return GetVectorArray(handle, &out, 1); }

// On an array of matrices this sets the first one.
bool Effect::SetMatrix(int handle, const Matrix& value) {
    if (GetParameter(handle) < 0 || impl_->params[size_t(handle)].desc.type != EffectType::Mat4)
        return false;
    std::memcpy(impl_->params[size_t(handle)].values.data(), value.data(), sizeof(float) * 16);
    return true;
}

bool Effect::GetMatrix(int handle, Matrix& out) const {
    if (GetParameter(handle) < 0 || impl_->params[size_t(handle)].desc.type != EffectType::Mat4)
        return false;
    std::memcpy(out.data(), impl_->params[size_t(handle)].values.data(), sizeof(float) * 16);
    return true;
}

// Just records the pointer; the device sees it at the next BeginPass or CommitChanges. Null is
// accepted and unbinds the unit then.
bool Effect::SetTexture(int handle, Texture* texture) {
    if (GetParameter(handle) < 0 || impl_->params[size_t(handle)].desc.type != EffectType::Texture)
        return false;
    impl_->params[size_t(handle)].texture = texture;
    return true;
}

Texture* Effect::GetTexture(int handle) const {
    if (GetParameter(handle) < 0) return nullptr;
    return impl_->params[size_t(handle)].texture;
}

int Effect::TechniqueCount() const { return int(impl_->techniques.size()); }

int Effect::GetTechnique(int index) const {
    return index >= 0 && index < TechniqueCount() ? index : -1;
}

int Effect::GetTechniqueByName(std::string_view name) const {
    for (size_t i = 0; i < impl_->techniques.size(); ++i)
        if (impl_->techniques[i].name == name) return int(i);
    return -1;
}

const std::string& Effect::TechniqueName(int handle) const {
    return GetTechnique(handle) >= 0 ? impl_->techniques[size_t(handle)].name : kNoName;
}

// Answering 0 for a bad technique lets PassName and BeginPass check both handles with one
// comparison.
int Effect::PassCount(int technique) const {
    return GetTechnique(technique) >= 0 ? int(impl_->techniques[size_t(technique)].passes.size())
                                        : 0;
}

const std::string& Effect::PassName(int technique, int pass) const {
    if (pass < 0 || pass >= PassCount(technique)) return kNoName;
    return impl_->techniques[size_t(technique)].passes[size_t(pass)].name;
}

int Effect::GetPassByName(int technique, std::string_view name) const {
    for (int i = 0; i < PassCount(technique); ++i)
        if (PassName(technique, i) == name) return i;
    return -1;
}

// Takes effect at once: a BeginPass that follows picks its pass from the new technique, even if
// Begin ran under another.
bool Effect::SetTechnique(int handle) {
    if (GetTechnique(handle) < 0) return false;
    technique_ = handle;
    return true;
}

// Returns the number of passes to loop over. With no technique chosen or the device lost it
// returns 0 and leaves begun_ alone, so a plain loop draws nothing.
int Effect::Begin() {
    if (technique_ < 0 || lost_) return 0;
    begun_ = true;
    return PassCount(technique_);
}

bool Effect::BeginPass(int pass) {
    if (!begun_ || pass < 0 || pass >= PassCount(technique_)) return false;
    Device* d = impl_->device;
    Pass& p = impl_->techniques[size_t(technique_)].passes[size_t(pass)];
    // Must be set before CommitChanges, which does nothing while no pass is active.
    activePass_ = pass;
    // Covers all the effect's textures, whether or not this pass samples them.
    for (const Parameter& param : impl_->params)
        for (const auto& [state, value] : param.samplerStates)
            d->SetSamplerState(param.desc.textureUnit, state, value);
    // Nothing saves the old values, so these states stay on the device after the pass until
    // something else sets them.
    for (const auto& [state, value] : p.states) d->SetRenderState(state, value);
    CommitChanges();
    d->SetShaderProgram(p.program);
    return true;
}

// Compares with what the device has bound and sets just the units that differ. Outside a pass it
// does nothing, as BeginPass will bind everything anyway.
void Effect::CommitChanges() {
    if (activePass_ < 0) return;
    for (const Parameter& param : impl_->params)
        if (param.desc.type == EffectType::Texture &&
            impl_->device->GetTexture(param.desc.textureUnit) != param.texture)
            impl_->device->SetTexture(param.desc.textureUnit, param.texture);
}

// Takes away the program alone, so later draws use the fixed-function path; textures, samplers and
// render states remain. A second call does nothing.
void Effect::EndPass() {
    if (activePass_ < 0) return;
    activePass_ = -1;
    impl_->device->SetShaderProgram(nullptr);
}

// Closes a pass left open, so it may be called with or without a preceding EndPass.
void Effect::End() {
    EndPass();
    begun_ = false;
}

// Ends the running pass and makes Begin return 0 until OnResetDevice. Programs and parameter
// values are kept, so nothing is rebuilt afterwards.
void Effect::OnLostDevice() {
    End();
    lost_ = true;
}

void Effect::OnResetDevice() { lost_ = false; }
