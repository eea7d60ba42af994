#pragma once
// The shared scripted player with what the tutorials' lessons ask of a player besides: reading
// each new order on the goals page, the mouse wheel over the town, playing until something
// happens, and a note of the order in which goals closed with the sound of each moment.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/market_town.h"
#include "economy/town.h"
#include "missions/scripted_player.h"
#include "shell/game_keys.h"
#include "sound/sound_type.h"
#include "ui/big_panel.h"
#include "world/caravan_list.h"
#include "world/unit.h"

namespace tutorialtest {

class TutorialPlayer : public missiontest::ScriptedPlayer {
public:
    // The chapter's briefing closed: the first order opens on the goals page.
    bool StartTutorial(int mission) {
        const bool ok = Start(mission);
        NoteClosedGoals();
        return ok;
    }
    void Act(int command, int value = 0) {
        Command(command, value);
        NoteClosedGoals();
    }
    void Click(int cell) {
        ClickCell(cell);
        NoteClosedGoals();
    }
    // Reads every order not yet read, as the "New Orders" notices lead the player, and closes
    // the goals page again.
    void ReadOrders() {
        GoalList* goals = GetGoalList();
        for (int i = goals->FindGroupToShow(false); i != -1; i = goals->FindGroupToShow(false)) {
            Command(CMD_GOAL_GROUP, i);
            BigPanelTexts texts;
            BuildPanelTexts(texts);
            read.push_back(texts.body);
        }
        Command(CMD_CLOSE_PANEL);
        NoteClosedGoals();
    }
    // A notch of the mouse wheel over the view (up: closer).
    void Wheel(int step) {
        WheelInput(step);
        NoteClosedGoals();
    }
    // One-day frames until the condition holds or the days run out; whether it held.
    bool PlayUntil(const std::function<bool()>& done, int maxDays) {
        for (int day = 0; !done(); ++day) {
            if (day >= maxDays) return false;
            PlayDays(1);
            NoteClosedGoals();
        }
        return true;
    }
    bool PlayUntilDone(int goal, int maxDays) {
        return PlayUntil([&] { return Done(goal); }, maxDays);
    }

