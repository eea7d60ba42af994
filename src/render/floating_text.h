#pragma once
// Short rising texts over points of the location view (and of the world map),
// each shown for 2.0 seconds.

#include <string>
#include <vector>

struct FloatingTextEntry {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::string text;
    int style = 0;                 // location view: 0 payday income, 1 costs and salvage
    unsigned colour = 0xFFFFFFFFu; // world map: packed ARGB
    float age = 0.0f;              // real seconds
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

    // Ages the entries by real seconds and drops those older than 2.0 s.
    void Update(float realSeconds);
    void Clear();

    std::vector<FloatingTextEntry> location; // over the location view
    std::vector<FloatingTextEntry> map;      // over the world map
};

CFloatingText* GetFloatingText();

// A rising text over a world position of the location view.
void AddFloatingText(float x, float y, float z, const std::string& text, int style);
// A rising text over a point of the world map.
void AddMapFloatingText(float x, float y, const std::string& text, unsigned colour);
