#pragma once
// A governor's plan that grows one of the player's towns into a large city, for whole-mission
// tests played with the ScriptedPlayer. Once a month it reads the town as the town panel shows it
// (head counts and beds, the buildings standing, the land's resource sites, the treasury) and
// builds, through the quick-build command (buying the plans on the upgrade page where a type still
// needs them), what a town of its size asks for: tents and then apartments while Citizens run out
// of beds, mansions while Nobles may still come, wells, farms on the food land and lodges or farms
// on the luxury land, an inn and a church for paying visitors, a mine and workshop for goods,
// chapels, surgeries and saloons for the services, a watchhouse, builders' yard, warehouse and
// trade post for the town-wide lights; the town hall once the camp has people, the palace once a
// hundred Nobles live there, and after that the theatre, the cathedral and a hospital. Builders'
// yards and watchhouses follow the repairs and security lights, which fall with the value
// standing rather than with the head count. It sets taxes to the top, keeps a month's wages and
// upkeep in reserve, saves for a mansion before it houses more Citizens and starts at most one
// building of a kind a month; the entertainments its buildings offer (feasts, dinners, balls...)
// take only the money above the next mansion (or the palace), but for when morale sags. Then
// thirty days pass. Report() gives the town's figures and hazard lights for failure messages.
// Options add to the plan: the land's sites worked good by good (with workshops on the ore), a
// wage rate, the orders read on the goals page as they come, yards kept ahead of the wear, trade
// posts and luxury buildings by the head count, a limit to the Citizens' beds, and a year's rest
// for the buildings a full town found no room for.
//
//   ScriptedPlayer p;
//   ASSERT_TRUE(p.Start(15));
//   const int site = CityBuilder::BestSite(p);
//   ASSERT_TRUE(p.FoundCamp(site));
//   CityBuilder city(p, site);
//   ASSERT_TRUE(city.GrowUntil([&] { return city.Nobles() >= 100; }, 20)) << city.Report();
//
// It never writes to the town or the player: every change goes through a command or a day.

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "missions/goal_list.h"
#include "missions/scripted_player.h"
#include "ui/big_panel.h"
#include "ui/item_ref.h"
#include "world/player_commands.h"
#include "world/world_map.h"

namespace missiontest {

class CityBuilder {
public:
    // What the plan does beyond the basic one; the defaults keep the basic plan.
    struct Options {
        // The land's sites worked good by good: farms counted on the food sites, mines on the
        // ore sites and each luxury on its own, so that a gold mine never stands for the ore
        // mine; workshops on the ore mined, with their goods' plans bought.
        bool sitesByGood = false;
        // The citizens' wage rate (percent) once the camp is a Town: what they earn comes back
        // as taxes and as their spending in the town's market and halls.
        int wageRate = 100;
        // New orders read on the goals page every month, as their notices lead the player (a
        // mission may give its next hints only once an order was read).
        bool readOrders = false;
        // The repairs light's ratio below which another builders' yard is wanted. Below 1 the
        // yards mend less than the town wears each day: the damage piles up over the decades
        // until wells and farms fall out of use and burn.
        float repairsFloor = 0.7f;
        // One trade post (and its caravan) more for every so many residents; 0 keeps one.
        int residentsPerTradePost = 0;
        // One more building on every luxury site for every so many residents (with sitesByGood).
        int residentsPerLuxury = 500;
        // No more beds for Citizens once they have this many (0: no limit). A town that
        // outgrows what its land and trade feed loses its people by the hundred.
        int citizenBeds = 0;
        // The town looked at around every build, as a player watching it would: the view sites
        // each new building, and a building the site grid has no room for (quick build would sink
        // it) is not built, nor any other of its size for a year. A town that has grown to its
        // walls asks for one every month; unlooked-at buildings would never take any room at all.
        bool rememberNoRoom = false;
        // The Citizens' beds once the camp is a Town: apartments where their plans are on offer,
        // houses in the early missions.
        int townBeds = BT_Apartment;
        // The town hall's loan taken while the treasury and the debt are both below this (0:
        // never): money that builds beds and work now, paid back once the treasury holds the debt
        // three times over.
        float borrowBelow = 0.0f;
    };
    CityBuilder(ScriptedPlayer& player, int cell) : p(player), cell(cell) {}
    CityBuilder(ScriptedPlayer& player, int cell, const Options& options)
        : p(player), cell(cell), opt(options) {}

