/*
 * Moves a faction through its days, months and years: ready patrols go out daily, and for the
 * human the survey advances, loan interest falls due and the ledger rolls over. The human's
 * income, costs, loans and interest pass through AddMoney, which keeps cash and ledgers in step.
 * The loan offers are worked out from loanCount and loanBalance, which ChangeLoan moves together,
 * and the monthly interest follows from the balance. Serialize uses one sequence of calls for both
 * saving and loading, so reordering them changes the record's layout. The free functions at the
 * end answer for the running game or mission.
 */
#include "world/player.h"

#include <algorithm>
#include <cmath>

#include "core/sarc.h"
#include "core/saturate.h"
#include "core/text_format.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "sound/sound_bank.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/loc.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

constexpr const char* kFirstDefaultText =
    "LOAN DEFAULT\n\nYou have failed to meet your Loan interest payments this month.\n\n"
    "Continued failure will result in severe consequences.";
constexpr const char* kFinalWarningText =
    "LOAN DEFAULT\n\n<#f00>FINAL WARNING<#>\n\nAgain you have failed to meet your obligations.\n\n"
    "Your position as Governor is under review...";
constexpr const char* kMissionFailedText =
    "MISSION FAILED!\n\nYou have lost control of your finances and your position as Governor is "
    "hereby "
    "terminated.\n\nThe bank will appoint a new Governor to salvage what is left of your "
    "squandered wealth."
    "\n\nGAME OVER";
} // namespace

// --- Player

Player::Player(int idx) : index(idx) {}

void Player::SetName(const std::string& text) {
    name = text;
    nameIndex = FactionNameIndex(text);
}

void Player::UpdateDaily() { DispatchPatrols(); }

// Only the first marked location in the map's list is served, so later marks wait until that one
// is cleared. The index check comes first because targetMarks is indexed by it, and a player made
// with the default index has -1. While the mark stands, the order is given again on each daily
// pass, whatever state a patrol is in.
void Player::DispatchPatrols() {
    CWorldMap* map = GetWorldMap();
    Game* game = GetGame();
    if (!map || !game || index < 0 || index > 7) return;
    const CLoc* target = nullptr;
    for (const CLoc* loc : map->locations) {
        if (loc && loc->targetMarks[size_t(index)] != TARGET_NONE) {
            target = loc;
            break;
        }
    }
    if (!target) return;
    const WorldPos centre = map->CellCentre(target->cell);
    for (Unit* u : game->units) {
        if (u->owner != index || u->kind != UNIT_PATROL) continue;
        // A patrol below full strength stays behind: with size 20, a strength of 19.5 is not
        // enough and 20 is.
        if (u->strength < float(u->size)) continue;
        u->SetState(UNIT_ATTACKING_LOCATION);
        u->targetPoint = centre;
    }
}

void Player::Serialize(SArc& archive) {
    archive.Serialize4(&index);
    archive.Serialize4(&nameIndex);
    archive.Serialize4(&population);
    archive.SerializeBool(&defeated);
    archive.SerializePointer(&pendingUnit);
    archive.SerializeString(&name);
    archive.Serialize16(&colour);
    int32_t count = int32_t(relations.size());
    archive.Serialize4(&count);
    // relations has a fixed size, so a record with another count cannot be read into it; the load
    // stops here, before the raw bytes are taken.
    if (archive.IsLoading() && count != int32_t(relations.size())) {
        archive.SetError("player relations: bad count");
        return;
    }
    archive.Raw(relations.data(), 1, relations.size());
}

void Player::SerializeReferences(SArc& archive) { archive.SerializePointer(&pendingUnit); }

// --- PlayerHuman

PlayerHuman::PlayerHuman() : Player(0) {
    // The base class starts a player as defeated, so the human has to clear the flag.
    defeated = false;
    name = "Burgundy";
    nameIndex = FactionNameIndex(name);
}

PlayerHuman::~PlayerHuman() = default;

// The same amount goes to the town's ledger, the human's ledger and the cash, under one interned
// label, so the three agree. A sector outside the ledger's range skips both postings but still
// moves the cash. Nothing here refuses a payment: a caller that must not overdraw has to check the
// cash first.
void PlayerHuman::AddMoney(Town* town, float amount, LedgerSectorId sector,
                           const std::string& label) {
    if (std::fabs(amount) < 1e-9f) return;
    if (sector >= 0 && sector < LedgerSectorCount) {
        const LedgerLabelId id = InternLedgerLabel(label);
        if (town) town->Economy->ledger.Post(amount, sector, id, label);
        ledger.Post(amount, sector, id, label);
    }
    cash += amount;
}

float GetLoanInterestRate() {
    const TechTree* tree = GetTechTree();
    if (tree && tree->Level(TN_Banking) >= 1) return tree->LevelBonus(TN_Banking);
    return 0.07f;
}

// A twelfth of the yearly interest, with the fraction dropped: 12000 owed at 0.07 gives 840 a year
// and 70 a month. A debt of 100 gives 0.58, so 0, and UpdateMonthly then treats the month as
// having nothing due.
int PlayerHuman::GetMonthlyInterest() const {
    return int(GetLoanInterestRate() * float(loanBalance) / 12.0f);
}

