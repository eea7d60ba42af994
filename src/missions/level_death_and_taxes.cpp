// Mission 5: a guided course in town finance: the accounts, taxes, a loan, a chapel and wages,
// with trade-profit and wealth targets running alongside.

#include <cassert>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_early.h"
#include "missions/listeners.h"
#include "missions/tech_tree.h"
#include "world/game.h"
#include "world/game_stats.h"

namespace {

// Two strands run side by side. The lessons go from town hall to accounts, taxes, loan, chapel and
// wages, mostly moved on by OnEvent closing one goal and offering the next; the other strand goes
// from trade profit to wealth. The mission is won in UpdateDaily when the last goal of both
// strands is closed, while the fur lodge and the bonus are side goals.
enum : int {
    kTown = 0,
    kTradeProfit = 1,
    kWealth = 2,
    kAccounts = 3,
    kTaxes = 4,
    kLoan = 5,
    kChapel = 6,
    kLodge = 7,
    kWages = 8,
    kBonus = 9,
};

// Reaching the target exactly is enough: 40 passes and 39 does not.
constexpr int kTaxTarget = 40;
// A wage must fall below this figure to count, so 99 closes the lesson and 100 does not.
constexpr int kFullWage = 100;
constexpr float kBonusThreshold = 300000.0f;

const char* const kIntro =
    "This small region requires an expert's eye to maximise profits.\n\nFound a Town, explore "
    "the region and set up a trade network.";

const char* const kProfitsMessage =
    "Your Trade network is doing well, now we need to make some solid profits.\n\nGrow your "
    "towns, construct more farms and mines and get the most out of this land.";

const char* const kWagesMessage =
    "The last financial tool at your disposal is the pay scale.\n\nThis is the last resort for "
    "saving money, or even attracting new workers.\n\nClick a house to view your civilian's "
    "income and spending levels. Then click the buttons by <#ED7>Citizen Wages<#> to change their "
    "pay level.\n\nThis will take effect for the whole Town.";

const char* const kAccountsHint =
    "To understand how to make profits, it can help to see the cash flows in each town.\n\nClick "
    "the <#ED7>Accounts...<#> button above the building buttons to the left.\n\nThe row of "
    "buttons at the top lets you choose the scope of the accounts both in location and "
    "duration.\n\nFor example: Click <#ED7>Town<#> and <#ED7>Month<#> to see the current Town's "
    "Monthly accounts.\n\nYou can see a breakdown of individual items by clicking the tick "
    "buttons to the right of the accounts.\n\nFor example: Click the Button at the end of the "
    "<#ED7>Government<#> row to see details of taxes, wages, and military upkeep.";

const char* const kTaxHint =
    "Your Town Hall is the financial hub of the local economy.\n\nTry increasing the Tax Level "
    "in your Town to at least 40%.\n\nClick on the Town Hall then where it says <#ED7>Tax "
    "Rate<#> click on the <#ED7>+<#> button.";

const char* const kLoanHint =
    "Finances are tight - if necessary you can take out a loan.\n\nYour Town Hall connects you "
    "to the global banking network. Click on the Town Hall then click on <#ED7>Withdraw "
    "Loan<#>.\n\nYou can take several loans, but watch your monthly interest payments. As your "
    "overall wealth in industry and gold increases larger loans become available.";

// The text stops after the page name because it goes through PlanHint before it is shown; the fur
// hint below ends the same way for the same reason.
const char* const kChapelHint =
    "Your people are confused and distracted. A strong Spiritual message will help them bond to "
    "a common purpose.\n\nA Chapel provides space for small congregations to worship "
    "together.\n\n<i1>Obtain the Chapel Plans from the <#ED7>Upgrade Page ";

const char* const kFursHint =
    "Your Scouts have discovered a good hunting ground for valuable Furs.\n\nSome special "
    "resources require extra skills from their workforce.\n\nFurs, Slaves and Silk require "
    "specialist <#ED7>Lodges<#> to obtain.\n\n<i1>Obtain the Lodge Plans from the <#ED7>Upgrade "
    "Page ";

const char* const kSuccess =
    "MISSION SUCCESS!\n\nOutstanding work! You have created a wealthy society from the most "
    "meagre resources.\n\nYou now have a fine understanding of the Town's economy and your "
    "financial options.\n\n";

} // namespace

void SLevelDeathAndTaxes::SetupObjectives() {
    AddUnlockPair(kChapel, BT_Chapel);
    AddUnlockPair(kLodge, BT_ResOffice);
    SetBonusObjective(kBonus, 16);
    // The message and the goal id after the target name the follow-up. No other method here offers
    // the wealth goal, so this link carries the trade strand forward.
    AddListener(new LTracker(kTradeProfit, 43, 50000, "Make Trade Profits of $", "",
                             kProfitsMessage, kWealth, -1));
    AddListener(new LTracker(kWealth, 78, 400000, "Achieve Wealth $", "", "", -1, -1));
    // The wages lesson hangs on the chapel in the same way: OnEvent can close kWages but does not
    // offer it, so dropping this message and id would leave the mission without a way to its last
    // lesson.
    AddListener(new LBuild(kChapel, BT_Chapel, "Build a Chapel to meet Spiritual Needs.",
                           kWagesMessage, kWages, -1));
    AddListener(new LBuild(kLodge, BT_ResOffice, "Build a Lodge to Hunt for Furs.", "", -1, -1));
}

