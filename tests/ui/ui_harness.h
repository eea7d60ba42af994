#pragma once
// The headless interface harness: the real interface code over the real OpenGL device, driven the
// way a player drives it. Any test folder can include it ("ui/ui_harness.h"); it is header-only.
//
//   UiHarness ui;
//   ASSERT_TRUE(ui.Open());                       // 1024 x 768 window, built pack, Game and HUD
//   auto* b = new UIButton("Build", CMD_BUILD_CURSOR, 3);       // widgets go under ui.Root()
//   b->SetRect(100, 100, 160, 24);
//   ui.Root()->AddChild(b);
//   ui.Click(1, 150, 110);                        // move, one frame, press, release, one frame
//   EXPECT_EQ(ui.commands.back().command, (UICommand{CMD_BUILD_CURSOR, 3}));
//   Image frame = ui.Capture();                   // the back buffer of the last frame
//
// What it runs: the application root, the program's own framework callbacks (device creation and reset, the window-event
// translation, the frame update and the frame render) with start-up already done, a render context
// with the shipped fonts and effect, the fixed textures, a UIRoot, a Game and the HUD. Every Frame()
// is one pass of the main loop with a fixed frame time of 20 ms (game update, then frame render);
// the game clock advances by the same 20 ms.
//
// Frames without pixels: after SetDrawing(false) every Frame() still runs the input, the game
// update and the whole frame render (so layout done while drawing, text links, hover, tooltips,
// picking, fades and blank frames go on exactly as before), but the device draws nothing, which
// makes a frame many times cheaper. Capture() then gives an empty image until a frame is drawn
// again: DrawnFrame() draws one whatever the setting, for the frame a test looks at.
//
// Input: MoveMouse, Press, Release, Click, Wheel and Key build SDL events and hand them to the
// shell's event handler, which scales window pixels to UI pixels (equal at 1024 x 768) and feeds
// the UI tree and the game's key handler. Press and Release act at once, as window messages do
// between frames; pointer moves reach the tree's hover state at the next Frame().
//
// Observers: `commands` (every command sent by a widget or text link, with its button),
// `sounds` (every interface sound played, with its restart flag), `mapClicks` and `drags` (what
// fell through to the map), Tree() (class, absolute rectangle, visibility and label of every widget,
// depth first in drawing order) and Capture() (the last frame as an image; SavePng writes it beside
// the build so it can be looked at).
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "golden_frame.h"
#include "platform/app/framework.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gl_device.h"
#include "render/font.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "shell/app_root.h"
#include "shell/callbacks.h"
#include "shell/frame.h"
#include "shell/game_keys.h"
#include "shell/input.h"
#include "shell/startup.h"
#include "shell/ui_scale.h"
#include "ui/hud.h"
#include "ui/pointer_state.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"

class UiHarness {
public:
    static constexpr float kFrameSeconds = 0.02f;

    struct SentCommand {
        UICommand command;
        int button = 0;
    };
    struct PlayedSound {
        int id = 0;
        bool restart = false;
    };
    struct MapEvent {
        int event = 0; // MapPointerHandler::DragEvent
        int button = 0;
        int x = 0, y = 0;
    };
    struct WidgetInfo {
        std::string className;
        float x = 0, y = 0, w = 0, h = 0; // absolute UI pixels
        bool visible = true;              // the widget and all its parents
        std::string label;
        int depth = 0; // 0 for the children of the root
    };

