/*
 * Reads, writes, edits and samples skeletons and key-framed animations. Parsing works line by
 * line, with the last bone or the last opened key as the state that the following lines fill, and
 * Write emits the lines in the order parsing needs. AddKey keeps the keys sorted by time, and
 * Sample relies on that to find the two keys around a time and blend them. StoreKeyPose carries a
 * pose back into a key, and MirrorKeys uses MirrorBoneOf to copy one side to the other.
 */
#include "assets/skeleton.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text_format.h"

namespace {
std::string TripleText(const char* keyword, const Vec3& v) {
    return std::string(keyword) + " " + ShortFloatText(v.x) + " " + ShortFloatText(v.y) + " " +
           ShortFloatText(v.z);
}
} // namespace

bool CSkel::ParseLine(UbfTextReader& reader, char* line) {
    if (line[0] == 'b') {
        Bone bone;
        if (std::sscanf(line, "b %f %f %f", &bone.position.x, &bone.position.y, &bone.position.z) !=
            3) {
            reader.Report("a bone needs three numbers");
            return false;
        }
        Bones.push_back(bone);
        return true;
    }
    if (line[0] == 'p') {
        unsigned parent = 0;
        if (std::sscanf(line, "p %u", &parent) != 1) {
            reader.Report("a parent needs a bone number");
            return false;
        }
        // A parent line ahead of the first bone is accepted and dropped. The number isn't checked
        // against the bone count, so users of parent must allow for one that names no bone.
        if (!Bones.empty()) Bones.back().parent = parent;
        return true;
    }
    return CNamedObject::ParseLine(reader, line);
}

void CSkel::Write(UbfTextWriter& writer) {
    writer.Line(UbfStatement("Name", Name));
    for (const Bone& bone : Bones) {
        writer.Line(TripleText("b", bone.position));
        writer.Line("p " + std::to_string(bone.parent));
    }
}

void CAnim::BeginParse() {
    Keys.clear();
    m_reading = nullptr;
    m_nextBone = 0;
}

bool CAnim::ParseLine(UbfTextReader& reader, char* line) {
    switch (line[0]) {
        case 'n': {
            unsigned count = 0;
            if (std::sscanf(line, "numbones %u", &count) != 1) break;
            if (count > kMaxBones) {
                reader.Report("more than " + std::to_string(kMaxBones) + " bones");
                return false;
            }
            BoneCount = count;
            return true;
        }
        case 'd': {
            float duration = 0.0f;
            if (std::sscanf(line, "duration %f", &duration) != 1) break;
            Duration = duration;
            return true;
        }
        case 'f': {
            char word[32] = {};
            if (std::sscanf(line, "flag %31s", word) != 1) break;
            if (std::strcmp(word, "mirrorstep") == 0) MirrorStep = 1;
            return true;
        }
        case 'k': {
            float t = 0.0f;
            if (std::sscanf(line, "k %f", &t) != 1) {
                reader.Report("a key needs a time");
                return false;
            }
            // AddKey sizes the triples by BoneCount, so numbones has to come before the first k
            // line. std::list keeps element addresses stable, so the pointer survives later
            // inserts.
            m_reading = &AddKey(t);
            m_nextBone = 0;
            return true;
        }
        case 'b': {
            Vec3 v;
            if (std::sscanf(line, "b %f %f %f", &v.x, &v.y, &v.z) != 3) {
                reader.Report("a bone triple needs three numbers");
                return false;
            }
            // Triples before the first key or beyond its size are dropped; bones without a line
            // keep zeros.
            if (m_reading && m_nextBone < m_reading->bones.size())
                m_reading->bones[m_nextBone++] = v;
            return true;
        }
        default: break;
    }
    return CNamedObject::ParseLine(reader, line);
}

void CAnim::Write(UbfTextWriter& writer) {
    writer.Line(UbfStatement("Name", Name));
    writer.Line("numbones " + std::to_string(BoneCount));
    writer.Line("duration " + ShortFloatText(Duration));
    if (MirrorStep) writer.Line("flag mirrorstep");
    for (const AnimKey& key : Keys) {
        writer.Line("k " + ShortFloatText(key.time));
        for (const Vec3& v : key.bones) writer.Line(TripleText("b", v));
    }
}

