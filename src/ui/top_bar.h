#pragma once
// The top bar: the strip along the top edge during play.
//
// Besides its one status line (the menu link, the game-speed controls, date, gold, population and
// the place under view) it draws everything the HUD shows outside widgets: the dark backdrop
// behind the bar and the visible side column, a gold comet with sparks that sweeps the bar after
// every change of the goal list, the "PAUSED" notice, the newest message lines at the bottom of the
// screen and the notices at the top right (unspent upgrade points, new orders, goals). It takes no
// clicks itself: its clickable parts are text links and hover areas inside the markup.
//
// The text builders are free functions so the texts can be checked without drawing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_rect.h"

class CMessageStream;

class TopBar : public UIRect {
public:
    static constexpr int kMessageLines = 6;

    const char* ClassName() const override { return "TopBar"; }
    void Draw(FloatPair p) override;
    // The status line and the place name after it, at the bar's position p.
    void DrawStatusLine(FloatPair p);
};

// The status line: menu link, speed controls, date, gold and population.
std::string TopBarStatusText();
// The place under view, drawn after the status line: the viewed town's name, or the terrain of the
// selected map cell.
std::string TopBarPlaceName();
// Where the place name goes, in em of the bar's text from the status line's start: at its own tab
// stop when it fits before rightEdge, else pulled left (never closer than one em to statusEnd, the
// status line's width), and cut short with "..." when even that is too narrow, as a long town
// name is in a small window.
struct TopBarPlace {
    double x = 0;
    std::string text;
};
inline constexpr double kPlaceTabStop = 36.0; // nine tab stops of 4 em
TopBarPlace FitTopBarPlace(const std::string& name, double statusEnd, double rightEdge,
                           const std::function<double(std::string_view)>& measure);
// The newest lines of the stream, at most six, oldest of them first, each followed by "\n".
std::string TopBarMessageText(const CMessageStream& stream, int* lineCount = nullptr);
// The upgrade-point notice ("... 2 Upgrade Points ..."); advances the tech tree's recent-gain
// timer by frameSeconds and clears the gain once it is 5 seconds old.
std::string UpgradeNoticeText(float frameSeconds);

// Drawing pieces, in pixels of the UI virtual screen.
// The dark backdrop of the bar (height barHeight) and of a side column ending at sideWidth - 8
// (off screen for a negative width), with soft edges.
void DrawBarBackdrop(FloatPair p, float sideWidth, float barHeight, float alpha);
// The gold comet across the bar; its sweep starts at each change of the goal list.
void DrawTopBarOrnament(FloatPair p);
// The sparks trailing the comet's head (additive, "Particles/Spark.BMP").
void DrawSparks(FloatPair head);
// A shade over the rectangle: 0xAA000000 at its top edge fading to clear at its bottom.
void DrawFadeShade(FloatPair position, FloatPair size);
