#pragma once
// Process-wide drawing flags and the fixed-function texture, shared by every draw path.
// Every draw chooses the effect path or the fixed-function path by ShadersEnabled.

class Texture;

// True at start; false when the device has no pixel shader 2.0, or by the options dialog.
extern bool ShadersEnabled;
// Set while the shadow-depth pass of the location view runs.
extern bool ShadowPassActive;
// The texture that fixed-function draws put on stage 0 (set instead of the effect's scene texture
// when shaders are off).
extern Texture* FixedFunctionTexture;

// Sets an effect texture parameter by name ("g_txScene"); nothing while no effect is loaded.
// Defined by the render context, which owns the effect.
void SetEffectTexture(const char* parameter, Texture* texture);
// Clears every effect texture parameter holding the texture (before the texture is destroyed, so
// no pass binds it afterwards).
void ForgetEffectTexture(const Texture* texture);
