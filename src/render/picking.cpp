#include "render/picking.h"

PickRayInfo PickRay;
ScreenSizeInfo ScreenSize;

// Building picking comes with the town view; until then nothing is under the pointer.
int SiteUnderCursor() { return -1; }
