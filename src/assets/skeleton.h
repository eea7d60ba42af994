#pragma once
// Skeletons (bone hierarchies) and key-framed animations of per-bone triples over a looping
// duration, both UBF objects held by their editors.
//   CSkel:  b <x> <y> <z>  a bone at that position;  p <parent>  the last bone's parent
//   CAnim:  numbones <n>, duration <seconds>, flag mirrorstep, k <time> opening a key,
//           b <x> <y> <z> the next bone's triple of that key
#include <cstdint>
#include <list>
#include <vector>

#include "assets/ubf.h"
#include "platform/gfx/math.h"

struct Bone {
    Vec3 position;
    Vec3 key;   // what animation keys store and sampling writes: rotations for ordinary bones
    Vec3 joint; // where the bone is picked for rotation and weighting
    Matrix matrix;
    unsigned parent = 0;
};

class CSkel : public CNamedObject {
public:
    const char* GetClassName() const override { return "CSkel"; }
    void BeginParse() override { Bones.clear(); }
    bool ParseLine(UbfTextReader& reader, char* line) override;
    void Write(UbfTextWriter& writer) override;

    std::vector<Bone> Bones;
};

struct AnimKey {
    float time = 0.0f;
    std::vector<Vec3> bones;
};

class CAnim : public CNamedObject {
public:
    // No skeleton of ours comes near; a larger count in a file is refused, not allocated per key.
    static constexpr unsigned kMaxBones = 1024;
    // How near a time must be to a key to name it.
    static constexpr float kKeyTolerance = 0.1f;

    const char* GetClassName() const override { return "CAnim"; }
    void BeginParse() override;
    bool ParseLine(UbfTextReader& reader, char* line) override;
    void Write(UbfTextWriter& writer) override;

    // A key of zero triples at t, after any key with the same time; the new key.
    AnimKey& AddKey(float t);
    // Deletes the first key within the tolerance of t.
    void RemoveKeyAt(float t);
    // The first key within the tolerance of t, or null.
    AnimKey* KeyNear(float t);
    // Poses the skeleton (or fills out, one triple per bone) at time t.
    void Sample(float t, CSkel& skeleton, Vec3* out = nullptr);
    // The key near t takes the skeleton's key triples.
    void StoreKeyPose(float t, const CSkel& skeleton);
    // Mirror-step: copies one side's pose into the other side half a cycle later.
    void MirrorKeys(const CSkel& skeleton);

    std::list<AnimKey> Keys; // ordered by time
    float Duration = 1.0f;
    uint8_t MirrorStep = 0;
    unsigned BoneCount = 0;

private:
    AnimKey* m_reading = nullptr; // transient: the key the "b" lines fill
    unsigned m_nextBone = 0;
};

// The bone whose position lies nearest (-x, y, z) of bone b's; b itself when b names no bone.
int MirrorBoneOf(const CSkel& skeleton, int b);
