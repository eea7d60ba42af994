#pragma once
// The skeleton editor (skeletons' store; tools to add, move and rotate bones and to paint weights)
// and the animation editor (animations' store; tools to pose keys and add or remove keys on the
// time strip along the bottom of the view).
#include "assets/editor_state.h"
#include "assets/named_object_set.h"
#include "assets/skeleton.h"
#include "core/ray.h"

class CModel;

class CSkeletonBuilder : public CActivityState, public CNamedObjectArray<CSkel> {
public:
    enum Tool { AddBones, MoveBones, RotateBones, EditWeights };

    CSkeletonBuilder();

    const char* GetClassName() const override { return "CSkeletonBuilder"; }
    std::unique_ptr<CSkel> Create(const char* line) override;

    CSkel* CurrentSkeleton() { return Current(); }
    // The bone nearest the ray line by position (or by joint position), or -1.
    int PickBone(const CRay& ray, bool byPosition);
    int MirrorBone(int b);
    void RemoveBone(int b);
    void DeleteMirrorHalf();
    void Mirror();

    void KeyDown(int key) override;
    void Update(float seconds) override;
    void Command(const std::string& name) override;

    int WeightBone = 0;
    int AxisMask = 1; // 1 x, 2 y, 4 z
};

class CAnimBuilder : public CActivityState, public CNamedObjectArray<CAnim> {
public:
    enum Tool { RotateAnimBones, AddKeys };

    CAnimBuilder();

    const char* GetClassName() const override { return "CAnimBuilder"; }
    std::unique_ptr<CAnim> Create(const char* line) override;
    // A new animation of 1.5 s for the current skeleton, keyed at 0, 0.75 and 1.5.
    int AddNew() override;

    CAnim* CurrentAnim() { return Current(); }
    AnimKey* CurrentKey();

    // Whether a pixel lies on the time strip, and the time it names there.
    bool OnTimeStrip(PixelPos pixel) const;
    float TimeAt(PixelPos pixel);

    void KeyDown(int key) override;
    void Update(float seconds) override;

    float CursorTime = 0.0f;
};

// Every point of the model takes the nearest bone with weight 1.
void AutoWeight(const CSkel& skeleton, CModel& model);
// Adds value to the component of v chosen by an axis mask (1 x, 2 y, 4 z).
void AddOnAxis(Vec3& v, int axisMask, float value);
