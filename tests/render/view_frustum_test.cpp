#include "render/view_frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A camera at the origin looking along +y with +z up (so the view's right is world -x), a
// vertical field of 1 radian at 4:3, near 1 and far 100.
constexpr float kFov = 1.0f, kAspect = 4.0f / 3.0f, kNear = 1.0f, kFar = 100.0f;

ViewFrustum Camera() {
    const Matrix view = MatrixLookAtLH(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
    return ViewFrustum::Of(
        MatrixMultiply(view, MatrixPerspectiveFovLH(kFov, kAspect, kNear, kFar)));
}

enum Side { kLeft, kRight, kTop, kBottom, kNearSide, kFarSide };

// A point `by` units outside one side of the view (negative: inside), 10 units ahead for the
// four edges, measured square to that side.
Vec3 Beyond(Side side, float by) {
    const float tanV = std::tan(kFov / 2), tanH = tanV * kAspect;
    const float h = std::atan(tanH), v = kFov / 2;
    Vec3 edge, out;
    switch (side) {
        case kLeft: edge = {10 * tanH, 10, 0}, out = {std::cos(h), -std::sin(h), 0}; break;
        case kRight: edge = {-10 * tanH, 10, 0}, out = {-std::cos(h), -std::sin(h), 0}; break;
        case kTop: edge = {0, 10, 10 * tanV}, out = {0, -std::sin(v), std::cos(v)}; break;
        case kBottom: edge = {0, 10, -10 * tanV}, out = {0, -std::sin(v), -std::cos(v)}; break;
        case kNearSide: edge = {0, kNear, 0}, out = {0, -1, 0}; break;
        case kFarSide: edge = {0, kFar, 0}, out = {0, 1, 0}; break;
    }
    return edge + out * by;
}

// A sphere of radius 0.5 is kept while any sliver of it reaches past an edge into the view, and
// left out once it clears that edge, on every side.
TEST(ViewFrustum, KeepsASphereThatReachesInByASliverOnEverySide) {
    const ViewFrustum view = Camera();
    const char* names[] = {"left", "right", "top", "bottom", "near", "far"};
    for (int s = kLeft; s <= kFarSide; ++s) {
        const Side side = Side(s);
        EXPECT_TRUE(view.SphereVisible(Beyond(side, -1.0f), 0.5f)) << names[s] << " inside";
        EXPECT_TRUE(view.SphereVisible(Beyond(side, 0.0f), 0.5f)) << names[s] << " on the edge";
        EXPECT_TRUE(view.SphereVisible(Beyond(side, 0.48f), 0.5f)) << names[s] << " a sliver in";
        EXPECT_FALSE(view.SphereVisible(Beyond(side, 0.52f), 0.5f)) << names[s] << " just out";
        EXPECT_FALSE(view.SphereVisible(Beyond(side, 5.0f), 0.5f)) << names[s] << " far out";
    }
}

TEST(ViewFrustum, BehindTheCameraIsOutAndAroundItIsIn) {
    const ViewFrustum view = Camera();
    EXPECT_FALSE(view.SphereVisible(Vec3(0, -5, 0), 1.0f));
    EXPECT_TRUE(view.SphereVisible(Vec3(0, -5, 0), 6.5f)) << "a sphere around the camera";
    EXPECT_TRUE(view.SphereVisible(Vec3(0, 50, 0), 0.0f)) << "a point ahead";
}

} // namespace
