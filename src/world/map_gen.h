#pragma once
// The seeded map generator: terrain, rivers, resources, supply points, bandit camps and markers
// from a mission's parameters. The generation itself is filled in by the map-generator work.

struct MissionParams;

class MapGen {
public:
    virtual ~MapGen() = default;
    // Generates the map of the parameters into the world map (nothing until the generator lands).
    virtual void Generate(const MissionParams& params);
};

// The generator missions use.
class MapGenAuto : public MapGen {};
