// What both tutorials share: the goal-list shorthands of their rules and the emergency funds.
#include "missions/tutorials.h"

#include "core/text_format.h"
#include "economy/ledger_type.h"
#include "missions/goal_list.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace tutorial {

// With no goal list both this and IsClosed answer false, so a false IsOpen does not mean the goal
// is closed.
bool IsOpen(int goal) {
    const GoalList* goals = GetGoalList();
    return goals && goals->IsGoalOpen(goal);
}

bool IsClosed(int goal) {
    const GoalList* goals = GetGoalList();
    return goals && goals->IsGoalClosed(goal);
}

bool Exists(int goal) {
    const GoalList* goals = GetGoalList();
    return goals && goals->HasGoal(goal);
}

void Done(int goal) {
    if (GoalList* goals = GetGoalList()) goals->SetGoalState(goal, true);
}

GoalGroup* Group(const std::string& text, int id1, int id2, int id3) {
    GoalList* goals = GetGoalList();
    return goals ? goals->AddGroup(text, id1, id2, id3) : nullptr;
}

} // namespace tutorial

// The loan balance is added back to the wealth so that debt alone does not make a player look
// poor: wealth 50,000 with 60,000 borrowed counts as 110,000 and pays nothing. Both limits are
// exclusive, so exactly 10,000 in cash is already too much.
bool PayEmergencyFunds() {
    Game* game = GetGame();
    PlayerHuman* human = game ? game->GetHuman() : nullptr;
    if (!human) return false;
    if (human->GetCash() >= EmergencyCashLimit) return false;
    if (GetHumanWealth() + float(human->loanBalance) >= EmergencyWealthLimit) return false;
    // The message goes out only once both checks have passed, together with the payment.
    AddMessage("Emergency Funds: Deposit Gold $" + MoneyText(EmergencyFunds));
    human->AddMoney(nullptr, EmergencyFunds, LedgerTotal, "Emergency Funds");
    return true;
}
