#pragma once
// Short texts that rise from the place where something happened and fade out within two seconds:
// a building's price over its site, a salvage over a demolished building, "Orders Sent!" over a
// unit, a battle's outcome over the map.
//
// CFloatingText holds two independent lists, each in the order of posting and without a limit:
//   list 0 (location) over the location view, anchored to a world point and drawn by the town view
//          inside the 3D scene as camera-facing text (style non-zero keeps its size on screen);
//   list 1 (map) over the world map, anchored to a map point and drawn as screen text over the
//          finished frame, in its own colour.
// The application root creates the one CFloatingText, updates it every frame with real seconds
// (also while the game is paused) and deletes it at exit; entering a location empties both lists.
//
// With t = age / 2 and a = t^2, a text's alpha is 1 - a^2 (almost opaque for the first second,
// gone at 2 s) and it rises in proportion to a: half a unit in the town view, 1.5 x a x 22 x
// PixelsPerUnit / 59 pixels on the map (further when the map is zoomed in).

#include <string>

#include "core/pool.h"

struct FloatingTextEntry {
    PoolString text;                    // with markup
    float age = 0.0f;                   // real seconds since it was posted
    float x = 0.0f, y = 0.0f, z = 0.0f; // world point (location) or map point with z = 0 (map)
    int style = 0;   // location: non-zero keeps a constant size on screen; map: always 1
    int colour = -1; // ARGB; location: -1 (the current colour); map: the text's colour
};

class CFloatingText {
public:
    static constexpr float kLifeSeconds = 2.0f;

    // Registers the global; both lists start empty.
    CFloatingText();
    // Virtual: the application root deletes whatever stands registered, a derived one included.
    virtual ~CFloatingText();
    CFloatingText(const CFloatingText&) = delete;
    CFloatingText& operator=(const CFloatingText&) = delete;

    // Appends an entry of age 0 to list 0 (location) or 1 (map).
    void Add(int list, float x, float y, float z, const std::string& text, int style, int colour);
    // Ages the entries by real seconds and drops those older than 2.0 s.
    void Update(float realSeconds);
    void Clear();

    // List 0 in the town view's 3D scene (the current camera and render states).
    void DrawLocationTexts() const;
    // List 1 over the world map's frame, in interface units, projected by the map's last draw.
    void DrawMapTexts() const;

    PoolList<FloatingTextEntry> location; // list 0
    PoolList<FloatingTextEntry> map;      // list 1
};

CFloatingText* GetFloatingText();

// A rising text over a world position of the location view.
void AddFloatingText(float x, float y, float z, const std::string& text, int style);
// A rising text over a point of the world map.
void AddMapFloatingText(float x, float y, const std::string& text, unsigned colour);

// The fade and rise of a text of that age: alpha 1 - (age/2)^4, and a = (age/2)^2, the share of
// its final rise.
float FloatingTextAlpha(float age);
float FloatingTextRise(float age);