void PlayerHuman::ChangeLoan(int amount) {
    if (amount < 0) {
        // Nothing owed, nothing to repay; never more than the balance, or the bank would start
        // paying interest to the player.
        if (loanBalance <= 0) return;
        // The limit is applied before the cash test, so only what is really owed has to be
        // covered: a request of -800 against a balance of 500 becomes -500 and needs 500 in cash.
        amount = std::max(amount, -loanBalance);
        const double available = cash < 0.0 ? 0.0 : cash;
        if (available < double(-amount)) return;
        loanCount -= 1;
    } else {
        loanCount += 1;
    }
    RaiseScenarioEvent(EVENT_LOAN_CHANGED, amount);
    AddMoney(nullptr, float(amount), LedgerTotal, "Loans");
    loanBalance += amount;
}

// The size of the next loan depends on how many are in force, through the town level cost for that
// count. The sum with the balance is made in 64 bits so that it cannot overflow before it is
// compared with the limit. Wealth is tested, not cash, so a player short of cash may still borrow.
int PlayerHuman::LoanOffer() const {
    const int64_t a = TownLevelCost(std::clamp(loanCount, 0, kMaxLoans));
    if (a + int64_t(std::max(loanBalance, 0)) > kMaxLoanBalance) return 0; // the bank's limit
    return GetHumanWealth() < float(a) ? 0 : int(a);
}

// Mirrors LoanOffer one step back: the loan taken at count 2 had the cost for 2 and left the count
// at 3, so the repayment at 3 uses the cost for 2 again. The balance caps it when less is owed.
int PlayerHuman::RepayOffer() const {
    if (loanCount < 1 || loanBalance <= 0) return 0;
    return int(std::min<int64_t>(TownLevelCost(std::min(loanCount, kMaxLoans) - 1), loanBalance));
}

// The links carry the offer as their value, positive to borrow and negative to repay, the same
// sign rule as ChangeLoan. An offer of 0 gets no link, nor does a repayment that ownerCash cannot
// cover.
std::string PlayerHuman::LoanPanelText(float ownerCash) const {
    std::string text = "Debts:\t\t$" + MoneyText(loanBalance) + "\n\nInterest/Month:\t\t$" +
                       MoneyText(GetMonthlyInterest()) +
                       "\tRate: " + std::to_string(int(GetLoanInterestRate() * 100.0f)) + "%\n\n\n";
    const int a = LoanOffer();
    if (a == 0)
        text += "\t\tNo loans available at this time.\n\n";
    else
        text += "\t\t<!69," + std::to_string(a) + ">Withdraw Loan\t\t\t\t<r>$" + MoneyText(a) +
                "<!>\n\n";
    const int r = RepayOffer();
    if (r == 0)
        text += "\n\n";
    else if (ownerCash < float(r))
        text += "\t\tInsufficient funds to repay loan.\t\t\t\t<r>$" + MoneyText(r) + "\n\n";
    else
        text +=
            "\t\t<!69," + std::to_string(-r) + ">Repay Loan\t\t\t\t<r>$" + MoneyText(r) + "<!>\n\n";
    return text;
}

void PlayerHuman::UpdateDaily() {
    Player::UpdateDaily();
    AdvanceSurvey();
}

// The scouts' work is shared equally among the sectors still open, which are counted first so that
// each gets the same step. With 36 workers and 2 open sectors a day adds 36 / 7200 = 0.005, so a
// sector takes about 200 days. Flag 1 is set past the half and flag 2 at the end; with both set
// the sector is no longer open and the others advance faster.
void PlayerHuman::AdvanceSurvey() {
    CWorldMap* map = GetWorldMap();
    if (!map) return;
    auto open = [](const Sector* s) {
        return s && s->surveyMarks > 0 && (s->surveyFlags & 3) != 3;
    };
    int n = 0;
    for (const Sector* s : map->sectors)
        if (open(s)) ++n;
    if (n == 0) return;
    const float x = float(scoutWorkers) / (float(n) * 3600.0f);
    for (Sector* s : map->sectors) {
        if (!open(s)) continue;
        s->surveyProgress += x;
        if (s->surveyProgress > 0.5f) s->surveyFlags |= 1;
        if (s->surveyProgress >= 1.0f) s->surveyFlags |= 2;
    }
}

