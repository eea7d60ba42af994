#pragma once
// The game's input handler: the program's whole keyboard and wheel vocabulary.

struct InputEvent;

void GameInputHandler(const InputEvent* event);

// The wheel (and Page Up / Page Down): -1 away from the user, +1 toward.
void WheelInput(int step);
// Escape: the Back action of the menus.
void HudBack();
// Q: the next goal group on the goals page.
void NextGoalPanel();
// Space: between the world map and the player's town.
void SwitchView();
