/*
 * Books each money posting under its sign, sector and label, and keeps the running sums for five
 * periods. A posting to PeriodLedger turns its label into a number once, then hands that number to
 * three Ledgers and on to their Accounts, which reach the map entry through a remembered pointer.
 * Closing a period copies its ledger and empties the running one. Label numbers and pointers exist
 * only in memory: a save holds totals and label texts, and later postings fill the pointers in
 * again. The label table is one static shared by all callers and takes no lock.
 */
#include "economy/period_ledger.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sarc.h"

const char* LedgerSectorName(int sector) {
    static const char* const names[LedgerSectorCount] = {"Primary", "Secondary", "Tertiary",
                                                         "Government", "TOTAL"};
    return (sector >= 0 && sector < LedgerSectorCount) ? names[sector] : "";
}

LedgerLabelId InternLedgerLabel(const std::string& label) {
    static std::unordered_map<std::string, LedgerLabelId> ids;
    // Most postings pass the same few label strings again and again (the services' labels are
    // built once), so a label is first looked for where that very string was last seen: same
    // characters at the same place, checked against the interned text, skip the hashing.
    struct Seen {
        const char* data = nullptr;
        const std::string* text = nullptr; // the map's key: its nodes stay where they are
        LedgerLabelId id = 0;
    };
    static std::array<Seen, 32> seen{};
    const auto where = reinterpret_cast<std::uintptr_t>(label.data());
    // Labels that share a slot just overwrite each other and cost one hash lookup. An address of
    // 4096 gives 512 ^ 8 = 520, and 520 % 32 is slot 8.
    Seen& slot = seen[(where >> 3 ^ where >> 9) % seen.size()];
    // The address alone proves nothing, since a buffer can be reused for other text. An unused
    // slot holds null, which never equals data(), so text is not read before it is set.
    if (slot.data == label.data() && *slot.text == label) return slot.id;
    // Numbers run from 0 in order of first use; a known label keeps the one it has.
    const auto it = ids.try_emplace(label, LedgerLabelId(ids.size())).first;
    slot = Seen{label.data(), &it->first, it->second};
    return it->second;
}

// --- Account

Account& Account::operator=(const Account& other) {
    if (this != &other) {
        Total = other.Total;
        Labels = other.Labels;
        // Assigning the map may free or reuse its nodes, so the old pointers must go.
        m_entries.clear();
    }
    return *this;
}

void Account::Add(double amount, const std::string& label) {
    Total += amount;
    if (amount != 0.0) AddToLabel(amount, label);
}

namespace {

// The first posting of a label to an account: its entry is made (or found) and remembered.
[[gnu::noinline]] double& FirstEntry(std::vector<double*>& entries,
                                     std::map<std::string, double>& labels, size_t k,
                                     const std::string& label) {
    // Numbers are shared by the process: an account whose first label is number 40 grows to 41
    // slots, 40 of them null.
    if (k >= entries.size()) entries.resize(k + 1, nullptr);
    if (!entries[k]) entries[k] = &labels[label]; // map entries stay where they are
    return *entries[k];
}

} // namespace

// A filled slot is returned without looking at the text, so id and label must belong together.
double& Account::Entry(LedgerLabelId id, const std::string& label) {
    const size_t k = static_cast<size_t>(id);
    if (k < m_entries.size() && m_entries[k]) return *m_entries[k];
    return FirstEntry(m_entries, Labels, k, label);
}

void Account::Add(double amount, LedgerLabelId id, const std::string& label) {
    Total += amount;
    if (amount != 0.0) Entry(id, label) += amount;
}

void Account::AddToLabel(double amount, const std::string& label) {
    if (amount == 0.0) return;
    Labels[label] += amount;
}

double Account::LabelAmount(const std::string& label) const {
    const auto it = Labels.find(label);
    return it == Labels.end() ? 0.0 : it->second;
}

void Account::Clear() {
    Total = 0.0;
    Labels.clear();
    // These pointers lead into the map just emptied and would dangle.
    m_entries.clear();
}

