#pragma once
// The town view's cached state. Drawing the town view is filled in by the rendering work.

// Set to 1 (by Game::Reset and mission starts) so the town view rebuilds its cached state.
extern unsigned char RenderLocationSceneRebuild;
