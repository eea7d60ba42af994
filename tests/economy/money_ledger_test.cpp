// Period ledgers: postings by sign, sector and label, the TOTAL accounts, roll-overs and saves.

#include <gtest/gtest.h>

#include <string>

#include "core/sarc.h"
#include "economy/period_ledger.h"

namespace {

struct PostCase {
    const char* what;
    double amount;
    LedgerSectorId sector;
    int account; // the sector account that must change (-1 none)
    bool total;  // whether the TOTAL account of the same half changes too
    bool label;  // whether a label entry appears
};

TEST(MoneyLedger, PostingLandsInItsSectorAndTotalByItsSign) {
    const PostCase cases[] = {
        {"income to a sector", 120.0, LedgerPrimary, 0, true, true},
        {"expense to a sector", -50.0, LedgerGovernment, 8, true, true},
        {"income straight to TOTAL", 10.0, LedgerTotal, 4, false, true},
        {"expense straight to TOTAL", -7.5, LedgerTotal, 9, false, true},
        {"zero is an expense without a label", 0.0, LedgerTertiary, 7, true, false},
        {"a sector beyond TOTAL is dropped", 99.0, static_cast<LedgerSectorId>(5), -1, false,
         false},
        {"a negative sector is dropped", 99.0, LedgerNoSector, -1, false, false},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.what);
        Ledger l;
        l.Post(c.amount, c.sector, "Upkeep");
        for (int i = 0; i < LedgerAccountCount; ++i) {
            const Account& acc = l.accounts[static_cast<size_t>(i)];
            const int totalAccount = c.account < 5 ? 4 : 9;
            const bool touched =
                c.account >= 0 && (i == c.account || (c.total && i == totalAccount));
            EXPECT_DOUBLE_EQ(acc.Total, touched ? c.amount : 0.0) << "account " << i;
            EXPECT_EQ(acc.Labels.size(), touched && c.label ? 1u : 0u) << "account " << i;
        }
    }
}

TEST(MoneyLedger, SumLabelCountsSectorPostingsTwice) {
    Ledger l;
    l.Post(-50, LedgerGovernment, "Upkeep");
    EXPECT_DOUBLE_EQ(l.Expense(3).LabelAmount("Upkeep"), -50);
    EXPECT_DOUBLE_EQ(l.Expense(LedgerTotal).LabelAmount("Upkeep"), -50);
    EXPECT_DOUBLE_EQ(l.SumLabel("Upkeep"), -100);
    l.Post(30, LedgerTotal, "Upkeep"); // TOTAL only: counted once
    EXPECT_DOUBLE_EQ(l.SumLabel("Upkeep"), -70);
    EXPECT_DOUBLE_EQ(l.SumLabel("Absent"), 0);
    // Labels of one account merge; opposite signs go to different halves.
    l.Post(-25, LedgerGovernment, "Upkeep");
    EXPECT_DOUBLE_EQ(l.Expense(3).LabelAmount("Upkeep"), -75);
    EXPECT_DOUBLE_EQ(l.Expense(3).Total, -75);
}

// A posting finds a label's entry by the label's number: a copy (a roll-over, a copied account)
// and a cleared month must each find entries of their own, never the ones they were made from.
TEST(MoneyLedger, EveryCopyAndClearedMonthKeepsItsOwnLabelEntries) {
    PeriodLedger p;
    p.Post(-40, LedgerSecondary, "Wages");
    p.RollMonth();
    p.Post(-10, LedgerSecondary, "Wages");
    p.Post(-5, LedgerSecondary, "Wages");
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastMonth).Expense(1).LabelAmount("Wages"), -40);
    EXPECT_DOUBLE_EQ(p.Get(LedgerMonth).Expense(1).LabelAmount("Wages"), -15);
    EXPECT_DOUBLE_EQ(p.Get(LedgerAllTime).Expense(1).LabelAmount("Wages"), -55);
    p.RollMonth();
    p.Post(-1, LedgerSecondary, "Wages");
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastMonth).Expense(LedgerTotal).LabelAmount("Wages"), -15);
    EXPECT_DOUBLE_EQ(p.Get(LedgerMonth).Expense(LedgerTotal).LabelAmount("Wages"), -1);

    const LedgerLabelId wages = InternLedgerLabel("Wages");
    EXPECT_EQ(InternLedgerLabel(std::string("Wa") + "ges"), wages); // by text, not by object
    // One string rewritten in place between postings (its characters stay where they were) is
    // a new label each time, and the same text again is the same label.
    std::string reused = "Feed Camels";
    const char* const where = reused.data();
    const LedgerLabelId camels = InternLedgerLabel(reused);
    reused.replace(5, 6, "Slaves");
    ASSERT_EQ(reused.data(), where);
    const LedgerLabelId slaves = InternLedgerLabel(reused);
    EXPECT_NE(slaves, camels);
    reused.replace(5, 6, "Camels");
    EXPECT_EQ(InternLedgerLabel(reused), camels);
    EXPECT_EQ(InternLedgerLabel("Feed Slaves"), slaves);
    Account original;
    original.Add(5.0, wages, "Wages");
    Account copy = original;
    copy.Add(1.0, wages, "Wages");
    original = copy;
    original.Add(2.0, wages, "Wages");
    EXPECT_DOUBLE_EQ(copy.LabelAmount("Wages"), 6.0);
    EXPECT_DOUBLE_EQ(original.LabelAmount("Wages"), 8.0);
}

