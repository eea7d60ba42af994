/*
 * Passes editor input to one current tool out of a list, and supplies the default viewport and
 * unprojection queries. Calls go through CurrentActivity and are dropped when it yields null, so
 * an editor without tools ignores them.
 */
#include "assets/editor_state.h"

#include "render/immediate_draw.h"

int CActivityState::Enter() {
    CActivity* a = CurrentActivity();
    return a ? a->Enter() : 0;
}

void CActivityState::Update(float seconds) {
    if (CActivity* a = CurrentActivity()) a->Update(seconds);
}

void CActivityState::Draw() {
    if (CActivity* a = CurrentActivity()) a->Draw();
}

void CActivityState::KeyDown(int key) {
    if (key == EditorKey::Space) {
        // With three tools, Space steps 0, 1, 2 and back to 0, entering each on the way. The empty
        // test keeps the modulo from dividing by zero.
        if (!m_activities.empty()) SelectActivity((m_current + 1) % ActivityCount(), true);
        return;
    }
    if (CActivity* a = CurrentActivity()) a->KeyDown(key);
}

void CActivityState::Mouse(PixelPos pixel, int button, int phase) {
    if (CActivity* a = CurrentActivity()) a->Mouse(pixel, button, phase);
}

// Yields null for an index outside the list, which is why SelectActivity can store its index
// unchecked.
CActivity* CActivityState::CurrentActivity() {
    return m_current >= 0 && m_current < ActivityCount() ? m_activities[size_t(m_current)].get()
                                                         : nullptr;
}

void CActivityState::SelectActivity(int index, bool enter) {
    m_current = index;
    if (enter)
        if (CActivity* a = CurrentActivity()) a->Enter();
}

void CActivityState::AddActivity(std::unique_ptr<CActivity> activity) {
    m_activities.push_back(std::move(activity));
}

void EditorDevice::GetViewport(int out[4]) const { ImmediateDraw::GetViewport(1, out); }

Vec3 EditorDevice::UnProject(float x, float y, float depth, const Matrix& view,
                             const Matrix& projection, const int viewport[4]) const {
    Vec3 p;
    ImmediateDraw::UnProject(x, y, depth, view, projection, viewport[0], viewport[1], viewport[2],
                             viewport[3], &p.x, &p.y, &p.z);
    return p;
}
