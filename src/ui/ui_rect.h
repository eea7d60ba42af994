#pragma once
// The widget base of the interface tree.

#include <vector>

class UIRect {
public:
    UIRect() = default;
    UIRect(float x, float y, float width, float height)
        : x(x), y(y), width(width), height(height) {}
    virtual ~UIRect();
    UIRect(const UIRect&) = delete;
    UIRect& operator=(const UIRect&) = delete;

    // Sound id played when the widget is clicked; -1 is silent.
    virtual int ClickSoundId() const { return 3; }
    // Draws the widget and its children; (absX, absY) is the widget's absolute position.
    virtual void Draw(float absX, float absY);
    virtual void OnMouseButton(int /*button*/, bool /*pressed*/) {}
    virtual void OnHovered() {}

    // Takes ownership of child and sets its parent.
    void AddChild(UIRect* child);
    const std::vector<UIRect*>& Children() const { return m_children; }
    UIRect* Parent() const { return m_parent; }

    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool visible = true;
    bool hitTestable = false;
    bool hovered = false;

private:
    std::vector<UIRect*> m_children;
    UIRect* m_parent = nullptr;
};
