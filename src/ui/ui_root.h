#pragma once
// The root of the interface's widget tree and the pointer's way into it.
//
// Window input reaches the tree through three calls: OnMouseDown and OnMouseUp for button presses
// and releases (1 left, 2 middle, 4 right) and OnMouseMove once a frame with the pointer's position.
// A press finds the topmost hit-testable widget under the pointer and remembers it as the pressed
// widget; the release asks for that widget's click sound and delivers OnMouseButton only when it
// lands on the same widget, so a drag that starts on the map or on another button and ends over a
// button never fires it. What no widget takes (and every right release) goes to the map through the
// MapPointerHandler; every press, release and move also reaches that handler for camera drags.
//
// Text links and hover areas are recorded by the font while the tree draws (TextHotspots); a left
// release over a link sends the link's command and nothing else, and the hover dispatch prefers a
// link to the widgets under it. Both act on what the previous frame drew.
//
// Interface sounds: any code may RequestUISound (sound/ui_sound.h) during a frame; Update plays
// only the highest id requested, once. Update also records the hover item of the frame (a link, a
// widget, or what the map handler reports) and plays the hover sounds 1 and 2 alternately when it
// changes.

#include <cstdint>
#include <functional>

#include "core/ui_command.h"
#include "render/text_hotspots.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"
#include "ui/ui_rect.h"

// What the map and the cameras make of the pointer when the interface does not take it.
class MapPointerHandler {
public:
    enum DragEvent { Press = 0, Release = 1, Move = 2 };
    virtual ~MapPointerHandler() = default;
    // A release over no widget, or any right release.
    virtual void OnMapClick(int button) = 0;
    // Every press, every release no text link took, every move (button 0).
    virtual void MouseDrag(int event, int button, int x, int y) = 0;
    // Once a frame while the pointer rests over no widget.
    virtual void UpdateHoverInfo() = 0;
};

// Where the item under the pointer came from.
enum HoverSource : int {
    HOVER_NONE = 0,
    HOVER_LINK = 1,         // a text link: id and value are its command
    HOVER_WIDGET = 2,       // a widget: id and value are its command
    HOVER_SITE = 3,         // a location-view site: id is the site index
    HOVER_MAP_LOCATION = 4, // a world-map location: id is its cell
    HOVER_MAP_UNIT = 5,     // a world-map unit: id is its cell
};

// The item under the pointer this frame.
struct HoverItem {
    HoverSource source = HOVER_NONE;
    int32_t id = 0;    // a command (1, 2), a cell (4), a unit's cell (5) or a site index (3)
    int32_t value = 0; // the command's value, -1 for the others
    friend bool operator==(const HoverItem&, const HoverItem&) = default;
};

class UIRoot {
public:
    // Creates the root widget and registers this holder as the global one.
    UIRoot();
    ~UIRoot();
    UIRoot(const UIRoot&) = delete;
    UIRoot& operator=(const UIRoot&) = delete;

    // Clears the global and deletes the widget tree; the caller deletes the holder.
    void Destroy();

    // The topmost visible hit-testable widget at (x, y), or null.
    UIRect* FindAt(float x, float y) const;

    void OnMouseDown(int button, int x, int y);
    void OnMouseUp(int button, int x, int y);
    void OnMouseMove(int x, int y);

    // Once a frame before the game step: speed-change sounds, the requested sound, the hover item.
    void Update();
    void DispatchHover(int x, int y);

    // Before anything of the frame is drawn: forgets last frame's text links and points the font
    // at this root's list, with the pointer at MousePosition.
    void BeginFrame();
    // Draws the tree; then hands the hover areas under the pointer to the HUD's tooltip.
    void Draw();

    UIRect* Root() const { return m_root; }
    UIRect* PressedWidget() const { return m_pressed; }
    const TextHotspots& Hotspots() const { return m_hotspots; }

    // Where map clicks, drags and hover go (not owned; null drops them).
    void SetMapHandler(MapPointerHandler* handler) { m_map = handler; }
    // Where interface sounds go; unset, they go to the sound bank.
    void SetSoundSink(std::function<void(int id, bool restart)> sink) { m_sound = std::move(sink); }

    // Forgets a widget about to be deleted (the pressed widget must never dangle).
    void Forget(const UIRect* widget);

private:
    void PlaySound(int id, bool restart);

    UIRect* m_root = nullptr;
    UIRect* m_pressed = nullptr;
    MapPointerHandler* m_map = nullptr;
    std::function<void(int, bool)> m_sound;
    TextHotspots m_hotspots;
    int m_hoverToggle = 0;
    int m_lastSpeed = -1; // -1 until the first update
};

// The holder, or null before it is created and after Destroy.
UIRoot* GetUIRoot();

// Records the item under the pointer for this frame. A CMD_GOAL_GROUP link is ignored while the
// HUD's information panel is open.
void SetHoverItem(HoverSource source, int32_t id, int32_t value);
inline void SetHoverItem(HoverSource source, UICommand c) {
    SetHoverItem(source, c.command, c.value);
}
HoverItem CurrentHoverItem();
HoverItem PreviousHoverItem();

// Sends a widget's or a link's command to the game (and to the observer, when one is set).
void SendUICommand(UICommand command, int button);
// Tests and tools watch the commands the interface sends; null removes the observer.
void SetUICommandObserver(std::function<void(UICommand, int button)> observer);

// Back to the start values: no sound requested, no hover items, no observer (tests).
void ResetUIRootState();

// The UI font height in pixels.
extern float UIFontHeight;
