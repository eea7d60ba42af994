#pragma once
// The effects and overlays the town view puts on the viewed town's buildings to show their state:
// chimney smoke over a Workshop, seven star sprites above the tree trunk, a coloured light beam and
// a cloud over sick buildings, flames and smoke over burning ones, dust over collapsed ones, and
// above each building either its construction progress bar or a bobbing warning icon.
//
// The effects are drawn in the picture pass only, with the building's matrix current (translated to
// its position, turned to its facing and lowered by its demolition sink). Beams and star sprites go
// into the render context's batches, particles into the particle system (render/particles.h). New
// particles are spawned only in frames in which the animation phase changes, so their rate follows
// the game speed and stops while the game is paused.

class Building;

// Type-specific effects: called for every building with (its type, the effect phase, true) and for
// the placement preview with (cursor type, 0, false).
//   Workshop: chimney smoke in two bursts per phase cycle (phase below 100, and 150 to 199).
//   Trunk: seven points that the town view's end hook turns into star sprites.
void DrawBuildingEffects(int type, int phase, bool active);

// The state of a placed building: the sickness beam and cloud, flames and fire smoke while it
// burns, dust while it is out of use (and not burning).
void DrawBuildingHazardEffects(const Building& building);

// Progress bars and warning icons of every building of the viewed town, in camera-facing planes at
// the buildings' positions. Leaves depth testing off (the texts and particles that follow draw over
// the scene too).
void DrawBuildingOverlays();

// The beam colours: an ill building's beam starts green-blue, a plague building's dark red, both
// fading from transparent; alpha cleared.
unsigned SicknessBeamColour(int illness);
