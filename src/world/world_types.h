#pragma once
// Small value types shared by the world map, units and the game root.

// A point on the world map in hex units (north is +y, east is +x).
struct WorldPos {
    float x = 0.0f;
    float y = 0.0f;
};

inline bool operator==(WorldPos a, WorldPos b) { return a.x == b.x && a.y == b.y; }
