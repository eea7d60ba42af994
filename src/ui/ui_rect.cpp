#include "ui/ui_rect.h"

UIRect::~UIRect() {
    for (UIRect* child : m_children) delete child;
}

void UIRect::Draw(float absX, float absY) {
    for (UIRect* child : m_children)
        if (child->visible) child->Draw(absX + child->x, absY + child->y);
}

void UIRect::AddChild(UIRect* child) {
    if (!child) return;
    child->m_parent = this;
    m_children.push_back(child);
}