    // --- towns of more than one building lesson
    Town* TownOn(int cell) const { return TownAt(cell); }
    bool Settled(int cell) const {
        const Town* t = TownOn(cell);
        return t && t->Level >= TownLevelCamp;
    }
    // The camp order from the world map, then a click on the cell.
    void OrderCamp(int cell) {
        Act(CMD_WORLD_MAP);
        Act(CMD_ORDER_PLACE_CAMP);
        Click(cell);
    }
    // The world map's popup on the town: "Upgrade to Town".
    void RaiseToTown(int cell) {
        Act(CMD_WORLD_MAP);
        PointAt(cell);
        Act(CMD_TOWN_LEVEL, 2);
    }
    void BuildIn(int cell, int item, int count = 1) {
        Act(CMD_VIEW_LOCATION_AT, cell);
        for (int i = 0; i < count; ++i) Act(CMD_QUICK_BUILD, item);
    }
    // Frames until the condition holds; a fire alert on the way is read and the fire repaired at
    // once, as the alert asks (goal 20 of the second tutorial is the alert's order).
    bool Play(const std::function<bool()>& done, int maxDays) {
        const double end = game->dayClock + maxDays;
        for (;;) {
            const auto repairDue = [&] { return Open(20) && Worn(); };
            if (PlayUntil([&] { return done() || repairDue(); }, int(end - game->dayClock) + 1) &&
                !done()) {
                ReadOrders();
                if (!RepairTheFire() || !Done(20)) return false;
                continue;
            }
            return done();
        }
    }
    bool PlayDone(int goal, int maxDays) {
        return Play([&] { return Done(goal); }, maxDays);
    }
    // Whether a building of the player's needs repair.
    bool Worn() const {
        for (const Town* town : game->towns)
            for (const Building* b : town->Buildings)
                if (town->Owner == HUMAN_PLAYER && b->Type < BT_Rubble && b->NeedsRepair())
                    return true;
        return false;
    }
    // The burning building (or, when the fire is out, the most worn one): the view goes to its
    // town, the pointer rests on it and the repair is ordered from its page. False when nothing
    // needs repair.
    bool RepairTheFire() {
        Town* where = nullptr;
        Building* target = nullptr;
        for (Town* town : game->towns) {
            if (town->Owner != HUMAN_PLAYER) continue;
            for (Building* b : town->Buildings) {
                if (b->Type >= BT_Rubble || !b->NeedsRepair()) continue;
                const bool better = !target || (b->FireCounter > 0 && target->FireCounter <= 0) ||
                                    ((b->FireCounter > 0) == (target->FireCounter > 0) &&
                                     b->Damage > target->Damage);
                if (better) {
                    target = b;
                    where = town;
                }
            }
        }
        if (!target) return false;
        Act(CMD_VIEW_LOCATION_AT, where->cell);
        where->SelectedBuilding = target; // the pointer on it
        Act(CMD_REPAIR_BUILDING);
        return true;
    }
    // A caravan of the town on the home cell, chosen in the caravans list, sent to the market on
    // the other cell through "Set Caravan Destination" and a click there. The one chosen is not
    // already on that route, nor the town's last caravan to a supply point. False when none was
    // sent there.
    bool RouteListedCaravan(int home, int to) {
        const CWorldMap& map = Map();
        int pick = -1, toSupply = 0;
        for (int i = 0; i < ListedCaravanCount(); ++i) {
            const Unit* u = NthCaravan(i);
            if (map.CellAtWorld(u->home) != home) continue;
            const int end = map.CellAtWorld(u->destination);
            const bool supply = map.KnownMarketAt(end) && !map.TownAt(end);
            if (end == to) continue;
            if (supply && toSupply++ == 0) continue;
            pick = i;
        }
        if (pick < 0) return false; // already on its way there
        Act(CMD_WORLD_MAP);
        game->selectedCaravan = pick; // the row's click
        Act(CMD_CARAVAN_MENU, pick);
        Act(CMD_ORDER_CARAVAN_ROUTE);
        hud->HidePopupMenu();
        Click(to);
        return map.CellAtWorld(NthCaravan(pick)->destination) == to;
    }
    int CaravansOf(int cell) const {
        int n = 0;
        for (int i = 0; i < ListedCaravanCount(); ++i)
            n += Map().CellAtWorld(NthCaravan(i)->home) == cell;
        return n;
    }
    // The goals with their states and progress, for a failure message.
    std::string Status() const {
        std::string s = "day " + std::to_string(int(game->dayClock)) + ":";
        for (const Goal* g : GetGoalList()->goals)
            s += " " + std::to_string(g->id) + (g->state == GOAL_DONE ? "+" : "") + g->progress;
        return s;
    }
    // The caravans' routes and a town's workers, buildings and stock, for a failure message.
    std::string Caravans() const {
        std::string c = "\ncaravans";
        for (int i = 0; i < ListedCaravanCount(); ++i) {
            const Unit* u = NthCaravan(i);
            c += " " + std::to_string(Map().CellAtWorld(u->home)) + ">" +
                 std::to_string(Map().CellAtWorld(u->destination));
        }
        return c;
    }
    std::string TownReport(int cell) const {
        const Town* t = TownOn(cell);
        if (!t) return "\nno town on " + std::to_string(cell);
        std::string s =
            "\nworkers " + std::to_string(t->TotalWorkers) + "/" +
            std::to_string(int(t->TotalJobs)) + " pop " + std::to_string(t->PopulationTotal()) +
            " storage " + std::to_string(int(t->Market->StorageCapacity)) + " sites " +
            std::to_string(t->ResourceSites[0]) + "," + std::to_string(t->ResourceSites[1]) + "\n";
        for (const Building* b : t->Buildings)
            if (b->Type < BT_Rubble)
                s += std::to_string(b->Type) + (b->IsComplete() ? "" : "*") + "(" +
                     std::to_string(b->Workers) + ") ";
        s += "\nstock";
        for (int g = 0; g < 20; ++g)
            if (t->Market->Stock(g) > 0.5f)
                s += " " + std::to_string(g) + "=" + std::to_string(int(t->Market->Stock(g)));
        return s;
    }
    // The goals closed since the last look, in the list's order, with the interface sound asked
    // for meanwhile (then played, so the next look starts silent).
    void NoteClosedGoals() {
        bool any = false;
        for (const Goal* g : GetGoalList()->goals) {
            if (g->state == GOAL_OPEN ||
                std::find(closed.begin(), closed.end(), g->id) != closed.end())
                continue;
            closed.push_back(g->id);
            any = true;
        }
        if (any) closingSounds.push_back(RequestedUISound());
        CancelUISound();
    }

    std::vector<std::string> read;  // the orders' texts as the player read them
    std::vector<int> closed;        // goal ids in the order they closed
    std::vector<int> closingSounds; // the interface sound of each moment goals closed
};

} // namespace tutorialtest
