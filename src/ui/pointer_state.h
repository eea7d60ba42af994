#pragma once
// Pointer state of the interface read by the game: whether the pointer is over a hit-testable
// widget this frame, and whether the interface is hidden (clicks then go to the map).

extern bool PointerOverUI;
extern bool UIHidden;