TEST(MoneyLedger, RollOversReplaceTheLastPeriodWhole) {
    PeriodLedger p;
    p.Post(100, LedgerPrimary, "Industry Sell Millet");
    p.Post(-40, LedgerSecondary, "Wages");
    p.RollMonth();
    EXPECT_TRUE(p.Get(LedgerMonth).IsEmpty());
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastMonth).Income(0).Total, 100);
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastMonth).Net(LedgerTotal), 60);
    EXPECT_DOUBLE_EQ(p.Get(LedgerYear).Net(LedgerTotal), 60);    // untouched
    EXPECT_DOUBLE_EQ(p.Get(LedgerAllTime).Net(LedgerTotal), 60); // untouched

    p.Post(5, LedgerTertiary, "Trade Rope");
    p.RollMonth(); // the second roll replaces, not adds
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastMonth).Net(LedgerTotal), 5);
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastMonth).Income(0).Total, 0);
    EXPECT_TRUE(p.Get(LedgerLastMonth).Income(0).Labels.empty());

    p.RollYear();
    EXPECT_TRUE(p.Get(LedgerYear).IsEmpty());
    EXPECT_DOUBLE_EQ(p.Get(LedgerLastYear).Net(LedgerTotal), 65);
    EXPECT_DOUBLE_EQ(p.Get(LedgerAllTime).Net(LedgerTotal), 65);
    EXPECT_FLOAT_EQ(p.CloseMonth(), 0.0f);
}

TEST(MoneyLedger, SaveRoundTripAndLoadMergesLabels) {
    PeriodLedger p;
    p.Post(250.5, LedgerPrimary, "Industry Sell Millet");
    p.Post(-70, LedgerGovernment, "Upkeep");
    p.Post(12, LedgerTotal, "Loans");
    p.RollMonth();
    p.Post(-3, LedgerTertiary, "Feed Ponies");
    p.RollYear();
    p.Post(8, LedgerSecondary, "Industry Sell Rope");

    auto save = SArc::ForMemorySave();
    p.Serialize(*save);
    ASSERT_FALSE(save->Failed());
    const std::string bytes = save->Bytes();

    PeriodLedger q;
    q.Post(999, LedgerPrimary, "stale"); // a load replaces whatever was there
    auto load = SArc::ForMemoryLoad(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    q.Serialize(*load);
    ASSERT_FALSE(load->Failed()) << load->ErrorText();
    auto again = SArc::ForMemorySave();
    q.Serialize(*again);
    EXPECT_EQ(again->Bytes(), bytes);
    EXPECT_DOUBLE_EQ(q.Get(LedgerMonth).Income(1).LabelAmount("Industry Sell Rope"), 8);
    EXPECT_DOUBLE_EQ(q.Get(LedgerLastMonth).Income(0).LabelAmount("Industry Sell Millet"), 250.5);
    EXPECT_DOUBLE_EQ(q.Get(LedgerAllTime).Expense(LedgerTotal).Total, -73);

    // A hand-made account record: total 5, three labels of which one is zero and two repeat.
    auto rec = SArc::ForMemorySave();
    float total = 5.0f;
    int32_t count = 3;
    rec->Serialize4(&total);
    rec->Serialize4(&count);
    for (auto [label, amount] :
         {std::pair<std::string, float>{"Tax", 2}, {"Zero", 0}, {"Tax", 3}}) {
        rec->SerializeString(&label);
        rec->Serialize4(&amount);
    }
    Account acc;
    auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(rec->Bytes().begin(), rec->Bytes().end()));
    acc.Serialize(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_DOUBLE_EQ(acc.Total, 5);
    ASSERT_EQ(acc.Labels.size(), 1u);
    EXPECT_DOUBLE_EQ(acc.LabelAmount("Tax"), 5);
}

TEST(MoneyLedger, TruncatedRecordFailsWithoutCrashing) {
    PeriodLedger p;
    p.Post(1, LedgerPrimary, "A");
    auto save = SArc::ForMemorySave();
    p.Serialize(*save);
    std::vector<uint8_t> bytes(save->Bytes().begin(), save->Bytes().end());
    bytes.resize(bytes.size() / 2);
    PeriodLedger q;
    auto load = SArc::ForMemoryLoad(bytes);
    q.Serialize(*load);
    EXPECT_TRUE(load->Failed());
}

} // namespace
