fx 1
// Kelvarine's effect file. The program binds the technique and parameter names; the shader code
// is ours to change. Matrices arrive row-vector style, so "M * v" applies them.

// ---- parameters --------------------------------------------------------------------------------
param mat4 g_mWVP;
param mat4 g_mWorld;
param mat4 g_mViewProj;
param mat4 g_mWorldToLightProj;
param vec4 g_vEye = { 0, 0, 0, 1 };
param vec4 g_vLightPos;
param vec4 g_vLightDir = { 0.3, 0.46, -0.83, 0 };
param vec4 g_vLandLightDir = { 0.3, 0.46, -0.83, 0 };
param vec4 gBloomVec;
param vec4 g_vCloudOffset;
param vec4 gFogSpin;
param vec4 gMapFogCol = { 0.55, 0.5, 0.42, 1 };
param vec4 lhtDir = { 0.577, 0.577, 0.577, 1 };
param vec4 gLgtWS = { 0.3, 0.46, -0.83, 1 };

// The bloom blur taps, written in pixels and turned into texel offsets for the current screen.
param vec2 gBlurPx[9] = { -4, 0, -3, 0, -2, 0, -1, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0 };
param vec4 gBlurUV[9] < string ConvertPixelsToTexels = "gBlurPx"; >;

texture g_txScene;
texture g_txSceneNM;
texture g_txScene2;
texture g_txScene3;
texture g_txShadow;

// ---- shared code -------------------------------------------------------------------------------
glsl common {
    // Light from a direction given as "towards the light" or "the way light travels": both work,
    // the sign is folded into a wrap-around term so unlit sides are never black.
    float fx_Lambert(vec3 n, vec3 toLight)
    {
        if (dot(n, n) <= 0.0 || dot(toLight, toLight) <= 0.0)
            return 1.0;
        return 0.55 + 0.45 * abs(dot(normalize(n), normalize(toLight)));
    }
}

// ---- sprites: stars (foliage points) and beams ----------------------------------------------------
// The normal slot carries the corner's offset in clip units (x, y) and a small depth pull (z).
glsl vertex VS_Sprite {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    void main()
    {
        vec4 p = g_mWVP * vec4(a_Position, 1.0);
        p.xy += a_Normal.xy;
        p.z += a_Normal.z;
        gl_Position = p;
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
    }
}

glsl fragment PS_Star {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        fx_Output(texture(g_txScene, v_TexCoord) * v_Colour);
    }
}

// Shadow depth of a star: the leaf's alpha still cuts its outline.
glsl fragment PS_StarDepth {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        float a = texture(g_txScene, v_TexCoord).a * v_Colour.a;
        fx_Output(vec4(gl_FragCoord.z, gl_FragCoord.z, gl_FragCoord.z, a));
    }
}

glsl fragment PS_Beam {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        vec4 glow = texture(g_txScene, v_TexCoord);
        fx_Output(vec4(glow.rgb * v_Colour.rgb, glow.a * v_Colour.a));
    }
}

// ---- the plain lit-textured surface (used until each surface gets its own) ----------------------
glsl vertex VS_Lit {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    out vec3 v_Normal;
    void main()
    {
        gl_Position = g_mWVP * vec4(a_Position, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
        v_Normal = (g_mWorld * vec4(a_Normal, 0.0)).xyz;
    }
}

glsl fragment PS_Lit {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        vec4 c = texture(g_txScene, v_TexCoord) * v_Colour;
        c.rgb *= fx_Lambert(v_Normal, lhtDir.xyz);
        fx_Output(c);
    }
}

// ---- building models ------------------------------------------------------------------------------
// Model normals point into the solid (the model loader's winding), so the lit side is -normal.
// Warm sun from g_vLightDir (the way the light travels), a cool sky above and a sandy bounce below.
glsl vertex VS_Build {
    out vec2 v_TexCoord;
    out vec3 v_Normal;
    void main()
    {
        gl_Position = g_mWVP * vec4(a_Position, 1.0);
        v_TexCoord = a_TexCoord;
        v_Normal = (g_mWorld * vec4(a_Normal, 0.0)).xyz;
    }
}

glsl fragment PS_Build {
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        vec4 c = texture(g_txScene, v_TexCoord);
        vec3 n = dot(v_Normal, v_Normal) > 0.0 ? -normalize(v_Normal) : vec3(0.0, 0.0, 1.0);
        vec3 toSun = -normalize(g_vLightDir.xyz);
        float sun = max(dot(n, toSun), 0.0);
        vec3 ambient = mix(vec3(0.42, 0.36, 0.30), vec3(0.46, 0.50, 0.58), 0.5 + 0.5 * n.z);
        c.rgb *= ambient + sun * vec3(0.78, 0.70, 0.58);
        fx_Output(c);
    }
}

// Depth for the shadow map.
glsl fragment PS_Depth {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        float a = texture(g_txScene, v_TexCoord).a * v_Colour.a;
        fx_Output(vec4(gl_FragCoord.z, gl_FragCoord.z, gl_FragCoord.z, a));
    }
}

// A screen quad (post-processing): positions already in clip space.
glsl vertex VS_Screen {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    void main()
    {
        gl_Position = vec4(a_Position.xy, 0.0, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
    }
}

glsl fragment PS_Copy {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        fx_Output(texture(g_txScene, v_TexCoord) * v_Colour);
    }
}

