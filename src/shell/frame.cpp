#include "shell/frame.h"

#include <cmath>
#include <cstdio>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "missions/campaign_profile.h"
#include "platform/app/framework.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "render/renderer.h"
#include "render/bloom.h"
#include "render/shadow_map.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/app_root.h"
#include "shell/game_keys.h"
#include "shell/input.h"
#include "shell/options_dialogs.h"
#include "shell/startup.h"
#include "sound/sound_bank.h"
#include "ui/hud.h"
#include "ui/panel_type.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/map_clicks.h"

int FrameWheelTotal = 0;
float FadeInLevel = 1.0f;
int BlankFrameCount = 0;

namespace {

Main* g_main = nullptr;
UIRoot* g_uiRoot = nullptr;
CSLibrary* g_library = nullptr;

class ProgramStartupSteps : public StartupSteps {
public:
    void CreateNameRegistry() override { GetStringRegistry(); }
    void CreateDataLibrary() override { g_library = new CSLibrary(); }
    // Both register themselves: GetSoundBank() and GetRenderer() reach them from here on.
    void CreateSoundBank() override { new CSoundBank(); }
    void CreateRenderer() override { new CRenderer(); }
    void InstallInputHandler() override { InputCallback = GameInputHandler; }
    void LoadTextures() override {
        if (Texturehandler* handler = Texturehandler::Get()) handler->loadtextures();
    }
    void SetFont() override {
        if (Texturehandler* handler = Texturehandler::Get())
            Font::setfont(handler->gettextureid(TEX_FONT));
    }
    void CreateUIRoot() override {
        g_uiRoot = new UIRoot();
        g_uiRoot->SetMapHandler(&GameMapPointerHandler());
    }
    void CreateMain() override {
        SetInterfaceHoldQuery(InterfaceHoldsGameTime);
        g_main = new Main();
    }
};

int OpenMenuPage() {
    const HUD* hud = GetHUD();
    return hud ? hud->GetMenuPage() : -1;
}

void ClearColourAndDepth() { ImmediateDraw::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH); }

// Names the next step of the frame on the device, so a recording or tracing device shows the order.
void Mark(const char* step) {
    if (Device* device = ImmediateDraw::GetDevice()) device->Marker(step);
}

int PositiveMod(int value, int divisor) { return ((value % divisor) + divisor) % divisor; }

void DrawLocationSky(const Game& game) {
    const CRenderMap* map = GetRenderMap();
    if (!map || map->Width() <= 0) return;
    const int cell = game.selectedCell;
    const int x = cell >= 0 ? cell % map->Width() : -1;
    const int y = cell >= 0 ? cell / map->Width() : -1;
    const SkyChoice sky = ChooseSky(TerrainOrOffMap(x, y - 1), TerrainOrOffMap(x, y + 1), cell);
    Texturehandler* handler = Texturehandler::Get();
    if (!handler) return;
    const int first = handler->LoadCached(sky.first);
    const int second = handler->LoadCached(sky.second);
    DrawSkyLayers(second, first);
}

// The veil over the game frame while it fades in: black of alpha 1 - v^2, v rising over 2.5 real
// seconds. Only the running game fades (a story's end starts it); the start-up pictures never do.
void DrawFadeIn() {
    if (FadeInLevel >= 1.0f) return;
    DrawFadeOverlay(FadeInLevel * FadeInLevel);
    FadeInLevel += GetFrameSeconds() / 2.5f;
}

void SetEffectLight(const char* name, float x, float y, float z) {
    Mark(name);
    const float length = std::sqrt(x * x + y * y + z * z);
    SetEffectVector(name, x / length, y / length, z / length, 1.0f);
}

} // namespace

StartupSteps& StartupWork() {
    static ProgramStartupSteps steps;
    return steps;
}

bool InterfaceHoldsGameTime() {
    const HUD* hud = GetHUD();
    return hud && (hud->panelPage != PANEL_NONE || hud->IsPopupMenuOpen());
}

Main* StartupMain() { return g_main; }

UIRoot* StartupUIRoot() { return g_uiRoot; }

int TerrainOrOffMap(int x, int y) {
    const CRenderMap* map = GetRenderMap();
    if (!map || !map->InBounds(x, y)) return TERRAIN_OFF_MAP;
    return map->Cell(map->CellIndex(x, y)).terrain;
}

SkyChoice ChooseSky(int terrainAbove, int terrainBelow, int selectedCell) {
    static const char* const kLowSkies[3] = {"Clouds/ds.BMP", "Clouds/s.BMP", "Clouds/ms.BMP"};
    SkyChoice sky{};
    switch (terrainAbove) {
        case TERRAIN_MOUNTAIN:
        case TERRAIN_MINING_SITE:
        case TERRAIN_RIVER:
        case TERRAIN_LAKE: sky.first = "Clouds/ml.png"; break;
        default: sky.first = "Clouds/dl.png"; break;
    }
    switch (terrainBelow) {
        case TERRAIN_FOOTHILLS:
        case TERRAIN_FERTILE_LAND:
        case TERRAIN_MOUNTAIN:
        case TERRAIN_MINING_SITE:
        case TERRAIN_SWAMP:
        case TERRAIN_RIVER:
        case TERRAIN_LAKE:
        case TERRAIN_POOL: sky.second = kLowSkies[PositiveMod(selectedCell, 3)]; break;
        default: sky.second = kLowSkies[PositiveMod(selectedCell, 2)]; break;
    }
    return sky;
}

