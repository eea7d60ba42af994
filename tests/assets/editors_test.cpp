// The editors: key maps, viewports and picking, mirror halves, visibility, UV welding and relaxing,
// and the tools driven through their mouse calls.
#include "assets_fixture.h"

namespace {
using namespace MeshFlags;
using namespace EditorMouse;

// A half figure: a quad on the mirror plane's right (points 0 and 1 on the plane) and one stray
// point on the left.
const char* kHalfModel =
    "p 0 0 0\np 0 1 0\np 1 1 0\np 1 0 0\np -2 0 0\n"
    "f 0 1 2 3\nuv 0 0 0 1 1 1 1 0\n"
    "f 4 0 3\n}";

TEST_F(AssetsTest, ViewportsSplitTheDeviceViewport) {
    CModelBuilder& models = *GetModelEditor();
    int left[4], right[4];
    models.Viewport(0, left);
    models.Viewport(1, right);
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{0, 0, 400, 600}));
    EXPECT_EQ(std::vector<int>(right, right + 4), (std::vector<int>{400, 0, 400, 600}));
    EXPECT_EQ(models.ViewportAt({10, 10}), 0);
    EXPECT_EQ(models.ViewportAt({410, 10}), 1);
    EXPECT_EQ(models.ViewportAt({900, 10}), 0);
    // The pick ray starts at depth 0 with y measured from the viewport's bottom.
    const CRay ray = models.PickRay({100, 100});
    EXPECT_EQ(ray.origin, Vec3(1, 5, 0));
    EXPECT_EQ(ray.direction, Vec3(0, 0, 1));
}

TEST_F(AssetsTest, PickingSkipsHiddenPointsAndHideUnhideRestores) {
    CModel& model = NewModel();
    ReadStatements(kHalfModel, model);
    CModelBuilder& models = *GetModelEditor();
    const CRay nearPointTwo(Vec3(1.1f, 0.9f, 0), Vec3(0, 0, 1));
    EXPECT_EQ(models.PickPoint(nearPointTwo), 2);
    model.Points[2].flags |= Selected;
    models.Command("OnEditHide");
    EXPECT_TRUE(model.Points[2].flags & Hidden);
    EXPECT_NE(models.PickPoint(nearPointTwo), 2);
    models.Command("OnEditUnhideAll");
    EXPECT_EQ(models.PickPoint(nearPointTwo), 2);
    models.Command("NoSuchCommand");
    models.CurrentIndex = 5; // no current model: nothing to pick
    EXPECT_EQ(models.PickPoint(nearPointTwo), -1);
}

TEST_F(AssetsTest, DeleteMirrorHalfKeepsTheRightSide) {
    CModel& model = NewModel();
    ReadStatements(kHalfModel, model);
    GetModelEditor()->Command("OnModellingDeleteMirror");
    ASSERT_EQ(model.Points.size(), 4u);
    ASSERT_EQ(model.Faces.size(), 1u); // the face using the stray point went with it
    for (const MeshPoint& p : model.Points) EXPECT_GE(p.position.x, -0.000001f);
}

TEST_F(AssetsTest, MirrorSharesPlanePointsAndReversesFaces) {
    CModel& model = NewModel();
    ReadStatements(kHalfModel, model);
    GetModelEditor()->Command("OnModellingMirror");
    // Four points on the right, two of them on the plane and shared: two new points on the left.
    ASSERT_EQ(model.Points.size(), 6u);
    ASSERT_EQ(model.Faces.size(), 2u);
    const MeshFace& mirrored = model.Faces[1];
    ASSERT_EQ(mirrored.count, 4);
    // Corners 2, 1, 0, 3 of the source: the copy of 2, shared 1, shared 0, the copy of 3.
    EXPECT_EQ(model.Points[size_t(mirrored.corners[0].point)].position, Vec3(-1, 1, 0));
    EXPECT_EQ(mirrored.corners[1].point, 1);
    EXPECT_EQ(mirrored.corners[2].point, 0);
    EXPECT_EQ(model.Points[size_t(mirrored.corners[3].point)].position, Vec3(-1, 0, 0));
    // The two halves meet across the plane edge 0-1: it is no longer open.
    EXPECT_FALSE(model.FindEdge(0, 1)->flags & EdgeOpen);
    // The mirrored face keeps its coordinate indices, into the copied lists.
    const Vec2 uv = model.Points[size_t(mirrored.corners[0].point)].uvs[0];
    EXPECT_EQ(uv.x, 1.0f);
    EXPECT_EQ(uv.y, 1.0f);
}

