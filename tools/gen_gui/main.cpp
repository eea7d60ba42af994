// Paints the start-up and backdrop pictures of the interface:
//   GUI/tollbeck.BMP     the studio mark (a bell over a brook in a gold ring)   512 x 512
//   GUI/titleimage3.png  the title: a caravan crossing the dunes at dusk (RGBA)  1024 x 512
//   GUI/Loading.BMP      the loading sign (an hourglass medallion) + _A alpha    128 x 128
//   GUI/Back2.BMP        a seamless woven backdrop                               256 x 256
//   GUI/black.BMP, GUI/red.BMP, GUI/tcol.BMP   the cache's plain pictures
//   GUI/RadazuVUR.BMP    the interface atlas (panels, frame, tabs, emblems) + _A  1024 x 1024
//   GUI/Icons.PNG        the icon atlas (RGBA)                                   1024 x 1024
// What the two atlases hold is listed in gui_catalogue.h.
// Pictures are painted top row first; the game's BMP writer stores them bottom row first.
// Everything is computed from fixed numbers: the same bytes on every run.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "atlases.h"
#include "canvas.h"
#include "render/textures.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kSerifFace = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
constexpr float kPi = 3.14159265358979f;

bool SaveBmp(const fs::path& stage, const std::string& name, const Canvas& c, bool withAlpha) {
    const fs::path path = stage / name;
    fs::create_directories(path.parent_path());
    const std::vector<uint8_t> rows = c.Bgra();
    return WriteBmp(path.string(), rows.data(), c.W() * 4, c.W(), c.H(), withAlpha);
}

bool SavePng(const fs::path& stage, const std::string& name, const Canvas& c) {
    const fs::path path = stage / name;
    fs::create_directories(path.parent_path());
    const std::vector<uint8_t> rgba = c.Rgba();
    const std::vector<uint8_t> bytes = EncodePngRgba(rgba.data(), c.W(), c.H());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return !bytes.empty() && bool(f);
}

// ---- the studio mark --------------------------------------------------------------------------

Canvas StudioMark() {
    const int S = 512;
    const float cx = 256, cy = 222;
    Canvas c(S, S);
    c.Paint([&](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 360.0f;
        Col base = Mix(Hex(0x26345f), Hex(0x080b17), Clamp01(d));
        const float grain = (TileFractal(x, y, 64, 8, 4, 11) - 0.5f) * 0.05f;
        base.r += grain;
        base.g += grain;
        base.b += grain * 1.4f;
        return base;
    });
    auto gold = [](float, float y) {
        // Lit from above: pale gold at the top of each shape, deep amber below.
        return Mix(Hex(0xf6dc8c), Hex(0xa86d1c), Clamp01((y - 60) / 320));
    };
    // Outer ring and the thin inner ring.
    c.Fill(
        cx - 170, cy - 170, cx + 170, cy + 170,
        [&](float x, float y) { return InRing(x, y, cx, cy, 150, 163); }, gold);
    c.Fill(
        cx - 145, cy - 145, cx + 145, cy + 145,
        [&](float x, float y) { return InRing(x, y, cx, cy, 139, 142.5f); }, gold);
    // Twelve studs on the ring.
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * kPi / 6;
        const float sx = cx + 156.5f * std::cos(a), sy = cy + 156.5f * std::sin(a);
        c.Fill(
            sx - 6, sy - 6, sx + 6, sy + 6,
            [&](float x, float y) { return InEllipse(x, y, sx, sy, 4.2f, 4.2f); }, Hex(0xfff1c2));
    }

    // The bell: a flared profile, a lip, the crown loop and the clapper.
    const float top = 118, bottom = 262;
    auto halfWidth = [&](float y) {
        const float t = Clamp01((y - top) / (bottom - top));
        return 24 + 52 * std::pow(t, 2.0f) + 20 * SmoothStep(0.72f, 1.0f, t);
    };
    auto inBell = [&](float x, float y) {
        if (y < top - 8 || y > bottom) return false;
        if (y < top) return InEllipse(x, y, cx, top, 24, 8); // the rounded shoulder
        return std::fabs(x - cx) <= halfWidth(y);
    };
    c.Fill(cx - 100, top - 10, cx + 100, bottom + 1, inBell, gold);
    // A highlight down the bell's left flank.
    c.Fill(
        cx - 100, top, cx, bottom,
        [&](float x, float y) {
            if (!inBell(x, y)) return false;
            const float w = halfWidth(y);
            return x > cx - w * 0.72f && x < cx - w * 0.52f;
        },
        Hex(0xfff4cf, 0.55f));
    c.Fill(
        cx - 104, bottom - 4, cx + 104, bottom + 14,
        [&](float x, float y) {
            return InCapsule(x, y, cx - 92, bottom + 4, cx + 92, bottom + 4, 7);
        },
        gold);
    c.Fill(
        cx - 20, top - 40, cx + 20, top,
        [&](float x, float y) { return InRing(x, y, cx, top - 18, 8, 14); }, gold);
    c.Fill(
        cx - 16, bottom + 8, cx + 16, bottom + 40,
        [&](float x, float y) { return InEllipse(x, y, cx, bottom + 24, 12, 12); }, gold);

    // The brook: three waves across the ring's lower part.
    for (int i = 0; i < 3; ++i) {
        const float base = 312 + 16 * float(i);
        const Col water = Mix(Hex(0xbfe3ff), Hex(0x5d8fc4), float(i) / 2);
        c.Fill(
            cx - 140, base - 12, cx + 140, base + 12,
            [&, base, i](float x, float y) {
                if (!InEllipse(x, y, cx, cy, 136, 136)) return false;
                const float wave = base + 5.0f * std::sin((x - cx) / 17.0f + float(i) * 1.7f);
                return std::fabs(y - wave) <= 2.6f;
            },
            water);
    }

    // The studio's name under the ring.
    c.Text(kSerifFace, "TOLLBECK", 54, cx, 452, 10, Hex(0xf2d58a));
    c.Fill(
        cx - 150, 470, cx + 150, 476,
        [&](float x, float y) { return InCapsule(x, y, cx - 140, 473, cx + 140, 473, 1.4f); },
        Hex(0xa86d1c));
    return c;
}