void SLevelDeathAndTaxes::Begin() {
    TuneSupplyMarkets(2.0f);
    if (GoalList* goals = GetGoalList()) goals->AddGroup(kIntro, kTown, kTradeProfit);
}

// The tax goal serves as the switch, so no separate flag has to be kept. It also turns on when a
// player raises taxes before the hint, since OnEvent then adds that goal while closing it. Without
// a goal list the answer is false.
bool SLevelDeathAndTaxes::ConsequencesActive() const {
    const GoalList* goals = GetGoalList();
    return goals && goals->HasGoal(kTaxes);
}

// The five goals named here have no listener in SetupObjectives to supply wording. A new goal
// closed by events needs a case here too.
std::string SLevelDeathAndTaxes::ObjectiveText(int objective) const {
    switch (objective) {
        case kTown: return "Found a Town.";
        case kAccounts: return "View Accounts";
        case kTaxes: return "Increase Taxes to 40%.";
        case kLoan: return "Take Out a Loan.";
        case kWages: return "Decrease Civilian Wages.";
        default: return Scenario::ObjectiveText(objective);
    }
}

// Each lesson's hint waits for a new goal; a repeat of the event before its group has opened must
// not offer the lesson twice, so the test is the shared "goal or group" one.
void SLevelDeathAndTaxes::OnEvent(int event, int argument) {
    // The base class sees the event before the lessons do, and it does so even when there is no
    // goal list.
    Scenario::OnEvent(event, argument);
    GoalList* goals = GetGoalList();
    if (!goals) return;
    switch (event) {
        case EVENT_BUILDING_FINISHED:
            // Requiring an open goal means that a second town hall does not restart the accounts
            // lesson.
            if (argument == BT_TownHall && goals->IsGoalOpen(kTown)) {
                goals->SetGoalState(kTown, true);
                goals->AddGroup(kAccountsHint, kAccounts);
            }
            break;
        case EVENT_ACCOUNTS_OPENED:
            if (goals->IsGoalOpen(kAccounts)) {
                goals->SetGoalState(kAccounts, true);
                goals->AddGroup(kTaxHint, kTaxes);
            }
            break;
        case EVENT_TAX_RATE_CHANGED:
            // The gate is the loan goal, not the tax goal, so a player who sets 40 or more early
            // skips straight to the loan lesson. Once that lesson has been offered, further tax
            // changes do nothing here.
            if (argument >= kTaxTarget && !HasGoalOrGroup(kLoan)) {
                goals->SetGoalState(kTaxes, true); // added first when the hint never came
                goals->AddGroup(kLoanHint, kLoan);
            }
            break;
        case EVENT_LOAN_CHANGED:
            // The argument is not read: the event itself completes the loan lesson, even if its
            // hint has not yet appeared. Later loan changes stop at this test because the chapel
            // has been offered by then.
            if (!HasGoalOrGroup(kChapel)) {
                goals->SetGoalState(kLoan, true);
                goals->AddGroup(PlanHint(kChapelHint), kChapel);
            }
            break;
        case EVENT_WAGE_RATE_CHANGED:
            // A cut made before the wages goal opens does not count; the player has to change the
            // rate again once the lesson is there.
            if (argument < kFullWage && goals->IsGoalOpen(kWages))
                goals->SetGoalState(kWages, true);
            break;
        case EVENT_RESOURCE_DISCOVERED:
            // Furs may be found at any point in the course, so this branch does not depend on the
            // lesson goals. Unlocking the lodge in the same branch makes the building available as
            // its goal is offered.
            if (argument == GoodFurs && !HasGoalOrGroup(kLodge)) {
                goals->AddGroup(PlanHint(kFursHint), kLodge);
                if (TechTree* tree = GetTechTree()) tree->UnlockBuildingType(BT_ResOffice);
            }
            break;
        default: break;
    }
}

void SLevelDeathAndTaxes::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (!goals) return;
    // The bonus appears when wealth passes the threshold no later than the deadline year. Once
    // added it stays out of this test, whatever wealth does afterwards.
    if (!goals->HasGoal(kBonus) && game->GetYear() <= bonusDeadline &&
        GetHumanWealth() > kBonusThreshold)
        goals->AddGoal(kBonus);
    // Wages close the lesson strand and wealth closes the trade strand, so neither a rich player
    // who skipped the lessons nor a diligent but poor one wins yet.
    if (goals->IsGoalClosed(kWealth) && goals->IsGoalClosed(kWages)) WinMission(kSuccess);
}
