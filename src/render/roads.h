#pragma once
// The tracks of the town view. Wherever the footprints of two buildings meet, the unit edge of the
// site grid they share becomes a strip of the track texture lying on the ground: 3 units wide,
// 4.2 long (it runs a fifth of its length past each corner so neighbours overlap), 0.1 above the
// terrain. A hash of the edge picks one of four orientations of the texture, so a street does not
// repeat itself, and each end's opacity grows with the strips meeting at that grid corner: a lone
// strip fades out, a crossing is solid.
//
// The town view rebuilds the strips when another town is viewed and once per game day, and draws
// them in one call. One instance, owned by the game object.

#include <cstdint>
#include <vector>

#include "platform/gfx/math.h"

class Town;

struct RoadCorner {
    int32_t x = 0, y = 0; // grid corner (i, j) is the world point (3 i, 3 j)
    friend bool operator==(const RoadCorner&, const RoadCorner&) = default;
};

// A unit edge of the site grid, its corners in canonical order (smaller (x, y) first).
struct RoadEdge {
    RoadCorner a, b;
    static RoadEdge Make(RoadCorner p, RoadCorner q);
    // Orders edges by their second corner, then their first.
    static bool Less(const RoadEdge& l, const RoadEdge& r);
};

struct RoadSegment {
    RoadCorner a, b;      // after the orientation swap
    Vec3 pointA;          // strip end at a
    Vec3 pointB;          // strip end at b
    Vec3 side;            // across the strip; its length is the width
    uint32_t colourA = 0; // white, alpha 63 x the strips meeting at a
    uint32_t colourB = 0;
};

// The world point of a grid corner on the land (z = the terrain height there).
Vec3 RoadCornerPoint(RoadCorner c);

class Roads {
public:
    Roads();          // registers the instance
    virtual ~Roads(); // clears it
    Roads(const Roads&) = delete;
    Roads& operator=(const Roads&) = delete;

    // Replaces the strips by those of the town's buildings (scenery and scaffolds skipped).
    void Build(const Town& town);
    // Draws every strip: one draw.
    void Render();

    const std::vector<RoadSegment>& Segments() const { return m_segments; }

private:
    template <class EdgeSet>
    void AddEdge(RoadCorner p, RoadCorner q, EdgeSet& edges);
    void AddSegment(RoadCorner p, RoadCorner q);

    std::vector<RoadSegment> m_segments;
};

Roads* GetRoads();