// ---- the title picture ------------------------------------------------------------------------

// Carved gold letters: a soft shadow, a dark rim, then the face shading from pale gold at the top
// to deep amber at the baseline.
void TitleLettering(Canvas& c, const std::string& text, float size, float cx, float baseline) {
    Canvas mask(c.W(), c.H(), {0, 0, 0, 0});
    mask.Text(kSerifFace, text, size, cx, baseline, size * 0.08f, {1, 1, 1, 1});
    const Col shadow = Hex(0x140a10), rim = Hex(0x3a1c0c);
    auto stamp = [&](int dx, int dy, const Col& col, float strength) {
        for (int y = 0; y < c.H(); ++y)
            for (int x = 0; x < c.W(); ++x) {
                const int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= c.W() || sy >= c.H()) continue;
                const float k = mask.At(sx, sy).a;
                if (k > 0) c.Blend(x, y, col, k * strength);
            }
    };
    for (int d = 1; d <= 8; ++d) stamp(d, d + 2, shadow, 0.09f);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (dx * dx + dy * dy <= 10 && (dx || dy)) stamp(dx, dy, rim, 0.45f);
    const float top = baseline - size * 0.74f;
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x) {
            const float k = mask.At(x, y).a;
            if (k <= 0) continue;
            const float t = Clamp01((float(y) - top) / (baseline - top));
            Col face = t < 0.45f ? Mix(Hex(0xfff1c2), Hex(0xf2c463), t / 0.45f)
                                 : Mix(Hex(0xf2c463), Hex(0xb06a1c), (t - 0.45f) / 0.55f);
            // A thin bright band across the letters, as on polished metal.
            face = Mix(face, Hex(0xfff8e0),
                       0.5f * (1 - SmoothStep(0.0f, 0.06f, std::fabs(t - 0.42f))));
            c.Blend(x, y, face, k);
        }
}

// The crest of a dune layer at x: a few long swells and a little noise.
float Ridge(float x, float base, float amp, float freq, float phase, uint32_t seed) {
    return base -
           amp * (0.6f * std::sin(x * freq + phase) +
                  0.3f * std::sin(x * freq * 2.3f + phase * 1.7f)) -
           amp * 0.25f * (TileNoise(x, 0, 64, 64, seed) - 0.5f);
}

struct Pose {
    float x, y, s; // feet position on the ground and scale
    float phase;   // walking phase
    bool rider, pack;
};

