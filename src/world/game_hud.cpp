/*
 * Holds the registered HUD's pointer without owning it; null means none.
 */
#include "world/game_hud.h"

namespace {
GameHud* g_hud = nullptr;
} // namespace

void SetGameHud(GameHud* hud) { g_hud = hud; }
GameHud* GetGameHud() { return g_hud; }

bool IsPointerOverWidget() { return g_hud && g_hud->PointerOverWidget(); }
