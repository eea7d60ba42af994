// A seeded run of several towns, pinned by a digest of everything it saves. The needs and markets
// are tuned for speed now and then (caches of prices and choices); such work must not move a single
// choice or number, and this digest is what shows it. When a rule is changed on purpose, recompute
// the digests (the failure prints the new ones) and say why in the change.

#include "money_fixture.h"

#include <cstdint>
#include <cstdio>

#include "core/random.h"
#include "core/sarc.h"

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

TEST_F(Replay, ASeededRunOfSeveralTownsSavesTheSameBytes) {
    std::vector<uint64_t> digests;
    for (int day = 1; day <= 360; ++day) {
        game.lastDay = day;
        for (Town* t : towns) TownDay(t);
        if (day % 7 == 0) {
            towns[1]->Market->CaravanTrade(*towns[0]->Market, 50, nullptr, nullptr, true, towns[0]);
            towns[2]->Market->CaravanTrade(*towns[3]->Market, 50, nullptr, nullptr, true, towns[3]);
        }
        if (day % 30 == 0) {
            game.lastMonth = day / 30;
            for (Town* t : towns) t->Market->UpdateMonthly();
            for (Player* p : game.players)
                if (!p->defeated) p->UpdateMonthly();
        }
        if (day == 30 || day == 360) digests.push_back(Digest());
    }
    ASSERT_EQ(digests.size(), 2u);
    char text[64];
    std::snprintf(text, sizeof text, "0x%016llx 0x%016llx",
                  static_cast<unsigned long long>(digests[0]),
                  static_cast<unsigned long long>(digests[1]));
    EXPECT_STREQ(text, "0x775a82383832205d 0x38459f8e7174c5d6")
        << "the run saved other bytes than before";
}

} // namespace