// A camel facing right, drawn in local units (about a pixel at scale 1) with its feet at (0, 0).
bool InCamel(float px, float py, const Pose& p) {
    const float x = (px - p.x) / p.s, y = (py - p.y) / p.s;
    if (x < -40 || x > 60 || y < -96 || y > 2) return false;
    const float swing = 5 * std::sin(p.phase), swing2 = 5 * std::sin(p.phase + kPi);
    if (InEllipse(x, y, 0, -38, 26, 12.5f)) return true;               // body
    if (InEllipse(x, y, -2, -50, 13, 11)) return true;                 // hump
    if (InCapsule(x, y, 18, -42, 33, -63, 5)) return true;             // neck
    if (InEllipse(x, y, 39, -63, 8.5f, 5)) return true;                // head
    if (InCapsule(x, y, 40, -62, 48, -59, 3.2f)) return true;          // muzzle
    if (InCapsule(x, y, 36, -68, 38, -72, 1.6f)) return true;          // ear
    if (InCapsule(x, y, -25, -40, -30, -27, 1.6f)) return true;        // tail
    if (InCapsule(x, y, -17, -33, -18 + swing, -1, 2.6f)) return true; // legs
    if (InCapsule(x, y, -12, -33, -12 + swing2, -1, 2.6f)) return true;
    if (InCapsule(x, y, 13, -33, 13 + swing2, -1, 2.6f)) return true;
    if (InCapsule(x, y, 18, -33, 19 + swing, -1, 2.6f)) return true;
    if (p.rider) {
        if (InCapsule(x, y, -2, -58, -1, -76, 4.6f)) return true;  // robed rider
        if (InEllipse(x, y, 0, -81, 4.2f, 4.6f)) return true;      // wrapped head
        if (InCapsule(x, y, -4, -83, -11, -79, 1.6f)) return true; // trailing head cloth
        if (InCapsule(x, y, -1, -70, 10, -62, 1.8f)) return true;  // arm on the rein
    } else if (p.pack) {
        if (InCapsule(x, y, -14, -58, 10, -58, 6)) return true; // bundles
        if (InEllipse(x, y, -16, -48, 5, 8)) return true;
        if (InEllipse(x, y, 12, -48, 5, 8)) return true;
    }
    return false;
}

// The guide walking ahead with a staff, feet at (0, 0).
bool InGuide(float px, float py, float gx, float gy, float s) {
    const float x = (px - gx) / s, y = (py - gy) / s;
    if (InCapsule(x, y, 0, -14, -1, -34, 4.5f)) return true; // robe
    if (InEllipse(x, y, 0.5f, -39, 3.8f, 4.2f)) return true; // head
    if (InCapsule(x, y, -2, -14, -5, -1, 1.8f)) return true; // legs
    if (InCapsule(x, y, 2, -14, 4, -1, 1.8f)) return true;
    if (InCapsule(x, y, 7, -44, 9, 0, 1.1f)) return true;   // staff
    if (InCapsule(x, y, 1, -30, 7, -26, 1.6f)) return true; // arm
    return false;
}

// A palm: a leaning trunk and drooping fronds; base at (bx, by).
bool InPalm(float x, float y, float bx, float by, float h, float lean) {
    const int segs = 8;
    for (int i = 0; i < segs; ++i) {
        const float t0 = float(i) / segs, t1 = float(i + 1) / segs;
        const float x0 = bx + lean * h * t0 * t0, x1 = bx + lean * h * t1 * t1;
        if (InCapsule(x, y, x0, by - h * t0, x1, by - h * t1, 4.5f - 2.0f * t0)) return true;
    }
    const float tx = bx + lean * h, ty = by - h;
    for (int f = 0; f < 9; ++f) {
        const float ang = -kPi / 2 + (float(f) - 4) * 0.42f;
        const float len = h * (0.42f + 0.07f * float(f % 3));
        float px = tx, py = ty;
        for (int s = 1; s <= 6; ++s) {
            const float t = float(s) / 6;
            const float nx = tx + std::sin(ang + kPi / 2) * len * t;
            const float ny = ty + std::sin(ang) * len * t * 0.5f + len * 0.55f * t * t;
            if (InCapsule(x, y, px, py, nx, ny, 3.6f * (1 - t) + 1.0f)) return true;
            px = nx;
            py = ny;
        }
    }
    return false;
}

