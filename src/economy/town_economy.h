#pragma once
// A town's money: its rates (tax, slave upkeep, citizen wages), the daily amounts of its services
// by IncomeType, the building upkeep of the month and its ledger. Every coin the town earns or
// spends reaches the owning player through PostToOwner.

#include <array>
#include <string>

#include "economy/building_type.h"
#include "economy/period_ledger.h"

class SArc;
class Town;

// Money per citizen per day at a wage rate of 100 %, and per noble per day.
inline constexpr float BaseWagePerHead = 2.0f / 24.0f;
inline constexpr float NobleIncomePerHead = 20.0f / 24.0f;
inline constexpr float VisitorSpendPerHead = 1.0f / 15.0f;

struct ServiceAmount {
    float Today = 0.0f;
    float Month = 0.0f;
};

// Ledger sector of the wages of a building category (0..11).
LedgerSectorId WageSectorOfCategory(int category);

class TownEconomy {
public:
    explicit TownEconomy(Town* town = nullptr) : m_town(town) {}

    // Posts money to the town's owner (Player::AddMoney with the town). A town without an owner
    // (-1) posts nothing.
    void PostToOwner(float amount, LedgerSectorId sector, const std::string& label);

    // --- service amounts by IncomeType
    void AddDaily(int incomeType, float amount);
    void ClearDaily();
    void AccumulateDaily();
    void ClearMonth();
    float Service(int incomeType) const; // today's amount
    float MonthService(int incomeType) const;
    void SetService(int incomeType, float amount);
    void AddService(int incomeType, float amount) { AddDaily(incomeType, amount); }
    void ClearServices() { ClearDaily(); }

    // --- rates
    float TaxFactor() const { return static_cast<float>(taxRate) * 0.01f; }
    float SlaveUpkeepFactor() const { return static_cast<float>(slaveUpkeepRate) * 0.01f; }
    float WageFactor() const { return static_cast<float>(wageRate) * 0.01f; }
    void AdjustTaxRate(int delta);         // 0..50, raises the tax-rate event
    void AdjustSlaveUpkeepRate(int delta); // 0..200, no event
    void AdjustWageRate(int delta);        // 0..200, raises the wage-rate event

    // --- daily, monthly, yearly
    // Wages and slave upkeep out of the owner's money, taxes back in; sets every class's budget.
    void PayDaily();
    // Pay, then each class spends its budget on the six needs; then the livestock is fed.
    void UpdateNeeds();
    // Inn rent, building upkeep and the month's roll-over.
    void UpdateMonthly();
    void UpdateYearly();

    // Last month's TOTAL income plus TOTAL expense.
    float LastMonthNet() const;
    float MonthResult() const { return LastMonthNet(); }
    std::string UpkeepText() const;

    void Serialize(SArc& archive);
    void SetTown(Town* town) { m_town = town; }
    Town* GetTown() const { return m_town; }

    // --- fields, all saved in the town's record but the town pointer, which the town sets.
    float UpkeepOwed = 0.0f;                               // saved
    float Reserved = 0.0f;                                 // saved
    float SpiritualUsage = 0.0f;                           // saved
    float RecreationUsage = 0.0f;                          // saved
    std::array<ServiceAmount, IncomeTypeCount> services{}; // saved
    // saved; what its 4-byte floats drop travels in the game's own record (version 103)
    PeriodLedger ledger;
    int taxRate = 20;         // saved: percent, 0-50
    int slaveUpkeepRate = 45; // saved: percent of the citizen wage per slave, 0-200
    int wageRate = 100;       // saved: percent of the base wage per citizen, 0-200

private:
    Town* m_town = nullptr; // not saved: set by the town that owns the economy
};

// The game month in which "Can't Afford Wages!" was last posted (one mark for the whole game).
void ResetWageMessageMonth();
// The month of the last wage warning, kept by the saved game (-1 none).
int WageMessageMonth();
void SetWageMessageMonth(int month);
