#pragma once
// The townspeople walking over the viewed town's ground: half of its population, at most 1024,
// drawn as small camera-facing figures ("Tex/Peep.BMP") with soft ground shadows cast away from
// the sun.
//
// Some walk alone between random points within 36 units of the land's centre, in legs of up to
// three units at 1.875 to 3.75 legs per day of game time, easing toward the point along the leg;
// others (a third of the newcomers, never the first) trail the walker before them in the array at
// a small offset of their own. The game tick advances the crowd by its day step, so nobody moves
// while the game is paused; the town view draws it; entering a location empties it. Walkers beyond
// the count keep their data and are set up afresh when the count grows again. Every random draw
// comes from the cosmetic generator.

#include "platform/gfx/math.h"

struct Walker {
    Vec3 from;                // start of the current leg
    Vec3 target;              // end of the current leg; a follower's offset from its leader (z 0)
    Vec3 position;            // where it is drawn
    float u = 0.0f, v = 0.0f; // its figure's corner in the picture: u 0, .25, .5, .75; v 0, .5
    bool follower = false;
    float progress = 0.0f; // 0 to 1 along the leg
    float speed = 0.0f;    // progress per day
};

class CPeepCrowd {
public:
    static constexpr int kCapacity = 1024;
    static constexpr float kRadius = 36.0f; // how far from the land's centre walkers go

    // Registers the instance; room for 1024 walkers, none walking.
    CPeepCrowd();
    // Virtual: the application root deletes whatever stands registered, a derived one included.
    virtual ~CPeepCrowd();
    CPeepCrowd(const CPeepCrowd&) = delete;
    CPeepCrowd& operator=(const CPeepCrowd&) = delete;

    void Clear();
    // Per tick with the game's day step: follows the viewed town's population and moves everyone.
    void Update(float days);
    // The shadows, then the figures (the town view's picture pass).
    void Render();

    int Count() const { return m_count; }
    const Walker& At(int i) const { return m_walkers[i]; }
    // The land's centre the walkers keep to.
    static Vec3 Centre();

private:
    void PickTarget(Walker& w);

    Walker m_walkers[kCapacity];
    int m_count = 0;
    int m_seen[kCapacity] = {}; // the walkers Render draws this frame, by index
};

CPeepCrowd* GetPeepCrowd();