Canvas TitlePicture() {
    const int W = 1024, H = 512;
    const float sunX = 700, sunY = 292;
    Canvas c(W, H);
    // Dusk sky: deep blue overhead through mauve into the glow over the horizon.
    c.Paint([&](float x, float y) {
        const float t = y / 330.0f;
        Col sky = t < 0.55f ? Mix(Hex(0x16234a), Hex(0x6b4670), t / 0.55f)
                            : Mix(Hex(0x6b4670), Hex(0xf49a52), Clamp01((t - 0.55f) / 0.45f));
        if (t > 1) sky = Mix(Hex(0xf49a52), Hex(0xffd48a), Clamp01((t - 1) * 4));
        // Thin high clouds catching the light.
        const float band = TileFractal(x * 0.5f, y * 2.0f, 64, 8, 3, 5);
        const float cloud =
            SmoothStep(0.58f, 0.75f, band) * SmoothStep(60, 140, y) * (1 - SmoothStep(200, 260, y));
        sky = Mix(sky, Hex(0xf0a07a), cloud * 0.45f);
        // A few stars in the darkest part.
        const int ix = int(x) / 4, iy = int(y) / 4;
        if (y < 120 && Hash01(ix, iy, 77) > 0.985f && int(x) % 4 == 1 && int(y) % 4 == 1)
            sky = Mix(sky, Hex(0xfff6e0), 0.8f * (1 - y / 120));
        return sky;
    });
    c.AddGlow(sunX, sunY, 420, Hex(0xffb060), 0.55f);
    c.Fill(
        sunX - 60, sunY - 60, sunX + 60, sunY + 60,
        [&](float x, float y) { return InEllipse(x, y, sunX, sunY, 52, 52); }, Hex(0xffe6a8));

    // Far mesas in the haze.
    c.Fill(
        0, 250, W, 420,
        [&](float x, float y) {
            const float mesa = 318 - 30 * SmoothStep(80, 110, x) * (1 - SmoothStep(250, 275, x)) -
                               22 * SmoothStep(820, 840, x) * (1 - SmoothStep(930, 960, x)) -
                               8 * TileNoise(x, 0, 32, 32, 9);
            return y >= mesa;
        },
        [&](float, float y) { return Mix(Hex(0x9a5a62), Hex(0xd98a6a), SmoothStep(318, 352, y)); });

    // Dune layers, back to front, each lit on the slopes that face the sun.
    struct Layer {
        float base, amp, freq, phase;
        uint32_t seed;
        uint32_t lit, shade;
    };
    const Layer layers[] = {
        {352, 14, 0.006f, 0.4f, 21, 0xd98a55, 0xa35a45},
        {392, 22, 0.0045f, 2.1f, 22, 0xe79a5a, 0xa9573c},
        {452, 30, 0.0035f, 4.0f, 23, 0xc97a45, 0x7e3f2e},
    };
    float crest[3][1024];
    for (int l = 0; l < 3; ++l)
        for (int x = 0; x < W; ++x)
            crest[l][x] = Ridge(float(x), layers[l].base, layers[l].amp, layers[l].freq,
                                layers[l].phase, layers[l].seed);
    for (int l = 0; l < 3; ++l) {
        const Layer& L = layers[l];
        c.Fill(
            0, L.base - L.amp * 1.3f - 4, W, H,
            [&](float x, float y) {
                const int ix = std::min(W - 1, std::max(0, int(x)));
                return y >= crest[l][ix];
            },
            [&](float x, float y) {
                const int ix = std::min(W - 2, std::max(0, int(x)));
                const float slope = crest[l][ix + 1] - crest[l][ix];
                // The sun is to the right: slopes rising towards it (crest going up to the right) are lit.
                const float lit = SmoothStep(0.25f, -0.25f, slope);
                Col col = Mix(Hex(L.shade), Hex(L.lit), lit);
                const float depth = Clamp01((y - crest[l][ix]) / 120);
                col = Mix(col, Hex(L.shade), depth * 0.5f);
                // Wind ripples on the sand.
                const float ripple =
                    0.04f * std::sin(x * 0.09f + y * 0.5f + 3 * TileNoise(x, y, 32, 32, 31));
                col.r += ripple;
                col.g += ripple * 0.8f;
                return col;
            });
    }

    // An oasis on the left: two palms over a pool reflecting the sky.
    c.Fill(
        70, 392, 250, 420, [&](float x, float y) { return InEllipse(x, y, 160, 406, 80, 9); },
        [&](float x, float) {
            return Mix(Hex(0xf3b07a), Hex(0x6b4670), Clamp01(std::fabs(x - 160) / 90));
        });
    const Col silhouette = Hex(0x2b1720);
    c.Fill(
        40, 250, 260, 410, [&](float x, float y) { return InPalm(x, y, 118, 402, 122, 0.22f); },
        silhouette);
    c.Fill(
        130, 280, 320, 410, [&](float x, float y) { return InPalm(x, y, 214, 405, 86, -0.18f); },
        silhouette);

    // The caravan walks right along the middle dune's crest: a guide, then five camels.
    Pose poses[5];
    for (int i = 0; i < 5; ++i) {
        const float x = 380 + 78 * float(i);
        poses[i] = {x, crest[1][int(x)] + 1, 0.92f, float(i) * 1.3f, i % 2 == 0, i % 2 == 1};
    }
    const float guideX = 800;
    const float guideY = crest[1][int(guideX)] + 1;
    // Long shadows fall away from the low sun, flattened onto the sand.
    for (const Pose& p : poses) {
        c.Fill(
            p.x - 140, p.y - 2, p.x + 60, p.y + 16,
            [&](float x, float y) {
                const float dy = (y - p.y) / 0.16f;
                return dy >= 0 && InCamel(x + dy * 1.4f, p.y - dy, p);
            },
            Hex(0x5a2a2a, 0.35f));
    }
    for (const Pose& p : poses)
        c.Fill(
            p.x - 45, p.y - 95, p.x + 60, p.y + 3,
            [&](float x, float y) { return InCamel(x, y, p); }, silhouette);
    c.Fill(
        guideX - 12, guideY - 50, guideX + 14, guideY + 2,
        [&](float x, float y) { return InGuide(x, y, guideX, guideY, 1.0f); }, silhouette);
    // A rim of light where the sun catches the figures' edges.
    c.AddGlow(sunX, sunY, 160, Hex(0xffc070), 0.18f);

    // The picture fades out at its sides and bottom, so the title menu's buttons and backdrop
    // show through where it ends. The menu puts its first button at row 427 of the picture
    // whatever the screen size, so the sand is gone by then: every button reads alike.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float fade = SmoothStep(0, 150, fx) * SmoothStep(0, 150, float(W) - fx) *
                               SmoothStep(0, 40, fy) * SmoothStep(88, 150, float(H) - fy);
            c.At(x, y).a *= fade;
        }
    TitleLettering(c, "KELVARINE", 118, float(W) / 2, 226);
    return c;
}