    // The land within two rings of a cell: its food, ore and luxury sites (goods a resource
    // building can gather).
    struct Land {
        int food = 0, ore = 0, luxuries = 0;
    };
    static Land LandAround(const CWorldMap& map, int cell) {
        const WorldPos c = CellId::Centre(cell);
        Land land;
        for (int other = 0; other < map.CellCount(); ++other) {
            const int g = map.Cell(other).resource;
            if (g >= GoodCount) continue;
            const WorldPos o = CellId::Centre(other);
            if ((o.x - c.x) * (o.x - c.x) + (o.y - c.y) * (o.y - c.y) > 3.5f * 3.5f) continue;
            if (g == 0)
                ++land.food;
            else if (g == 1)
                ++land.ore;
            else if (ResourceBuildingForGood(g) >= 0)
                ++land.luxuries;
        }
        return land;
    }

    // The free cell a settler would pick for a city: the most food, ore and luxuries of the land
    // within two rings of it (food first: a city eats before it buys anything). -1 when none.
    // With `spareSites` a cell that is itself a resource site is passed over: a town built on
    // it can never work it.
    static int BestSite(const ScriptedPlayer& player, bool spareSites = false) {
        const CWorldMap& map = player.Map();
        int best = -1, bestScore = 0;
        for (int cell = 0; cell < map.CellCount(); ++cell) {
            if (!map.CanFoundTown(cell, HUMAN_PLAYER)) continue;
            if (spareSites && map.Cell(cell).resource < GoodCount) continue;
            const Land land = LandAround(map, cell);
            const int score =
                6 * std::min(land.food, 2) + 3 * std::min(land.ore, 1) + std::min(land.luxuries, 3);
            if (score > bestScore) best = cell, bestScore = score;
        }
        return best;
    }

    Town* town() const { return p.TownAt(cell); }
    int Count(int popClass) const {
        const Town* t = town();
        return t ? static_cast<int>(t->GetPopulation(popClass)->count) : 0;
    }
    int Citizens() const { return Count(PopCitizens); }
    int Nobles() const { return Count(PopNobles); }
    int Residents() const { return town() ? town()->ResidentCount() : 0; }
    float Cash() const { return HumanCash(*p.game); }

    // One month: what the town asks for is built, then thirty days pass (the daily passes only,
    // unless `passDays` is set: a plan whose caravans must move plays the days through it).
    void Month() {
        Govern();
        if (passDays)
            passDays(30);
        else
            p.Days(30);
    }
    std::function<void(int)> passDays;
    // Months until the condition holds (checked after each month), at most maxYears years.
    bool GrowUntil(const std::function<bool()>& done, int maxYears) {
        for (int m = 0; m < 12 * maxYears; ++m) {
            if (done()) return true;
            if (!town() || town()->Owner != HUMAN_PLAYER) return false;
            Month();
        }
        return done();
    }

    // A line of figures for a failure message.
    std::string Report() const {
        const Town* t = town();
        if (!t) return "no town";
        std::string s = "year " + std::to_string(p.Year()) + " level " + std::to_string(t->Level) +
                        " cash " + std::to_string(int(Cash()));
        static const char* const names[4] = {"S", "C", "N", "V"};
        for (int c = 0; c < 4; ++c) {
            const Population* pop = t->GetPopulation(c);
            s += std::string(" ") + names[c] + "=" + std::to_string(int(pop->count)) + "/" +
                 std::to_string(int(pop->housing)) + " morale " +
                 std::to_string(ClassRatio(c, HZ_Morale)).substr(0, 4);
        }
        s += " |";
        for (int h = 0; h < TownHazardCount; ++h)
            s += " " + std::to_string(h) + ":" + std::to_string(t->Hazards[size_t(h)]->Level()) +
                 "/" + std::to_string(t->Hazards[size_t(h)]->Ratio()).substr(0, 4);
        s += " | nobles:";
        for (int h = 0; h < 9; ++h)
            s += " " + std::to_string(ClassRatio(PopNobles, h)).substr(0, 4);
        s += " | citizens:";
        for (int h = 0; h < 9; ++h)
            s += " " + std::to_string(ClassRatio(PopCitizens, h)).substr(0, 4);
        s += " | buildings " + std::to_string(t->Buildings.size());
        return s;
    }

