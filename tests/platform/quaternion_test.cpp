/*
 * Checks conversion between quaternions and rotation matrices, spherical interpolation, and the
 * blending of whole transforms built on rotation and translation. Expected values come from the
 * matrix helpers, so both sides share one rotation convention. Since q and -q are the same
 * rotation, checks where either sign may come out compare absolute values or go back to matrices.
 */
#include <gtest/gtest.h>

#include "platform/gfx/quaternion.h"

namespace {

void ExpectNear(const Quat& a, const Quat& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

void ExpectNear(const Matrix& a, const Matrix& b, float tol = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << "," << c;
}

TEST(Quaternion, IdentityAndHalfTurn) {
    Quat q;
    Quat::FromMatrix(MatrixIdentity(), q);
    ExpectNear(q, {0, 0, 0, 1});
    Matrix m;
    Quat::ToMatrix({0, 0, 0, 1}, m);
    EXPECT_TRUE(MatrixIsIdentity(m));

    // 180 degrees about z: trace -1, the second branch with i = 2.
    Quat::FromMatrix(MatrixRotationZ(kPi), q);
    // Half of 180 degrees is 90, so z is sin 90 = 1 and w is cos 90 = 0; the sign of z is free.
    EXPECT_NEAR(std::fabs(q.z), 1.0f, 1e-5f);
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    EXPECT_NEAR(q.w, 0.0f, 1e-5f);
}

TEST(Quaternion, MatrixRoundTripOverBothBranches) {
    // The rotation part's trace is 1 + 2 cos(angle): 0.3 gives about 2.91 and 2.9 about -0.94, so
    // the list holds both positive and negative traces.
    const Matrix rotations[] = {
        MatrixRotationX(0.3f),
        MatrixRotationY(2.9f),
        MatrixRotationZ(-3.0f),
        MatrixRotationAxis({1, 1, 0}, kPi),
        MatrixRotationAxis({0.2f, -0.7f, 0.4f}, 1.9f),
        MatrixRotationX(1.0f) * MatrixRotationZ(2.5f),
    };
    for (const Matrix& r : rotations) {
        Quat q;
        Quat::FromMatrix(r, q);
        EXPECT_NEAR(q.Length(), 1.0f, 1e-4f);
        Matrix back;
        Quat::ToMatrix(q, back);
        ExpectNear(back, r, 1e-4f);
    }
}

TEST(Quaternion, FromNonRotationStaysFinite) {
    Quat q;
    // The diagonal sums to -6, which no rotation can reach, so a square root taken from it could
    // turn into NaN.
    Quat::FromMatrix(MatrixScaling(-1, -2, -3), q); // no rotation at all: the guarded branch
    for (float f : {q.x, q.y, q.z, q.w}) EXPECT_TRUE(std::isfinite(f));
}

TEST(Quaternion, Slerp) {
    Quat a, b, out;
    Quat::FromMatrix(MatrixIdentity(), a);
    Quat::FromMatrix(MatrixRotationZ(kPi / 2), b);
    Quat::Slerp(a, b, 0.5f, out);
    Quat expected;
    Quat::FromMatrix(MatrixRotationZ(kPi / 4), expected);
    ExpectNear(out, expected);

    // The shorter arc: -b is the same rotation.
    Quat::Slerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f, out);
    ExpectNear(out, expected);

    // Nearly equal: linear, then normalised.
    const Quat c{0, 0, 0.00001f, 1};
    Quat::Slerp(a, c, 0.5f, out);
    EXPECT_NEAR(out.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.000005f, 1e-7f);

    // Weights are not clamped: 2 goes twice as far (180 degrees here).
    Quat::Slerp(a, b, 2.0f, out);
    Quat half;
    Quat::FromMatrix(MatrixRotationZ(kPi), half);
    // A dot product of 1 or -1 between unit quaternions means the same rotation, so the sign is
    // dropped.
    EXPECT_NEAR(std::fabs(out.Dot(half)), 1.0f, 1e-4f);
    EXPECT_NEAR(out.Length(), 1.0f, 1e-5f);

    Quat zero{0, 0, 0, 0};
    // Zero length must leave the value alone rather than divide by it.
    zero.Normalize();
    ExpectNear(zero, {0, 0, 0, 0});
}

TEST(Quaternion, RotationDistanceAndInterpolateTransform) {
    const Matrix a = MatrixRotationY(0.2f) * MatrixTranslation(1, 2, 3);
    const Matrix b = MatrixRotationY(1.4f) * MatrixTranslation(-5, 0, 7);
    EXPECT_EQ(RotationDistance(a, a), 0.0f);
    EXPECT_GT(RotationDistance(a, b), 0.5f);

    for (float tRot : {0.0f, 0.3f, 1.0f}) {
        Matrix out;
        InterpolateTransform(out, a, b, tRot, 0.0f);
        // Compared exactly: at weights 0 and 1 the translation must be that of the end point,
        // whatever the rotation weight is.
        EXPECT_EQ(out.TranslationRow(), a.TranslationRow());
        InterpolateTransform(out, a, b, tRot, 1.0f);
        EXPECT_EQ(out.TranslationRow(), b.TranslationRow());
    }
    Matrix mid;
    InterpolateTransform(mid, a, b, 0.5f, 0.5f);
    // The angle is half way from 0.2 to 1.4, which is 0.8, and the translation is the mean of
    // (1,2,3) and (-5,0,7), which is (-2,1,5).
    ExpectNear(mid * MatrixTranslation(0, 0, 0),
               MatrixRotationY(0.8f) * MatrixTranslation(-2, 1, 5), 1e-4f);
}

} // namespace
