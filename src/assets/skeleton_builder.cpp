/*
 * Implements the skeleton and animation editors together with their mouse tools. A tool turns the
 * pixel into a ray through the model editor, picks a bone or point when a drag starts, and applies
 * the change since the last pixel at each drag step. The skeleton tools change bones or the
 * model's weights, while the animation tools change keys and depend on the skeleton editor for
 * picking and for the shared AxisMask. Editors and current objects are looked up again at each
 * event and may be null. The bone operations keep parent indices in step as bones are removed or
 * mirrored.
 */
#include "assets/skeleton_builder.h"

#include <cmath>

#include "assets/model_builder.h"
#include "assets/world_assets.h"

using namespace EditorMouse;

namespace {
// Bones within this distance of x = 0 count as lying on the mirror plane: DeleteMirrorHalf keeps
// them and Mirror makes no copy of them.
constexpr float kMirrorPlane = 0.000001f;

// What every tool works out first: the pick ray of the pixel and the viewport under it.
struct Pick {
    CRay ray;
    int viewport = 0;
};

// Without a model editor the result is a default ray and viewport 0, so callers still go on to
// pick with it.
Pick PickAt(PixelPos pixel) {
    Pick pick;
    if (CModelBuilder* models = GetModelEditor()) {
        pick.ray = models->PickRay(pixel);
        pick.viewport = models->ViewportAt(pixel);
    }
    return pick;
}

// Movement towards larger x or smaller y counts as positive: going from (100, 100) to (110, 95)
// gives 10 + 5 = 15.
int PixelDelta(PixelPos now, PixelPos last) { return (now.x - last.x) - (now.y - last.y); }

// A tool that works for one editor.
template <class Editor>
class CEditorActivity : public CActivity {
public:
    explicit CEditorActivity(Editor& editor) : m_editor(editor) {}

protected:
    Editor& m_editor; // not owned: the editor holding this tool
};
using CSkeletonBuilderActivity = CEditorActivity<CSkeletonBuilder>;
using CAnimActivity = CEditorActivity<CAnimBuilder>;

class CAddBones : public CSkeletonBuilderActivity {
public:
    using CSkeletonBuilderActivity::CSkeletonBuilderActivity;
    const char* Name() const override { return "Add Bones"; }
};

// Drags a bone's position by the shift between the points ClosestToOrigin gives for successive
// rays. A drag begun in viewport 0 picks the bone; one begun in the other viewport keeps the
// earlier choice, so the same bone can be adjusted from both views. The index outlives a drag,
// hence the range check against the skeleton of the moment. A secondary click puts the nearest
// bone on the mirror plane.
class CMoveBones : public CSkeletonBuilderActivity {
public:
    using CSkeletonBuilderActivity::CSkeletonBuilderActivity;
    const char* Name() const override { return "Move Bones"; }
    void Mouse(PixelPos pixel, int button, int phase) override {
        CSkel* skeleton = m_editor.CurrentSkeleton();
        if (!skeleton) return;
        const Pick pick = PickAt(pixel);
        if (button == Secondary && phase == Click) {
            const int b = m_editor.PickBone(pick.ray, true);
            if (b >= 0) skeleton->Bones[size_t(b)].position.x = 0.0f;
        } else if (button == Primary && phase == DragStart) {
            m_last = pick.ray.ClosestToOrigin();
            if (pick.viewport == 0) m_selected = m_editor.PickBone(pick.ray, true);
        } else if (button == Primary && phase == DragStep) {
            const Vec3 point = pick.ray.ClosestToOrigin();
            if (m_selected >= 0 && m_selected < int(skeleton->Bones.size()))
                skeleton->Bones[size_t(m_selected)].position += point - m_last;
            m_last = point;
        }
    }

private:
    Vec3 m_last;
    int m_selected = -1;
};

// Changes the bones' key triples, one unit per pixel on the AxisMask axis, and picks by joint
// rather than by position. A secondary click zeroes the triple.
class CRotateBones : public CSkeletonBuilderActivity {
public:
    using CSkeletonBuilderActivity::CSkeletonBuilderActivity;
    const char* Name() const override { return "Rotate Bones"; }
    void Mouse(PixelPos pixel, int button, int phase) override {
        CSkel* skeleton = m_editor.CurrentSkeleton();
        if (!skeleton) return;
        const Pick pick = PickAt(pixel);
        if (button == Secondary && phase == Click) {
            const int b = m_editor.PickBone(pick.ray, false);
            if (b >= 0) skeleton->Bones[size_t(b)].key = {};
        } else if (button == Primary && phase == DragStart) {
            m_last = pixel;
            m_selected = m_editor.PickBone(pick.ray, false);
        } else if (button == Primary && phase == DragStep) {
            if (m_selected >= 0 && m_selected < int(skeleton->Bones.size()))
                AddOnAxis(skeleton->Bones[size_t(m_selected)].key, m_editor.AxisMask,
                          float(PixelDelta(pixel, m_last)));
            m_last = pixel;
        }
    }

private:
    PixelPos m_last;
    int m_selected = -1;
};

class CEditWeights : public CSkeletonBuilderActivity {
public:
    using CSkeletonBuilderActivity::CSkeletonBuilderActivity;
    const char* Name() const override { return "Edit Weights"; }
    void Mouse(PixelPos pixel, int button, int phase) override {
        CSkel* skeleton = m_editor.CurrentSkeleton();
        CModelBuilder* models = GetModelEditor();
        CModel* model = models ? models->Current() : nullptr;
        if (!skeleton || !model) return;
        const Pick pick = PickAt(pixel);
        if (button == Secondary && phase == Click) {
            m_editor.WeightBone = m_editor.PickBone(pick.ray, false);
        } else if (button == Primary && phase == DragStart) {
            m_last = pixel;
            m_selected = models->PickPoint(pick.ray);
        } else if (button == Primary && phase == DragStep) {
            if (m_selected >= 0) {
                // The weight is read back at each step, so the changes add up: from 0.5, ten
                // pixels to larger x give 0.7. It stops at 0, and no upper limit is applied here.
                const float w = std::max(0.0f, model->WeightOf(m_selected, m_editor.WeightBone) +
                                                   0.02f * float(pixel.x - m_last.x) -
                                                   0.02f * float(pixel.y - m_last.y));
                model->SetWeight(m_selected, w, m_editor.WeightBone);
            }
            m_last = pixel;
        }
    }

private:
    PixelPos m_last;
    int m_selected = -1;
};

// Edits the triples stored in the current key, not those in the skeleton. The time strip is
// handled first and returns, so a click there moves the cursor, and with it the key CurrentKey
// finds, without touching a bone. With MirrorStep set, each drag step outside the strip also
// refreshes the opposite keys.
class CRotateAnimBones : public CAnimActivity {
public:
    using CAnimActivity::CAnimActivity;
    const char* Name() const override { return "Rotate Anim Bones"; }
    void Mouse(PixelPos pixel, int button, int phase) override {
        CSkeletonBuilder* skeletons = GetSkeletonEditor();
        CSkel* skeleton = skeletons ? skeletons->CurrentSkeleton() : nullptr;
        CAnim* anim = m_editor.CurrentAnim();
        if (!skeleton || !anim) return;
        const Pick pick = PickAt(pixel);
        AnimKey* key = m_editor.CurrentKey();
        if (m_editor.OnTimeStrip(pixel)) {
            if (button == Secondary && phase == Click) m_editor.CursorTime = m_editor.TimeAt(pixel);
            return;
        }
        if (button == Secondary && phase == Click) {
            const int b = skeletons->PickBone(pick.ray, false);
            if (key && b >= 0 && b < int(key->bones.size())) key->bones[size_t(b)] = {};
        } else if (button == Primary && phase == DragStart) {
            m_last = pixel;
            m_selected = skeletons->PickBone(pick.ray, false);
        } else if (button == Primary && phase == DragStep) {
            if (key && m_selected >= 0 && m_selected < int(key->bones.size())) {
                // The root bone carries the whole figure: it turns a hundred times more slowly.
                const float scale = m_selected == 0 ? 0.01f : 1.0f;
                AddOnAxis(key->bones[size_t(m_selected)], skeletons->AxisMask,
                          float(PixelDelta(pixel, m_last)) * scale);
            }
            m_last = pixel;
            if (anim->MirrorStep) anim->MirrorKeys(*skeleton);
        }
    }

private:
    PixelPos m_last;
    int m_selected = -1;
};

class CAddKeys : public CAnimActivity {
public:
    using CAnimActivity::CAnimActivity;
    const char* Name() const override { return "Add Keys"; }
    void Mouse(PixelPos pixel, int button, int phase) override {
        CSkeletonBuilder* skeletons = GetSkeletonEditor();
        CSkel* skeleton = skeletons ? skeletons->CurrentSkeleton() : nullptr;
        CAnim* anim = m_editor.CurrentAnim();
        if (!skeleton || !anim || !m_editor.OnTimeStrip(pixel) || phase != Click) return;
        const float t = m_editor.TimeAt(pixel);
        if (button == Primary) {
            AddKeyFromPose(*anim, *skeleton, t);
            // The partner key lies half a cycle away, wrapped into the duration: t = 1.2 with
            // Duration 1.5 gives 1.95 - 1.5 = 0.45.
            if (anim->MirrorStep)
                AddKeyFromPose(*anim, *skeleton,
                               std::fmod(t + anim->Duration / 2.0f, anim->Duration));
        } else if (button == Secondary) {
            anim->RemoveKeyAt(t);
        }
    }

private:
    // Sampling has to come before AddKey, since afterwards Sample would read the new key at t
    // instead of the blend of its neighbours. The skeleton's key triples carry the pose between
    // the calls and are overwritten on the way.
    static void AddKeyFromPose(CAnim& anim, CSkel& skeleton, float t) {
        anim.Sample(t, skeleton);
        anim.AddKey(t);
        anim.StoreKeyPose(t, skeleton);
    }
};
} // namespace

