#pragma once
// The 3D scene of one game frame, drawn the way the running game draws it under its interface: the
// scene projection and the camera's view, the light of the effect, the sky of the location view,
// then, over a cleared depth buffer, the shadow pass, the scene pass and (with shaders) the bloom.
// The caller owns the device scene around it (BeginScene, the clear colour, EndScene). The game's
// frame draws its scene through here, and so do the benchmarks and tests that look at the view
// headless (RenderSceneAlone), so what they look at is what the player sees.
//
// Each step is named on the device first (Device::Marker), so a recording device shows the order.
// Bloom follows only when shaders were on as the frame began: the scene may turn them off midway.

class Device;
class Game;
struct Image;

// Draws the scene of the game's current view; null draws it with no sky.
void RenderSceneFrame(const Game* game);

// A whole frame of the scene with no interface, cleared to a pale sky blue (where no sky picture
// covers it), read back into out; the read waits for the frame. False when the device refused the
// scene or the read.
bool RenderSceneAlone(Device& device, const Game* game, Image& out);

// Names the next step of the frame on the current device.
void MarkFrameStep(const char* step);

// The sky pictures of the location view for the terrain of the cells above and
// below the viewed one (off-map neighbours count as "Off Map").
struct SkyChoice {
    const char* first;  // from the cell above
    const char* second; // from the cell below
};
SkyChoice ChooseSky(int terrainAbove, int terrainBelow, int selectedCell);
// The terrain of cell (x, y) of the world map, "Off Map" outside it.
int TerrainOrOffMap(int x, int y);
