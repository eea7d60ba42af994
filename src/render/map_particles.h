#pragma once
// The world map's particle effects.

class CMapParticles {
public:
    // Advances by the speed-scaled animation step.
    void Update(float animSeconds);
    double time = 0.0;
};

CMapParticles* GetMapParticles();
