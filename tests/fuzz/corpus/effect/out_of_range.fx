fx 1
param int n = 1e19;
param bool b[2] = { 1, nan };
glsl vertex V { }
glsl fragment F { }
technique T { pass P { vertex = V; fragment = F; AlphaRef = 1e19; FogEnd = inf; ColorWriteEnable = -nan; } }