    float ClassRatio(int popClass, int hazard) const {
        const Town* t = town();
        const Hazard* h = t ? t->GetPopulation(popClass)->GetHazard(hazard) : nullptr;
        return h ? h->Ratio() : 0.0f;
    }
    int ClassLevel(int popClass, int hazard) const {
        const Town* t = town();
        const Hazard* h = t ? t->GetPopulation(popClass)->GetHazard(hazard) : nullptr;
        return h ? h->Level() : LevelNA;
    }

private:
    int Has(int type) const { return town() ? town()->CountBuildingsOfType(type) : 0; }
    int UnderConstruction() const {
        int n = 0;
        for (const Building* b : town()->Buildings)
            if (b->Progress < b->TypeRow().BuildTime) ++n;
        return n;
    }
    bool Afford(int type, float reserve) const {
        const BuildingType* row = GetBuildingType(BuildKeyType(type));
        return row && Cash() >= row->Cost + reserve;
    }
    // The type's plans bought on the upgrade page when they are on offer and not yet owned.
    bool Available(int key) {
        if (IsBuildItemAvailable(key)) return true;
        const BuildingType* row = GetBuildingType(BuildKeyType(key));
        if (!row) return false;
        for (int node : {row->UnlockNode, row->UpgradeNode})
            if (node >= 0) p.BuyTech(node);
        if (opt.sitesByGood)
            for (int g : {BuildKeyIndustryGood(key), BuildKeyResourceGood(key)})
                if (g >= 0 && GoodTypes()[size_t(g)].TechId >= 0)
                    p.BuyTech(GoodTypes()[size_t(g)].TechId);
        return IsBuildItemAvailable(key);
    }
    bool Build(int key, float reserve = 5000.0f) {
        if (!Afford(key, reserve) || !Available(key)) return false;
        const BuildingType* row = GetBuildingType(BuildKeyType(key));
        const size_t size = row ? size_t(std::clamp(row->BuildingSize, 0, 3)) : 0;
        const int today = int(p.game->dayClock);
        if (opt.rememberNoRoom && today < noRoomUntil[size]) return false;
        // The quick build goes to the town the view shows: nothing is built when the view cannot
        // show this one. Looking at the site grid needs the town's view open.
        const Town* shown = opt.rememberNoRoom ? p.game->GetViewedTown() : p.game->GetCurrentTown();
        if (shown != town() && p.EnterTown(cell) != town()) return false;
        if (opt.rememberNoRoom && !p.RoomFor(key)) {
            noRoomUntil[size] = today + 360;
            return false;
        }
        if (!p.Build(key)) return false;
        if (opt.rememberNoRoom) p.LookAtTown();
        return true;
    }
    bool HasSite(int good) const { return SiteCount(good) > 0; }
    int SiteCount(int good) const { return town() ? town()->ResourceSites[size_t(good)] : 0; }
    float Stock(int good) const { return town() ? town()->Market->Stock(good) : 0.0f; }

    // How many of a type a town of R residents wants: `first` from the start, one more for every
    // `per` residents.
    static int Wanted(int residents, int first, int per) { return first + residents / per; }
    // Builds one more of the type while the town has fewer than it wants; one new building of a
    // kind a month, and never below the cash reserve.
    bool Keep(int key, int wanted, float reserve) {
        const int type = BuildKeyType(key);
        if (type < 0 || Has(type) >= wanted) return false;
        return Build(key, reserve);
    }
    int LuxurySite() const {
        for (int g : {9, 10, 11, 12, 13, 14, 5, 6, 7, 8})
            if (HasSite(g)) return g;
        return -1;
    }

