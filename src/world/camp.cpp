#include "world/camp.h"

void Camp::Serialize(SArc& archive) { CLoc::Serialize(archive); }
