#pragma once
// The frame glue between the framework and the game: the two frame callbacks,
// the game's per-frame update and render, and the shutdown order.

#include "ui/pointer_state.h"

class Device;
class Main;
class UIRoot;

// UIHidden (toggled by Ctrl+Tab: the UI tree gets no pointer moves and, unless a
// menu page is open, is not drawn) and PointerOverUI (cleared each game update, set
// by the UI tree while the pointer is over a widget) live with the interface.

// This frame's wheel steps (+1 toward the user), for scrolling widgets.
extern int FrameWheelTotal;
// After a story sequence: two blank frames, then a 2.5 s fade-in.
extern float FadeInLevel;
extern int BlankFrameCount;

// The framework's callbacks.
void OnFrameMove(double time, float elapsedSeconds);
void OnFrameRender(Device& device, double time, float elapsedSeconds);

void GameUpdate();
void RenderGameFrame();

// Tears the game down after the main loop (only once start-up reached the game).
void GameShutdown();
// The whole shutdown after the main loop: the game, then the table library and
// the application root.
void ShutdownAfterMainLoop();

// Whether the HUD holds game time: an information panel or a popup menu is open. The loading
// step that builds the game hands this question to the game clock.
bool InterfaceHoldsGameTime();

// The objects the loading steps made (null before).
Main* StartupMain();
UIRoot* StartupUIRoot();
