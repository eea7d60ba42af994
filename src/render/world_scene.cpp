/*
 * Chooses what a scene pass draws from the game's view mode, and draws nothing while there is no
 * game.
 */
#include "render/world_scene.h"

#include "render/location_scene.h"
#include "render/picking.h"
#include "render/render_map.h"
#include "world/game.h"

void RenderWorldScene(int pass) {
    const Game* game = GetGame();
    if (!game) return;
    if (game->viewMode == VIEW_WORLDMAP) {
        // The world map draws nothing in depth mode.
        if (pass == 0)
            if (CRenderMap* map = GetRenderMap()) map->Render(pass);
        return;
    }
    // The shadow pass skips this, so the pointer is updated for the picture pass only.
    if (pass == 0) UpdateLocationPointer();
    RenderLocationScene();
}