// ---- the loading sign ---------------------------------------------------------------------------

Canvas LoadingSign() {
    const int S = 128;
    const float cx = 64, cy = 64;
    Canvas c(S, S, {0, 0, 0, 0});
    // The medallion: a bronze rim around a sand-coloured face, its alpha the disc's coverage.
    c.Fill(
        0, 0, S, S, [&](float x, float y) { return InEllipse(x, y, cx, cy, 60, 60); },
        [&](float x, float y) {
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d > 53) return Mix(Hex(0xc98f3a), Hex(0x6b4015), Clamp01((y - 10) / 110));
            return Mix(Hex(0xf2dcae), Hex(0xc9a46a), Clamp01(d / 53));
        });
    // A ring of twelve grains, brightening round the clock like a turning hand.
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * kPi / 6 - kPi / 2;
        const float gx = cx + 45 * std::cos(a), gy = cy + 45 * std::sin(a);
        const Col dot = Mix(Hex(0x8a5a2a), Hex(0x3a1d0a), float(i) / 11);
        c.Fill(
            gx - 5, gy - 5, gx + 5, gy + 5,
            [&](float x, float y) { return InEllipse(x, y, gx, gy, 3.4f, 3.4f); }, dot);
    }
    // The hourglass: two bars and two glass bulbs, sand gathered in the lower one.
    const Col wood = Hex(0x4a2a12);
    c.Fill(
        30, 24, 98, 34, [&](float x, float y) { return InCapsule(x, y, 40, 29, 88, 29, 4); }, wood);
    c.Fill(
        30, 94, 98, 104, [&](float x, float y) { return InCapsule(x, y, 40, 99, 88, 99, 4); },
        wood);
    auto glassHalf = [&](float y) { // half width of the glass at y
        const float t = std::fabs(y - cy) / 30;
        return 3 + 19 * std::pow(Clamp01(t), 0.7f);
    };
    c.Fill(
        36, 33, 92, 95,
        [&](float x, float y) { return y > 33 && y < 95 && std::fabs(x - cx) <= glassHalf(y); },
        Hex(0xfff8ea, 0.55f));
    c.Fill(
        36, 60, 92, 95,
        [&](float x, float y) {
            if (y < 64) return std::fabs(x - cx) <= 1.6f; // the falling thread
            const float heap = 95 - 20 * (1 - std::fabs(x - cx) / 22);
            return y > heap && y < 95 && std::fabs(x - cx) <= glassHalf(y);
        },
        Hex(0xd9a13e));
    c.Fill(
        36, 36, 92, 52,
        [&](float x, float y) { return y > 40 && y < 50 && std::fabs(x - cx) <= glassHalf(y) - 2; },
        Hex(0xd9a13e));
    return c;
}

