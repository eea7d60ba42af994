#pragma once
// The town view: the 3D scene of the location view, drawn once per pass by RenderWorldScene.
//
// In the shadow pass (ShadowPassActive) only the queued buildings and their scaffolds are drawn,
// as depth. The picture pass draws, in order: the terrain under the haze, the roads, the outlines
// of the selected building and of those the player can afford to upgrade, every building with the
// scaffold of its construction and its effects (render/building_fx.h), the preview of a building
// being placed, the water, the crowd of walkers, then (unless the interface is hidden) the
// coloured site squares of the build and demolish tools, the star sprites and beams the buildings'
// effects queued, the progress bars and warning icons, the floating texts and last the particles.
//
// Construction: with f = progress / build time, the scaffold rises out of the ground over the
// first half (its top at (1.6 f + 0.2 - 1) x the building's height) while the building is not yet
// drawn; over the second half the building stands and the scaffold sinks back ((1 - 2 f) x the
// height). A building being demolished sinks by its sink squared x its height.

#include <string_view>

#include "platform/gfx/math.h"

class Building;
class Town;

// Set to 1 (by Game::Reset and mission starts) so the town view rebuilds its cached state.
extern unsigned char RenderLocationSceneRebuild;

inline constexpr uint32_t kFogColour = 0xFF96A3CAu;       // RGB (150, 163, 202)
inline constexpr uint32_t kSiteFreeColour = 0x2800FF00u;  // ARGB (40, 0, 255, 0)
inline constexpr uint32_t kSiteTakenColour = 0x28FF0000u; // ARGB (40, 255, 0, 0)
inline constexpr int kScaffoldType = 40;

// Draws the town view for the current pass.
void RenderLocationScene();

// The town's buildings placed without a site get one on the land now shown, as the town view does
// the first time it draws them (a building that finds no room sinks at the grid's corner); the
// number sited. The view calls it every frame; the headless mission runs call it where the player
// would have looked at the town.
int SiteNewBuildings(Town& town);

// The scaffold's lift and whether the building itself stands, at a construction progress: z is
// the scaffold's offset as a multiple of the building's height (never above 0).
struct ConstructionPose {
    bool underConstruction = false;
    bool buildingStands = true;
    float scaffoldLift = 0.0f;
};
ConstructionPose ConstructionPoseOf(const Building& building);

// Which outline texture a building gets, or null for none.
const char* OutlineTextureOf(const Building& building, bool selected, bool demolishTool,
                             float cash);

// Text facing the camera at a world point; scaled grows with the distance from the camera.
void DrawWorldText(const Vec3& point, std::string_view text, bool scaled);

// The immediate layer's end hook of the town view: point primitives become star sprites.
void StarPointHook();

// Forgets the road memo, so the next picture pass rebuilds the roads (tests).
void ResetLocationScene();
