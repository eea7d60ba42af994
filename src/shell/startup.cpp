#include "shell/startup.h"

int AppState = 0;
float StartupHoldTimer = 0.0f;
bool StartupSkip = false;

namespace {

void LoadStep(StartupSteps& steps) {
    if (AppState == 1) {
        steps.CreateNameRegistry();
        steps.CreateDataLibrary();
        steps.CreateSoundBank();
        steps.CreateRenderer();
    }
    // The game-side part of the step.
    switch (AppState) {
        case 1:
            steps.InstallInputHandler();
            steps.LoadTextures();
            steps.SetFont();
            break;
        case 5:
            steps.CreateUIRoot();
            steps.CreateMain();
            break;
        default: break; // 2 and 6 hold pictures on screen; 3 and 4 have no work
    }
}

void TakeStep(StartupSteps& steps) {
    LoadStep(steps);
    StartupHoldTimer = 0.0f;
    ++AppState;
}

} // namespace

bool StartupFrameMove(float elapsedSeconds, StartupSteps& steps) {
    if (AppState >= 1 && AppState <= 6) {
        StartupHoldTimer += elapsedSeconds;
        if (StartupSkip && AppState == 2) {
            // The splash is cut at once: its own step has no work, so the
            // frame goes straight on to state 3's step.
            StartupSkip = false;
            StartupHoldTimer = 0.0f;
            AppState = 3;
            TakeStep(steps);
        } else if (StartupSkip) {
            TakeStep(steps);
        } else if ((AppState == 2 || AppState == 6) && StartupHoldTimer < kStartupHoldSeconds) {
            // holding the picture
        } else {
            TakeStep(steps);
        }
        return false;
    }
    return AppState == 7;
}

StartupPicture StartupPictureFor(int appState) {
    StartupPicture picture{};
    if (appState <= 2) {
        picture.image = "GUI/tollbeck.BMP";
        picture.layout = 0;
    } else {
        picture.image = "GUI/titleimage3.png";
        picture.layout = 6;
    }
    picture.loadingSign = appState != 2 && appState != 6;
    return picture;
}

void StartupFrameRendered() {
    if (AppState == 0) AppState = 1;
}

void MarkStartupSkipInput() {
    if (AppState < 7) StartupSkip = true;
}

void ResetStartup() {
    AppState = 0;
    StartupHoldTimer = 0.0f;
    StartupSkip = false;
}
