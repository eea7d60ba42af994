#pragma once
// What lies under the pointer in the location view: the pointer's ray, where it meets the land,
// and the building it hits.
//
// Each picture pass of the location view takes the ray from the camera (UpdateLocationPointer),
// stores the segment the buildings are tested against (StoreViewPosition) and starts a new
// search; while the town view draws, every building is tested against the stored segment with
// its own matrix (PickBuilding), the nearest hit kept. The next pass publishes that hit as
// HoveredBuilding, so the answer lags one frame. SiteUnderCursor prefers the hit model and falls
// back to the site square under the pointer, so scenery and gaps between models still resolve.

#include "platform/gfx/math.h"

class Building;

struct PickRayInfo {
    float origin[3] = {0.0f, 0.0f, 1.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float eye[3] = {0.0f, 0.0f, 1.0f};
    // Where the ray meets the land, in site squares (world x and y / 3, so its floor is the site
    // square under the pointer) and world height.
    float ground[3] = {0.0f, 0.0f, 0.0f};
};

extern PickRayInfo PickRay;

// Where the pointer's ray meets the location terrain, in world units.
extern Vec3 CursorGroundPoint;
// The building the last picture pass found under the pointer (index in the viewed town's list),
// -1 none.
extern int HoveredBuilding;

// Index in the viewed town's building list of the building under the pointer; -1 with none, while
// a building is being placed, or without a viewed town.
int SiteUnderCursor();

// Takes the pointer's ray from the current view and projection: PickRay and CursorGroundPoint.
void UpdateLocationPointer();
// Copies the eye and 512 x the ray's direction into the segment PickBuilding tests.
void StoreViewPosition();
// Publishes the running search as HoveredBuilding and starts a new one.
void BeginBuildingPick();
// Tests one building, drawn with the world-stack top, against the stored segment; the nearest hit
// of the search is kept. Types above 37 (scenery and scaffolds) are never picked.
void PickBuilding(const Building& building, int index);
// The running search: best index (-1 none) and its distance along the segment.
int PickBestIndex();
float PickBestDistance();
// Back to the start: nothing hovered, no search (tests).
void ResetPicking();
