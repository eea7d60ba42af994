// The two interface atlases in the built pack: every icon and every interface region the game
// draws holds a picture, and icons keep the edges of their cells clear so that sampling past an
// icon (the hover backing reaches a pixel beyond its cell) never picks up a neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../tools/gen_gui/gui_catalogue.h"
#include "pack_fixture.h"
#include "render/icon_atlas.h"
#include "render/textures.h"

namespace {

// Alpha of the pixel (x, y from the top) of a texel buffer (rows bottom first).
int Alpha(const TexelBuffer& t, int x, int y) {
    return t.texels[(size_t(t.height - 1 - y) * size_t(t.width) + size_t(x)) * 4 + 3];
}

// The share of pixels of the rectangle that are clearly drawn.
double Coverage(const TexelBuffer& t, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, t.width), y1 = std::min(y1, t.height);
    int drawn = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) drawn += Alpha(t, x, y) > 32;
    return double(drawn) / double(std::max(1, (x1 - x0) * (y1 - y0)));
}

class GuiAtlases : public BuiltPack {};

TEST_F(GuiAtlases, EveryInterfaceRegionHoldsAPicture) {
    const TexelBuffer gui = ComposeBmpTexels("GUI/RadazuVUR.BMP");
    ASSERT_EQ(gui.width, 1024);
    ASSERT_EQ(gui.height, 1024);
    for (const guicat::RegionEntry& e : guicat::Regions()) {
        const GuiRegion& r = e.region;
        EXPECT_GT(Coverage(gui, r.x0, r.y0, r.x1, r.y1), 0.15)
            << e.name << " at " << r.x0 << "," << r.y0;
    }
    // The nine-slice squares are opaque enough at their middle texel to show as a panel.
    for (const GuiRegion& r : {gui::kPanelLarge, gui::kPanelMedium, gui::kPanelSmall})
        EXPECT_GT(Alpha(gui, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2), 128) << r.x0;
}

TEST_F(GuiAtlases, EveryIconIsDrawnInsideItsCell) {
    const TexelBuffer icons = LoadPngPixels("GUI/Icons.PNG");
    ASSERT_EQ(icons.width, 1024);
    ASSERT_EQ(icons.height, 1024);
    for (const guicat::IconEntry& e : guicat::Icons()) {
        const IconRect& r = Icon(e.id);
        EXPECT_GT(Coverage(icons, r.x0, r.y0, r.x1, r.y1), 0.08)
            << "icon " << e.id << " " << e.name;
        // The cell's outer ring of pixels stays clear.
        const int cx = (e.id % 16) * 64, cy = (e.id / 16) * 64;
        const int span = guicat::IsDoubleIcon(e.id) ? 128 : 64;
        int edge = 0;
        for (int i = 0; i < span; ++i)
            edge += Alpha(icons, cx + i, cy) + Alpha(icons, cx + i, cy + span - 1) +
                    Alpha(icons, cx, cy + i) + Alpha(icons, cx + span - 1, cy + i);
        EXPECT_EQ(edge, 0) << "icon " << e.id << " touches the edge of its cell";
    }
    // The hover backing's rectangle starts a pixel above the atlas: the top row is clear, so the
    // clamped edge the game samples there is clear too.
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(Alpha(icons, x, 0), 0) << x;
}

} // namespace
