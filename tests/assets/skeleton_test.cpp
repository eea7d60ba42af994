// Skeletons and animations: statements, key order, sampling, mirrored keys, bone removal.
#include "assets/ubf_file.h"
#include "assets_fixture.h"

namespace {

CAnim ThreeKeyWalk() {
    CAnim anim;
    anim.BoneCount = 2;
    anim.Duration = 1.5f;
    anim.AddKey(0.0f).bones = {Vec3(0, 0, 0), Vec3(10, 0, 0)};
    anim.AddKey(1.5f).bones = {Vec3(99, 99, 99), Vec3(99, 0, 0)};
    anim.AddKey(0.75f).bones = {Vec3(10, 20, 30), Vec3(0, 0, 0)};
    return anim;
}

TEST(Animation, KeysStayInTimeOrder) {
    CAnim anim = ThreeKeyWalk();
    std::vector<float> times;
    for (const AnimKey& k : anim.Keys) times.push_back(k.time);
    EXPECT_EQ(times, (std::vector<float>{0.0f, 0.75f, 1.5f}));
    anim.AddKey(0.75f).bones[0] = Vec3(1, 1, 1); // after the key of the same time
    auto it = std::next(anim.Keys.begin(), 2);
    EXPECT_EQ(it->bones[0], Vec3(1, 1, 1));
}

TEST(Animation, SamplingInterpolatesAndClosesTheCycle) {
    CAnim anim = ThreeKeyWalk();
    CSkel skeleton;
    skeleton.Bones.resize(2);
    Vec3 out[2];
    anim.Sample(1.2f, skeleton, out);
    // 60 % of the way from the 0.75 key to the 1.5 key, which now equals the 0 key.
    EXPECT_NEAR(out[0].x, 4.0f, 1e-5f);
    EXPECT_NEAR(out[0].y, 8.0f, 1e-5f);
    EXPECT_NEAR(out[1].x, 6.0f, 1e-5f);
    EXPECT_EQ(anim.Keys.back().bones, anim.Keys.front().bones);

    struct Case {
        float t;
        float x;
    } ends[] = {{-1.0f, 0.0f}, {1.5f, 0.0f}, {3.0f, 0.0f}, {0.75f, 10.0f}};
    for (const Case& c : ends) {
        anim.Sample(c.t, skeleton); // into the skeleton's key triples
        EXPECT_NEAR(skeleton.Bones[0].key.x, c.x, 1e-5f) << c.t;
    }
    // A skeleton of another size is left alone.
    CSkel other;
    other.Bones.resize(3);
    anim.Sample(0.5f, other);
    EXPECT_EQ(other.Bones[0].key, Vec3());
}

TEST(Animation, RemovingKeysNearATime) {
    CAnim anim;
    anim.AddKey(1.0f);
    anim.AddKey(1.2f);
    anim.RemoveKeyAt(0.95f);
    ASSERT_EQ(anim.Keys.size(), 1u);
    EXPECT_FLOAT_EQ(anim.Keys.front().time, 1.2f);
    anim.RemoveKeyAt(0.5f);
    EXPECT_EQ(anim.Keys.size(), 1u);
}

TEST(Animation, MirrorStepCopiesOneSideHalfACycleLater) {
    CSkel skeleton;
    skeleton.Bones.resize(3);
    skeleton.Bones[0].position = Vec3(0, 0, 1);  // the spine, on the mirror plane
    skeleton.Bones[1].position = Vec3(1, 0, 0);  // right
    skeleton.Bones[2].position = Vec3(-1, 0, 0); // left
    CAnim anim;
    anim.BoneCount = 3;
    anim.Duration = 1.5f;
    anim.AddKey(0.0f).bones = {Vec3(5, 5, 5), Vec3(1, 2, 3), Vec3()};
    anim.AddKey(0.75f);
    anim.AddKey(1.5f).bones = anim.Keys.front().bones; // as sampling leaves the closing key
    anim.MirrorKeys(skeleton);
    const AnimKey& half = *std::next(anim.Keys.begin());
    EXPECT_EQ(half.bones[2], Vec3(1, -2, -3));
    EXPECT_EQ(half.bones[0], Vec3()); // the spine has no other side
    EXPECT_EQ(half.bones[1], Vec3());
}

TEST(Animation, StatementsAndLimits) {
    CAnim anim;
    std::string text =
        "Name Walk\nb 1 1 1\nnumbones 2\nduration 2\nflag other\nflag mirrorstep\n"
        "k 0\nb 1 2 3\nb 4 5 6\nb 7 8 9\nk 1\nb 1 1 1\n}";
    UbfTextReader reader(text.data());
    reader.ReadObject(anim);
    EXPECT_EQ(anim.BoneCount, 2u);
    EXPECT_FLOAT_EQ(anim.Duration, 2.0f);
    EXPECT_EQ(anim.MirrorStep, 1);
    ASSERT_EQ(anim.Keys.size(), 2u);
    EXPECT_EQ(anim.Keys.front().bones[1], Vec3(4, 5, 6));
    EXPECT_EQ(anim.Keys.back().bones[1], Vec3());
    // What is written reads back to the same text.
    const std::string written = UbfText(anim);
    CAnim again;
    ASSERT_TRUE(ReadUbfText(written, again, nullptr));
    EXPECT_EQ(UbfText(again), written);

    // A bone count no skeleton comes near is refused rather than allocated for every key.
    CAnim huge;
    std::string bad = "numbones 4000000000\nk 0\n}";
    UbfTextReader lenient(bad.data());
    lenient.ReadObject(huge);
    EXPECT_EQ(huge.BoneCount, 0u);
}

TEST(Skeleton, StatementsAndUnnamedEnd) {
    CSkel skeleton;
    std::string text = "p 3\nb 1 2 3\nb 0 0 1\np 0\n}";
    UbfTextReader reader(text.data());
    reader.ReadObject(skeleton);
    ASSERT_EQ(skeleton.Bones.size(), 2u);
    EXPECT_EQ(skeleton.Bones[0].parent, 0u); // the "p" before any bone is ignored
    EXPECT_EQ(skeleton.Bones[1].parent, 0u);
    EXPECT_EQ(skeleton.Name, "Unnamed");
}

TEST_F(AssetsTest, RemovingAMiddleBoneReparentsItsChildren) {
    CSkel& skeleton = NewSkeleton();
    skeleton.Bones.resize(4);
    skeleton.Bones[1].parent = 0;
    skeleton.Bones[2].parent = 1;
    skeleton.Bones[3].parent = 2;
    GetSkeletonEditor()->RemoveBone(1);
    ASSERT_EQ(skeleton.Bones.size(), 3u);
    EXPECT_EQ(skeleton.Bones[1].parent, 0u); // was bone 2, child of 1: takes 1's parent
    EXPECT_EQ(skeleton.Bones[2].parent, 1u); // was bone 3, child of 2: renumbered
}

TEST_F(AssetsTest, MirroringASkeleton) {
    CSkel& skeleton = NewSkeleton();
    skeleton.Bones.resize(4);
    skeleton.Bones[0].position = Vec3(0, 0, 2); // spine
    skeleton.Bones[1].position = Vec3(1, 0, 2); // right shoulder, child of spine
    skeleton.Bones[1].parent = 0;
    skeleton.Bones[2].position = Vec3(2, 0, 1); // right hand, child of shoulder
    skeleton.Bones[2].parent = 1;
    skeleton.Bones[3].position = Vec3(-5, 0, 0); // a stale left bone
    GetSkeletonEditor()->Mirror();
    ASSERT_EQ(skeleton.Bones.size(), 5u);
    EXPECT_EQ(skeleton.Bones[3].position, Vec3(-1, 0, 2));
    EXPECT_EQ(skeleton.Bones[3].parent, 0u); // mirror of the spine is the spine
    EXPECT_EQ(skeleton.Bones[4].position, Vec3(-2, 0, 1));
    EXPECT_EQ(skeleton.Bones[4].parent, 3u); // mirror of the right shoulder
}

} // namespace