void Account::Serialize(SArc& a) {
    float total = static_cast<float>(Total);
    int32_t count = static_cast<int32_t>(Labels.size());
    if (a.IsLoading()) {
        Clear();
        a.Serialize4(&total);
        a.Serialize4(&count);
        if (!a.CheckCount(count, 1 << 20)) return;
        // The total comes from the record, so the labels below go through AddToLabel; Add would
        // count them a second time.
        Total = total;
        for (int32_t i = 0; i < count && !a.Failed(); ++i) {
            std::string label;
            float amount = 0.0f;
            a.SerializeString(&label);
            a.Serialize4(&amount);
            if (a.Failed()) return;
            AddToLabel(amount, label); // drops zero pairs, merges repeated labels
        }
        return;
    }
    a.Serialize4(&total);
    a.Serialize4(&count);
    for (auto& [label, amount] : Labels) {
        // The archive takes a pointer to a changeable string, and map keys are const.
        std::string text = label;
        float value = static_cast<float>(amount);
        a.SerializeString(&text);
        a.Serialize4(&value);
    }
}

// --- Ledger

void Ledger::Post(double amount, LedgerSectorId sector, const std::string& label) {
    if (sector < 0 || sector >= LedgerSectorCount) return;
    Post(amount, sector, InternLedgerLabel(label), label);
}

void Ledger::Post(double amount, LedgerSectorId sector, LedgerLabelId id,
                  const std::string& label) {
    if (sector < 0 || sector >= LedgerSectorCount) return;
    const size_t half = amount > 0.0 ? 0 : 5;
    // For -20 in sector 1, half is 5: accounts[6] takes it, then accounts[9] as the expense TOTAL.
    accounts[half + static_cast<size_t>(sector)].Add(amount, id, label);
    if (sector < LedgerTotal) accounts[half + LedgerTotal].Add(amount, id, label);
}

double Ledger::SumLabel(const std::string& label) const {
    double sum = 0.0;
    for (size_t i = 5; i < 10; ++i) sum += accounts[i].LabelAmount(label);
    for (size_t i = 0; i < 5; ++i) sum += accounts[i].LabelAmount(label);
    return sum;
}

void Ledger::Clear() {
    for (Account& acc : accounts) acc.Clear();
}

void Ledger::CopyFrom(const Ledger& other) {
    if (this != &other) accounts = other.accounts;
}

double Ledger::Net(int sector) const {
    // Income and Expense clamp, so without this test sector 7 would report TOTAL.
    if (sector < 0 || sector >= LedgerSectorCount) return 0.0;
    // Expenses are stored as negative sums: 500 and -200 net to 300.
    return Income(sector).Total + Expense(sector).Total;
}

bool Ledger::IsEmpty() const {
    for (const Account& acc : accounts)
        if (acc.Total != 0.0 || !acc.Labels.empty()) return false;
    return true;
}

void Ledger::Serialize(SArc& a) {
    // Income and expense alternate by sector; loading depends on this same order.
    static const size_t order[LedgerAccountCount] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    for (size_t i : order) {
        if (a.Failed()) return;
        accounts[i].Serialize(a);
    }
}

// --- PeriodLedger

void PeriodLedger::Post(double amount, LedgerSectorId sector, const std::string& label) {
    // Tested before interning, so a dropped posting adds no label to the table.
    if (sector < 0 || sector >= LedgerSectorCount) return;
    Post(amount, sector, InternLedgerLabel(label), label);
}

void PeriodLedger::Post(double amount, LedgerSectorId sector, LedgerLabelId id,
                        const std::string& label) {
    periods[LedgerMonth].Post(amount, sector, id, label);
    periods[LedgerYear].Post(amount, sector, id, label);
    periods[LedgerAllTime].Post(amount, sector, id, label);
}

void PeriodLedger::RollMonth() {
    periods[LedgerLastMonth].CopyFrom(periods[LedgerMonth]);
    periods[LedgerMonth].Clear();
}

void PeriodLedger::RollYear() {
    periods[LedgerLastYear].CopyFrom(periods[LedgerYear]);
    periods[LedgerYear].Clear();
}

float PeriodLedger::CloseMonth() {
    RollMonth();
    // Read from last month, because the roll has already emptied the running month.
    return static_cast<float>(periods[LedgerLastMonth].Net(LedgerTotal));
}

void PeriodLedger::Serialize(SArc& a) {
    static const int order[LedgerPeriodCount] = {LedgerLastYear, LedgerYear, LedgerLastMonth,
                                                 LedgerMonth, LedgerAllTime};
    for (int p : order) {
        if (a.Failed()) return;
        periods[static_cast<size_t>(p)].Serialize(a);
    }
}
