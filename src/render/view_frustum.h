#pragma once
// The camera's view volume, for leaving out of a frame what it cannot see. Built from a
// view x projection matrix (row vectors, clip depth 0 to 1): six planes facing inwards. A sphere is
// left out only when it lies wholly outside one plane, so anything that reaches into the view, even
// by a sliver at an edge, is kept.
//
//   const ViewFrustum view = CurrentViewFrustum(); // world space

//   if (view.SphereVisible(centre, radius)) ... draw it ...

#include "platform/gfx/math.h"

struct ViewFrustum {
    Vec4 planes[6]; // left, right, bottom, top, near, far: a x + b y + c z + d >= 0 inside

    static ViewFrustum Of(const Matrix& viewProjection);
    bool SphereVisible(const Vec3& centre, float radius) const;
};

// Whether the town view leaves out what the camera cannot see (buildings, walkers, particles); on
// unless a test compares a frame with and without.
extern bool CullingEnabled;

// The frustum of the immediate layer's current view and projection, in world space.
ViewFrustum CurrentViewFrustum();
