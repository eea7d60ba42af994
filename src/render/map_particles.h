#pragma once
// The world map's effects clock. The application root advances it every frame by the
// speed-scaled animation step, like the town view's particles; the world map itself draws no
// particles and no grass (its smoke, sparks and clouds belong to the town view, render/particles.h),
// so the clock is all there is.

class CMapParticles {
public:
    // Advances by the speed-scaled animation step.
    void Update(float animSeconds);
    double time = 0.0;
};

CMapParticles* GetMapParticles();