    UiHarness() = default;
    ~UiHarness() { Close(); }
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    // Opens the window and everything above; false (with the reason in *why) when a step fails.
    bool Open(int width = 1024, int height = 768, std::string* why = nullptr) {
        auto fail = [&](const std::string& what) {
            if (why) *why = what;
            Close();
            return false;
        };
        s_now = 10000;
        ResetGameClockState();
        SetGameClockTimer(&Now);
        SetGameClockKeyQuery(&NoKeys);
        PakSetLocFolder("");
        if (!PakUseFile(KELV_PACK_FILE)) return fail("no pack: " + GetPakFile().LastError());

        char prog[] = "ui", windowed[] = "-windowed", quiet[] = "-noerrormsgboxes",
             fixed[] = "-constantframetime:0.02";
        char* argv[] = {prog, windowed, quiet, fixed};
        m_open = true;
        m_appRoot = new CAppRoot(); // as the program: before the window, after the main loop
        if (!FrameworkInit(4, argv, true, false)) return fail("framework init failed");
        FrameworkSetCallbacks(ProgramCallbacks());
        if (!FrameworkCreateWindow("interface harness")) return fail("no window");
        if (!FrameworkCreateDevice(-1, true, width, height)) return fail("no device");
        device = FrameworkGetDevice();
        if (!device || !Texturehandler::Get()) return fail("no device objects");

        new CRenderer(); // registers itself; the device's destruction deletes it
        Texturehandler::Get()->loadtextures();
        Font::setfont(Texturehandler::Get()->gettextureid(TEX_FONT));
        InputCallback = GameInputHandler;

        root = new UIRoot();
        root->SetSoundSink([this](int id, bool restart) { sounds.push_back({id, restart}); });
        root->SetMapHandler(&m_map);
        SetUICommandObserver([this](UICommand c, int button) { commands.push_back({c, button}); });
        game = new Game();
        hud = CreateGameAndHUD();
        AppState = 7;
        return true;
    }

    void Close() {
        if (!m_open) return;
        m_open = false;
        delete game;
        game = nullptr;
        if (root) {
            root->Destroy();
            delete root;
            root = nullptr;
        }
        ClearHUD();
        hud = nullptr;
        FrameworkShutdown();
        device = nullptr;
        delete m_appRoot;
        m_appRoot = nullptr;
        Font::ResetState();
        ResetUIRootState();
        ResetInputState();
        ResetUIScale();
        ResetStartup();
        ResetGameClockState();
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
        UIHidden = false;
        PointerOverUI = false;
        FrameWheelTotal = 0;
        BlankFrameCount = 0; // a story that ended leaves no blank frames to the next harness
        FadeInLevel = 1.0f;
    }

    UIRect* Root() const { return root ? root->Root() : nullptr; }

    // One pass of the main loop per count: events, game update, frame render, present (with its
    // pixels only while drawing is on).
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) Pass(m_drawing);
    }
    // One pass with its pixels, whether drawing is on or not.
    void DrawnFrame() { Pass(true); }
    void SetDrawing(bool on) { m_drawing = on; }

    // Pointer and buttons (1 left, 2 middle, 4 right), in window pixels.
    void MoveMouse(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = m_held;
        m_x = x, m_y = y;
        MsgProc(e);
    }
    void Press(int button) { Button(button, true); }
    void Release(int button) { Button(button, false); }
    // Moves there, lets a frame find the hover, presses and releases, and draws one more frame.
    void Click(int button, int x, int y) {
        MoveMouse(x, y);
        Frame();
        Press(button);
        Release(button);
        Frame();
    }
    // Wheel notches: positive toward the user (scrolls a list down).
    void Wheel(int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = -notches;
        e.wheel.preciseY = float(-notches);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        MsgProc(e);
    }
    void Key(SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        MsgProc(e);
    }
    void TapKey(SDL_Scancode key) {
        Key(key, true);
        Key(key, false);
    }

    // Resizes the window; the framework resets the device at the next frame.
    void Resize(int width, int height) {
        SDL_SetWindowSize(FrameworkGetWindow(), width, height);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = width;
        e.window.data2 = height;
        SDL_PushEvent(&e);
        Frame();
    }

    // The last frame, or an empty image when it was run without its pixels.
    Image Capture() const {
        Image img;
        if (device && m_lastDrawn) device->ReadBackBuffer(img);
        return img;
    }
    // Writes an image beside the build (KELV_BINARY_DIR/name) for looking at.
    static bool SavePng(const Image& img, const std::string& name) {
        return WritePng(std::string(KELV_BINARY_DIR) + "/" + name, img);
    }

    // How a frame compares with a golden PNG of tests/ui/data: the mean colour difference per
    // pixel and the count of pixels that differ by more than 60. With KELV_UPDATE_GOLDEN set the
    // golden file is rewritten from the frame instead (rewritten). A frame that fails its bounds
    // is worth saving with SavePng for looking at.
    using GoldenResult = ::GoldenResult;
    static GoldenResult CompareGolden(const Image& frame, const std::string& name) {
        return CompareGoldenFrame(frame, std::string(KELV_SOURCE_DIR) + "/tests/ui/data/" + name);
    }

    std::vector<WidgetInfo> Tree() const {
        std::vector<WidgetInfo> out;
        if (Root())
            for (UIRect* child : Root()->Children()) Walk(child, {0, 0}, true, 0, out);
        return out;
    }
    // The first widget whose label is exactly `label`, or null.
    const UIRect* FindLabel(const std::string& label) const { return Find(Root(), label); }

    void ClearObservers() {
        commands.clear();
        sounds.clear();
        mapClicks.clear();
        drags.clear();
    }

    Device* device = nullptr;
    UIRoot* root = nullptr;
    Game* game = nullptr;
    HUD* hud = nullptr;
    std::vector<SentCommand> commands;
    std::vector<PlayedSound> sounds;
    std::vector<int> mapClicks; // buttons released over no widget (and right releases)
    std::vector<MapEvent> drags;

