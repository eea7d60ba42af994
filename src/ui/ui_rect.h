#pragma once
// The widget base of the interface tree.
//
// Every on-screen control is a UIRect: a rectangle relative to its parent in UI virtual pixels
// (origin top-left, y down), a few flags and an owned list of children. The tree is drawn in list
// order, so a later child is drawn over an earlier one, and the hit test walks it the same way and
// keeps the last match: the topmost widget under a point wins. Widgets override only the slots they
// need (click sound, Draw, OnMouseButton, OnHover); button actions are data (a UICommand), never
// callbacks. UIRoot (ui_root.h) turns the pointer into calls of these slots.

#include <string>
#include <vector>

#include "core/ui_command.h"
#include "core/ui_screen.h"

class UIRect {
public:
    UIRect() = default;
    UIRect(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}
    // Deletes every child (through its own destructor).
    virtual ~UIRect();
    UIRect(const UIRect&) = delete;
    UIRect& operator=(const UIRect&) = delete;

    // The sound id played when a press on this widget is released; -1 is silent.
    virtual int GetClickSound() const { return 3; }
    // Draws the widget itself at its absolute position p (the children are drawn by DrawTree).
    virtual void Draw(FloatPair /*p*/) {}
    // A button released over this widget: 1 left, 2 middle, 4 right.
    virtual void OnMouseButton(int /*button*/) {}
    // The pointer rests on this widget this frame (the topmost one only).
    virtual void OnHover() {}

    // For observers and look-ups: the widget's class, its visible label and its command.
    virtual const char* ClassName() const { return "UIRect"; }
    virtual std::string Label() const { return {}; }
    // Null for widgets that carry no command.
    virtual const UICommand* Command() const { return nullptr; }

    void SetRect(float nx, float ny, float nw, float nh) { x = nx, y = ny, w = nw, h = nh; }
    // Takes ownership of child and sets its parent; null is ignored.
    void AddChild(UIRect* child);
    // Deletes every child.
    void DeleteChildren();
    const std::vector<UIRect*>& Children() const { return m_children; }
    UIRect* Parent() const { return m_parent; }
    // The first child whose command equals c, or null.
    UIRect* FindChildByCommand(UICommand c) const;

    // Draws this widget at parent + (x, y), then its children in order; nothing when invisible.
    void DrawTree(FloatPair parent);
    // Walks the visible tree and leaves in result the last hit-testable widget containing point.
    void HitTest(FloatPair point, FloatPair parent, UIRect*& result);
    // The same walk, setting each widget's hovered flag when it (hit-testable) or a descendant
    // contains the point; returns that flag.
    bool UpdateHovered(FloatPair point, FloatPair parent);
    // The absolute position: the sum of the positions up the parent chain.
    FloatPair AbsolutePosition() const;

    float x = 0.0f, y = 0.0f; // top-left corner relative to the parent
    float w = 0.0f, h = 0.0f;
    bool visible = true;      // an invisible widget and its subtree are neither drawn nor hit
    bool hitTestable = false; // the widget itself can be found under the pointer
    bool childrenHitTestable = true; // the search descends into the children
    bool hovered = false;            // the pointer is over this widget or a descendant

private:
    std::vector<UIRect*> m_children;
    UIRect* m_parent = nullptr;
};
