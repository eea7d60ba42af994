#pragma once
// The widget base of the interface tree.
//
// Every on-screen control is a UIRect: a rectangle relative to its parent in UI virtual pixels
// (origin top-left, y down), a few flags and an owned list of children. The tree is drawn in list
// order, so a later child is drawn over an earlier one, and the hit test walks it the same way and
// keeps the last match: the topmost widget under a point wins. Widgets override only the slots they
// need (click sound, Draw, OnMouseButton, OnHover); button actions are data (a UICommand), never
// callbacks. UIRoot (ui_root.h) turns the pointer into calls of these slots.
//
// Lifetime. A parent owns its children (AddChild takes ownership). A widget leaves the tree in one
// of three ways:
//   RemoveChild(child)   hands the child back to the caller, still alive;
//   Close()              detaches the widget now and frees it later, after the frame's input and
//                        drawing are over (FlushClosedWidgets, run by UIRoot::Update and after
//                        UIRoot::Draw). This is the way for anything that may be on the call
//                        stack: a menu closing itself from its own Back button, a list rebuilding
//                        the rows one of which was just clicked, the HUD laying itself out again
//                        from a command a menu button sent;
//   DeleteChildren()     closes every child the same deferred way.
// A closed widget is out of the tree at once (not drawn, not hit, not pressed) but its memory stays
// valid until the flush, so code still running inside it may finish. Deleting a widget outright
// (delete w) also detaches it from its parent first.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/ui_command.h"
#include "core/ui_screen.h"

class UIRect;

// A read-only view of a widget's children as plain pointers, in drawing order.
class ChildList {
public:
    using Owned = std::vector<std::unique_ptr<UIRect>>;
    class iterator {
    public:
        using value_type = UIRect*;
        using difference_type = std::ptrdiff_t;
        explicit iterator(Owned::const_iterator it) : m_it(it) {}
        UIRect* operator*() const { return m_it->get(); }
        iterator& operator++() { return ++m_it, *this; }
        iterator operator++(int) { return iterator(m_it++); }
        bool operator==(const iterator&) const = default;

    private:
        Owned::const_iterator m_it;
    };
    explicit ChildList(const Owned& owned) : m_owned(owned) {}
    iterator begin() const { return iterator(m_owned.begin()); }
    iterator end() const { return iterator(m_owned.end()); }
    size_t size() const { return m_owned.size(); }
    bool empty() const { return m_owned.empty(); }
    UIRect* operator[](size_t i) const { return m_owned[i].get(); }
    UIRect* front() const { return m_owned.front().get(); }
    UIRect* back() const { return m_owned.back().get(); }

private:
    const Owned& m_owned;
};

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
    // Takes ownership of child and sets its parent; null is ignored. Returns the child.
    template <class T>
    T* AddChild(T* child) {
        Adopt(child);
        return child;
    }
    template <class T>
    T* AddChild(std::unique_ptr<T> child) {
        return AddChild(child.release());
    }
    // Detaches child and hands it to the caller; null when it is not a child of this widget.
    std::unique_ptr<UIRect> RemoveChild(UIRect* child);
    // Detaches this widget from its parent now and frees it at the next FlushClosedWidgets.
    void Close();
    // Closes every child (deferred, as Close).
    void DeleteChildren();
    ChildList Children() const { return ChildList(m_children); }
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
    void Adopt(UIRect* child);

    ChildList::Owned m_children;
    UIRect* m_parent = nullptr;
};

// Frees every widget closed since the last flush. Run where no widget code is on the stack.
void FlushClosedWidgets();
// How many closed widgets wait for the flush (tests).
size_t ClosedWidgetCount();
