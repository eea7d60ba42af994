// Players: the human's postings, loans, monthly interest and missed payments, the yearly record,
// the survey of sectors, patrol dispatch and the save records.

#include "../economy/money_fixture.h"

#include "core/sarc.h"
#include "missions/goal_list.h"
#include "missions/tech_tree.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

using namespace moneytest;

namespace {

// Puts the human player into a chosen money state by writing fields such as cash and loanBalance
// directly, runs one posting, loan, rollover or daily step, and compares balances, ledgers,
// messages and events with figures worked out by hand. Loans feed the monthly interest, unpaid
// interest feeds the count of missed payments, and that count leads through warnings to a lost
// mission. The later tests save and reload players, share scouts among marked sectors and send out
// patrols. Several tests carry state from one step to the next, so the order of their calls and
// table rows matters.
class Players : public MoneyGame {
protected:
    double LedgerNet() const {
        return const_cast<Players*>(this)->Human().ledger.Get(LedgerAllTime).Net(LedgerTotal);
    }
};

TEST_F(Players, AddMoneyPostsToTheTownAndThePlayer) {
    PlayerHuman& h = Human();
    h.AddMoney(town, 120, LedgerPrimary, "Industry Sell Millet");
    // Without a town the posting reaches the player's ledger alone, which is why the town's
    // expenses are still 0 below.
    h.AddMoney(nullptr, -30, LedgerTotal, "Building");
    h.AddMoney(town, -5, LedgerNoSector, "unposted"); // moves only the cash
    h.AddMoney(town, 1e-10f, LedgerPrimary, "dust");  // below 1e-9: nothing at all
    // 120 - 30 - 5: the unposted amount counts here although no ledger shows it.
    EXPECT_NEAR(h.cash, 85, 1e-9);
    const Ledger& mine = h.ledger.Get(LedgerMonth);
    EXPECT_DOUBLE_EQ(mine.Income(0).LabelAmount("Industry Sell Millet"), 120);
    EXPECT_DOUBLE_EQ(mine.Expense(LedgerTotal).LabelAmount("Building"), -30);
    EXPECT_DOUBLE_EQ(mine.SumLabel("dust"), 0);
    const Ledger& theirs = town->Economy->ledger.Get(LedgerMonth);
    EXPECT_DOUBLE_EQ(theirs.Income(0).Total, 120);
    EXPECT_DOUBLE_EQ(theirs.Expense(LedgerTotal).Total, 0);
    EXPECT_EQ(game.GetPlayerChecked(-1), nullptr);
    EXPECT_EQ(game.GetPlayerChecked(7), nullptr);
}

TEST_F(Players, LoansAndRepayments) {
    struct Step {
        const char* what;
        double cashBefore;
        int amount;
        int balance, count;
        double cash;
        bool event;
        int sent;
    };
    // The rows form one sequence: balance and count carry over from row to row, while cash is set
    // afresh. In the fourth row 40000 is offered against a debt of 15000, so 15000 leaves the cash
    // of 30000 and the event reports -15000.
    const Step steps[] = {
        {"borrow", 100, 20000, 20000, 1, 20100, true, 20000},
        {"a loan of 0 counts but moves nothing", 20100, 0, 20000, 2, 20100, true, 0},
        {"repay part", 20100, -5000, 15000, 1, 15100, true, -5000},
        {"repay more than owed: only the balance", 30000, -40000, 0, 0, 15000, true, -15000},
        {"nothing owed: refused", 30000, -10, 0, 0, 30000, false, 0},
    };
    PlayerHuman& h = Human();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        h.cash = s.cashBefore;
        // Emptied before the call, so that an event found afterwards belongs to this step and a
        // refused one shows as an empty list.
        scenario.events.clear();
        h.ChangeLoan(s.amount);
        EXPECT_EQ(h.loanBalance, s.balance);
        EXPECT_EQ(h.loanCount, s.count);
        EXPECT_NEAR(h.cash, s.cash, 1e-6);
        EXPECT_EQ(!scenario.events.empty(), s.event);
        if (s.event) {
            EXPECT_EQ(scenario.events.back(), std::make_pair(int(EVENT_LOAN_CHANGED), s.sent));
        }
    }
    EXPECT_GE(h.loanBalance, 0);
    // The sum comes to 0 because the ledger gets the 15000 really repaid, not the 40000 asked for.
    EXPECT_DOUBLE_EQ(h.ledger.Get(LedgerMonth).SumLabel("Loans"), 20000 - 5000 - 15000);

