#include "ui/ui_rect.h"

#include <algorithm>

#include "ui/ui_root.h"

namespace {
// Widgets closed during the frame, freed by FlushClosedWidgets.
std::vector<std::unique_ptr<UIRect>>& Closed() {
    static std::vector<std::unique_ptr<UIRect>> closed;
    return closed;
}

// A closed subtree can no longer be the pressed widget.
void ForgetSubtree(UIRoot* root, const UIRect* r) {
    root->Forget(r);
    for (const UIRect* child : r->Children()) ForgetSubtree(root, child);
}

void Bury(std::unique_ptr<UIRect> widget) {
    if (!widget) return;
    if (UIRoot* root = GetUIRoot()) ForgetSubtree(root, widget.get());
    Closed().push_back(std::move(widget));
}
} // namespace

UIRect::~UIRect() {
    if (UIRoot* root = GetUIRoot()) root->Forget(this);
    // Children go first, detached so none looks for itself in this half-emptied list.
    ChildList::Owned children;
    children.swap(m_children);
    for (auto& child : children) child->m_parent = nullptr;
    children.clear();
    // A widget deleted outright leaves its parent's list without being deleted twice.
    if (m_parent) {
        for (auto& slot : m_parent->m_children)
            if (slot.get() == this) {
                (void)slot.release();
                break;
            }
        std::erase(m_parent->m_children, nullptr);
    }
}

void UIRect::Adopt(UIRect* child) {
    if (!child) return;
    if (child->m_parent) (void)child->m_parent->RemoveChild(child).release();
    child->m_parent = this;
    m_children.emplace_back(child);
}

std::unique_ptr<UIRect> UIRect::RemoveChild(UIRect* child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<UIRect> out = std::move(*it);
            m_children.erase(it);
            out->m_parent = nullptr;
            return out;
        }
    return nullptr;
}

void UIRect::Close() {
    if (m_parent) Bury(m_parent->RemoveChild(this));
}

void UIRect::DeleteChildren() {
    ChildList::Owned children;
    children.swap(m_children);
    for (auto& child : children) {
        child->m_parent = nullptr;
        Bury(std::move(child));
    }
}

void FlushClosedWidgets() {
    // Destructors may close more widgets; keep going until none are left.
    while (!Closed().empty()) {
        std::vector<std::unique_ptr<UIRect>> batch;
        batch.swap(Closed());
        batch.clear();
    }
}

size_t ClosedWidgetCount() { return Closed().size(); }

UIRect* UIRect::FindChildByCommand(UICommand c) const {
    for (UIRect* child : Children())
        if (const UICommand* own = child->Command(); own && *own == c) return child;
    return nullptr;
}

void UIRect::DrawTree(FloatPair parent) {
    if (!visible) return;
    const FloatPair p{parent.x + x, parent.y + y};
    Draw(p);
    // By index: a widget may add rows to itself while drawing (a list laying out its rows).
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->DrawTree(p);
}

void UIRect::HitTest(FloatPair point, FloatPair parent, UIRect*& result) {
    if (!visible) return;
    const FloatPair p{parent.x + x, parent.y + y};
    if (hitTestable && p.x <= point.x && point.x < p.x + w && p.y <= point.y && point.y < p.y + h)
        result = this;
    if (childrenHitTestable)
        for (UIRect* child : Children()) child->HitTest(point, p, result);
}

namespace {
// A subtree the search does not enter is under no pointer.
void ClearHovered(UIRect* r) {
    r->hovered = false;
    for (UIRect* child : r->Children()) ClearHovered(child);
}
} // namespace

bool UIRect::UpdateHovered(FloatPair point, FloatPair parent) {
    if (!visible) {
        ClearHovered(this);
        return false;
    }
    const FloatPair p{parent.x + x, parent.y + y};
    bool over =
        hitTestable && p.x <= point.x && point.x < p.x + w && p.y <= point.y && point.y < p.y + h;
    for (UIRect* child : Children()) {
        if (!childrenHitTestable)
            ClearHovered(child);
        else if (child->UpdateHovered(point, p))
            over = true;
    }
    hovered = over;
    return over;
}

FloatPair UIRect::AbsolutePosition() const {
    FloatPair p{x, y};
    for (const UIRect* r = m_parent; r; r = r->m_parent) p.x += r->x, p.y += r->y;
    return p;
}
