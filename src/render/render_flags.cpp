#include "render/render_flags.h"

bool ShadersEnabled = true;
bool ShadowPassActive = false;
Texture* FixedFunctionTexture = nullptr;

// SetEffectTexture lives with the effect in the render context.