    // With a negative cash (or too little) no repayment is possible, however small.
    h.ChangeLoan(1000);
    // The new loan has raised the count from 0 to 1, and a refused repayment must leave both
    // balance and count alone. 0.5 is positive but still short of the 1 to be repaid.
    for (double cash : {-1.0, 0.5}) {
        h.cash = cash;
        h.ChangeLoan(-1);
        EXPECT_EQ(h.loanBalance, 1000);
        EXPECT_EQ(h.loanCount, 1);
    }
    // Cash equal to the repayment is enough.
    h.cash = 1;
    h.ChangeLoan(-1);
    EXPECT_EQ(h.loanBalance, 999);
}

TEST_F(Players, MonthlyInterestAndMissedPayments) {
    PlayerHuman& h = Human();
    h.loanBalance = 12000;
    // 12000 at 7% a year is 840, or 70 a month.
    EXPECT_EQ(h.GetMonthlyInterest(), 70);
    h.cash = 70; // exactly enough: paid
    h.UpdateMonthly();
    EXPECT_NEAR(h.cash, 0, 1e-9);
    EXPECT_EQ(h.missedPayments, 0);
    // Interest is posted before the ledger rolls over, so it lands in the month just closed and
    // the new month starts empty.
    EXPECT_DOUBLE_EQ(h.ledger.Get(LedgerLastMonth).Expense(3).LabelAmount("Interest"), -70);
    EXPECT_TRUE(h.ledger.Get(LedgerMonth).IsEmpty());

    // Missing three, then paying one, leaves two; missing one and paying leaves one.
    struct Run {
        int start;
        std::vector<bool> pays;
        int end;
    };
    // A miss adds one and a paid month takes one off, but payments do not bring the count below 1,
    // or below 6 once it has got there. So 5 falls to 1 in four payments, 7 falls to 6, and 6
    // stays.
    const Run runs[] = {
        {0, {false, false, false, true}, 2}, {0, {false, true}, 1}, {6, {true}, 6}, {7, {true}, 6},
        {5, {true, true, true, true}, 1},
    };
    for (const Run& r : runs) {
        h.missedPayments = r.start;
        for (bool pays : r.pays) {
            // The debt of 12000 still costs 70 a month: 1000 covers it and 10 does not. Cash is
            // set again for each month because a payment uses it up.
            h.cash = pays ? 1000 : 10;
            h.UpdateMonthly();
        }
        EXPECT_EQ(h.missedPayments, r.end) << r.start;
    }
    EXPECT_EQ(game.missionState, MISSION_RUNNING);
}

TEST_F(Players, DefaultWarningsAndTheEndOfTheGovernor) {
    PlayerHuman& h = Human();
    // Interest on this is 700 a month, so with a cash of 5 each update below is one more miss.
    h.loanBalance = 120000;
    h.cash = 5;
    h.UpdateMonthly();
    EXPECT_EQ(h.missedPayments, 1);
    EXPECT_EQ(CountMessages("Can't Afford Interest Payments 1/12"), 1);
    EXPECT_NE(game.diplomacy.text.find("LOAN DEFAULT\n\nYou have failed"), std::string::npos);
    EXPECT_EQ(game.diplomacy.faction, 0);
    // Cleared so that the silence of misses 2 to 5 can be told from the text of the first warning;
    // the next one comes at the sixth.
    game.diplomacy.text.clear();
    for (int i = 2; i <= 5; ++i) h.UpdateMonthly();
    EXPECT_TRUE(game.diplomacy.text.empty());
    h.UpdateMonthly();
    EXPECT_EQ(h.missedPayments, 6);
    EXPECT_NE(game.diplomacy.text.find("FINAL WARNING"), std::string::npos);
    for (int i = 7; i <= 11; ++i) h.UpdateMonthly();
    EXPECT_EQ(game.missionState, MISSION_RUNNING);
    h.UpdateMonthly();
    EXPECT_EQ(h.missedPayments, 12);
    EXPECT_EQ(game.missionState, MISSION_LOST);
    EXPECT_DOUBLE_EQ(h.cash, 0); // a positive cash is taken
    ASSERT_FALSE(GetGoalList()->groups.empty());
    // rfind from position 0 matches at the very start or not at all, so this tests how the message
    // begins.
    EXPECT_EQ(GetGoalList()->groups.back()->message.rfind("MISSION FAILED!", 0), 0u);
    EXPECT_EQ(GetGoalList()->selectedGroup, int(GetGoalList()->groups.size()) - 1);
}

TEST_F(Players, TwelfthMissLeavesANegativeCashAndNoDebtMeansNoMiss) {
    PlayerHuman& h = Human();
    h.loanBalance = 1200;
    // One short of the limit: the 7 due on 1200 cannot be paid from -300, which makes the twelfth
    // miss.
    h.missedPayments = 11;
    h.cash = -300;
    h.UpdateMonthly();
    EXPECT_EQ(h.missedPayments, 12);
    EXPECT_DOUBLE_EQ(h.cash, -300);

    // In the red without any debt: nothing falls due, nothing is missed.
    game.missionState = MISSION_RUNNING;
    // Cash is still -300, so the absence of debt alone keeps this month from counting as a miss.
    h.loanBalance = 0;
    h.missedPayments = 0;
    h.UpdateMonthly();
    EXPECT_EQ(h.missedPayments, 0);
}