// ---- terrain tiles of the location view ----------------------------------------------------------
// One ground layer per draw, blended over the layers before it by the vertex alpha. The ground
// texture is lit by the sun from the vertex normal, roughened by the detail normal map laid over it
// at a finer repeat.
glsl vertex VS_Tile {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    out vec3 v_Normal;
    void main()
    {
        gl_Position = g_mViewProj * vec4(a_Position, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
        v_Normal = a_Normal;
    }
}

glsl fragment PS_Tile {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        vec4 ground = texture(g_txScene, v_TexCoord);
        vec3 detail = texture(g_txSceneNM, v_TexCoord * 2.7).xyz * 2.0 - 1.0;
        vec3 n = normalize(v_Normal);
        n = normalize(n + vec3(detail.xy, 0.0) * 0.6);
        vec3 toSun = normalize(-g_vLandLightDir.xyz);
        float sun = max(dot(n, toSun), 0.0);
        vec3 light = vec3(0.40, 0.38, 0.42) + vec3(1.0, 0.92, 0.78) * 0.78 * sun;
        fx_Output(vec4(ground.rgb * light, v_Colour.a));
    }
}

// ---- the world map: ground layers, coastal rim, fog ------------------------------------------------
// The map's relief is lit by a low sun from the map's east and south-east (the same side the
// fixed-function path bakes), so hills and the coast wall read at every zoom. Each ground layer is
// blended over the ones before it by the vertex alpha; the vertex colour tints the texture.
glsl vertex VS_Map {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    out vec3 v_Normal;
    void main()
    {
        gl_Position = g_mViewProj * vec4(a_Position, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
        v_Normal = a_Normal;
    }
}

glsl fragment PS_Map {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        vec4 ground = texture(g_txScene, v_TexCoord);
        vec3 detail = texture(g_txSceneNM, v_TexCoord * 3.0).xyz * 2.0 - 1.0;
        vec3 n = dot(v_Normal, v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);
        n = normalize(n + vec3(detail.xy, 0.0) * 0.35);
        vec3 toSun = normalize(vec3(0.62, 0.18, 0.76));
        float sun = max(dot(n, toSun), 0.0);
        vec3 light = vec3(0.56, 0.51, 0.46) + vec3(1.0, 0.90, 0.74) * 0.6 * sun;
        fx_Output(vec4(ground.rgb * v_Colour.rgb * light, v_Colour.a));
    }
}

// The wall down from the coast: rock, pale at the top and fading into shadow at its foot.
glsl fragment PS_Rim {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        vec4 rock = texture(g_txScene, v_TexCoord);
        vec3 n = dot(v_Normal, v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);
        float sun = 0.55 + 0.45 * max(dot(n, normalize(vec3(0.62, 0.18, 0.76))), 0.0);
        fx_Output(vec4(rock.rgb * v_Colour.rgb * sun, 1.0));
    }
}

// The fog sheet: two samples of the haze drifting on the slow circles of gFogSpin (xy and zw),
// so the clouds churn instead of sliding. gMapFogCol tints the haze (black for its shadow) and
// scales its cover.
glsl fragment PS_MapFog {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    void main()
    {
        vec4 a = texture(g_txScene, v_TexCoord + gFogSpin.xy);
        vec4 b = texture(g_txScene, v_TexCoord * 1.7 + gFogSpin.zw);
        float cover = clamp(a.a * (0.55 + 0.45 * b.a) * 1.25, 0.0, 1.0);
        vec3 haze = mix(a.rgb, b.rgb, 0.4) * gMapFogCol.rgb * 1.35;
        fx_Output(vec4(haze, cover * v_Colour.a * gMapFogCol.a));
    }
}

// ---- techniques ------------------------------------------------------------------------------------
technique RenderStar { pass P0 { vertex = VS_Sprite; fragment = PS_Star; } }
technique RenderStarB { pass P0 { vertex = VS_Sprite; fragment = PS_StarDepth; } }
technique RenderBeam { pass P0 { vertex = VS_Sprite; fragment = PS_Beam; } }

technique RenderBuild { pass P0 { vertex = VS_Build; fragment = PS_Build; } }
technique RenderBuildA { pass P0 { vertex = VS_Build; fragment = PS_Build; } }
technique RenderShadowB { pass P0 { vertex = VS_Lit; fragment = PS_Depth; } }

technique RenderPostExtract { pass P0 { vertex = VS_Screen; fragment = PS_Copy; } }
technique RenderPostGaussianH { pass P0 { vertex = VS_Screen; fragment = PS_Copy; } }
technique RenderPostGaussianV { pass P0 { vertex = VS_Screen; fragment = PS_Copy; } }
technique RenderPostCombine { pass P0 { vertex = VS_Screen; fragment = PS_Copy; } }

technique RenderPtcl { pass P0 { vertex = VS_Sprite; fragment = PS_Star; } }

technique BumpTile { pass P0 { vertex = VS_Tile; fragment = PS_Tile; } }
technique RenderShadow { pass P0 { vertex = VS_Lit; fragment = PS_Depth; } }
technique RenderWater { pass P0 { vertex = VS_Lit; fragment = PS_Lit; } }
technique MapFog { pass P0 { vertex = VS_Map; fragment = PS_MapFog; } }
technique BMap { pass P0 { vertex = VS_Map; fragment = PS_Map; } }
technique BRim { pass P0 { vertex = VS_Map; fragment = PS_Rim; } }
technique Roads { pass P0 { vertex = VS_Lit; fragment = PS_Lit; } }
