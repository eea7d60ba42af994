#include "ui/mission_marks.h"

// The missions mark nothing and the profile keeps no mission records yet: no item pulses and no
// chapter entry carries a mark until the tutorials and the campaign profile provide them.
bool IsBuildTabHighlighted(int) { return false; }
bool IsBuildItemHighlighted(int) { return false; }
bool IsObjectivesButtonHighlighted() { return false; }

int MissionMarkFlags(int) { return 0; }
int MissionObjectivePoints(int) { return 0; }
std::string MissionPercent(int) { return {}; }
