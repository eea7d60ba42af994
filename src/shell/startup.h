#pragma once
// The start-up state machine: one loading step per frame, with the splash
// (state 2) and the title (state 6) each held for 4.0 seconds unless skipped.

// 0 before the first rendered frame, 1-6 the loading steps, 7 the running game.
extern int AppState;
extern float StartupHoldTimer;
extern bool StartupSkip;

inline constexpr float kStartupHoldSeconds = 4.0f;

// The work of the loading steps, in the order the states call it. The program's
// own work is StartupWork(); tests record the calls.
class StartupSteps {
public:
    virtual ~StartupSteps() = default;
    // State 1, in this order.
    virtual void CreateNameRegistry() = 0;
    virtual void CreateDataLibrary() = 0;
    virtual void CreateSoundBank() = 0;
    virtual void CreateRenderer() = 0;
    virtual void InstallInputHandler() = 0;
    virtual void LoadTextures() = 0;
    virtual void SetFont() = 0;
    // State 5, in this order.
    virtual void CreateUIRoot() = 0;
    virtual void CreateMain() = 0;
};

// The program's loading work.
StartupSteps& StartupWork();

// The frame-move half of start-up. Gives true when the game update should run
// this frame (state 7).
bool StartupFrameMove(float elapsedSeconds, StartupSteps& steps);

// What the frame render shows before state 7.
struct StartupPicture {
    const char* image; // full-screen picture
    int layout;        // 0 over the square -1..1, 6 fitted to the width
    bool loadingSign;  // the loading sign in the corner
};
StartupPicture StartupPictureFor(int appState);

// Called by the frame render after drawing a start-up frame: state 0 becomes 1.
void StartupFrameRendered();

// A key, mouse button or wheel used before state 7.
void MarkStartupSkipInput();

// Back to the start values (tests).
void ResetStartup();