// A tech tree in which node 21 alone has been bought, at level 1 with a bonus of 0.05; other nodes
// report -1 and no bonus.
class InterestTree : public TechTree {
public:
    int Level(int node) const override { return node == 21 ? 1 : -1; }
    float LevelBonus(int node) const override { return node == 21 ? 0.05f : 0.0f; }
};

TEST_F(Players, UpgradeReplacesTheInterestRate) {
    InterestTree tree;
    // The replacement lives on this test's stack, so the former tree has to be put back before the
    // function ends or the global pointer would dangle.
    TechTree* old = GetTechTree();
    SetTechTree(&tree);
    Human().loanBalance = 24000;
    EXPECT_FLOAT_EQ(GetLoanInterestRate(), 0.05f);
    // 24000 x 0.05 / 12 = 100. The bonus takes the place of the 7% rate, which gives 140 once the
    // old tree is back; adding the two would give 240.
    EXPECT_EQ(Human().GetMonthlyInterest(), 100);
    SetTechTree(old);
    EXPECT_EQ(Human().GetMonthlyInterest(), 140);
}

TEST_F(Players, LoanPanelOffersTheNextLoanAndTheLastRepayment) {
    PlayerHuman& h = Human();
    h.cash = 1000; // wealth 1000: below the first loan of 5000
    std::string text = h.LoanPanelText(1000);
    EXPECT_NE(text.find("No loans available at this time."), std::string::npos);
    EXPECT_EQ(text.find("Repay"), std::string::npos);
    h.cash = 30000;
    h.ChangeLoan(h.LoanOffer()); // 5000
    EXPECT_EQ(h.loanBalance, 5000);
    text = h.LoanPanelText(float(h.cash));
    EXPECT_NE(text.find("<!69,20000>Withdraw Loan"), std::string::npos); // (1 + 1)^2 x 5000
    EXPECT_NE(text.find("<!69,-5000>Repay Loan"), std::string::npos);
    EXPECT_NE(text.find("Rate: 7%"), std::string::npos);
    // The panel goes by the figure passed in, here 100, and not by the player's cash, which is
    // still 35000.
    text = h.LoanPanelText(100);
    EXPECT_NE(text.find("Insufficient funds to repay loan."), std::string::npos);
    // A part repaid: the offer is what is still owed.
    h.ChangeLoan(-3000);
    // A part repayment also lowers the count, so it is put back to 1. For that count the panel
    // offered 5000 above, but 5000 - 3000 leaves 2000 owed.
    h.loanCount = 1;
    EXPECT_EQ(h.RepayOffer(), 2000);
}

TEST_F(Players, YearlyRecordAndSaveRoundTrip) {
    PlayerHuman& h = Human();
    h.AddMoney(town, 500, LedgerTertiary, "Trade Rope");
    // Closes the year: its income goes into history and its postings move to last year's ledger,
    // where the loaded copy is checked for them below.
    h.UpdateYearly();
    ASSERT_EQ(h.history.size(), 1u);
    EXPECT_EQ(h.history[0].income, 500);
    EXPECT_TRUE(h.ledger.Get(LedgerYear).IsEmpty());
    h.loanBalance = 800;
    h.loanCount = 2;
    h.missedPayments = 3;
    h.scoutWorkers = 12;
    h.cash = 1234.5;

    const auto bytes = econtest::SaveBytes([&](SArc& a) { h.Serialize(a); });
    const PlayerHuman* running = GetHumanPlayer();
    std::unique_ptr<Player> p(PlayerFactory(8));
    EXPECT_EQ(GetHumanPlayer(), running); // a player loaded apart never replaces the game's own
    auto* loaded = dynamic_cast<PlayerHuman*>(p.get());
    ASSERT_NE(loaded, nullptr);
    auto in = SArc::ForMemoryLoad(bytes);
    loaded->Serialize(*in);
    ASSERT_FALSE(in->Failed()) << in->ErrorText();
    EXPECT_EQ(loaded->history.size(), 1u);
    EXPECT_EQ(loaded->history[0].income, 500);
    EXPECT_EQ(loaded->loanBalance, 800);
    EXPECT_EQ(loaded->missedPayments, 3);
    EXPECT_DOUBLE_EQ(loaded->cash, 1234.5);
    EXPECT_DOUBLE_EQ(loaded->ledger.Get(LedgerLastYear).Income(2).LabelAmount("Trade Rope"), 500);
    // Saving the copy again must give the same bytes, which also covers saved fields that have no
    // check of their own above.
    EXPECT_EQ(econtest::SaveBytes([&](SArc& a) { loaded->Serialize(a); }), bytes);
    // Destroying the copy must not clear the global pointer to the running game's human.
    p.reset();
    EXPECT_EQ(GetHumanPlayer(), running);

    PlayerAI ai(4);
    // Income and expense add up separately, the expense as a positive 12, and GetCash stays at
    // 10000 whatever is posted here.
    ai.AddMoney(nullptr, 30, LedgerTertiary, "x");
    ai.AddMoney(nullptr, -12, LedgerTertiary, "x");
    ai.wealth = 777;
    ai.reserved[5] = 2.5f;
    EXPECT_FLOAT_EQ(ai.GetCash(), 10000);
    const auto aiBytes = econtest::SaveBytes([&](SArc& a) { ai.Serialize(a); });
    std::unique_ptr<Player> q(PlayerFactory(9));
    auto in2 = SArc::ForMemoryLoad(aiBytes);
    q->Serialize(*in2);
    ASSERT_FALSE(in2->Failed());
    auto* ai2 = static_cast<PlayerAI*>(q.get());
    EXPECT_EQ(ai2->index, 4);
    EXPECT_FLOAT_EQ(ai2->incomeTotal, 30);
    EXPECT_FLOAT_EQ(ai2->expenseTotal, 12);
    EXPECT_EQ(ai2->wealth, 777);
    EXPECT_FLOAT_EQ(ai2->reserved[5], 2.5f);
    EXPECT_EQ(PlayerFactory(7), nullptr);
}

