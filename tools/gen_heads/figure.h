#pragma once
// The figure of a portrait as layers of sculpted surfaces, back to front: what lies behind the head
// (long hair, the back of a hood), the neck, the body and its dress, the ears, the face, the beard,
// the hair over the skull, the headwear and the small things worn (spectacles, chains, a patch).
// Each layer gives, at a point of the 256-unit square, how much of it covers the point, its height
// towards the viewer (the painter turns heights into the normals it lights), its own colour and
// what it is made of; heights run on smoothly past a layer's outline so the normals at the edge are
// the surface's own.
#include <vector>

#include "character.h"

namespace heads {

enum class Stuff { Skin, Cloth, Silk, Metal, Hair, Fur, Leather, Gold, Eye };

struct Surf {
    double cover = 0;  // 0..1
    double height = 0; // towards the viewer, units
    Colour albedo;
    Stuff stuff = Stuff::Cloth;
    double gloss = 0;  // added shine: wet eyes, lips, polish
    double strand = 0; // hair and fur: the strands' direction in the picture, radians
    double hollow = 0; // 0..1: how much of the sky a crease or a deep fold hides
};

// Where the parts of a character lie (units of the 256 square).
struct Layout {
    double hx = 128, hy = 118; // middle of the face
    double fw = 40, fh = 52;   // half width and half length of the face
    double k = 1;              // fw / 40: feature heights scale with the face
    double eyeY = 0, eyeDx = 0, mouthY = 0, chinY = 0, tipY = 0;
    double neckW = 20, neckBase = 0, shoulderW = 100;
    double lightSide = -1; // the key light comes from the picture's left (-1) or right (1)
    explicit Layout(const Character& c);
};

using Layer = Surf (*)(const Character&, const Layout&, double x, double y);
// The layers in painting order.
const std::vector<Layer>& Layers();
// The face's own layer (the skin, eyes, brows and lips).
Layer FaceLayer();

} // namespace heads
