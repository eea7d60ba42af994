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
// The sun: its place in camera space, the way towards it, and the same flattened for the land.
param vec4 g_vLightDir = { -0.3, -0.46, 0.83, 0 };
param vec4 g_vLandLightDir = { -0.3, -0.46, 0.42, 0 };
param vec4 gBloomVec;
param vec4 g_vCloudOffset;
param vec4 gFogSpin;
// Distance haze of the town view: x where it starts, y where it is full, z its strength (0: none).
param vec4 gFog = { 0, 1, 0, 0 };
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
texture g_txShadow { filter = point; address = clamp; }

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

    // How much sun reaches a world point: 1 in full sun, 0 in a shadow. The shadow map holds the
    // sun's view depth / 600; points outside its square are lit. Four taps soften the edge.
    float fx_SunLight(vec3 world)
    {
        vec4 p = g_mWorldToLightProj * vec4(world, 1.0);
        if (p.w <= 0.0)
            return 1.0;
        vec2 uv = p.xy / p.w * 0.5 + 0.5;
        if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0)
            return 1.0;
        float depth = p.w / 600.0 - 0.0016;
        vec2 texel = 1.0 / vec2(textureSize(g_txShadow, 0));
        float lit = 0.0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                lit += depth <= texture(g_txShadow, uv + (vec2(i, j) - 0.5) * texel * 1.5).r ? 1.0 : 0.0;
        return lit * 0.25;
    }

    // The drifting cloud shadows over a world point: 1 in the open, down to 1 - density below a
    // cloud.
    float fx_CloudLight(vec3 world)
    {
        vec2 uv = world.xy / 210.0 + vec2(g_vCloudOffset.x, g_vCloudOffset.y * 0.04);
        float cloud = texture(g_txScene2, uv).r;
        return 1.0 - g_vCloudOffset.z * 1.2 * smoothstep(0.45, 0.8, cloud);
    }

    // The haze of distance from the eye.
    vec3 fx_Haze(vec3 colour, vec3 world)
    {
        float d = length(world - g_vEye.xyz);
        float f = gFog.z * clamp((d - gFog.x) / max(gFog.y - gFog.x, 1.0), 0.0, 1.0);
        return mix(colour, fx_FogColor.rgb, f);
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

// Particles and beams: the same corner offsets, scaled by the projection's vertical scale (the
// length of the second row of view x projection) so that a billboard keeps the world size the
// fixed-function path builds on the CPU.
glsl vertex VS_Billboard {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    void main()
    {
        vec4 p = g_mWVP * vec4(a_Position, 1.0);
        float scale = length(vec3(g_mWVP[0][1], g_mWVP[1][1], g_mWVP[2][1]));
        p.xy += a_Normal.xy * scale;
        p.z += a_Normal.z;
        gl_Position = p;
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
    }
}

// A particle: its picture in its colour, fading with the vertex alpha.
glsl fragment PS_Ptcl {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        fx_Output(texture(g_txScene, v_TexCoord) * v_Colour);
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

// Beams are added onto the frame (source alpha / one): the glow in the vertex colour at full
// strength, whatever the colour's alpha, and a hot white core along the middle where the alpha
// rises, as the fixed-function path draws them in two passes.
glsl fragment PS_Beam {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        vec4 glow = texture(g_txScene, v_TexCoord);
        float across = abs(v_TexCoord.x - 0.5) * 2.0;
        float core = (1.0 - smoothstep(0.02, 0.12, across)) * v_Colour.a * 0.7;
        vec3 rgb = glow.rgb * v_Colour.rgb * 1.5 + vec3(core) * glow.a;
        fx_Output(vec4(rgb, 1.0));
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
// Warm sun from g_vLightDir (the way towards it) where the shadow map lets it through, a cool sky
// above and a sandy bounce below, a little weathering from the rumple map, cloud shadows, haze.
glsl vertex VS_Build {
    out vec2 v_TexCoord;
    out vec3 v_Normal;
    out vec3 v_World;
    void main()
    {
        gl_Position = g_mWVP * vec4(a_Position, 1.0);
        v_TexCoord = a_TexCoord;
        v_Normal = (g_mWorld * vec4(a_Normal, 0.0)).xyz;
        v_World = (g_mWorld * vec4(a_Position, 1.0)).xyz;
    }
}

glsl fragment PS_Build {
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    in vec3 v_World;
    void main()
    {
        vec4 c = texture(g_txScene, v_TexCoord);
        vec3 n = dot(v_Normal, v_Normal) > 0.0 ? -normalize(v_Normal) : vec3(0.0, 0.0, 1.0);
        vec3 toSun = normalize(g_vLightDir.xyz);
        float facing = dot(n, toSun);
        float sun = max(facing, 0.0) * (facing > 0.0 ? fx_SunLight(v_World + n * 0.15) : 0.0);
        sun *= fx_CloudLight(v_World);
        vec3 ambient = mix(vec3(0.40, 0.34, 0.29), vec3(0.44, 0.48, 0.57), 0.5 + 0.5 * n.z);
        float wear = texture(g_txScene3, v_World.xy * 0.11 + v_World.z * 0.07).r;
        c.rgb *= (ambient + sun * vec3(0.92, 0.80, 0.62)) * (0.9 + 0.2 * wear);
        c.rgb = fx_Haze(c.rgb, v_World);
        fx_Output(c);
    }
}

// Depth as the sun sees it, for the shadow map: view depth / 600. The texture's alpha still cuts.
glsl vertex VS_BuildDepth {
    out vec2 v_TexCoord;
    out float v_Depth;
    void main()
    {
        gl_Position = g_mWVP * vec4(a_Position, 1.0);
        v_TexCoord = a_TexCoord;
        v_Depth = gl_Position.w / 600.0;
    }
}

glsl vertex VS_WorldDepth {
    out vec2 v_TexCoord;
    out float v_Depth;
    void main()
    {
        gl_Position = g_mViewProj * vec4(a_Position, 1.0);
        v_TexCoord = a_TexCoord;
        v_Depth = gl_Position.w / 600.0;
    }
}

glsl fragment PS_Depth {
    in vec2 v_TexCoord;
    in float v_Depth;
    void main()
    {
        fx_Output(vec4(v_Depth, v_Depth, v_Depth, texture(g_txScene, v_TexCoord).a));
    }
}

technique RenderBuild { pass P0 { vertex = VS_Build; fragment = PS_Build; } }
technique RenderBuildA { pass P0 { vertex = VS_Build; fragment = PS_Build; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
technique RenderShadowB { pass P0 { vertex = VS_BuildDepth; fragment = PS_Depth; AlphaBlendEnable = false; } }
technique RenderShadow { pass P0 { vertex = VS_WorldDepth; fragment = PS_Depth; AlphaBlendEnable = false; } }

// ---- bloom ---------------------------------------------------------------------------------------
// Screen quads: positions already in clip space. The quads give the texture's top row at the top
// of the target; render targets keep their bottom row first, so v is turned over here.
glsl vertex VS_Screen {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    void main()
    {
        gl_Position = vec4(a_Position.xy, 0.0, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = vec2(a_TexCoord.x, 1.0 - a_TexCoord.y);
    }
}

// The bright part of the frame, averaged over the 4 x 4 pixels each quarter-size texel covers.
// gBloomVec weighs the channels; a low sun weighs them more, so evening light glows.
glsl fragment PS_PostExtract {
    in vec2 v_TexCoord;
    void main()
    {
        vec2 px = 1.0 / vec2(textureSize(g_txScene, 0));
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                sum += texture(g_txScene, v_TexCoord + (vec2(i, j) * 2.0 - 1.0) * px).rgb;
        vec3 c = sum * 0.25;
        float l = dot(c, gBloomVec.rgb) / max(gBloomVec.r + gBloomVec.g + gBloomVec.b, 0.01);
        float bright = smoothstep(0.55, 0.95, l) * (gBloomVec.g / 0.45 + 0.4);
        fx_Output(vec4(c * bright, 1.0));
    }
}

// Nine-tap Gaussian blurs between the two quarter targets.
glsl common {
    vec3 fx_Blur(vec2 uv, vec2 step)
    {
        const float w[5] = float[5](0.227, 0.194, 0.121, 0.054, 0.016);
        vec3 c = texture(g_txScene, uv).rgb * w[0];
        for (int i = 1; i < 5; ++i) {
            c += texture(g_txScene, uv + step * float(i)).rgb * w[i];
            c += texture(g_txScene, uv - step * float(i)).rgb * w[i];
        }
        return c;
    }
}

glsl fragment PS_PostGaussianH {
    in vec2 v_TexCoord;
    void main()
    {
        fx_Output(vec4(fx_Blur(v_TexCoord, vec2(1.0 / float(textureSize(g_txScene, 0).x), 0.0)), 1.0));
    }
}

glsl fragment PS_PostGaussianV {
    in vec2 v_TexCoord;
    void main()
    {
        fx_Output(vec4(fx_Blur(v_TexCoord, vec2(0.0, 1.0 / float(textureSize(g_txScene, 0).y))), 1.0));
    }
}

// What is added onto the frame (blended one / one).
glsl fragment PS_PostCombine {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    void main()
    {
        fx_Output(vec4(texture(g_txScene, v_TexCoord).rgb * v_Colour.rgb * 0.6, 1.0));
    }
}

technique RenderPostExtract { pass P0 { vertex = VS_Screen; fragment = PS_PostExtract; } }
technique RenderPostGaussianH { pass P0 { vertex = VS_Screen; fragment = PS_PostGaussianH; } }
technique RenderPostGaussianV { pass P0 { vertex = VS_Screen; fragment = PS_PostGaussianV; } }
technique RenderPostCombine { pass P0 { vertex = VS_Screen; fragment = PS_PostCombine; } }

// ---- terrain tiles of the location view ----------------------------------------------------------
// One ground layer per draw, blended over the layers before it by the vertex alpha. The ground
// texture is lit by the sun from the vertex normal, roughened by the detail normal map laid over it
// at a finer repeat.
glsl vertex VS_Tile {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    out vec3 v_Normal;
    out vec3 v_World;
    void main()
    {
        gl_Position = g_mViewProj * vec4(a_Position, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
        v_Normal = a_Normal;
        v_World = a_Position;
    }
}

glsl fragment PS_Tile {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_Normal;
    in vec3 v_World;
    void main()
    {
        vec4 ground = texture(g_txScene, v_TexCoord);
        vec3 detail = texture(g_txSceneNM, v_TexCoord * 2.7).xyz * 2.0 - 1.0;
        vec3 n = normalize(v_Normal);
        n = normalize(n + vec3(detail.xy, 0.0) * 0.3);
        vec3 toSun = normalize(g_vLandLightDir.xyz);
        float sun = max(dot(n, toSun), 0.0) * fx_SunLight(v_World) * fx_CloudLight(v_World);
        vec3 light = vec3(0.46, 0.43, 0.44) + vec3(1.0, 0.92, 0.78) * 0.72 * sun;
        fx_Output(vec4(fx_Haze(ground.rgb * light, v_World), v_Colour.a));
    }
}

// ---- water and roads of the town view ---------------------------------------------------------------
// Water: the picture beneath the surface (the last frame's copy) bent by two scrolling ripple
// layers, tinted towards deep water, with a sky sheen at grazing angles and the sun's glitter.
glsl vertex VS_Water {
    out vec3 v_World;
    out vec2 v_Scroll;
    void main()
    {
        gl_Position = g_mViewProj * vec4(a_Position, 1.0);
        v_World = a_Position;
        v_Scroll = a_TexCoord;
    }
}

glsl fragment PS_Water {
    in vec3 v_World;
    in vec2 v_Scroll;
    void main()
    {
        vec3 a = texture(g_txSceneNM, v_World.xy / 19.0 + v_Scroll).xyz * 2.0 - 1.0;
        vec3 b = texture(g_txSceneNM, v_World.xy / 31.0 - v_Scroll * 1.7 + 0.37).xyz * 2.0 - 1.0;
        vec3 n = normalize(vec3((a.xy + b.xy) * 0.5, 1.6));
        vec2 screen = (gl_FragCoord.xy - fx_Viewport.xy) / fx_Viewport.zw;
        vec3 below = texture(g_txScene, clamp(screen + n.xy * 0.02, 0.001, 0.999)).rgb;
        vec3 toEye = normalize(g_vEye.xyz - v_World);
        float fresnel = pow(1.0 - clamp(toEye.z, 0.0, 1.0), 3.0);
        vec3 deep = vec3(0.15, 0.37, 0.42);
        vec3 sky = vec3(0.63, 0.74, 0.84);
        vec3 c = mix(mix(below, deep, 0.62), sky, 0.12 + 0.55 * fresnel);
        vec3 toSun = normalize(g_vLightDir.xyz);
        float glitter = pow(max(dot(n, normalize(toSun + toEye)), 0.0), 90.0);
        c += glitter * vec3(1.0, 0.9, 0.7) * 1.3 * fx_SunLight(v_World);
        fx_Output(vec4(fx_Haze(c, v_World), 0.9));
    }
}

// Roads: the track texture in the land's light, the strip ends faded by the vertex alpha.
glsl vertex VS_Road {
    out vec4 v_Colour;
    out vec2 v_TexCoord;
    out vec3 v_World;
    void main()
    {
        gl_Position = g_mViewProj * vec4(a_Position, 1.0);
        v_Colour = a_Colour;
        v_TexCoord = a_TexCoord;
        v_World = a_Position;
    }
}

glsl fragment PS_Road {
    in vec4 v_Colour;
    in vec2 v_TexCoord;
    in vec3 v_World;
    void main()
    {
        vec4 track = texture(g_txScene, v_TexCoord);
        vec3 toSun = normalize(g_vLandLightDir.xyz);
        float sun = max(toSun.z, 0.0) * fx_SunLight(v_World) * fx_CloudLight(v_World);
        vec3 light = vec3(0.46, 0.43, 0.44) + vec3(1.0, 0.92, 0.78) * 0.72 * sun;
        // The end alpha counts the strips meeting at the corner (a quarter each): a lone strip's
        // end fades out, but a run of strips along a row of buildings stays solid.
        float ends = smoothstep(0.0, 0.5, v_Colour.a);
        fx_Output(vec4(fx_Haze(track.rgb * light, v_World), track.a * ends));
    }
}

technique RenderWater { pass P0 { vertex = VS_Water; fragment = PS_Water; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false; CullMode = None; } }
technique Roads { pass P0 { vertex = VS_Road; fragment = PS_Road; } }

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
        // Mist over the land, not a blanket: the land shows through the thin parts and the thick
        // billows veil it further; the haze stays below the bloom's threshold, so it never glares.
        float billow = clamp(a.a * (0.6 + 0.4 * b.a) * 1.15, 0.0, 1.0);
        float cover = 0.26 + 0.44 * smoothstep(0.25, 0.85, billow);
        vec3 haze = mix(a.rgb, b.rgb, 0.4) * gMapFogCol.rgb * 1.12;
        fx_Output(vec4(haze, cover * v_Colour.a * gMapFogCol.a));
    }
}

// ---- techniques ------------------------------------------------------------------------------------
technique RenderStar { pass P0 { vertex = VS_Sprite; fragment = PS_Star; } }
technique RenderStarB { pass P0 { vertex = VS_Sprite; fragment = PS_StarDepth; } }
technique RenderBeam { pass P0 { vertex = VS_Billboard; fragment = PS_Beam; } }

technique RenderPtcl { pass P0 { vertex = VS_Billboard; fragment = PS_Ptcl; } }

technique BumpTile { pass P0 { vertex = VS_Tile; fragment = PS_Tile; } }
technique MapFog { pass P0 { vertex = VS_Map; fragment = PS_MapFog; } }
technique BMap { pass P0 { vertex = VS_Map; fragment = PS_Map; } }
technique BRim { pass P0 { vertex = VS_Map; fragment = PS_Rim; } }