private:
    class MapRecorder : public MapPointerHandler {
    public:
        explicit MapRecorder(UiHarness& h) : h_(h) {}
        void OnMapClick(int button) override { h_.mapClicks.push_back(button); }
        void MouseDrag(int event, int button, int x, int y) override {
            h_.drags.push_back({event, button, x, y});
        }
        void UpdateHoverInfo() override {}

    private:
        UiHarness& h_;
    };

    void Pass(bool draw) {
        s_now += uint32_t(std::lround(kFrameSeconds * 1000));
        if (auto* d = dynamic_cast<GlDevice*>(FrameworkGetDevice())) d->SetPixelsOff(!draw);
        FrameworkStep();
        // The step may have made a new device (a mode change): ask again.
        if (auto* d = dynamic_cast<GlDevice*>(FrameworkGetDevice())) d->SetPixelsOff(false);
        m_lastDrawn = draw;
    }

    static uint32_t Now() { return s_now; }
    static bool NoKeys(int) { return false; }

    void Button(int button, bool down) {
        const int sdl = button == 1   ? SDL_BUTTON_LEFT
                        : button == 2 ? SDL_BUTTON_MIDDLE
                                      : SDL_BUTTON_RIGHT;
        const uint32_t mask = SDL_BUTTON(sdl);
        m_held = down ? (m_held | mask) : (m_held & ~mask);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = uint8_t(sdl);
        e.button.x = m_x;
        e.button.y = m_y;
        MsgProc(e);
    }

    static void Walk(const UIRect* r, FloatPair parent, bool parentVisible, int depth,
                     std::vector<WidgetInfo>& out) {
        const FloatPair p{parent.x + r->x, parent.y + r->y};
        const bool visible = parentVisible && r->visible;
        out.push_back({r->ClassName(), p.x, p.y, r->w, r->h, visible, r->Label(), depth});
        for (const UIRect* child : r->Children()) Walk(child, p, visible, depth + 1, out);
    }
    static const UIRect* Find(const UIRect* r, const std::string& label) {
        if (!r) return nullptr;
        if (r->Label() == label) return r;
        for (const UIRect* child : r->Children())
            if (const UIRect* hit = Find(child, label)) return hit;
        return nullptr;
    }

    static inline uint32_t s_now = 10000;
    MapRecorder m_map{*this};
    CAppRoot* m_appRoot = nullptr;
    bool m_open = false;
    int m_x = 0, m_y = 0;
    uint32_t m_held = 0;
    bool m_drawing = true;
    bool m_lastDrawn = true;
};