// Takes one axis at a time: 1, 2 or 4. Other masks, combinations included, change nothing.
void AddOnAxis(Vec3& v, int axisMask, float value) {
    if (axisMask == 1)
        v.x += value;
    else if (axisMask == 2)
        v.y += value;
    else if (axisMask == 4)
        v.z += value;
}

// KeyDown chooses among these tools by index constants, so check those before changing the order
// here. Register needs the asset root to exist already.
CSkeletonBuilder::CSkeletonBuilder() {
    AddActivity(std::make_unique<CAddBones>(*this));
    AddActivity(std::make_unique<CMoveBones>(*this));
    AddActivity(std::make_unique<CRotateBones>(*this));
    AddActivity(std::make_unique<CEditWeights>(*this));
    Register();
}

std::unique_ptr<CSkel> CSkeletonBuilder::Create(const char* line) {
    if (!UbfStartsWith(line, "CSkel")) return nullptr;
    return std::make_unique<CSkel>();
}

// Measures from the bone to the ray's line by removing the part of d along the direction, which
// must have unit length. With direction (0, 0, 1) and d = (3, 4, 10) the rest is (3, 4, 0), a
// squared distance of 25. There is no distance limit and bones behind the origin count too, so -1
// means there is no skeleton or no bone.
int CSkeletonBuilder::PickBone(const CRay& ray, bool byPosition) {
    const CSkel* skeleton = CurrentSkeleton();
    if (!skeleton) return -1;
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < int(skeleton->Bones.size()); ++i) {
        const Bone& bone = skeleton->Bones[size_t(i)];
        const Vec3 d = (byPosition ? bone.position : bone.joint) - ray.origin;
        const float distance = Vec3LengthSq(d - ray.direction * Vec3Dot(d, ray.direction));
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int CSkeletonBuilder::MirrorBone(int b) {
    const CSkel* skeleton = CurrentSkeleton();
    return skeleton ? MirrorBoneOf(*skeleton, b) : -1;
}

// Children of the removed bone pass to its parent, and parent indices above it drop by one to
// match the erase. Removing bone 2, whose parent is 1, turns a parent of 2 into 1 and a parent of
// 5 into 4. Animations aren't resized, so one made for the old bone count is then ignored by
// Sample.
void CSkeletonBuilder::RemoveBone(int b) {
    CSkel* skeleton = CurrentSkeleton();
    if (!skeleton || b < 0 || b >= int(skeleton->Bones.size())) return;
    const unsigned removed = unsigned(b);
    const unsigned parent = skeleton->Bones[removed].parent;
    for (Bone& bone : skeleton->Bones) {
        if (bone.parent == removed)
            bone.parent = parent;
        else if (bone.parent > removed)
            --bone.parent;
    }
    skeleton->Bones.erase(skeleton->Bones.begin() + b);
}

void CSkeletonBuilder::DeleteMirrorHalf() {
    CSkel* skeleton = CurrentSkeleton();
    if (!skeleton) return;
    // Runs from the end because RemoveBone shifts the bones after the erased one, and those have
    // already been visited.
    for (int i = int(skeleton->Bones.size()) - 1; i >= 0; --i)
        if (skeleton->Bones[size_t(i)].position.x < -kMirrorPlane) RemoveBone(i);
}

void CSkeletonBuilder::Mirror() {
    CSkel* skeleton = CurrentSkeleton();
    if (!skeleton) return;
    DeleteMirrorHalf();
    const size_t n = skeleton->Bones.size();
    std::vector<size_t> sources;
    for (size_t i = 0; i < n; ++i) {
        const Bone& bone = skeleton->Bones[i];
        if (bone.position.x < kMirrorPlane) continue;
        Bone copy;
        copy.position = Vec3(-bone.position.x, bone.position.y, bone.position.z);
        // The push may reallocate the vector and invalidate the bone reference, so the copy is
        // finished before it.
        skeleton->Bones.push_back(copy);
        sources.push_back(i);
    }
    // Parents wait until all copies exist, because a copy's parent may itself be a copy. Take
    // bones 0, 1 and 2 at x = 0, 1 and 2 on one line, each the child of the one before: the copies
    // are 3 and 4, and bone 4 mirrors bone 2, whose parent 1 mirrors to 3, so 4 gets parent 3. A
    // parent on the plane is normally its own image and is shared by both sides.
    for (size_t k = 0; k < sources.size(); ++k) {
        const int appended = int(n + k);
        const int source = MirrorBone(appended);
        if (source < 0) continue;
        const unsigned parent = skeleton->Bones[size_t(source)].parent;
        // A parent that names no bone has no mirror image: the copy keeps it as it is.
        skeleton->Bones[size_t(appended)].parent =
            parent < skeleton->Bones.size() ? unsigned(MirrorBone(int(parent))) : parent;
    }
}

void CSkeletonBuilder::KeyDown(int key) {
    const int current = ActivityIndex();
    switch (key) {
        case EditorKey::Space:
            // Space leads from Add Bones or Rotate Bones to Edit Weights, and from the other two
            // tools to Rotate Bones.
            SelectActivity(
                current == AddBones || current == RotateBones ? EditWeights : RotateBones, true);
            return;
        case EditorKey::N:
            SelectActivity(current == AddBones || current == RotateBones ? MoveBones : AddBones,
                           true);
            return;
        case EditorKey::X:
        case EditorKey::Y:
        case EditorKey::Z:
            // X, Y and Z give 1, 2 and 4, the masks AddOnAxis takes; this needs the three key
            // codes to be consecutive.
            AxisMask = 1 << (key - EditorKey::X);
            SelectActivity(RotateBones, false);
            return;
        default: CActivityState::KeyDown(key);
    }
}

void CSkeletonBuilder::Update(float seconds) {
    if (CModelBuilder* models = GetModelEditor()) models->Update(seconds);
}

void CSkeletonBuilder::Command(const std::string& name) {
    if (name == "OnModellingMirror") {
        Mirror();
    } else if (name == "OnModellingDeleteMirror") {
        DeleteMirrorHalf();
    } else if (name == "OnModellingAutoWeight") {
        CModelBuilder* models = GetModelEditor();
        CModel* model = models ? models->Current() : nullptr;
        if (const CSkel* skeleton = CurrentSkeleton(); skeleton && model)
            AutoWeight(*skeleton, *model);
    }
}

CAnimBuilder::CAnimBuilder() {
    AddActivity(std::make_unique<CRotateAnimBones>(*this));
    AddActivity(std::make_unique<CAddKeys>(*this));
    Register();
}

std::unique_ptr<CAnim> CAnimBuilder::Create(const char* line) {
    if (!UbfStartsWith(line, "CAnim")) return nullptr;
    return std::make_unique<CAnim>();
}

// BoneCount must be set before AddKey, which sizes the triples by it. The keys stand at the start,
// middle and end of the cycle, so the middle one is half a cycle from the first, as MirrorKeys
// needs; AddKey sorts them whatever the order of the calls.
int CAnimBuilder::AddNew() {
    auto anim = std::make_unique<CAnim>();
    anim->Duration = 1.5f;
    CSkeletonBuilder* skeletons = GetSkeletonEditor();
    const CSkel* skeleton = skeletons ? skeletons->CurrentSkeleton() : nullptr;
    anim->BoneCount = skeleton ? unsigned(skeleton->Bones.size()) : 0;
    anim->AddKey(0.0f);
    anim->AddKey(1.5f);
    anim->AddKey(0.75f);
    return Append(std::move(anim));
}

// Falls back to the first key when the cursor is near none, so an edit can land on a key away from
// the cursor. Null means no animation or no keys.
AnimKey* CAnimBuilder::CurrentKey() {
    CAnim* anim = CurrentAnim();
    if (!anim) return nullptr;
    if (AnimKey* key = anim->KeyNear(CursorTime)) return key;
    return anim->Keys.empty() ? nullptr : &anim->Keys.front();
}

// The strip is the bottom twentieth of the device viewport: at height 600 it starts at y = 570.
bool CAnimBuilder::OnTimeStrip(PixelPos pixel) const {
    int v[4] = {};
    if (CModelBuilder* models = GetModelEditor()) models->Device().GetViewport(v);
    return float(pixel.y) >= 0.95f * float(v[3]);
}

// The time scale leaves a margin of 2.5% of the width at either side. At width 1000 and Duration
// 1.5, x = 500 gives 475 / 950 * 1.5 = 0.75. The result isn't clamped, so the margins yield times
// below 0 or beyond Duration.
float CAnimBuilder::TimeAt(PixelPos pixel) {
    int v[4] = {};
    if (CModelBuilder* models = GetModelEditor()) models->Device().GetViewport(v);
    const float w = float(v[2]);
    const CAnim* anim = CurrentAnim();
    if (w <= 0.0f || !anim) return 0.0f;
    return (float(pixel.x) - 0.025f * w) / (0.95f * w) * anim->Duration;
}

void CAnimBuilder::KeyDown(int key) {
    if (key == EditorKey::X || key == EditorKey::Y || key == EditorKey::Z) {
        // The mask lives in the skeleton editor, where the Rotate Anim Bones tool reads it.
        if (CSkeletonBuilder* skeletons = GetSkeletonEditor())
            skeletons->AxisMask = 1 << (key - EditorKey::X);
        return;
    }
    CActivityState::KeyDown(key);
}

void CAnimBuilder::Update(float seconds) {
    if (CModelBuilder* models = GetModelEditor()) models->Update(seconds);
}

// Binds each point fully to the bone nearest by position, replacing its earlier influences; on a
// tie the lower index wins. A skeleton without bones leaves the weights as they were.
void AutoWeight(const CSkel& skeleton, CModel& model) {
    if (skeleton.Bones.empty()) return;
    for (MeshPoint& p : model.Points) {
        int best = 0;
        float bestDistance = Vec3Distance(p.position, skeleton.Bones[0].position);
        for (int i = 1; i < int(skeleton.Bones.size()); ++i) {
            const float d = Vec3Distance(p.position, skeleton.Bones[size_t(i)].position);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        p.influences = 1;
        p.bones[0] = best;
        p.weights[0] = 1.0f;
    }
}
