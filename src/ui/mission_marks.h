#pragma once
// What the running mission and the campaign profile ask of the buttons: which items pulse to
// draw the player's eye, and the marks of a chapter entry (won, won on Hard, objectives done).

#include <string>

bool IsBuildTabHighlighted(int category);
bool IsBuildItemHighlighted(int buildingType);
bool IsObjectivesButtonHighlighted();

// The profile's flags of a mission (0 none; bit 1 won on Hard), its objective points and the
// percentage text of a chapter entry.
int MissionMarkFlags(int mission);
int MissionObjectivePoints(int mission);
std::string MissionPercent(int mission);