TEST_F(AssetsTest, UvWeldAndRelaxation) {
    CModel& model = NewModel();
    ReadStatements("p 0 0 0\np 1 0 0\np 0 1 0\nf 0 1 2\nuv 0 0 1 0 0 1\n}", model);
    CUVEditor& uv = *GetUVEditor();
    uv.Selection = {{0, 0}, {1, 0}, {2, 0}, {9, 9}};
    uv.KeyDown(EditorKey::O);
    for (const MeshPoint& p : model.Points) EXPECT_EQ(p.uvs[0].x, 0.0f);
    // All coordinates equal: a relaxation step moves nothing.
    uv.KeyDown(EditorKey::R);
    EXPECT_EQ(model.RelaxUVs, 1);
    uv.Update(0.1f);
    for (const MeshPoint& p : model.Points) {
        EXPECT_EQ(p.uvs[0].x, 0.0f);
        EXPECT_EQ(p.uvs[0].y, 0.0f);
    }
}

TEST_F(AssetsTest, RelaxationSpreadsInnerPointsOnly) {
    // A fan of four triangles around an inner point whose coordinate sits far off-centre.
    CModel& model = NewModel();
    ReadStatements(
        "p 0 0 0\np 1 0 0\np 1 1 0\np 0 1 0\np 0.5 0.5 0\n"
        "f 0 1 4\nuv 0 0 1 0 0.9 0.9\nf 1 2 4\nuv 1 0 1 1 0.9 0.9\n"
        "f 2 3 4\nuv 1 1 0 1 0.9 0.9\nf 3 0 4\nuv 0 1 0 0 0.9 0.9\n}",
        model);
    GetModelEditor()->Rebuild();
    GetUVEditor()->RelaxStep();
    EXPECT_EQ(model.Points[0].uvs[0].x, 0.0f); // a border point stays
    EXPECT_LT(model.Points[4].uvs[0].x, 0.9f); // the inner point moves towards the middle
}

TEST_F(AssetsTest, SkeletonEditorKeyMap) {
    CSkeletonBuilder& editor = *GetSkeletonEditor();
    struct Step {
        int key;
        int tool;
        int axis;
    } steps[] = {
        {EditorKey::Space, CSkeletonBuilder::EditWeights, 1},
        {EditorKey::Space, CSkeletonBuilder::RotateBones, 1},
        {EditorKey::Space, CSkeletonBuilder::EditWeights, 1},
        {EditorKey::N, CSkeletonBuilder::AddBones, 1},
        {EditorKey::N, CSkeletonBuilder::MoveBones, 1},
        {EditorKey::Y, CSkeletonBuilder::RotateBones, 2},
        {EditorKey::Z, CSkeletonBuilder::RotateBones, 4},
        {EditorKey::X, CSkeletonBuilder::RotateBones, 1},
    };
    EXPECT_EQ(editor.ActivityIndex(), CSkeletonBuilder::AddBones);
    for (const Step& s : steps) {
        editor.KeyDown(s.key);
        EXPECT_EQ(editor.ActivityIndex(), s.tool) << s.key;
        EXPECT_EQ(editor.AxisMask, s.axis) << s.key;
    }
}

TEST_F(AssetsTest, AnimationEditorKeysOnlyChangeTheAxis) {
    CAnimBuilder& anims = *GetAnimEditor();
    anims.KeyDown(EditorKey::Z);
    EXPECT_EQ(GetSkeletonEditor()->AxisMask, 4);
    EXPECT_EQ(anims.ActivityIndex(), CAnimBuilder::RotateAnimBones);
    anims.KeyDown(EditorKey::Space);
    EXPECT_EQ(anims.ActivityIndex(), CAnimBuilder::AddKeys);
    anims.KeyDown(EditorKey::Space);
    EXPECT_EQ(anims.ActivityIndex(), CAnimBuilder::RotateAnimBones);
}

