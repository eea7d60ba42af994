/*
 * Edits the current model: picks points through a split viewport, hides and deletes them, mirrors
 * one half onto the other, and relaxes texture coordinates. The model's flags are the shared
 * state: Rebuild sets the border and seam bits that picking and relaxation read, so changes to the
 * faces should end in a Rebuild. The UV editor keeps no model of its own; it works on the model
 * editor's current one and forwards commands to it. Operations do nothing when no model is
 * current.
 */
#include "assets/model_builder.h"

#include <algorithm>
#include <cmath>

#include "assets/skeleton_builder.h"
#include "assets/world_assets.h"

using namespace MeshFlags;

namespace {
constexpr float kMirrorPlane = 0.000001f;

// Removes from d its part along the ray, leaving the perpendicular. The direction must have length
// 1. From the origin along z, the point (3, 4, 10) gives 9 + 16 = 25. The line has no ends, so
// points behind the origin count too.
float LineDistanceSq(const CRay& ray, const Vec3& p) {
    const Vec3 d = p - ray.origin;
    return Vec3LengthSq(d - ray.direction * Vec3Dot(d, ray.direction));
}
} // namespace

CModelBuilder::CModelBuilder() {
    for (int i = 0; i < 2; ++i) ViewMatrix[i] = ProjectionMatrix[i] = MatrixIdentity();
    Register();
}

std::unique_ptr<CModel> CModelBuilder::Create(const char* line) {
    if (!UbfStartsWith(line, "CModel")) return nullptr;
    return std::make_unique<CModel>();
}

void CModelBuilder::Viewport(int i, int out[4]) const {
    int v[4] = {};
    m_device->GetViewport(v);
    // The right half starts at the rounded-down middle and both halves take the rounded-up width.
    // At width 101 the right one starts at 50 and both are 51 wide; ViewportAt gives the shared
    // column to the left.
    out[0] = i == 1 ? v[0] + v[2] / 2 : v[0];
    out[1] = v[1];
    out[2] = v[2] - v[2] / 2;
    out[3] = v[3];
}

int CModelBuilder::ViewportAt(PixelPos pixel) const {
    for (int i = 0; i < 2; ++i) {
        int r[4];
        Viewport(i, r);
        if (pixel.x >= r[0] && pixel.x < r[0] + r[2] && pixel.y >= r[1] && pixel.y < r[1] + r[3])
            return i;
    }
    return 0;
}

CRay CModelBuilder::PickRay(PixelPos pixel) const {
    const int i = ViewportAt(pixel);
    int r[4];
    Viewport(i, r);
    // Pixel rows count downward while unprojection counts upward, hence the flip. Depths 0 and 1
    // then give the two ends of the sight line.
    const float x = float(pixel.x), y = float(r[3] - pixel.y);
    const Vec3 near = m_device->UnProject(x, y, 0.0f, ViewMatrix[i], ProjectionMatrix[i], r);
    const Vec3 far = m_device->UnProject(x, y, 1.0f, ViewMatrix[i], ProjectionMatrix[i], r);
    return CRay(near, Vec3Normalize(far - near));
}

