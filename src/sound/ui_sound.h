#pragma once
// Interface sounds asked for during a frame: any code (a button, a command, the simulation's
// announcements) may request one; the interface root plays only the highest id requested, once, at
// the end of the frame, and forgets the request.

#include "sound/sound_type.h"

// Requests a UI sound for this frame; the highest id of the frame plays once.
void RequestUISound(SoundId id);
// The id requested this frame, -1 when none.
int RequestedUISound();
// Drops whatever UI sound was requested so far this frame.
void CancelUISound();
