// Every building and every rock and trunk of a town stands on the town's own land once the town
// view has drawn it, however the building came to be: laid out by the mission's map file, taken
// over from a computer faction, or quick-built (into a town other than the one last viewed, too).
// Buildings placed without a site get it from the town view, on the land of the town it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building_type.h"
#include "missions/conquest_moves.h"
#include "missions/scripted_player.h"
#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace {

using namespace missiontest;
namespace ID = ImmediateDraw;

class TownGround : public ::testing::Test {
protected:
    void SetUp() override {
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    }
    void TearDown() override { ShadersEnabled = true; }

    // The town view of the cell opened and drawn once (the fixed-function form through a
    // recording device); the town shown.
    static Town* OpenTownView(ScriptedPlayer& p, int cell) {
        Town* town = p.EnterTown(cell);
        RecordingDevice device{1024, 768};
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        ID::DrawingEnabled = true;
        Texturehandler::SetInstance(new Texturehandler(&device)); // the context deletes it
        {
            CRenderer renderer;
            ShadersEnabled = false;
            RenderLocationScene();
        }
        GetLandGrid()->ReleaseChunks();
        TerrainRebuildRequested = true;
        ResetLocationScene();
        Texturehandler::SetInstance(nullptr);
        ID::ResetForTests();
        return town;
    }

    struct Standing {
        int buildings = 0, scenery = 0;
        int offFlat = 0; // standing where the land is more than a unit from the flat 5.0
    };

    // Every building of the town has its site, and stands at the height of the land at its centre.
    static Standing ExpectOnTheLand(const Town& town, const std::string& what) {
        Standing s;
        const CLandGrid& land = *GetLandGrid();
        for (const Building* b : town.Buildings) {
            const std::string name = what + ": " + b->TypeRow().Name;
            EXPECT_NE(b->CellX, UnplacedCell) << name;
            const float ground = land.HeightAt(Vec3(b->Position[0], b->Position[1], 0));
            EXPECT_NEAR(b->Position[2], ground, 1e-3f)
                << name << " at " << b->Position[0] << "," << b->Position[1];
            const bool scenery = b->Type >= BT_Trunk && b->Type <= BT_RockLast;
            (scenery ? s.scenery : s.buildings) += 1;
            s.offFlat += std::fabs(ground - 5.0f) > 1.0f;
        }
        return s;
    }
};

// Mission 16's own town comes from its map file; mission 10's rival towns too, and one of them
// is taken from the rival by a revolt. Both are drawn as they are first seen.
TEST_F(TownGround, LaidOutAndCapturedTownsStandOnTheirLand) {
    {
        GameSrand(1);
        ScriptedPlayer p;
        ASSERT_TRUE(p.Start(16));
        const Town* home = nullptr;
        for (const Town* t : p.game->towns)
            if (t->Owner == HUMAN_PLAYER && t->Buildings.size() >= 5) home = t;
        ASSERT_NE(home, nullptr) << "the map file's town";
        const Town* shown = OpenTownView(p, home->cell);
        ASSERT_EQ(shown, home);
        const Standing s = ExpectOnTheLand(*home, "laid out");
        EXPECT_GE(s.buildings, 5);
    }
    {
        GameSrand(1);
        ScriptedPlayer p;
        ASSERT_TRUE(p.Start(10));
        BorrowAll(p);
        int taken = -1;
        for (int act = 0; act < 3 && taken < 0; ++act) {
            while (p.game->diplomacy.cooldown > 0) p.Days(1);
            const int cell = TownsOf(p, 2).front();
            if (InciteRevolt(p, cell).find("The Revolt is a Success!") != std::string::npos)
                taken = cell;
        }
        ASSERT_GE(taken, 0) << "a revolt succeeded";
        ASSERT_EQ(p.TownAt(taken)->Owner, HUMAN_PLAYER);
        Town* town = OpenTownView(p, taken);
        ASSERT_NE(town, nullptr);
        const Standing s = ExpectOnTheLand(*town, "captured");
        EXPECT_GE(s.buildings, 3);
    }
}

// A camp founded on the hills, and quick builds there: some while another town's land was the one
// last viewed. Rocks and trunks of the hillside stand on it as well.
TEST_F(TownGround, QuickBuildsOnHillyLandStandOnIt) {
    GameSrand(3);
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(16));
    const Town* home = nullptr;
    for (const Town* t : p.game->towns)
        if (t->Owner == HUMAN_PLAYER) home = t;
    ASSERT_NE(home, nullptr);
    // The free camp site nearest the home town whose land is hilly where the town builds.
    int hill = -1;
    for (int cell = 0; cell < p.Map().CellCount() && hill < 0; ++cell) {
        const int terrain = p.Map().Cell(cell).terrain;
        if (terrain != TERRAIN_MOUNTAIN && terrain != TERRAIN_FOOTHILLS) continue;
        if (!p.Map().CanFoundTown(cell, HUMAN_PLAYER)) continue;
        if (!p.FoundCamp(cell)) continue;
        hill = cell;
    }
    ASSERT_GE(hill, 0) << "a camp on the hills";
    for (int d = 0; d < 240 && p.TownAt(hill)->Level <= TownLevelSite; d += 5) p.PlayDays(5);
    ASSERT_GT(p.TownAt(hill)->Level, TownLevelSite) << "the settlers made camp";
    p.game->GetHuman()->cash = 1e6f;
    p.RaiseTown(hill, TownLevelTown);

    // Built while the home town's land is the one viewed, then in the camp's own view.
    OpenTownView(p, home->cell);
    p.ClickCell(hill);
    ASSERT_EQ(p.game->GetCurrentTown(), p.TownAt(hill));
    int built = 0;
    for (int type : {BT_Well, BT_Tent, BT_House}) built += p.Build(type);
    Town* camp = OpenTownView(p, hill);
    ASSERT_NE(camp, nullptr);
    for (int type : {BT_House, BT_Market, BT_Tent, BT_Well}) built += p.Build(type);
    EXPECT_GE(built, 4) << "quick builds the town took";
    OpenTownView(p, hill);
    const Standing s = ExpectOnTheLand(*camp, "quick built");
    EXPECT_GE(s.buildings, 5);
    EXPECT_GT(s.offFlat, 0) << "hilly land: not the flat ground of a mission's start";
}

} // namespace
