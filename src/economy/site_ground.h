#pragma once
// The ground a town stands on, as placement sees it: heights and surface normals at world points
// of the location view, and the centre of the land grid. Flat ground is the first implementation;
// the land grid of the location view provides the real one.

#include <cmath>

struct GroundNormal {
    float x = 0.0f, y = 0.0f, z = 1.0f;
};

class ISiteGround {
public:
    virtual ~ISiteGround() = default;
    virtual float HeightAt(float x, float y) const = 0;
    virtual GroundNormal NormalAt(float x, float y) const = 0;
    // Centre of the land grid in world units ((n - 1) * cell size / 2 on both axes).
    virtual float Centre() const = 0;
};

// Level ground above the water at every point.
class FlatGround : public ISiteGround {
public:
    explicit FlatGround(float height = 5.0f, float centre = 126.0f)
        : m_height(height), m_centre(centre) {}
    float HeightAt(float, float) const override { return m_height; }
    GroundNormal NormalAt(float, float) const override { return {}; }
    float Centre() const override { return m_centre; }

private:
    float m_height;
    float m_centre;
};

// The ground towns use when none was set; replaced with SetDefaultSiteGround by the land grid.
const ISiteGround& DefaultSiteGround();
void SetDefaultSiteGround(const ISiteGround* ground); // null restores flat ground

// Land heights at or below this are under water.
inline constexpr float WaterLevel = 4.5f;
// Side of a site cell in world units.
inline constexpr float SiteCellSize = 3.0f;
// Site squares along each side of a town's ground (256 units of land in 3-unit squares).
inline constexpr int SiteGridSquares = 86;
inline int SiteGridSquare(float p) { return static_cast<int>(std::floor(p / SiteCellSize)); }
inline float SiteGridCentre(int i) { return (static_cast<float>(i) + 0.5f) * SiteCellSize; }