void PlayerHuman::UpdateMonthly() {
    const int interest = GetMonthlyInterest();
    // Without a debt nothing falls due, whatever the cash: a player in the red but owing nothing
    // has missed no payment.
    if (interest <= 0 || double(interest) <= cash) {
        AddMoney(nullptr, float(-interest), LedgerGovernment, "Interest");
        // A month without a miss takes one off the count, except at 1 and 6. The count therefore
        // never falls back below a warning already given, and neither dialog, shown on reaching 1
        // or 6, appears twice: 8 can go down to 6 but not to 5.
        if ((missedPayments >= 2 && missedPayments <= 5) || missedPayments > 6) missedPayments -= 1;
    } else {
        missedPayments += 1;
        AddMessage("Can't Afford Interest Payments " + std::to_string(missedPayments) + "/12");
        Game* game = GetGame();
        if (missedPayments == 1 && game) game->diplomacy.ShowMessageDialog(0, kFirstDefaultText);
        if (missedPayments == 6 && game) game->diplomacy.ShowMessageDialog(0, kFinalWarningText);
        if (missedPayments == 12) {
            if (cash > 0.0) cash = 0.0;
            if (GoalList* goals = GetGoalList()) {
                goals->AddGroup(kMissionFailedText, -1, -1, -1, -1);
                goals->OpenLastGroup();
            }
            EndMission(MISSION_LOST);
            if (CSoundBank* bank = GetSoundBank()) bank->PlayMusic(8, true);
        }
    }
    // The interest must be posted before the roll-over, so that it counts in the month that is
    // ending.
    ledger.RollMonth();
    PlayerStats stats;
    stats.Collect();
}

void PlayerHuman::UpdateYearly() {
    ledger.RollYear();
    PlayerStats stats;
    stats.Collect();
    history.push_back(stats);
}

void PlayerHuman::Serialize(SArc& archive) {
    Player::Serialize(archive);
    float money = float(cash);
    archive.Serialize4(&money);
    if (archive.IsLoading()) cash = money;
    archive.Serialize4(&population);
    archive.Serialize4(&scoutWorkers);
    archive.Serialize4(&soldierWorkers);
    archive.Serialize4(&guardsLent);
    int32_t count = int32_t(history.size());
    // The count may come from a file, so it is bounded before it sizes the history.
    archive.SerializeCount(&count, 100000);
    if (archive.IsLoading()) {
        history.assign(size_t(count), PlayerStats{});
        if (archive.Failed()) history.clear();
    }
    for (PlayerStats& s : history) {
        // After a failure the remaining records are not attempted.
        if (archive.Failed()) break;
        archive.SerializeSelf(&s);
        archive.Serialize4(&s.population);
        archive.Serialize4(&s.income);
        archive.Serialize4(&s.wealth);
        archive.Serialize4(&s.popularity);
    }
    archive.Serialize4(&loanBalance);
    archive.Serialize4(&loanCount);
    archive.Serialize4(&missedPayments);
    if (archive.IsLoading()) {
        missedPayments = std::clamp(missedPayments, 0, 12);
        // The loan offers square the count: keep both where their sums cannot overflow.
        loanCount = std::clamp(loanCount, 0, kMaxLoans);
        loanBalance = std::clamp(loanBalance, 0, kMaxLoanBalance);
    }
    ledger.Serialize(archive);
}

// --- PlayerAI

void PlayerAI::AddMoney(Town* /*town*/, float amount, LedgerSectorId /*sector*/,
                        const std::string& /*label*/) {
    if (std::fabs(amount) < 1e-9f) return;
    // Both totals grow as positive numbers: a payment of -250 adds 250 to expenseTotal. GetCash is
    // not affected.
    if (amount > 0.0f)
        incomeTotal += amount;
    else
        expenseTotal += -amount;
}

void PlayerAI::Serialize(SArc& archive) {
    Player::Serialize(archive);
    archive.Serialize4(&incomeTotal);
    archive.Serialize4(&expenseTotal);
    archive.Serialize4(&daysSinceFounding);
    archive.Serialize4(&wealth);
    int32_t count = int32_t(reserved.size());
    archive.Serialize4(&count);
    if (archive.IsLoading() && count != int32_t(reserved.size())) {
        archive.SetError("computer player: bad reserved count");
        return;
    }
    for (float& v : reserved) archive.Serialize4(&v);
}

// The running game's human: a player made apart from it (a load in progress) never takes its place.
PlayerHuman* GetHumanPlayer() {
    const Game* game = GetGame();
    return game ? game->GetHuman() : nullptr;
}

// The mission's name comes first, even when the player object has another; the fixed names serve
// only factions without a player.
std::string ScenarioFactionName(int faction) {
    if (const Scenario* scenario = GetCurrentScenario()) return scenario->FactionName(faction);
    if (const Player* p = GetPlayer(faction)) return p->name;
    return faction == BANDIT_OWNER ? "Bandits" : "Neutral";
}

std::array<float, 4> ScenarioFactionColour(int faction) {
    if (const Scenario* scenario = GetCurrentScenario()) return scenario->FactionColour(faction);
    if (const Player* p = GetPlayer(faction)) return p->colour;
    return {0.5f, 0.5f, 0.5f, 1.0f};
}

int HumanPatrolLoot() {
    const PlayerHuman* human = GetHumanPlayer();
    return human ? SaturatedInt32(human->ledger.Get(LedgerAllTime).SumLabel("Patrol Loot")) : 0;
}

Player* PlayerFactory(int saveType) {
    if (saveType == SAVE_PLAYER_HUMAN) return new PlayerHuman;
    // The index stays -1 until Serialize reads the saved one. The caller owns the new player.
    if (saveType == SAVE_PLAYER_AI) return new PlayerAI(-1);
    return nullptr;
}
