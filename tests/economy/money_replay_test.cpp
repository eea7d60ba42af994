// A seeded run of several towns, pinned by a digest of everything it saves. The needs and markets
// are tuned for speed now and then (caches of prices and choices); such work must not move a single
// choice or number, and this digest is what shows it. When a rule is changed on purpose, recompute
// the digests (the failure prints the new ones) and say why in the change.
//
// The same run broken by saving the whole game and loading it back must reach the same digests:
// whatever shapes the future has to travel in the saved game. A second seeded run does the same
// for a whole world of towns, units, camps and battles played through the game's own passes.

#include "money_fixture.h"

#include <cstdint>
#include <cstdio>

#include "core/random.h"
#include "core/sarc.h"
#include "render/render_map.h"
#include "world/game_save.h"
#include "world/rich_game.h"

using namespace moneytest;

namespace {

uint64_t Fnv1a(const std::string& bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

class Replay : public MoneyGame {
protected:
    Replay() {
        GetBuildingTypeMutable(6)->IncomeType = IT_Pop;
        GetBuildingTypeMutable(7)->IncomeType = IT_Spirit;
        GetBuildingTypeMutable(8)->IncomeType = IT_Medical;
        game.players[3]->defeated = false;
        game.players[4]->defeated = false;
        // Placing buildings draws from the game's generator: seed it before the first one.
        GameSrand(4711);
        towns = {AddTown(0, "Aldmere"), AddTown(0, "Brackwater"), AddTown(3, "Korvath"),
                 AddTown(4, "Tessaly"), AddTown(0, "Ombre"),      AddTown(3, "Quillon")};
        for (size_t i = 0; i < towns.size(); ++i) Furnish(towns[i], static_cast<int>(i));
        Human().cash = 30000;
        // The towns stand on a map (their cells from 500 on), so the game can be saved whole.
        CWorldMap* map = GetWorldMap();
        map->SetSize(24, 24);
        for (Town* t : game.towns) {
            map->Cell(t->cell).terrain = TERRAIN_DESERT;
            map->Cell(t->cell).flags |= CELL_TOWN;
            map->Cell(t->cell).location = t;
            map->locations.push_back(t);
        }
    }

    // The whole game saved and loaded back in place; the towns are the loaded ones from here on.
    void SaveAndLoad() {
        ASSERT_EQ(game.towns.size(), towns.size() + 1);
        ASSERT_EQ(game.towns[1], towns[0]);
        auto out = SArc::ForMemorySave();
        ASSERT_TRUE(game.SaveTo(*out, "Replay")) << out->ErrorText();
        const std::string& b = out->Bytes();
        auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(b.begin(), b.end()));
        ASSERT_TRUE(game.LoadFrom(*in)) << in->ErrorText();
        // Loading restarts the saved mission's objectives; the recording scenario stands in again.
        GetGame()->scenario = &scenario;
        // The loaded towns in the places of the old ones (the fixture's own town comes first).
        for (size_t i = 0; i < towns.size(); ++i) towns[i] = game.towns[i + 1];
        town = game.towns[0];
    }

    // The seeded year, saving and loading the whole game after the days given; the digests at
    // days 30 and 360.
    std::vector<uint64_t> Run(const std::vector<int>& breaks) {
        std::vector<uint64_t> digests;
        for (int day = 1; day <= 360; ++day) {
            game.lastDay = day;
            game.dayClock = double(day); // the clock the saved game checks the counters against
            for (Town* t : towns) TownDay(t);
            if (day % 7 == 0) {
                towns[1]->Market->CaravanTrade(*towns[0]->Market, 50, nullptr, nullptr, true,
                                               towns[0]);
                towns[2]->Market->CaravanTrade(*towns[3]->Market, 50, nullptr, nullptr, true,
                                               towns[3]);
            }
            if (day % 30 == 0) {
                game.lastMonth = day / 30;
                for (Town* t : towns) t->Market->UpdateMonthly();
                for (Player* p : game.players)
                    if (!p->defeated) p->UpdateMonthly();
            }
            if (day == 30 || day == 360) digests.push_back(Digest());
            for (int b : breaks)
                if (b == day) SaveAndLoad();
        }
        return digests;
    }

    // Towns of different sizes and stock, so that the classes' choices differ between them.
    void Furnish(Town* t, int i) {
        t->ResourceSites[GoodFood] = 1 + i % 3;
        t->ResourceSites[GoodMinerals] = 1;
        Add(t, 1000, 10);
        if (i % 2 == 0) Add(t, 1000, 6);
        Add(t, 1001, 10);
        Add(t, 2003, 10);
        Add(t, BT_CamelYard, 5);
        if (i % 3 != 1) Add(t, BT_Market, 5);
        for (int w = 0; w < 1 + i % 4; ++w) Add(t, BT_Warehouse, 4);
        Add(t, 5, 2);
        for (int type : {6, 7, 8})
            if ((type + i) % 4 != 0) Add(t, type, 2 + i % 3);
        SetClass(t, PopSlaves, 10.0f + 7.0f * static_cast<float>(i));
        SetClass(t, PopCitizens, 60.0f + 25.0f * static_cast<float>(i));
        SetClass(t, PopNobles, static_cast<float>(2 * i));
        SetClass(t, PopVisitors, 5.0f + 3.0f * static_cast<float>(i));
        t->PeakResidents = 200;
        t->RiskFactor = 0.5f;
        MarketTown& m = *t->Market;
        m.UpdateStorageCapacity();
        m.UpdateReserves();
        for (int g = 0; g < GoodCount; ++g)
            m.SetStock(g, (0.2f + 0.15f * static_cast<float>((g + i) % 7)) *
                              m.goods[static_cast<size_t>(g)].Reserve);
    }

    uint64_t Digest() {
        auto a = SArc::ForMemorySave();
        for (Town* t : towns) {
            t->Serialize(*a);
        }
        for (Player* p : game.players) p->Serialize(*a);
        EXPECT_FALSE(a->Failed());
        return Fnv1a(a->Bytes());
    }

    std::vector<Town*> towns;
};

std::string DigestText(const std::vector<uint64_t>& digests) {
    std::string text;
    for (uint64_t d : digests) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(d));
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}

