#pragma once
// The root of the interface's widget tree and the pointer's way into it.

#include "ui/ui_rect.h"

class UIRoot {
public:
    // Creates the root widget and registers this holder as the global one.
    UIRoot();
    ~UIRoot();
    UIRoot(const UIRoot&) = delete;
    UIRoot& operator=(const UIRoot&) = delete;

    // Clears the global and deletes the widget tree; the caller deletes the holder.
    void Destroy();

    // Buttons: 1 left, 2 middle, 4 right; positions in UI virtual pixels.
    void OnMouseDown(int button, int x, int y);
    void OnMouseUp(int button, int x, int y);
    void OnMouseMove(int x, int y);

    void Update();
    void Draw();

    UIRect* Root() const { return m_root; }

private:
    UIRect* m_root = nullptr;
};

// The holder, or null before it is created and after Destroy.
UIRoot* GetUIRoot();

// Requests a UI sound for this frame; the highest id of the frame plays once.
void RequestUISound(int id);
// The id requested this frame, -1 when none.
int RequestedUISound();
// Drops whatever UI sound was requested so far this frame.
void CancelUISound();

// Records the hovered item of this frame (source 3 building, 4 map location, 5 map unit).
void SetHoverItem(int source, int command, int value);

// The UI font height in pixels.
extern float UIFontHeight;
