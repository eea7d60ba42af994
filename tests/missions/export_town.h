#pragma once
// A lean governor for the early wealth missions: one town that lives by what its land yields and
// what its caravans sell. Every site of the land gets its farm, mine or lodge, the dearest goods
// first; tents (and houses once it is a Town) only as fast as the jobs fill; warehouses before
// anything else is stored; a trade post for every few producers, whose caravans carry the
// surplus to the nearest supply points so the town's own market never gluts, and more of them
// while money lies idle (the goods the supply points trade between them pass through the town's
// market too). Services stay few: a well, a shrine, a builders' yard as the buildings wear. The
// town hall comes once the camp has people, with taxes at the top. It borrows nothing: on this
// little land a loan's interest eats more than the producers it pays for bring in.
//
//   ExportTown town(p, site);
//   town.Step();                  // what the town wants now, built through the commands
//   p.PlayDays(15);
//
// It never writes to the town or the player: every change goes through a command.

#include <algorithm>
#include <string>
#include <vector>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/late_city_moves.h"
#include "missions/scripted_player.h"
#include "ui/item_ref.h"
#include "world/command_type.h"
#include "world/player.h"

namespace missiontest {

class ExportTown {
public:
    struct Options {
        int producersPerTradePost = 2; // one caravan for every so many farms, mines and lodges
        int producersPerWarehouse = 4;
        int buildingsPerYard = 20;
        int buildingsPerSite = 2;   // the second building on a site still adds most of a site
        float idleMoney = 30000.0f; // cash above it buys another trade post...
        int mostTradePosts = 12;    // ...up to so many
    };
    ExportTown(ScriptedPlayer& player, int cell) : p(player), cell(cell) {}
    int Cell() const { return cell; }
    ExportTown(ScriptedPlayer& player, int cell, const Options& options)
        : p(player), cell(cell), opt(options) {}

    Town* town() const { return p.TownAt(cell); }
    float Cash() const { return p.Human().GetCash(); }

    // One round of building: what the town lacks, in order, while the treasury holds more than
    // a month of wages and upkeep.
    void Step() {
        Town* t = town();
        if (!t || t->Owner != HUMAN_PLAYER) return;
        if (p.game->GetCurrentTown() != t) p.EnterTown(cell);
        if (t->Economy->taxRate < 50)
            for (int i = 0; i < 10; ++i) p.Command(CMD_TAX_UP);
        const Population* citizens = t->GetPopulation(PopCitizens);
        const float reserve = 1500.0f + citizens->count * 2.5f + t->BuildingValue * 0.004f;
        if (t->Level == TownLevelCamp && citizens->count >= 25 && Afford(BT_TownHall, reserve))
            p.RaiseTown(cell, TownLevelTown);
        if (UnderConstruction() >= 5) return;

        const int producers = Producers();
        Keep(BT_Well, 1 + t->ResidentCount() / 300, reserve);
        if (producers >= 2) Keep(BT_Shrine, 1, reserve);
        // Beds a little ahead of the jobs: a Citizen without work draws wages all the same.
        if (citizens->count + 6.0f >= citizens->housing &&
            citizens->housing < float(Jobs()) + 12.0f)
            Build(t->Level >= TownLevelTown ? BT_House : BT_Tent, reserve);
        if (producers >= 1) Keep(BT_Warehouse, 1 + producers / opt.producersPerWarehouse, reserve);
        // Caravans by the producers; more while money lies idle, for the goods the supply points
        // trade between them pass through the town's market too.
        const int posts = t->CountBuildingsOfType(BT_TradePost);
        if (producers >= 1)
            Keep(BT_TradePost,
                 std::max(1 + producers / opt.producersPerTradePost,
                          Cash() > opt.idleMoney ? std::min(posts + 1, opt.mostTradePosts) : 0),
                 reserve);
        if (posts >= 1) Keep(BT_Warehouse, 1 + posts / 2, reserve);
        if (t->Level >= TownLevelTown)
            Keep(BT_BuildingYard, 1 + int(t->Buildings.size()) / opt.buildingsPerYard, reserve);
        // The land's sites, the dearest goods first: one building on every site, then more.
        // Food only as the town eats it: a farm's grain sells for a dollar.
        for (int round = 1; round <= opt.buildingsPerSite; ++round)
            for (int g : GoodsByPrice()) {
                int wanted = round * t->ResourceSites[size_t(g)];
                if (g == 0) wanted = std::min(wanted, 1 + t->ResidentCount() / 150);
                if (CountOnSite(g) < wanted && !Build(BuildKeyResource + g, reserve))
                    return; // saving for it
            }
    }

    int Producers() const {
        int n = 0;
        if (const Town* t = town())
            for (const Building* b : t->Buildings) n += IsGoodIndex(b->SiteGood);
        return n;
    }
    int Jobs() const {
        int n = 0;
        if (const Town* t = town())
            for (const Building* b : t->Buildings)
                if (!b->TypeRow().IsHousing) n += b->TypeRow().Capacity;
        return n;
    }

    // The town's land and work for a failure message: per good its sites and the buildings on
    // them, then the head counts, beds and jobs.
    std::string Report() const {
        const Town* t = town();
        if (!t) return "no town";
        std::string s = "sites:";
        for (int g = 0; g < GoodCount; ++g)
            if (t->ResourceSites[size_t(g)] > 0 || CountOnSite(g) > 0)
                s += std::string(" ") + GoodName(g) + " " + std::to_string(CountOnSite(g)) + "/" +
                     std::to_string(t->ResourceSites[size_t(g)]);
        const Population* c = t->GetPopulation(PopCitizens);
        s += "; citizens " + std::to_string(int(c->count)) + "/" + std::to_string(int(c->housing)) +
             ", jobs " + std::to_string(Jobs()) + ", buildings " +
             std::to_string(t->Buildings.size()) + ", level " + std::to_string(t->Level);
        return s;
    }

private:
    // The goods of the land the town can work, dearest first.
    std::vector<int> GoodsByPrice() const {
        std::vector<int> goods;
        const Town* t = town();
        for (int g = 0; g < GoodCount && t; ++g)
            if (t->ResourceSites[size_t(g)] > 0 && ResourceBuildingForGood(g) >= 0)
                goods.push_back(g);
        std::stable_sort(goods.begin(), goods.end(),
                         [](int a, int b) { return GoodBasePrice(a) > GoodBasePrice(b); });
        return goods;
    }
    int CountOnSite(int good) const {
        int n = 0;
        for (const Building* b : town()->Buildings) n += b->SiteGood == good;
        return n;
    }
    int UnderConstruction() const {
        int n = 0;
        for (const Building* b : town()->Buildings) n += !b->IsComplete();
        return n;
    }
    bool Afford(int key, float reserve) const {
        const BuildingType* row = GetBuildingType(ItemRef::ResolveBuildingType(key));
        return row && Cash() >= row->Cost + reserve;
    }
    bool Keep(int key, int wanted, float reserve) {
        const int type = ItemRef::ResolveBuildingType(key);
        if (type < 0 || town()->CountBuildingsOfType(type) >= wanted) return false;
        return Build(key, reserve);
    }
    bool Build(int key, float reserve) {
        if (!Afford(key, reserve)) return false;
        if (!IsBuildItemAvailable(key) && !BuyPlans(p, key)) return false;
        if (p.game->GetCurrentTown() != town()) p.EnterTown(cell);
        return p.Build(key);
    }

    ScriptedPlayer& p;
    int cell;
    Options opt;
};

} // namespace missiontest