// ---- the backdrop -------------------------------------------------------------------------------

Canvas Backdrop() {
    const int S = 256;
    Canvas c(S, S);
    c.Paint([&](float x, float y) {
        // Everything repeats every 256 pixels: noise periods divide the side, lines every 64.
        const float n = TileFractal(x, y, 64, 4, 4, 41);
        Col col = Mix(Hex(0x8a6a44), Hex(0xd8b888), n);
        const float u = std::fmod(x + y, 64.0f), v = std::fmod(x - y + 256.0f, 64.0f);
        const float line = std::max(1 - SmoothStep(0.8f, 2.2f, std::min(u, 64 - u)),
                                    1 - SmoothStep(0.8f, 2.2f, std::min(v, 64 - v)));
        col = Mix(col, Hex(0x5a3e22), line * 0.55f);
        // A small diamond knot in each cell's middle.
        const float ku = std::fabs(std::fmod(x, 64.0f) - 32),
                    kv = std::fabs(std::fmod(y, 64.0f) - 32);
        const float knot = 1 - SmoothStep(5, 7, ku + kv);
        col = Mix(col, Hex(0xe8cf9a), knot * 0.7f);
        // Fibres running across.
        const float fibre = 0.05f * (TileNoise2(x, y, 2, 64, 128, 4, 43) - 0.5f);
        col.r += fibre;
        col.g += fibre;
        col.b += fibre;
        return col;
    });
    return c;
}

Canvas RedPicture() {
    Canvas c(64, 64);
    c.Paint([](float x, float y) {
        const float d = std::sqrt((x - 32) * (x - 32) + (y - 32) * (y - 32)) / 45;
        return Mix(Hex(0xd42a1e), Hex(0x5e0806), Clamp01(d));
    });
    return c;
}

Canvas ColourTable() {
    // Hues across, from full brightness at the top to dark at the bottom.
    Canvas c(64, 64);
    c.Paint([](float x, float y) {
        const float h = x / 64 * 6;
        const float f = h - std::floor(h);
        const int i = int(h) % 6;
        float r = 0, g = 0, b = 0;
        switch (i) {
            case 0: r = 1, g = f, b = 0; break;
            case 1: r = 1 - f, g = 1, b = 0; break;
            case 2: r = 0, g = 1, b = f; break;
            case 3: r = 0, g = 1 - f, b = 1; break;
            case 4: r = f, g = 0, b = 1; break;
            default: r = 1, g = 0, b = 1 - f; break;
        }
        const float v = 1 - y / 80;
        // Keep clear of pure magenta, the transparent key of BMP textures.
        return Col{r * v, g * v * 0.98f + 0.01f, b * v, 1};
    });
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_gui <data dir> <stage dir>\n");
        return 2;
    }
    const fs::path stage = argv[2];
    if (!fs::exists(kBoldFace) || !fs::exists(kSerifFace))
        std::fprintf(
            stderr,
            "gen_gui: DejaVu faces missing (Debian package fonts-dejavu-core); text is left out\n");
    bool ok = true;
    ok &= SaveBmp(stage, "GUI/tollbeck.BMP", StudioMark(), false);
    ok &= SavePng(stage, "GUI/titleimage3.png", TitlePicture());
    ok &= SaveBmp(stage, "GUI/Loading.BMP", LoadingSign(), true);
    ok &= SaveBmp(stage, "GUI/Back2.BMP", Backdrop(), false);
    ok &= SaveBmp(stage, "GUI/black.BMP", Canvas(16, 16, {0, 0, 0, 1}), false);
    ok &= SaveBmp(stage, "GUI/red.BMP", RedPicture(), false);
    ok &= SaveBmp(stage, "GUI/tcol.BMP", ColourTable(), false);
    ok &= SaveBmp(stage, "GUI/RadazuVUR.BMP", InterfaceAtlas(), true);
    ok &= SavePng(stage, "GUI/Icons.PNG", IconAtlas());
    if (!ok) {
        std::fprintf(stderr, "gen_gui: could not write every picture into %s\n",
                     stage.string().c_str());
        return 1;
    }
    return 0;
}
