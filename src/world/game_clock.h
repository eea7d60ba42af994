#pragma once
// The three clocks that run off real frame time (game days, animation, the slow second clock),
// the speed levels and the time freeze. These live for the whole run and are never saved.

#include <cstdint>

// Speed levels: 0 paused, 1 normal, 2 fast, 3 fastest; SetGameSpeed(4) is a one-shot level 3.
void SetGameSpeed(int level);
int GetGameSpeed();       // the effective level: 0 while paused, 3 while Tab is held
int GetChosenGameSpeed(); // the level the player chose
bool IsGamePaused();      // an order mode is chosen, or the interface holds game time
void EndFastForward();    // back to level 1 when the one-shot flag is set
void FreezeGameTime();    // game time stands still for 0.1 real seconds

// Once per frame, first thing of the game frame.
void UpdateGameClock();

float GetFrameSeconds();
float GetGameDelta(); // frame seconds x eased game factor; 0 while frozen
float GetAnimDelta();
double GetAnimTime();
double GetSlowTime();
float GetSecondDelta();
int GetAnimPhase();
bool IsAnimPhaseChanged();

// The calendar start day of a mission: (chapter x 127334567) mod 360 on unsigned 32-bit values.
int MissionStartDay(int chapter);

// Tests and scripted runs replace the millisecond timer and the held-key query.
using MillisecondTimer = uint32_t (*)();
using KeyHeldQuery = bool (*)(int vk);
void SetGameClockTimer(MillisecondTimer timer); // null restores the steady clock
void SetGameClockKeyQuery(KeyHeldQuery query);  // null restores the framework's key table
// The interface holds game time while it shows an information panel or a popup menu. The clock
// knows nothing of the interface: whoever builds it installs the question (null: nothing holds).
using InterfaceHoldQuery = bool (*)();
void SetInterfaceHoldQuery(InterfaceHoldQuery query);
// Back to the start-up state: no reading taken, factors 0, clocks 0, chosen level 1.
void ResetGameClockState();
