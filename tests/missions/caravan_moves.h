#pragma once
// Caravans of the trade and mining towns: each new caravan of a town, once home, is routed to the
// next of a list of supply points (a point the caravan cannot reach is passed over), with 20
// camels more (or as many as asked); and the human's money by ledger label for the yearly
// figures of a run.
//
//   CaravanDispatch caravans{p, site, {west, east}};
//   caravans.RouteNew();            // after every stretch of days
//   caravans.SaveAndLoad();         // the slot commands; the loaded caravans stay on their routes
//   HumanLedgerSum("Trade ");       // every "Trade <good>" label over all time

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/period_ledger.h"
#include "missions/conquest_moves.h"
#include "missions/scripted_player.h"
#include "world/player.h"
#include "world/unit.h"

namespace missiontest {

struct CaravanDispatch {
    ScriptedPlayer& p;
    int home;
    std::vector<int> points;
    std::vector<const Unit*> routed{};
    int sent = 0;
    int camelOrders = 2; // "more camels" orders for each caravan routed, ten camels each

    void RouteNew() {
        for (Unit* caravan : p.CaravansFrom(home)) {
            if (std::find(routed.begin(), routed.end(), caravan) != routed.end()) continue;
            if (!caravan->AtHome()) continue;
            bool onRoute = false;
            for (size_t tries = 0; tries < points.size() && !onRoute; ++tries)
                onRoute = p.RouteCaravan(caravan, points[size_t(sent++) % points.size()]);
            if (!onRoute) {
                sent -= int(points.size()); // the next caravan starts where this one did
                continue;
            }
            routed.push_back(caravan);
            for (int k = 0; k < camelOrders; ++k) p.Command(CMD_CAMELS_MORE);
        }
    }
    // A save and load through the slot commands that keeps the outcome; the loaded caravans are
    // new objects, on their routes already.
    bool SaveAndLoad() {
        const std::string beforeSave = OutcomeSnapshot(p);
        if (!p.SaveAndLoad()) return false;
        EXPECT_EQ(OutcomeSnapshot(p), beforeSave);
        Reload();
        return true;
    }
    // After a load: the caravans of the home town are the loaded ones, all on their routes.
    void Reload() {
        routed.clear();
        for (Unit* caravan : p.CaravansFrom(home)) routed.push_back(caravan);
    }
};

// The human's money so far under the ledger labels that begin with the text: the all-time
// ledger's total accounts (a town's posting also lands in its sector's account).
inline double HumanLedgerSum(const std::string& prefix) {
    const Ledger& all = GetHumanPlayer()->ledger.Get(LedgerAllTime);
    double sum = 0.0;
    for (const Account* account : {&all.Income(LedgerTotal), &all.Expense(LedgerTotal)})
        for (const auto& [label, amount] : account->Labels)
            if (label.rfind(prefix, 0) == 0) sum += amount;
    return sum;
}

} // namespace missiontest
