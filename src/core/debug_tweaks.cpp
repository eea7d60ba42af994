/*
 * Remembers the tweak object constructed last; destroying an earlier one leaves the pointer to a
 * later one intact.
 */
#include "core/debug_tweaks.h"

uint64_t ProfileCounterFrequency = 0;

namespace {
CDebugTweaks* g_tweaks = nullptr;
}

CDebugTweaks::CDebugTweaks() { g_tweaks = this; }

CDebugTweaks::~CDebugTweaks() {
    if (g_tweaks == this) g_tweaks = nullptr;
}

CDebugTweaks* GetDebugTweaks() { return g_tweaks; }

void ClearDebugTweaks() { g_tweaks = nullptr; }