TEST_F(AssetsTest, NewAnimationAndKeysAddedOnTheTimeStrip) {
    CSkel& skeleton = NewSkeleton();
    skeleton.Bones.resize(2);
    CAnimBuilder& anims = *GetAnimEditor();
    anims.CurrentIndex = anims.AddNew();
    CAnim& anim = *anims.CurrentAnim();
    EXPECT_FLOAT_EQ(anim.Duration, 1.5f);
    EXPECT_EQ(anim.BoneCount, 2u);
    ASSERT_EQ(anim.Keys.size(), 3u);

    anims.KeyDown(EditorKey::Space); // Add Keys
    anims.Mouse({400, 590}, Primary, Click);
    // The strip's middle is 0.75: a second key at the same time joins the first.
    EXPECT_EQ(anim.Keys.size(), 4u);
    anims.Mouse({400, 100}, Primary, Click); // above the strip: nothing
    EXPECT_EQ(anim.Keys.size(), 4u);
    anims.Mouse({400, 590}, Secondary, Click);
    EXPECT_EQ(anim.Keys.size(), 3u);
    EXPECT_NEAR(anims.TimeAt({20, 590}), 0.0f, 1e-6f);
}

TEST_F(AssetsTest, RotatingAnimationBonesRootTurnsSlowly) {
    CSkel& skeleton = NewSkeleton();
    skeleton.Bones.resize(2);
    skeleton.Bones[0].joint = Vec3(1, 5, 0); // under pixel (100, 100)
    skeleton.Bones[1].joint = Vec3(3, 5, 0); // under pixel (300, 100)
    CAnimBuilder& anims = *GetAnimEditor();
    anims.CurrentIndex = anims.AddNew();
    AnimKey& key = *anims.CurrentKey();
    anims.Mouse({100, 100}, Primary, DragStart);
    anims.Mouse({110, 100}, Primary, DragStep);
    EXPECT_NEAR(key.bones[0].x, 0.1f, 1e-6f);
    anims.Mouse({300, 100}, Primary, DragStart);
    anims.Mouse({290, 110}, Primary, DragStep); // (-10) - (10)
    EXPECT_NEAR(key.bones[1].x, -20.0f, 1e-6f);
    // A secondary click on the strip moves the cursor time, and with it the current key.
    anims.Mouse({400, 590}, Secondary, Click);
    EXPECT_NEAR(anims.CursorTime, 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(anims.CurrentKey()->time, 0.75f);
}

TEST_F(AssetsTest, SkeletonToolsMoveRotateAndWeigh) {
    CSkel& skeleton = NewSkeleton();
    skeleton.Bones.resize(2);
    skeleton.Bones[0].position = skeleton.Bones[0].joint = Vec3(1, 5, 0);
    skeleton.Bones[1].position = skeleton.Bones[1].joint = Vec3(3, 5, 0);
    CSkeletonBuilder& editor = *GetSkeletonEditor();

    editor.KeyDown(EditorKey::N); // Move Bones
    editor.Mouse({300, 100}, Secondary, Click);
    EXPECT_EQ(skeleton.Bones[1].position.x, 0.0f); // put on the mirror plane

    editor.KeyDown(EditorKey::Y); // Rotate Bones about y
    editor.Mouse({100, 100}, Primary, DragStart);
    editor.Mouse({105, 95}, Primary, DragStep);
    EXPECT_EQ(skeleton.Bones[0].key, Vec3(0, 10, 0));

    CModel& model = NewModel();
    ReadStatements("p 1 5 0\np 9 9 0\n}", model);
    editor.Command("OnModellingAutoWeight");
    EXPECT_EQ(model.Points[0].bones[0], 0);
    EXPECT_EQ(model.Points[1].influences, 1);

    editor.KeyDown(EditorKey::Space); // Edit Weights
    ASSERT_EQ(editor.ActivityIndex(), CSkeletonBuilder::EditWeights);
    editor.Mouse({300, 100}, Secondary, Click);
    EXPECT_EQ(editor.WeightBone, 1);
    editor.Mouse({100, 100}, Primary, DragStart);
    editor.Mouse({125, 100}, Primary, DragStep); // +0.5 on bone 1, then renormalised
    EXPECT_NEAR(model.WeightOf(0, 1), 0.5f / 1.5f, 1e-5f);
}

TEST_F(AssetsTest, ToolsWithoutASkeletonDoNothing) {
    CSkeletonBuilder& editor = *GetSkeletonEditor();
    for (int tool = 0; tool < 4; ++tool) {
        editor.SelectActivity(tool, true);
        editor.Mouse({1, 1}, Primary, DragStart);
        editor.Mouse({2, 2}, Primary, DragStep);
        editor.Mouse({1, 1}, Secondary, Click);
    }
    editor.Command("OnModellingMirror");
    EXPECT_EQ(editor.PickBone(CRay(), true), -1);
    EXPECT_EQ(GetAnimEditor()->CurrentKey(), nullptr);
}

} // namespace
