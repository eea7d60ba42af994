#pragma once
// The asset editors' framework: an editor is a state that receives update, draw, key, mouse and
// command calls; an activity state passes most of them to its current tool (activity). Nothing of
// the game routes input here; the editors exist with the asset root and answer direct calls.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/math.h"

// Mouse buttons and phases of CState::Mouse.
namespace EditorMouse {
constexpr int Primary = 2;
constexpr int Secondary = 4;
constexpr int Click = 0;
constexpr int DragStart = 1;
constexpr int DragStep = 2;
} // namespace EditorMouse

// Key codes the editors answer.
namespace EditorKey {
constexpr int Space = 32;
constexpr int N = 78;
constexpr int O = 79;
constexpr int R = 82;
constexpr int X = 88;
constexpr int Y = 89;
constexpr int Z = 90;
} // namespace EditorKey

struct PixelPos {
    int x = 0, y = 0;
};

class CState {
public:
    virtual ~CState() = default;
    virtual int Enter() { return 0; }
    virtual void Update(float /*seconds*/) {}
    virtual void Draw() {}
    virtual void KeyDown(int /*key*/) {}
    virtual void Mouse(PixelPos /*pixel*/, int /*button*/, int /*phase*/) {}
    virtual void Command(const std::string& /*name*/) {}
};

class CActivity {
public:
    virtual ~CActivity() = default;
    virtual const char* Name() const = 0;
    virtual int Enter() { return 0; }
    virtual void Update(float /*seconds*/) {}
    virtual void Draw() {}
    virtual void KeyDown(int /*key*/) {}
    virtual void Mouse(PixelPos /*pixel*/, int /*button*/, int /*phase*/) {}
};

class CActivityState : public CState {
public:
    int Enter() override;
    void Update(float seconds) override;
    void Draw() override;
    // Space moves to the next tool; other keys go to the current one.
    void KeyDown(int key) override;
    void Mouse(PixelPos pixel, int button, int phase) override;

    CActivity* CurrentActivity();
    // Makes tool index current, entering it when asked.
    void SelectActivity(int index, bool enter);
    int ActivityIndex() const { return m_current; }
    int ActivityCount() const { return int(m_activities.size()); }

protected:
    void AddActivity(std::unique_ptr<CActivity> activity);

private:
    std::vector<std::unique_ptr<CActivity>> m_activities;
    int m_current = 0;
};

// What the editors need of the drawing layer: the device viewport and unprojection. The default
// asks the game's immediate layer; tests give their own.
class EditorDevice {
public:
    virtual ~EditorDevice() = default;
    // x, y, width, height.
    virtual void GetViewport(int out[4]) const;
    virtual Vec3 UnProject(float x, float y, float depth, const Matrix& view,
                           const Matrix& projection, const int viewport[4]) const;
};