void OnFrameMove(double, float elapsedSeconds) {
    if (StartupFrameMove(elapsedSeconds, StartupWork())) GameUpdate();
}

void GameUpdate() {
    Mark("clock");
    UpdateGameClock();
    Game* game = GetGame();
    if (game) {
        Mark("play time");
        game->UpdatePlayTime(GetFrameSeconds());
    }
    if (CAppRoot* root = GetAppRoot()) {
        Mark("app root");
        root->Update(GetFrameSeconds());
    }
    PointerOverUI = false;
    if (game && !UIHidden) {
        if (UIRoot* ui = GetUIRoot()) {
            Mark("pointer");
            ui->OnMouseMove(MousePosition.x, MousePosition.y);
        }
    }
    if (CSoundBank* bank = GetSoundBank()) {
        Mark("music");
        bank->UpdateMusic();
    }
    // An open menu page stops game time; the clocks, UI and music go on.
    if (game && OpenMenuPage() == -1) {
        Mark("game");
        game->Update();
    }
}

void OnFrameRender(Device& device, double, float elapsedSeconds) {
    if (device.Caps().pixelShaderMajor < 2) ShadersEnabled = false;
    ResetDrawCallCounts();
    // An open options dialog is drawn alone, in a scene of its own, and takes the frame.
    if (!OptionDialogsRender(elapsedSeconds)) {
        CountDrawCalls();
        return;
    }
    if (AppState == 7) {
        if (CRenderer* renderer = GetRenderer()) renderer->Update();
    }
    if (device.BeginScene()) {
        ImmediateDraw::DrawingEnabled = true;
        ImmediateDraw::BeginFrame();
        if (BlankFrameCount > 0) {
            --BlankFrameCount;
            ClearColourAndDepth();
        } else if (AppState < 7) {
            ClearColourAndDepth();
            const StartupPicture picture = StartupPictureFor(AppState);
            DrawFullScreenPicture(picture.image, picture.layout);
            if (picture.loadingSign) DrawLoadingScreen();
            StartupFrameRendered();
        } else {
            RenderGameFrame();
            DrawFadeIn();
        }
        ImmediateDraw::ResetPick();
        ImmediateDraw::DrawingEnabled = false;
        device.EndScene();
    }
    CountDrawCalls();
}

void RenderGameFrame() {
    if (UIRoot* ui = GetUIRoot()) ui->BeginFrame();
    const bool menuOpen = OpenMenuPage() != -1;
    if (menuOpen) {
        ClearColourAndDepth();
    } else {
        const bool shaders = ShadersEnabled;
        ClearColourAndDepth();
        if (Device* device = ImmediateDraw::GetDevice()) {
            device->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
            device->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));
        }
        ImmediateDraw::ResetBoundsCapture();
        SetSceneProjection();
        if (ShadersEnabled) SetEffectLight("lhtDir", 1.0f, 1.0f, 1.0f);
        SetViewTransform(0);
        const Game* game = GetGame();
        if (game && game->viewMode == VIEW_LOCATION) {
            Mark("sky");
            DrawLocationSky(*game);
        }
        ImmediateDraw::Clear(IM_CLEAR_DEPTH);
        ImmediateDraw::Enable(IM_DEPTH_TEST);
        ImmediateDraw::DepthMask(true);
        if (Device* device = ImmediateDraw::GetDevice())
            device->SetRenderState(RenderState::ZEnable, 1);
        ImmediateDraw::Disable(IM_BLEND);
        if (ShadersEnabled) SetEffectLight("gLgtWS", 0.3f, 0.46f, -0.83f);
        if (CShadowMap* shadow = GetShadowMap()) {
            Mark("shadow pass");
            shadow->RenderShadowPass();
            Mark("scene pass");
            shadow->RenderScenePass();
        }
        EndSceneTransforms();
        if (shaders) {
            Mark("bloom");
            CBloomTargets::Get().Render();
        }
    }
    if (!UIHidden || menuOpen) {
        ImmediateDraw::LoadIdentity();
        ImmediateDraw::Translate(0.0f, 0.0f, 1.0f);
        Set2DRenderStates();
        if (UIRoot* ui = GetUIRoot()) {
            Mark("interface");
            ui->Draw();
        }
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        if (HUD* hud = GetHUD()) {
            Mark("tooltip");
            hud->tooltip.Draw();
        }
    }
    FrameWheelTotal = 0;
}

void GameShutdown() {
    if (CampaignProfile* profile = GetCampaignProfile()) profile->Save();
    if (g_main) {
        delete g_main;
        g_main = nullptr;
    }
    if (g_uiRoot) {
        g_uiRoot->Destroy();
        delete g_uiRoot;
        g_uiRoot = nullptr;
    }
    std::fputs("Exited normally\n", stdout);
    std::fflush(stdout);
    if (CSoundBank* bank = GetSoundBank()) {
        bank->Shutdown();
        delete bank;
    }
    std::fputs("And done\n", stdout);
    std::fflush(stdout);
}

void ShutdownAfterMainLoop() {
    if (AppState >= 7) GameShutdown();
    delete g_library;
    g_library = nullptr;
    delete GetAppRoot();
}
