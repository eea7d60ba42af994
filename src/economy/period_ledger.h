#pragma once
// The accounts of one owner of money (a town's economy, the human player): every posting by sign,
// sector and label, kept for last month, this month, last year, this year and all time.
// Sectors: 0 "Primary", 1 "Secondary", 2 "Tertiary", 3 "Government", 4 "TOTAL". A posting to
// sectors 0-3 also lands in TOTAL; one to sector 4 lands only there.
//
// Sums are kept in double precision so that a year of small postings still balances to the cent
// against the cash they moved; the save file holds them as 4-byte floats.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "economy/ledger_type.h"

class SArc;

inline constexpr int LedgerAccountCount = 10; // 0-4 income, 5-9 expense

const char* LedgerSectorName(int sector); // "" outside 0..4

// A label's text stands for a small number for the life of the process, the same for every
// ledger: a posting looks its text up once and finds each account's entry by that number, instead
// of comparing texts down six trees. The numbers are never saved and never decide an order.
using LedgerLabelId = int;
LedgerLabelId InternLedgerLabel(const std::string& label);

struct Account {
    Account() = default;
    // The entries found by number point into this account's own labels: a copy finds its own.
    Account(const Account& other) : Total(other.Total), Labels(other.Labels) {}
    Account& operator=(const Account& other);

    double Total = 0.0;
    // By the label's byte order. Changed only through the members below, which keep the entries
    // found by number valid.
    std::map<std::string, double> Labels;

    void Add(double amount, const std::string& label);
    // The same with the label's number (InternLedgerLabel of the same text).
    void Add(double amount, LedgerLabelId id, const std::string& label);
    void AddToLabel(double amount, const std::string& label);
    double LabelAmount(const std::string& label) const;
    void Clear();
    void Serialize(SArc& archive);

private:
    double& Entry(LedgerLabelId id, const std::string& label);
    std::vector<double*> m_entries; // derived: by label number, its entry in Labels (or null)
};

class Ledger {
public:
    // Income half when amount > 0, else the expense half (so 0 touches the expense totals only).
    // A sector outside 0..4 is dropped.
    void Post(double amount, LedgerSectorId sector, const std::string& label);
    void Post(double amount, LedgerSectorId sector, LedgerLabelId id, const std::string& label);
    // The label's amount over all ten accounts: a label posted with sectors 0-3 counts twice.
    double SumLabel(const std::string& label) const;
    void Clear();
    void CopyFrom(const Ledger& other);

    Account& Income(int sector) { return accounts[static_cast<size_t>(Clamp(sector))]; }
    Account& Expense(int sector) { return accounts[static_cast<size_t>(Clamp(sector) + 5)]; }
    const Account& Income(int sector) const { return accounts[static_cast<size_t>(Clamp(sector))]; }
    const Account& Expense(int sector) const {
        return accounts[static_cast<size_t>(Clamp(sector) + 5)];
    }
    // Income plus expense of a sector (0 outside 0..4).
    double Net(int sector) const;
    bool IsEmpty() const;
    void Serialize(SArc& archive);

    std::array<Account, LedgerAccountCount> accounts{};

private:
    static int Clamp(int sector) { return sector < 0 ? 0 : (sector > 4 ? 4 : sector); }
};

class PeriodLedger {
public:
    // Posts to the month, year and all-time ledgers, in that order.
    void Post(double amount, LedgerSectorId sector, const std::string& label);
    void Post(double amount, LedgerSectorId sector, LedgerLabelId id, const std::string& label);
    // Last month becomes a copy of the month; the month starts empty.
    void RollMonth();
    // Last year becomes a copy of the year; the year starts empty.
    void RollYear();

    Ledger& Get(int period) { return periods[static_cast<size_t>(ClampPeriod(period))]; }
    const Ledger& Get(int period) const {
        return periods[static_cast<size_t>(ClampPeriod(period))];
    }

    // Net (income + expense) of a sector in the running month, running year and all time.
    float MonthTotal(int sector) const { return static_cast<float>(Get(LedgerMonth).Net(sector)); }
    float YearTotal(int sector) const { return static_cast<float>(Get(LedgerYear).Net(sector)); }
    float AllTimeTotal(int sector) const {
        return static_cast<float>(Get(LedgerAllTime).Net(sector));
    }
    // Rolls the month and returns the net TOTAL of the month just closed.
    float CloseMonth();
    void CloseYear() { RollYear(); }

    // Ledgers in the order last year, year, last month, month, all time.
    void Serialize(SArc& archive);

    std::array<Ledger, LedgerPeriodCount> periods{};

private:
    static int ClampPeriod(int p) { return p < 0 ? 0 : (p > 4 ? 4 : p); }
};
