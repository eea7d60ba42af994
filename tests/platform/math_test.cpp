#include <gtest/gtest.h>

#include "platform/gfx/math.h"

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNear(const Matrix& a, const Matrix& b, float tol = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element " << r << "," << c;
}

TEST(Math, RowVectorConventionAppliesLeftMatrixFirst) {
    // Scale then translate: (1,0,0) -> (2,0,0) -> (2,5,0). The other order gives (2,10,0).
    const Matrix st = MatrixScaling(2, 2, 2) * MatrixTranslation(0, 5, 0);
    ExpectNear(Vec3TransformCoord({1, 0, 0}, st), {2, 5, 0});
    const Matrix ts = MatrixTranslation(0, 5, 0) * MatrixScaling(2, 2, 2);
    ExpectNear(Vec3TransformCoord({1, 0, 0}, ts), {2, 10, 0});
    // Normals ignore the translation row.
    ExpectNear(Vec3TransformNormal({1, 0, 0}, st), {2, 0, 0});
}

TEST(Math, Rotations) {
    struct Case {
        const char* name;
        Matrix m;
        Vec3 in, out;
    } cases[] = {
        {"z +90", MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {"z -90 (the immediate layer's negated angle)",
         MatrixRotationAxis({0, 0, 1}, -kPi / 2),
         {1, 0, 0},
         {0, -1, 0}},
        {"x +90", MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {"y +90", MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {"axis matches x",
         MatrixRotationAxis({3, 0, 0}, 0.7f),
         {0, 1, 0},
         Vec3TransformCoord({0, 1, 0}, MatrixRotationX(0.7f))},
        {"zero axis is identity", MatrixRotationAxis({0, 0, 0}, 1.0f), {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(Vec3TransformCoord(c.in, c.m), c.out);
    }
}

TEST(Math, InverseUndoesAndSingularFailsSafely) {
    const Matrix m = MatrixRotationAxis({1, 2, 3}, 0.8f) * MatrixScaling(2, 3, 0.5f) *
                     MatrixTranslation(4, -5, 6);
    Matrix inv;
    float det = 0;
    ASSERT_TRUE(MatrixInverse(m, inv, &det));
    EXPECT_NEAR(det, 3.0f, 1e-3f);
    ExpectNear(m * inv, MatrixIdentity());

    // A projection matrix (w from z) inverts too.
    const Matrix p = MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3, 0.5f, 1050.0f);
    ASSERT_TRUE(MatrixInverse(p, inv));
    ExpectNear(p * inv, MatrixIdentity(), 1e-3f);

    Matrix singular = MatrixScaling(1, 0, 1);
    Matrix out = MatrixTranslation(9, 9, 9);
    EXPECT_FALSE(MatrixInverse(singular, out, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(MatrixIsIdentity(out));

    Matrix nan = MatrixIdentity();
    nan.m[0][0] = std::nanf("");
    EXPECT_FALSE(MatrixInverse(nan, out));
    EXPECT_TRUE(MatrixIsIdentity(out));
}

TEST(Math, LookAtLH) {
    // Eye behind the origin looking along +z: a plain translation.
    const Matrix v = MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    ExpectNear(v, MatrixTranslation(0, 0, 5));

    // Looking back towards -z with y up: the target is straight ahead (+z in view space) and, seen
    // from this side, world +x is on the viewer's left.
    const Matrix down = MatrixLookAtLH({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    ExpectNear(Vec3TransformCoord({0, 0, 0}, down), {0, 0, 10});
    ExpectNear(Vec3TransformCoord({1, 0, 0}, down), {-1, 0, 10});

    // Degenerate inputs stay finite.
    for (const Matrix& m : {MatrixLookAtLH({1, 1, 1}, {1, 1, 1}, {0, 1, 0}),
                            MatrixLookAtLH({0, 0, 0}, {0, 5, 0}, {0, 1, 0}),
                            MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 0, 0})})
        for (float f : m.m[0]) EXPECT_TRUE(std::isfinite(f));
}

TEST(Math, PerspectiveMapsNearAndFarToZeroAndOne) {
    const float zn = 0.5f, zf = 100.0f;
    const Matrix p = MatrixPerspectiveFovLH(kPi / 2, 2.0f, zn, zf);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f); // cot(45 degrees)
    EXPECT_NEAR(p.m[0][0], 0.5f, 1e-6f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, zn}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, zf}, p).z, 1.0f, 1e-5f);
    // A point on the top edge of the view at depth 10 lands on y = 1.
    EXPECT_NEAR(Vec3TransformCoord({0, 10, 10}, p).y, 1.0f, 1e-5f);

    const Matrix q = MatrixPerspectiveLH(2 * zn, 2 * zn, zn, zf);
    ExpectNear(q, MatrixPerspectiveFovLH(kPi / 2, 1.0f, zn, zf));
    const Matrix o = MatrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    ExpectNear(Vec3TransformCoord({0, 0, 0}, o), {-1, 1, 0});
    ExpectNear(Vec3TransformCoord({800, 600, 1}, o), {1, -1, 1});
}

TEST(Math, UnprojectCentreEdgeAndRoundTrip) {
    const ViewportF vp{0, 0, 800, 600, 0, 1};
    const Matrix proj = MatrixPerspectiveFovLH(kPi / 2, 800.0f / 600.0f, 1.0f, 100.0f);
    const Matrix view = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    Vec3 out;
    // The screen centre at depth 0 is the near-plane centre: 1 unit in front of the eye.
    ASSERT_TRUE(Vec3Unproject(out, {400, 300, 0}, vp, &proj, &view, nullptr));
    ExpectNear(out, {0, 0, -9});
    ASSERT_TRUE(Vec3Unproject(out, {400, 300, 1}, vp, &proj, &view, nullptr));
    ExpectNear(out, {0, 0, 90}, 1e-3f);
    // The top-left corner (y down on screen) at the near plane: x = -aspect, y = +1 (90 degree fov).
    ASSERT_TRUE(Vec3Unproject(out, {0, 0, 0}, vp, &proj, &view, nullptr));
    ExpectNear(out, {-800.0f / 600.0f, 1, -9});
    // The right edge half way down.
    ASSERT_TRUE(Vec3Unproject(out, {800, 300, 0}, vp, &proj, &view, nullptr));
    ExpectNear(out, {800.0f / 600.0f, 0, -9});

    // A viewport with an offset and a depth range round-trips through project.
    const ViewportF vp2{100, 50, 400, 300, 0.25f, 0.75f};
    const Matrix world = MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3);
    const Vec3 p{0.5f, -1, 4};
    Vec3 screen, back;
    ASSERT_TRUE(Vec3Project(screen, p, vp2, &proj, &view, &world));
    ASSERT_TRUE(Vec3Unproject(back, screen, vp2, &proj, &view, &world));
    ExpectNear(back, p, 1e-3f);

    // No inverse, or no viewport: false and zero.
    const Matrix flat = MatrixScaling(0, 0, 0);
    EXPECT_FALSE(Vec3Unproject(out, {1, 1, 1}, vp, &flat, nullptr, nullptr));
    ExpectNear(out, {0, 0, 0});
    EXPECT_FALSE(Vec3Unproject(out, {1, 1, 1}, ViewportF{0, 0, 0, 0, 0, 1}, &proj, &view, nullptr));
}

TEST(Math, VectorHelpers) {
    ExpectNear(Vec3Normalize({0, 0, 0}), {0, 0, 0});
    ExpectNear(Vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
    ExpectNear(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    Vec3 a{1, 0, 0};
    a.Cross({0, 1, 0}, a); // out may alias this
    ExpectNear(a, {0, 0, 1});
    Vec3 lo{1, 5, -2}, hi{1, 5, -2};
    lo.Minimize({0, 6, -3});
    hi.Maximize({0, 6, -3});
    ExpectNear(lo, {0, 5, -3});
    ExpectNear(hi, {1, 6, -2});
    EXPECT_NEAR(Vec3Distance({1, 2, 3}, {4, 6, 3}), 5.0f, 1e-6f);
}

} // namespace
