#pragma once
// The two interface atlases (see gui_catalogue.h for what they hold).
#include "canvas.h"
#include "shapes.h"

// "GUI/Icons.PNG": 1024 x 1024 RGBA.
Canvas IconAtlas();
// "GUI/RadazuVUR.BMP" with its "_A" alpha: 1024 x 1024.
Canvas InterfaceAtlas();
// A pictogram over the square (x0, y0, size): ivory shading inside a dark outline of the width.
void PaintIcon(Canvas& c, float x0, float y0, float size, const Shape& s, float outline);
