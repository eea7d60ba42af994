#pragma once
// The game's handler of the pointer over the map (world/map_clicks.cpp): clicks, drags and hover
// that no widget took reach Game::OnMapClick, Game::HandleMouseDrag and Game::UpdateHoverInfo
// through it. The frame registers it with the UI root.

class MapPointerHandler;

MapPointerHandler& GameMapPointerHandler();
// Whether the middle button is dragging the view.
bool IsDraggingView();