TEST_F(Players, SurveyOfMarkedSectors) {
    CWorldMap* map = GetWorldMap();
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* s = new Sector;
        s->index = i;
        map->sectors.push_back(s);
    }
    PlayerHuman& h = Human();
    // Enough scouts to finish one sector in a single step; two open sectors get half each.
    h.scoutWorkers = 3600;
    h.AdvanceSurvey(); // nothing marked: no effect
    for (const Sector* s : map->sectors) EXPECT_FLOAT_EQ(s->surveyProgress, 0);

    map->sectors[0]->surveyMarks = 1;
    h.AdvanceSurvey();
    EXPECT_EQ(map->sectors[0]->surveyFlags, 3);
    map->sectors[1]->surveyMarks = 1;
    map->sectors[2]->surveyMarks = 2;
    h.AdvanceSurvey(); // two open sectors share the scouts
    // Sector 0 is still marked but finished, so it takes no share: split three ways, this would be
    // a third.
    EXPECT_FLOAT_EQ(map->sectors[1]->surveyProgress, 0.5f);
    EXPECT_EQ(map->sectors[1]->surveyFlags, 0);             // not above 0.5 yet
    EXPECT_FLOAT_EQ(map->sectors[0]->surveyProgress, 1.0f); // done sectors stay as they are
    h.AdvanceSurvey();
    EXPECT_EQ(map->sectors[1]->surveyFlags, 3);
    EXPECT_EQ(map->sectors[2]->surveyFlags, 3);
}

TEST_F(Players, PatrolsGoForTheFirstMarkedLocation) {
    CWorldMap* map = GetWorldMap();
    map->SetSize(8, 8);
    // Listed before the marked town but without a mark, so a patrol that simply took the first
    // location would end up at cell 3.
    Town* quiet = AddTown(2, "Quiet");
    quiet->cell = 3;
    Town* marked = AddTown(2, "Marked");
    marked->cell = 17;
    marked->targetMarks[0] = TARGET_RAID;
    map->locations = {quiet, marked};
    // The game's unit list owns the new unit; the returned pointer is for the checks and holds as
    // long as the unit stays in that list.
    auto patrol = [&](int owner, float strength) {
        auto* u = new Unit;
        u->Init(owner, UNIT_PATROL, WorldPos{});
        u->size = 10;
        u->strength = strength;
        u->state = UNIT_GUARDING;
        game.units.push_back(std::unique_ptr<Unit>(u));
        return u;
    };
    Unit* ready = patrol(0, 10);
    // Strength 9 for a size of 10: a patrol below full strength stays on guard.
    Unit* weak = patrol(0, 9);
    // Fit to go but owned by player 2, so the human's daily update must not move it.
    Unit* foreign = patrol(2, 10);
    Human().UpdateDaily();
    EXPECT_EQ(ready->state, UNIT_ATTACKING_LOCATION);
    EXPECT_FLOAT_EQ(ready->targetPoint.x, map->CellCentre(17).x);
    EXPECT_FLOAT_EQ(ready->targetPoint.y, map->CellCentre(17).y);
    EXPECT_EQ(weak->state, UNIT_GUARDING);
    EXPECT_EQ(foreign->state, UNIT_GUARDING);
    map->locations.clear();
}

} // namespace