constexpr const char* kPinnedDigests = "0x8f4604b45089eb5c 0xe7b40a2c35187b4b";

TEST_F(Replay, ASeededRunOfSeveralTownsSavesTheSameBytes) {
    EXPECT_EQ(DigestText(Run({})), kPinnedDigests) << "the run saved other bytes than before";
}

// Saved and loaded at the end of a month (right after a digest), in the middle of one, and twice
// in a week: every run reaches the pinned digests.
TEST_F(Replay, SavingAndLoadingOnTheWayChangesNothing) {
    EXPECT_EQ(DigestText(Run({30, 185, 190})), kPinnedDigests)
        << "a loaded game went on differently";
}

// A seeded world of towns at every level, every kind of unit, camps, battles in progress and the
// computer factions, played day by day through the game's passes: saved and loaded twice on the
// way, it ends in the very state of the unbroken run.
class WorldReplay : public richgame::RichGameWorld {};

TEST_F(WorldReplay, SavingAndLoadingOnTheWayChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(richgame::BuildRichGame(*game));
    const std::string start = richgame::SaveBytes(*game);
    game->AdvanceDays(200);
    const std::string unbroken = richgame::SaveBytes(*game);

    ASSERT_TRUE(richgame::LoadBytes(*game, start));
    game->AdvanceDays(100);
    ASSERT_TRUE(richgame::LoadBytes(*game, richgame::SaveBytes(*game)));
    game->AdvanceDays(100);
    const std::string broken = richgame::SaveBytes(*game);
    EXPECT_EQ(DigestText({Fnv1a(broken)}), DigestText({Fnv1a(unbroken)}));
    ASSERT_EQ(broken.size(), unbroken.size());
    for (size_t i = 0; i < broken.size(); ++i)
        ASSERT_EQ(broken[i], unbroken[i]) << "first difference at byte " << i;
}

} // namespace
