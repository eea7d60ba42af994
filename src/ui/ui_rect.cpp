#include "ui/ui_rect.h"

#include <algorithm>

#include "ui/ui_root.h"

UIRect::~UIRect() {
    if (UIRoot* root = GetUIRoot()) root->Forget(this);
    DeleteChildren();
    // A widget deleted on its own (a panel closing itself) leaves its parent's list.
    if (m_parent) std::erase(m_parent->m_children, this);
}

void UIRect::AddChild(UIRect* child) {
    if (!child) return;
    child->m_parent = this;
    m_children.push_back(child);
}

void UIRect::DeleteChildren() {
    // Detach first: a child's destructor must not find itself in a half-deleted list.
    std::vector<UIRect*> children;
    children.swap(m_children);
    for (UIRect* child : children) {
        child->m_parent = nullptr;
        delete child;
    }
}

UIRect* UIRect::FindChildByCommand(UICommand c) const {
    for (UIRect* child : m_children)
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
        for (UIRect* child : m_children) child->HitTest(point, p, result);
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
    for (UIRect* child : m_children) {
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
