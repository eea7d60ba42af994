fx 1
param mat4 g_mWVP;
param vec2 gBlurPx[2] = { 0, 0, 1, 2 };
param vec4 gBlurUV[2] < string ConvertPixelsToTexels = "gBlurPx"; float Scale = 1; >;
param int gCount = 3;
param bool gOn = true;
texture g_txScene { filter = linear; address = wrap; }
glsl common { float f(float x) { return x; } }
glsl vertex VS_A { void main() { gl_Position = g_mWVP * vec4(a_Position, 1.0); } }
glsl fragment PS_A { void main() { fx_Output(vec4(1.0)); } }
technique T { pass P0 { vertex = VS_A; fragment = PS_A; AlphaBlendEnable = true; SrcBlend = SrcAlpha; CullMode = None; AlphaRef = 128; } pass P1 { vertex = VS_A; fragment = PS_A; } }
