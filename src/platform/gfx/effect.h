#pragma once
// Effects: our own text format ("fx 1") holding GLSL, with named parameters, textures, techniques
// and passes. The game binds techniques and parameters by name and never sees the shader code.
//
//   fx 1
//   param mat4 g_mWVP;                       // float, vec2, vec3, vec4, mat4, int, bool; [N] arrays
//   param vec2 gBlurPx[2] = { 0, 0, 1, 2 };  // initial values: a flat list of numbers
//   param vec4 gBlurUV[2] < string ConvertPixelsToTexels = "gBlurPx"; float Scale = 1; >;
//   texture g_txScene { filter = linear; address = wrap; }   // sampler units in declaration order
//   glsl common { ... }                      // prepended to every stage
//   glsl vertex VS_Name { void main() { ... } }
//   glsl fragment PS_Name { void main() { fx_Output(colour); } }
//   technique Name { pass P0 { vertex = VS_Name; fragment = PS_Name; AlphaBlendEnable = true; } }
//
// Every stage gets the version line, the fixed attribute locations (a_Position 0, a_TexCoord 1,
// a_Normal 2, a_Tangent 3, a_Binormal 4, a_Colour 5, a_BlendWeight 6, a_BlendIndices 7), a uniform
// per parameter, a sampler2D per texture and the built-ins fx_AlphaRef, fx_AlphaFunc, fx_FogColor,
// fx_Viewport. Fragment stages end with fx_Output(colour), which applies the device's alpha test.
// The vertex stage's output is shifted by half a pixel like the fixed-function program's.
//
// Pass blocks may set render states by their device names (AlphaBlendEnable = true; SrcBlend =
// SrcAlpha; CullMode = None; AlphaRef = 128 ...); they apply at BeginPass, and the program's own
// state calls after it win.
//
// On a GL device the stages are compiled and linked when the effect is created; on any other device
// (the recording device) only the file is checked and passes draw with a program that does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/math.h"

// Why an effect could not be created.
enum class EffectResult { Ok, OutOfMemory, InvalidCall, InvalidData, Failed };
// The game's word for a failure: "out of memory", "invalid call", "invalid data", "failed".
const char* EffectResultWord(EffectResult result);

enum class EffectType { Float, Vec2, Vec3, Vec4, Mat4, Int, Bool, Texture, String };

struct EffectAnnotation {
    std::string name;
    EffectType type = EffectType::String;
    std::string text;          // String
    std::vector<float> values; // numbers
};

struct EffectParameterDesc {
    std::string name;
    EffectType type = EffectType::Float;
    int elements = 0;     // array length; 0 for a single value
    int bytes = 0;        // floats (or ints) of the declared type x max(1, elements) x 4
    int textureUnit = -1; // Texture: its sampler unit
    std::vector<EffectAnnotation> annotations;
};

class Effect {
public:
    // Parses `text` and, on a GL device, compiles every program the passes use. On failure: null,
    // *result says why and *errors holds the messages (file line numbers, or the GLSL info log).
    static std::unique_ptr<Effect> Create(Device* device, std::string_view text,
                                          EffectResult* result = nullptr,
                                          std::string* errors = nullptr);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // ---- parameters: handles are indices in declaration order; -1 is "none" ----
    int ParameterCount() const;
    int GetParameter(int index) const; // -1 past the end
    int GetParameterByName(std::string_view name) const;
    const EffectParameterDesc* GetParameterDesc(int handle) const;
    const EffectAnnotation* GetAnnotation(int handle, int index) const;
    const EffectAnnotation* GetAnnotationByName(int handle, std::string_view name) const;

    // Setters and getters: false for an unknown handle or a type that does not fit. Vectors of
    // narrower parameters keep their leading components; arrays store four floats per element, so
    // a vec2 array reads back as (x, y, 0, 0) per element.
    bool SetFloat(int handle, float value);
    bool SetInt(int handle, int value);
    bool SetVector(int handle, const Vec4& value);
    bool SetVectorArray(int handle, const Vec4* values, int count);
    bool GetVectorArray(int handle, Vec4* out, int count) const;
    bool GetVector(int handle, Vec4& out) const;
    bool SetMatrix(int handle, const Matrix& value);
    bool GetMatrix(int handle, Matrix& out) const;
    bool SetTexture(int handle, Texture* texture);
    Texture* GetTexture(int handle) const;
    // The same by name.
    bool SetFloat(std::string_view name, float v) { return SetFloat(GetParameterByName(name), v); }
    bool SetInt(std::string_view name, int v) { return SetInt(GetParameterByName(name), v); }
    bool SetVector(std::string_view name, const Vec4& v) {
        return SetVector(GetParameterByName(name), v);
    }
    bool SetMatrix(std::string_view name, const Matrix& v) {
        return SetMatrix(GetParameterByName(name), v);
    }
    bool SetTexture(std::string_view name, Texture* t) {
        return SetTexture(GetParameterByName(name), t);
    }

    // ---- techniques and passes ----
    int TechniqueCount() const;
    int GetTechnique(int index) const; // -1 past the end
    int GetTechniqueByName(std::string_view name) const;
    const std::string& TechniqueName(int handle) const;
    int PassCount(int technique) const;
    const std::string& PassName(int technique, int pass) const;
    int GetPassByName(int technique, std::string_view name) const;
    bool SetTechnique(int handle);
    bool SetTechnique(std::string_view name) { return SetTechnique(GetTechniqueByName(name)); }
    int CurrentTechnique() const { return technique_; }

    // Begin gives the pass count of the current technique (0 when none is set or the device is
    // lost). BeginPass applies the pass's states, textures and program; CommitChanges sends
    // textures changed inside a pass; EndPass drops the program; End finishes the technique.
    int Begin();
    bool BeginPass(int pass);
    void CommitChanges();
    void EndPass();
    void End();
    int ActivePass() const { return activePass_; }

    // Device loss: nothing on GL holds size-dependent resources, but a lost effect draws nothing.
    void OnLostDevice();
    void OnResetDevice();
    bool IsLost() const { return lost_; }

    struct Impl;

private:
    Effect();
    std::unique_ptr<Impl> impl_;
    int technique_ = -1;
    int activePass_ = -1;
    bool begun_ = false;
    bool lost_ = false;
};
