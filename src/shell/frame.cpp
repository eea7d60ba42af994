/*
 * Runs one frame of the program and owns the objects that the loading steps build. OnFrameMove
 * passes the elapsed time to the start-up steps and goes on to GameUpdate when they return true.
 * OnFrameRender shows an options dialog, a blank frame, a start-up picture or the game, tried in
 * that order. AppState 7 is the threshold for drawing the game and also for tearing it down.
 * ProgramStartupSteps fills g_main, g_uiRoot and g_library, and the two shutdown functions release
 * them.
 */
#include "shell/frame.h"

#include <cstdio>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "missions/campaign_profile.h"
#include "platform/app/framework.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/scene_frame.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/app_root.h"
#include "shell/game_main.h"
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
        // The query goes in first, so it is already in place while Main's constructor creates the
        // Game and starts a mission.
        SetInterfaceHoldQuery(InterfaceHoldsGameTime);
        g_main = new Main();
    }
};

// No HUD and no open page both give -1, so callers need no null test of their own.
int OpenMenuPage() {
    const HUD* hud = GetHUD();
    return hud ? hud->GetMenuPage() : -1;
}

void ClearColourAndDepth() { ImmediateDraw::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH); }

// The veil over the game frame while it fades in: black of alpha 1 - v^2, v rising over 2.5 real
// seconds. Only the running game fades (a story's end starts it); the start-up pictures never do.
void DrawFadeIn() {
    // The veil is drawn before the level rises, so a level of 0 shows one fully black frame. At
    // 0.5 the square is 0.25, a veil of alpha 0.75, and from 1 on nothing is drawn.
    if (FadeInLevel >= 1.0f) return;
    DrawFadeOverlay(FadeInLevel * FadeInLevel);
    FadeInLevel += GetFrameSeconds() / 2.5f;
}

} // namespace

StartupSteps& StartupWork() {
    static ProgramStartupSteps steps;
    return steps;
}

// Menu pages are not part of this answer: GameUpdate handles those itself by skipping
// Game::Update.
bool InterfaceHoldsGameTime() {
    const HUD* hud = GetHUD();
    return hud && (hud->panelPage != PANEL_NONE || hud->IsPopupMenuOpen());
}

Main* StartupMain() { return g_main; }

UIRoot* StartupUIRoot() { return g_uiRoot; }

void OnFrameMove(double, float elapsedSeconds) {
    if (StartupFrameMove(elapsedSeconds, StartupWork())) GameUpdate();
}

void GameUpdate() {
    MarkFrameStep("clock");
    UpdateGameClock();
    Game* game = GetGame();
    if (game) {
        MarkFrameStep("play time");
        game->UpdatePlayTime(GetFrameSeconds());
    }
    if (CAppRoot* root = GetAppRoot()) {
        MarkFrameStep("app root");
        root->Update(GetFrameSeconds());
    }
    // Cleared before the tree gets the pointer, so a widget the pointer has left stops counting.
    // WheelInput reads the flag to decide whether the wheel may zoom the world.
    PointerOverUI = false;
    if (game && !UIHidden) {
        if (UIRoot* ui = GetUIRoot()) {
            MarkFrameStep("pointer");
            ui->OnMouseMove(MousePosition.x, MousePosition.y);
        }
    }
    if (CSoundBank* bank = GetSoundBank()) {
        MarkFrameStep("music");
        bank->UpdateMusic();
    }
    // An open menu page stops game time; the clocks, UI and music go on.
    if (game && OpenMenuPage() == -1) {
        MarkFrameStep("game");
        game->Update();
    }
}

void OnFrameRender(Device& device, double, float elapsedSeconds) {
    // Tested every frame, so a device below pixel shader 2 turns shaders off before anything is
    // drawn with it.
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
            // Blank frames come ahead of the other two branches, so the fade level stands still
            // meanwhile and the fade starts from its full length after the last of them.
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
    // The world is not rendered behind a menu page, so the buffers must be cleared here or the
    // previous image would show around the menu.
    if (menuOpen) {
        ClearColourAndDepth();
    } else {
        RenderSceneFrame(GetGame());
    }
    // An open menu overrides UIHidden; otherwise hiding the interface would leave just the cleared
    // screen.
    if (!UIHidden || menuOpen) {
        ImmediateDraw::LoadIdentity();
        ImmediateDraw::Translate(0.0f, 0.0f, 1.0f);
        Set2DRenderStates();
        if (UIRoot* ui = GetUIRoot()) {
            MarkFrameStep("interface");
            ui->Draw();
        }
        // Back to opaque white, so the last colour set by the interface does not carry over into
        // the tooltip.
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        if (HUD* hud = GetHUD()) {
            MarkFrameStep("tooltip");
            hud->tooltip.Draw();
        }
    }
    // Zeroed after the widgets have drawn, so steps gathered since the last game frame are there
    // for them to read once.
    FrameWheelTotal = 0;
}

void GameShutdown() {
    // The profile is saved while the Game still exists, since deleting Main deletes the Game too.
    // The pointers are nulled afterwards so that StartupMain and StartupUIRoot do not hand out
    // freed objects.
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
    // Leaving before state 7 skips the game's part but still frees the library and the application
    // root. The main function also comes here when FrameworkInit fails; a null g_library is fine
    // then, as deleting null does nothing.
    if (AppState >= 7) GameShutdown();
    delete g_library;
    g_library = nullptr;
    delete GetAppRoot();
}
