/*
 * Holds the frame's pending interface sound in one integer that only rises until it is cancelled.
 */
#include "sound/ui_sound.h"

namespace {
int g_requestedUISound = -1;
} // namespace

void RequestUISound(SoundId id) {
    if (id > g_requestedUISound) g_requestedUISound = id;
}

int RequestedUISound() { return g_requestedUISound; }

void CancelUISound() { g_requestedUISound = -1; }