AnimKey& CAnim::AddKey(float t) {
    auto it = Keys.begin();
    while (it != Keys.end() && !(it->time > t)) ++it;
    AnimKey key;
    key.time = t;
    key.bones.assign(BoneCount, Vec3{});
    return *Keys.insert(it, std::move(key));
}

AnimKey* CAnim::KeyNear(float t) {
    for (AnimKey& key : Keys)
        if (std::fabs(key.time - t) < kKeyTolerance) return &key;
    return nullptr;
}

void CAnim::RemoveKeyAt(float t) {
    for (auto it = Keys.begin(); it != Keys.end(); ++it) {
        if (std::fabs(it->time - t) < kKeyTolerance) {
            if (m_reading == &*it) m_reading = nullptr;
            Keys.erase(it);
            return;
        }
    }
}

// Leaves the skeleton and out untouched when there are no keys or the skeleton's bone count
// differs from BoneCount. Otherwise the animation changes too: the last key takes the first one's
// triples on each call, so edits made to the last key alone don't last.
void CAnim::Sample(float t, CSkel& skeleton, Vec3* out) {
    if (Keys.empty() || skeleton.Bones.size() != BoneCount) return;
    Keys.back().bones = Keys.front().bones; // the cycle closes on itself
    const AnimKey* k0 = nullptr;
    const AnimKey* k1 = nullptr;
    for (const AnimKey& key : Keys) {
        if (key.time <= t)
            k0 = &key;
        else if (!k1)
            k1 = &key;
    }
    // Before the first key or past the last, both pointers end up on the same key, so f is 0 and
    // that pose holds. Otherwise k0->time <= t < k1->time, which keeps the divisor positive. With
    // keys at 0, 0.75 and 1.5, t = 0.9 gives f = 0.15 / 0.75 = 0.2: a fifth of the last key, the
    // rest from the middle one.
    if (!k0) k0 = &Keys.front();
    if (!k1) k1 = &Keys.back();
    const float f = k0 == k1 ? 0.0f : (t - k0->time) / (k1->time - k0->time);
    for (unsigned i = 0; i < BoneCount; ++i) {
        Vec3 v;
        for (int j = 0; j < 3; ++j) v[j] = f * k1->bones[i][j] + (1.0f - f) * k0->bones[i][j];
        if (out)
            out[i] = v;
        else
            skeleton.Bones[i].key = v;
    }
}

void CAnim::StoreKeyPose(float t, const CSkel& skeleton) {
    if (BoneCount == 0) return;
    AnimKey* key = KeyNear(t);
    if (!key) return;
    for (unsigned i = 0; i < BoneCount && i < skeleton.Bones.size(); ++i)
        key->bones[i] = skeleton.Bones[i].key;
}

void CAnim::MirrorKeys(const CSkel& skeleton) {
    for (const AnimKey& a : Keys) {
        // With Duration 1.5 the key at 0 pairs with 0.75, and the one at 0.75 wraps round to 0. A
        // Duration of 0 makes half NaN, and the negated test below then skips every key.
        const float half = std::fmod(a.time + Duration / 2.0f, Duration);
        for (AnimKey& b : Keys) {
            if (!(std::fabs(half - b.time) < kKeyTolerance)) continue;
            for (int j = 0; j < int(skeleton.Bones.size()) && j < int(BoneCount); ++j) {
                if (skeleton.Bones[size_t(j)].position.x < 0.000001f) continue;
                const int m = MirrorBoneOf(skeleton, j);
                if (m == j || m < 0 || m >= int(BoneCount)) continue;
                const Vec3& v = a.bones[size_t(j)];
                // Reflection in x keeps the first component and reverses the other two: (10, 20,
                // 30) becomes (10, -20, -30).
                b.bones[size_t(m)] = Vec3(v.x, -v.y, -v.z);
            }
        }
    }
}

// A bone at (2, 1, 0) looks for (-2, 1, 0). There is no distance limit, so a bone without a true
// counterpart still gets the nearest one, perhaps itself; on a tie the lowest index wins.
int MirrorBoneOf(const CSkel& skeleton, int b) {
    if (b < 0 || b >= int(skeleton.Bones.size())) return b;
    const Vec3& p = skeleton.Bones[size_t(b)].position;
    const Vec3 target(-p.x, p.y, p.z);
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < int(skeleton.Bones.size()); ++i) {
        const float d = Vec3Distance(skeleton.Bones[size_t(i)].position, target);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
