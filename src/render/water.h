#pragma once
// The one water surface of the location view: a flat quad over the whole land grid at the water
// level, so wherever the synthesised terrain dips below it the ground shows through water. With
// shaders on the effect's "RenderWater" bends the picture beneath it (the bloom's copy of the last
// frame) with a scrolling ripple normal map and lights the ripples; with shaders off it is a plain
// blue-grey quad.

#include <cstdint>

#include "economy/site_ground.h"

inline constexpr const char* kRippleTexture = "Tex/Ripple.BMP";
inline constexpr uint32_t kPlainWaterColour = 0xFF4488AAu; // ARGB (255, 68, 136, 170)

class Water {
public:
    float level = WaterLevel;
    // Draws the surface over x and y from 0 to the grid's extent (252).
    void Draw();
};

Water& GetWater();
