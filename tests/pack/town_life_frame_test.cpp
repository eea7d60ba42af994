// The living town view from the shipped pack, headless: chimney smoke over a workshop, a burning
// house with its flames and smoke, an ill and a plague house with their beams and clouds, a
// collapsed building's warning icon, the bars of buildings under construction, a price rising
// over a site and the crowd walking the streets, after a second at normal speed.
// Each feature is checked by what it adds to the frame against the same frame without it. The
// frames are written beside the build on failure, or always with KELV_KEEP_FRAMES=1.

#include "town_frame_test.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "economy/population.h"
#include "render/floating_text.h"
#include "render/font.h"
#include "render/particles.h"
#include "render/peep_crowd.h"
#include "render/view_frustum.h"
#include "platform/gfx/draw_stats.h"
#include "world/game_clock.h"

namespace {

uint32_t g_ms = 0;

class TownLife : public TownFrame {
protected:
    void SetUp() override {
        TownFrame::SetUp();
        ResetGameClockState();
        SetGameClockKeyQuery([](int) { return false; });
        SetGameClockTimer([] { return g_ms; });
        SetGameSpeed(1);
        g_ms = 5000;
        UpdateGameClock();
        ClearParticles();
        CosmeticSrand(2027);
    }
    void TearDown() override {
        ClearParticles();
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
        ResetGameClockState();
        TownFrame::TearDown();
    }

    // Frames of 1/30 s as the running game steps them: clock, particles, crowd, texts, picture.
    Image Run(int frames, bool shaders = true) {
        Image img;
        for (int i = 0; i < frames; ++i) {
            g_ms += 33;
            UpdateGameClock();
            renderer->Update();
            crowd.Update(GetGameDelta());
            texts.Update(GetFrameSeconds());
            img = Frame(shaders);
        }
        return img;
    }

    // Pixels of the rectangle around a screen point where the two frames differ.
    static int Changed(const Image& a, const Image& b, int cx, int cy, int half, int threshold) {
        int n = 0;
        for (int y = std::max(0, cy - half); y < std::min(a.height, cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(a.width, cx + half); ++x) {
                const Rgb p = PixelRgb(a, x, y), q = PixelRgb(b, x, y);
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > threshold;
            }
        return n;
    }

    // Where a point over the building shows in the frame's pixels.
    bool Screen(const Building& b, float lift, int w, int& x, int& y) {
        if (!ScreenPoint(Vec3(b.Position[0], b.Position[1], b.Position[2] + lift), x, y))
            return false;
        x = x * w / UIVirtualSize.x;
        y = y * w / UIVirtualSize.x;
        return true;
    }

    CPeepCrowd crowd;
    CFloatingText texts;
};

TEST_F(TownLife, SmokeFireSicknessBarsIconsTextsAndWalkers) {
    constexpr int W = 512, H = 384;
    ASSERT_NO_FATAL_FAILURE(OpenTown(W, H));
    // The fixed texture table and the font, as the loading step fills them.
    Texturehandler* textures = Texturehandler::Get();
    ASSERT_NE(textures, nullptr);
    textures->loadtextures();
    Font::setfont(textures->gettextureid(TEX_FONT));
    BuildTown();
    Building* workshop = Put(BT_Workshop);
    ASSERT_NE(workshop, nullptr);
    ASSERT_GE(town->Buildings.size(), 20u);
    Building& burning = *town->Buildings[2];
    Building& ill = *town->Buildings[3];
    Building& plague = *town->Buildings[9];
    Building& collapsed = *town->Buildings[4];
    game->dayClock = 100.5;
    game->lastDay = 100;
    town->GetPopulation(PopCitizens)->count = 900;
    town->GetPopulation(PopSlaves)->count = 300;

    // The quiet town first, then the same frames with the town's troubles and its people.
    const Image quiet = Run(2);
    burning.FireCounter = 6;
    ill.Illness = 1;
    plague.Illness = 2;
    collapsed.OutOfUse = true;
    const Image alive = Run(30);
    EXPECT_GT(ParticleCount(0), 10) << "smoke from the workshop and the fire";
    EXPECT_GT(ParticleCount(2), 0) << "sickness clouds";
    EXPECT_EQ(crowd.Count(), 600);
    AddFloatingText(burning.Position[0], burning.Position[1], burning.Position[2] + 3, "-$600", 1);
    const Image withText = Run(1);
    Keep(quiet, "town_life_quiet.png");
    Keep(withText, "town_life.png");

    int x = 0, y = 0;
    // Flames: warm, bright pixels over the burning house.
    ASSERT_TRUE(Screen(burning, 2.0f, W, x, y));
    int flames = 0;
    for (int j = std::max(0, y - 60); j < std::min(H, y + 20); ++j)
        for (int i = std::max(0, x - 40); i < std::min(W, x + 40); ++i) {
            const Rgb p = PixelRgb(withText, i, j);
            flames += p.r > 200 && p.g > 90 && p.r > p.b + 90;
        }
    EXPECT_GT(flames, 40) << "flames at " << x << "," << y;
    // The beams of the ill and plague houses and the icon over the collapsed one change the view
    // above them.
    for (const Building* b : {&ill, &plague, &collapsed}) {
        ASSERT_TRUE(Screen(*b, 3.0f, W, x, y));
        EXPECT_GT(Changed(quiet, withText, x, y, 24, 40), 30) << "over building " << b->Type;
    }
    // The walkers: small changes all over the middle of the ground.
    EXPECT_GT(Changed(quiet, alive, W / 2, H * 2 / 3, 160, 30), 400);

    // Without the people the same frame loses them (and keeps the effects).
    crowd.Clear();
    const Image empty = Run(1);
    EXPECT_GT(Changed(empty, withText, W / 2, H * 2 / 3, 160, 30), 300);
    Keep(empty, "town_life_empty.png");
}

// The particles of the three lists, to draw one moment of the town more than once.
using ParticleSnapshot = std::vector<std::vector<ParticleNode>>;

ParticleSnapshot TakeParticles() {
    ParticleSnapshot lists(kParticleLists);
    for (int l = 0; l < kParticleLists; ++l)
        for (const ParticleNode* p = GetParticleList(l).head; p; p = p->next)
            lists[size_t(l)].push_back(*p);
    return lists;
}

void PutParticles(const ParticleSnapshot& lists) {
    ClearParticles();
    for (int l = 0; l < kParticleLists; ++l)
        for (auto p = lists[size_t(l)].rbegin(); p != lists[size_t(l)].rend(); ++p) {
            ParticleNode* n = NewParticle(GetParticleList(l));
            ASSERT_NE(n, nullptr);
            ParticleNode* next = n->next;
            *n = *p;
            n->next = next;
        }
}

// How many pixels differ between two frames of one size, and where the first one is.
std::string Differences(const Image& a, const Image& b) {
    int n = 0, fx = -1, fy = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y) && n++ == 0) fx = x, fy = y;
    return std::to_string(n) + " pixels differ, the first at " + std::to_string(fx) + "," +
           std::to_string(fy);
}