// Returns the point nearest to the ray with no distance limit, so -1 means no model or no eligible
// point. On a tie the lower index wins.
int CModelBuilder::PickPoint(const CRay& pick) {
    CModel* model = Current();
    if (!model) return -1;
    CRay ray = pick;
    // The ray is mirrored in z to match the stored points. This has to precede MarkFacingAway,
    // which compares the same direction with the face normals.
    ray.origin.z = -ray.origin.z;
    ray.direction.z = -ray.direction.z;
    const bool skipAway = Option(SkipFacingAway), borderOnly = Option(BorderPointsOnly);
    if (skipAway) model->MarkFacingAway(ray.direction);
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < int(model->Points.size()); ++i) {
        const MeshPoint& p = model->Points[size_t(i)];
        if (p.flags & Hidden) continue;
        if (skipAway && (p.flags & FacingAway)) continue;
        if (borderOnly && !(p.flags & OnBorder)) continue;
        const float d = LineDistanceSq(ray, p.display);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void CModelBuilder::RemovePoint(int p) {
    if (CModel* model = Current()) model->RemovePoint(p);
}

void CModelBuilder::Rebuild() {
    CModel* model = Current();
    if (!model) return;
    BuildNeighbourTable(*model, m_neighbours);
    model->Rebuild();
}

void CModelBuilder::Hide() {
    if (CModel* model = Current())
        for (MeshPoint& p : model->Points)
            if (p.flags & Selected) p.flags |= Hidden;
}

void CModelBuilder::UnhideAll() {
    if (CModel* model = Current())
        for (MeshPoint& p : model->Points) p.flags &= ~Hidden;
}

void CModelBuilder::DeleteMirrorHalf() {
    CModel* model = Current();
    if (!model) return;
    // Counts down because each removal renumbers the points above it. Faces touching a removed
    // point go with it, so a face crossing the plane disappears whole.
    for (int i = int(model->Points.size()) - 1; i >= 0; --i)
        if (model->Points[size_t(i)].position.x < -kMirrorPlane) model->RemovePoint(i);
    Rebuild();
}

// Leaves derived data alone; Mirror follows it with a Rebuild. The downward loop keeps the indices
// still to be visited in step with the used table.
void CModelBuilder::DeleteUnusedPoints() {
    CModel* model = Current();
    if (!model) return;
    std::vector<bool> used(model->Points.size(), false);
    for (const MeshFace& face : model->Faces)
        if (model->FaceIsValid(face))
            for (int i = 0; i < face.count; ++i) used[size_t(face.corners[i].point)] = true;
    for (int i = int(model->Points.size()) - 1; i >= 0; --i)
        if (!used[size_t(i)]) model->RemovePoint(i);
}

void CModelBuilder::Mirror() {
    CModel* model = Current();
    if (!model) return;
    DeleteMirrorHalf();
    const int n = int(model->Points.size());
    // Every point is copied, even those on the plane, so that the copy of point i is simply i + n.
    // Copies on the plane stay unused and are deleted near the end. The edges are cleared because
    // they name source points and faces.
    for (int i = 0; i < n; ++i) {
        MeshPoint copy = model->Points[size_t(i)];
        copy.position.x = -copy.position.x;
        copy.display.x = -copy.display.x;
        copy.edges.clear();
        model->AddPoint(copy);
    }
    const int sourceFaces = int(model->Faces.size());
    for (int f = 0; f < sourceFaces; ++f) {
        // Taken by value, since AddFace below can move the face list.
        const MeshFace source = model->Faces[size_t(f)];
        if (!model->FaceIsValid(source)) continue;
        // Mirroring turns the face inside out: its corners run the other way.
        int order[5] = {0, 1, 2, 3, 4};
        // Swapping corners 0 and 2 is enough to reverse these: 0, 1, 2, 3 becomes 2, 1, 0, 3, the
        // same loop walked backwards.
        if (source.count == 3 || source.count == 4) {
            order[0] = 2;
            order[2] = 0;
        } else {
            for (int i = 0; i < source.count; ++i) order[i] = source.count - 1 - i;
        }
        MeshFace face;
        face.count = source.count;
        for (int k = 0; k < source.count; ++k) {
            MeshCorner c = source.corners[order[k]];
            // Corners on the mirror plane keep the original point, which joins the two halves
            // there instead of leaving an open seam.
            if (model->Points[size_t(c.point)].position.x >= kMirrorPlane) c.point += n;
            face.corners[k] = c;
        }
        model->AddFace(face);
        const int newFace = int(model->Faces.size()) - 1;
        for (int k = 0; k < face.count; ++k) {
            const int k1 = (k + 1) % face.count;
            const int a = face.corners[k].point, b = face.corners[k1].point;
            if (model->FindEdge(a, b)) continue;
            // The mirrored side a -> b runs along the source side from corner order[k1] to order[k].
            const MeshEdge* sourceEdge =
                model->FindEdge(source.corners[order[k1]].point, source.corners[order[k]].point);
            model->AddEdge(a, b, newFace, sourceEdge ? sourceEdge->flags : 0);
        }
    }
    // The copies still follow the source side's bones, so each is replaced by its counterpart.
    // This must come before DeleteUnusedPoints, while index n still separates copies from
    // originals.
    if (CSkeletonBuilder* skeletons = GetSkeletonEditor()) {
        if (const CSkel* skeleton = skeletons->CurrentSkeleton()) {
            for (int i = n; i < int(model->Points.size()); ++i) {
                MeshPoint& p = model->Points[size_t(i)];
                for (int k = 0; k < p.influences; ++k)
                    p.bones[k] = MirrorBoneOf(*skeleton, p.bones[k]);
            }
        }
    }
    DeleteUnusedPoints();
    Rebuild();
}

void CModelBuilder::Command(const std::string& name) {
    if (name == "OnModellingMirror")
        Mirror();
    else if (name == "OnModellingDeleteMirror")
        DeleteMirrorHalf();
    else if (name == "OnEditHide")
        Hide();
    else if (name == "OnEditUnhideAll")
        UnhideAll();
    // "OnFileLoad" and "OnFileSave" do nothing here: the asset files are read and written through
    // the asset root's file functions.
}

void CUVEditor::KeyDown(int key) {
    CModelBuilder* models = GetModelEditor();
    CModel* model = models ? models->Current() : nullptr;
    if (key == EditorKey::O) {
        if (!model) return;
        auto coordinate = [&](std::pair<int, int> sel) -> Vec2* {
            if (sel.first < 0 || sel.first >= int(model->Points.size())) return nullptr;
            auto& uvs = model->Points[size_t(sel.first)].uvs;
            return sel.second >= 0 && sel.second < int(uvs.size()) ? &uvs[size_t(sel.second)]
                                                                   : nullptr;
        };
        // Moves every selected coordinate onto the first one; entries that no longer exist are
        // passed over.
        if (!Selection.empty())
            if (const Vec2* first = coordinate(Selection.front()))
                for (size_t i = 1; i < Selection.size(); ++i)
                    if (Vec2* c = coordinate(Selection[i])) *c = *first;
        BuildNeighbourTable(*model, models->Neighbours());
        if (model->RelaxUVs) RelaxStep();
        return;
    }
    if (key == EditorKey::R) {
        if (model) model->RelaxUVs = model->RelaxUVs ? 0 : 1;
        return;
    }
    CActivityState::KeyDown(key);
}

void CUVEditor::Update(float seconds) {
    CModelBuilder* models = GetModelEditor();
    if (!models) return;
    models->Update(seconds);
    if (CModel* model = models->Current(); model && model->RelaxUVs) RelaxStep();
}

void CUVEditor::Command(const std::string& name) {
    if (CModelBuilder* models = GetModelEditor()) models->Command(name);
}

// Shrinks texture sides that are long compared with their length in space. All pulls are summed
// before any coordinate moves, so the order of the faces does not decide the outcome.
void CUVEditor::RelaxStep() {
    CModelBuilder* models = GetModelEditor();
    CModel* model = models ? models->Current() : nullptr;
    if (!model) return;
    auto& points = model->Points;
    if (m_offsets.size() != points.size()) m_offsets.resize(points.size());
    std::fill(m_offsets.begin(), m_offsets.end(), Vec2{});

    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshPoint& p : points) {
        lo.Minimize(p.position);
        hi.Maximize(p.position);
    }
    if (points.empty()) return;
    const Vec3 extent = hi - lo;
    // Lengths are measured relative to the model's largest extent; the tiny addition keeps the
    // divisor above zero when all points coincide.
    const float s = std::max({extent.x + 0.000000001f, extent.y, extent.z});

    auto uvOf = [&](const MeshCorner& c) {
        const auto& uvs = points[size_t(c.point)].uvs;
        return c.uv >= 0 && c.uv < int(uvs.size()) ? uvs[size_t(c.uv)] : Vec2{};
    };
    auto pull = [&](int point, float k, Vec2 mid, Vec2 uv) {
        m_offsets[size_t(point)].x += k * (mid.x - uv.x);
        m_offsets[size_t(point)].y += k * (mid.y - uv.y);
    };
    for (const MeshFace& face : model->Faces) {
        if (!model->FaceIsValid(face)) continue;
        for (int i = 0; i < face.count; ++i) {
            const MeshCorner& a = face.corners[i];
            const MeshCorner& b = face.corners[(i + 1) % face.count];
            const float l3 =
                Vec3Distance(points[size_t(a.point)].position, points[size_t(b.point)].position) /
                s;
            const Vec2 ua = uvOf(a), ub = uvOf(b);
            // The floor keeps l2 above zero, so a side of no length in space divides to infinity,
            // which the caps below absorb, rather than to an undefined value.
            const float l2 = std::max(std::hypot(ua.x - ub.x, ua.y - ub.y), 0.000000001f);
            const Vec2 mid{(ua.x + ub.x) * 0.5f, (ua.y + ub.y) * 0.5f};
            // With l3 = 0.2 and l2 = 0.3, k1 = 0.5 * 0.07 = 0.035, while k2 = 14 * 0.1 is capped
            // at 0.05. Each end then moves 8.5% of its way to the midpoint. Negative factors are
            // ignored, so short sides are not stretched.
            const float k1 = std::min((l2 / l3 - 1.0f) * 0.07f, 0.07f);
            if (k1 > 0.0f) {
                pull(a.point, k1, mid, ua);
                pull(b.point, k1, mid, ub);
            }
            const float k2 = std::min((l2 / (0.1f * l3) - 1.0f) * 0.1f, 0.05f);
            if (k2 > 0.0f) {
                pull(a.point, k2, mid, ua);
                pull(b.point, k2, mid, ub);
            }
        }
    }
    for (size_t p = 0; p < points.size(); ++p) {
        MeshPoint& point = points[p];
        // Border and seam points stay fixed and hold the layout open; without them the pulls would
        // draw it together.
        if (point.flags & (OnBorder | TouchesSeam) || point.uvs.empty()) continue;
        point.uvs[0].x += m_offsets[p].x;
        point.uvs[0].y += m_offsets[p].y;
    }
}
