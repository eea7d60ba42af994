#pragma once
// The scene entry both scene passes call: the world map in the world-map view, the town view
// otherwise. Pass 1 is the shadow pass (depth as the sun sees it), pass 0 the picture. Before the
// picture of the location view, the pointer's ray is taken from the camera (render/picking.h).

void RenderWorldScene(int pass);
