/*
 * Works out which goods a building type consumes, tests each against the town's market and turns
 * the answers into marked-up text. CheckInputs picks the goods and hands each to the virtual
 * Check, so the two subclasses differ in what they write. Both run it from their constructor, so
 * the result is ready once the object exists.
 */
#include "economy/building_inputs.h"

#include <cmath>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "world/player.h"
#include "world/unit.h"

namespace {
std::string NameOfGood(int good) {
    const char* n = GoodName(good);
    return n ? n : "";
}
} // namespace

void CInputBase::CheckInputs(const Town& town, const Building& building) {
    const BuildingType& row = building.TypeRow();
    auto available = [&](int g) { return town.Market->Stock(g) >= 1.0f; };
    if (row.InputGood >= 0) Check(row.InputGood, available(row.InputGood));
    int keywordGood = -1;
    if (row.Input == IN_Minerals)
        keywordGood = GoodMinerals;
    else if (row.Input == IN_Food)
        keywordGood = GoodFood;
    if (keywordGood >= 0) Check(keywordGood, available(keywordGood));
}

CInputWarning::CInputWarning(const Town& town, const Building& building, int* alert,
                             std::string* text)
    : Alert(alert), Text(text), Building_(&building) {
    // Check reads all three members, so they must be set before this call.
    CheckInputs(town, building);
}

void CInputWarning::Check(int good, bool available) {
    if (good == GoodCamels) {
        // A caravan still well stocked with camels does not need the market's.
        const Unit* caravan = Building_->LinkedUnit;
        // Integer halving: with 9 camels wanted the limit is 4, so 4.5 camels round to 5 and pass
        // while 4.4 do not.
        if (caravan && caravan->kind == UNIT_CARAVAN &&
            caravan->camelsWanted / 2 < static_cast<int>(std::lround(caravan->camels)))
            return;
    }
    if (available) return;
    const int icon = HazardIconId(HZ_Goods);
    // An alert already set by an earlier check keeps its icon.
    if (Alert && *Alert == -1) *Alert = icon;
    if (Text) *Text += "<#f00>" + IconTag(icon) + "Needs more " + NameOfGood(good) + "<#>\n";
}

CInputList::CInputList(const Town& town, const Building& building) {
    CheckInputs(town, building);
    // First is still true when no good was checked, which leaves Text empty.
    if (First) return;
    const Player* owner = town.GetOwner();
    if (owner && owner->GetCash() <= 0.0f) Text += "  <#F00>Can't afford inputs!<#>";
    Text += "\n";
}

void CInputList::Check(int good, bool available) {
    Text += First ? "Inputs:\t\t" : ", ";
    First = false;
    if (available)
        Text += NameOfGood(good);
    else
        Text += "<#F00>" + NameOfGood(good) + "<#>";
}