// Leaving out what the camera cannot see changes nothing in the picture. From a camera low over
// the living town, where buildings, walkers and smoke lie beyond every edge of the view, one moment
// is drawn without leaving anything out and then with, in both forms: the frames are the same
// to the last pixel, and the second drew fewer vertices.
TEST_F(TownLife, LeavingOutWhatTheCameraCannotSeeChangesNoPixel) {
    constexpr int W = 512, H = 384;
    ASSERT_NO_FATAL_FAILURE(OpenTown(W, H));
    BuildTown();
    ASSERT_NE(Put(BT_Workshop), nullptr);
    ASSERT_GE(town->Buildings.size(), 20u);
    town->Buildings[2]->FireCounter = 6;
    town->Buildings[3]->Illness = 1;
    town->Buildings[9]->Illness = 2;
    game->dayClock = 100.5;
    game->lastDay = 100;
    town->GetPopulation(PopCitizens)->count = 900;
    town->GetPopulation(PopSlaves)->count = 300;
    Run(30);
    ASSERT_GT(ParticleCount(0), 10);
    CameraAtHeight(12.0f);

    for (const bool shaders : {true, false}) {
        const ParticleSnapshot moment = TakeParticles();
        // Drawing spawns the effects' particles from the cosmetic generator: each frame starts
        // from the same particles and the same draws of it. The water shows the last frame, so
        // the frames before each compared one are drawn alike (eight: the picture beneath shows
        // through at a third, so what came before has faded below a step of colour).
        auto frame = [&](bool culling, DrawStats* stats) {
            CullingEnabled = culling;
            Image img;
            for (int i = 0; i < 8; ++i) {
                PutParticles(moment);
                CosmeticSrand(99);
                DeviceDrawStats() = {};
                img = Frame(shaders);
            }
            if (stats) *stats = DeviceDrawStats();
            return img;
        };
        DrawStats all, culled;
        const Image whole = frame(false, &all);
        const Image seen = frame(true, &culled);
        const Image wholeAgain = frame(false, nullptr);
        CullingEnabled = true;
        const char* form = shaders ? "effect" : "fixed function";
        ASSERT_TRUE(whole.bgra == wholeAgain.bgra)
            << form << ": the same moment draws alike; " << Differences(whole, wholeAgain);
        EXPECT_TRUE(whole.bgra == seen.bgra) << form << ": " << Differences(whole, seen);
        EXPECT_LT(culled.vertices, all.vertices) << form << ": something was out of view";
        Keep(whole, std::string("town_cull_all_") + (shaders ? "effect" : "fixed") + ".png");
        Keep(seen, std::string("town_cull_seen_") + (shaders ? "effect" : "fixed") + ".png");
    }
}

} // namespace