    void Govern() {
        if (opt.readOrders) ReadOrders();
        Town* t = town();
        if (!t || t->Owner != HUMAN_PLAYER) return;
        const int level = t->Level;
        const Population* citizens = t->GetPopulation(PopCitizens);
        const Population* nobles = t->GetPopulation(PopNobles);
        // Enough for a month of wages and upkeep stays in the treasury.
        const float reserve = 2000.0f + citizens->count * 2.5f + t->BuildingValue * 0.006f;
        if (level < TownLevelTown && citizens->count >= 25 && Afford(BT_TownHall, reserve))
            p.RaiseTown(cell, TownLevelTown);
        if (level == TownLevelTown && nobles->count >= 100 && Afford(BT_Palace, 5000.0f))
            p.RaiseTown(cell, TownLevelCity);
        // Taxes as high as they go: the citizens' wages come back to the treasury but for what
        // they spend on their needs.
        if (t->Economy->taxRate < 50) {
            if (p.game->GetCurrentTown() != t) p.EnterTown(cell);
            for (int i = 0; i < 10; ++i) p.Command(CMD_TAX_UP);
        }
        if (level >= TownLevelTown && t->Economy->wageRate != opt.wageRate) {
            if (p.game->GetCurrentTown() != t) p.EnterTown(cell);
            for (int i = 0; i < 40 && t->Economy->wageRate < opt.wageRate; ++i)
                p.Command(CMD_WAGE_UP);
            for (int i = 0; i < 40 && t->Economy->wageRate > opt.wageRate; ++i)
                p.Command(CMD_WAGE_DOWN);
        }
        if (opt.borrowBelow > 0.0f) Borrow(reserve);
        // A hundred Nobles: the treasury saves for the palace before anything else is built.
        if (!(level == TownLevelTown && nobles->count >= 100)) BuildWhatIsWanted(reserve);
        Entertain(reserve);
    }
    // The loan command of the town panel: the offer taken when cash runs low while the debt is
    // still small, and repaid once the treasury holds it three times over and the month's reserve.
    void Borrow(float reserve) {
        const PlayerHuman* human = p.game->GetHuman();
        if (!human) return;
        const bool low = Cash() < opt.borrowBelow && float(human->loanBalance) < opt.borrowBelow;
        if (low && human->LoanOffer() > 0)
            p.Command(CMD_LOAN_CHANGE, human->LoanOffer());
        else if (human->loanBalance > 0 && Cash() > 3.0f * float(human->loanBalance) + reserve)
            p.Command(CMD_LOAN_CHANGE, -human->RepayOffer());
    }
    // What a town of its size asks for, within the builders' hands and the cash above the reserve.
    void BuildWhatIsWanted(float reserve) {
        Town* t = town();
        const int level = t->Level;
        const Population* citizens = t->GetPopulation(PopCitizens);
        const Population* nobles = t->GetPopulation(PopNobles);
        const int R = std::max(t->ResidentCount(), 30);
        if (UnderConstruction() >= 4) return; // the builders are busy
        // Water and food first; then what earns: the land's goods for the market.
        Keep(34, Wanted(R, 1, 300), reserve);
        if (opt.sitesByGood) {
            // At most three farms a food site: more yield less each and take the ground that
            // houses people.
            KeepOnSite(0, std::min(Wanted(R, 1, 120), 3 * SiteCount(0)), reserve);
            // Every luxury of the land, not only the first: the Nobles buy the cheapest.
            for (int g : {9, 10, 11, 12, 13, 14, 5, 6, 7, 8})
                if (HasSite(g)) KeepOnSite(g, Wanted(R, 1, opt.residentsPerLuxury), reserve);
        } else {
            if (HasSite(0)) Keep(BuildKeyResource + 0, Wanted(R, 1, 120), reserve);
            const int lux = LuxurySite();
            if (lux >= 0 && CountOnSite(lux) < Wanted(R, 1, 250))
                Build(BuildKeyResource + lux, reserve);
        }
        // Visitors pay their own way: an inn and a church to draw them come early.
        if (level >= TownLevelTown) {
            Keep(22, Wanted(R, 1, 500), reserve);
            // Another inn only while the town's appeal draws more visitors than its beds hold.
            const Population* visitors = t->GetPopulation(PopVisitors);
            if (Has(5) == 0 || (t->Market->Appeal > visitors->housing + 30.0f &&
                                visitors->count + 30.0f >= visitors->housing))
                Keep(5, Wanted(R, 1, 150), reserve);
        }
        // Beds for Nobles while a tenth of the Citizens is not yet reached: they bring outside
        // money, and the treasury saves for their mansion before it houses more Citizens.
        const bool mansionWanted = level >= TownLevelTown &&
                                   nobles->count + 3.0f >= nobles->housing &&
                                   nobles->housing <= citizens->count / 10.0f + 6.0f;
        if (mansionWanted && !Build(BT_Mansion, reserve) && !Afford(BT_Mansion, reserve)) return;
        // Beds for Citizens.
        if (citizens->count + 8.0f >= citizens->housing &&
            (opt.citizenBeds <= 0 || citizens->housing < float(opt.citizenBeds)))
            Build(level >= TownLevelTown ? opt.townBeds : BT_Tent, reserve);
        if (level < TownLevelTown) return;
        // The town-wide lights: repairs, storage, trade, security.
        // Wear grows with the value standing: a yard more whenever the repairs fall behind it,
        // before buildings fall out of use (wells first, and the town's water with them).
        const Hazard* repairs = t->Hazards[HZ_Repairs].get();
        const int yards = Has(BT_BuildingYard);
        Keep(BT_BuildingYard,
             std::max(Wanted(R, 1, 500),
                      repairs && repairs->Ratio() < opt.repairsFloor ? yards + 1 : yards),
             reserve);
        Keep(BT_Warehouse, Wanted(R, 1, 400), reserve);
        Keep(BT_TradePost,
             opt.residentsPerTradePost > 0 ? Wanted(R, 1, opt.residentsPerTradePost) : 1, reserve);
        // Crime grows with the value standing too: a watchhouse more while the guards fall short.
        const Hazard* security = t->Hazards[HZ_Security].get();
        const int guards = Has(28);
        Keep(28,
             std::max(Wanted(R, 1, 300),
                      security && security->Level() != LevelNA && security->Ratio() < 1.0f
                          ? guards + 1
                          : guards),
             reserve);
        // Goods from ore; services.
        if (opt.sitesByGood) {
            // A workshop turns what two mines dig into goods for the people's Goods need.
            KeepOnSite(1, std::min(Wanted(R, 1, 250), 4 * SiteCount(1)), reserve);
            const int mines = CountOnSite(1);
            if (mines > 0) Keep(BuildKeyIndustry + 2, std::max(1, mines / 2), reserve);
        } else {
            if (HasSite(1)) Keep(BuildKeyResource + 1, Wanted(R, 1, 400), reserve);
            Keep(BuildKeyIndustry + 2, Wanted(R, 1, 400), reserve);
        }
        Keep(21, Wanted(R, 1, 200), reserve);
        Keep(32, Wanted(R, 1, 250), reserve);
        if (Stock(15) > 5.0f || HasSite(15)) {
            if (HasSite(15)) Keep(BuildKeyResource + 15, 1, reserve);
            Keep(7, Wanted(R, 1, 250), reserve);
        }
        if (level >= TownLevelCity) {
            Keep(10, 1, reserve);
            Keep(23, 1, reserve);
            Keep(33, Wanted(R, 0, 800), reserve);
        }
    }
    // The entertainments the town's buildings offer, staged whenever they are available again:
    // feasts and circuses at the town hall for recreation and morale, dinners and balls at the
    // mansions for the Nobles' morale and to draw new Nobles while there is room for them, and the
    // city's festival, opera and banquet once it has their halls.
    void Entertain(float reserve) {
        Town* t = town();
        const Population* citizens = t->GetPopulation(PopCitizens);
        const Population* nobles = t->GetPopulation(PopNobles);
        const bool nobleRoom =
            nobles->count + 1.0f < std::min(nobles->housing, citizens->count / 10.0f);
        const struct {
            int kind, host;
            bool wanted;
        } events[] = {
            {3, BT_TownHall, true},
            {8, BT_TownHall, true},
            {9, BT_Mansion, nobles->count >= 1},
            {10, BT_Mansion, nobleRoom},
            {0, 26, true},
            {7, 22, true},
            {4, 23, true},
            {5, 10, true},
            {11, BT_Palace, true},
        };
        for (const auto& e : events) {
            if (!e.wanted || !Has(e.host) || !t->Events->Event(e.kind).IsAvailable()) continue;
            const float cost = float(t->Events->Event(e.kind).Kind().Cost);
            const BuildingType* palace = GetBuildingType(BT_Palace);
            const float saving = palace && t->Level == TownLevelTown && nobles->count >= 100
                                     ? palace->Cost
                                     : kGrowthMoney;
            if (Cash() < cost + (MoraleSags() ? reserve * 0.5f : reserve + saving)) continue;
            if (p.game->GetCurrentTown() != t) p.EnterTown(cell);
            p.Command(CMD_TOWN_EVENT, e.kind);
        }
    }
    // The morale light of the Citizens or the Nobles near the level that still lets the town grow:
    // the entertainments come before the next building then.
    bool MoraleSags() const {
        return ClassRatio(PopCitizens, HZ_Morale) < 2.5f || ClassRatio(PopNobles, HZ_Morale) < 2.5f;
    }
    // What a month's building wants beyond the reserve (a mansion and some): the
    // entertainments spend only what is above it while morale holds.
    static constexpr float kGrowthMoney = 20000.0f;

    // Every group of orders not yet read is shown on the goals page, which is closed again.
    void ReadOrders() {
        GoalList* goals = GetGoalList();
        if (!goals || goals->FindGroupToShow(false) == -1) return;
        for (int i = goals->FindGroupToShow(false); i != -1; i = goals->FindGroupToShow(false)) {
            p.Command(CMD_GOAL_GROUP, i);
            BigPanelTexts texts;
            BuildPanelTexts(texts);
        }
        p.Command(CMD_CLOSE_PANEL);
    }
    // One more building on the good's sites while fewer than `wanted` work them.
    bool KeepOnSite(int good, int wanted, float reserve) {
        if (!HasSite(good) || CountOnSite(good) >= wanted) return false;
        return Build(BuildKeyResource + good, reserve);
    }
    int CountOnSite(int good) const {
        int n = 0;
        for (const Building* b : town()->Buildings) n += b->SiteGood == good;
        return n;
    }

    ScriptedPlayer& p;
    int cell;
    Options opt;
    std::array<int, 4> noRoomUntil{}; // by building size, the day the next try may come
};

} // namespace missiontest
