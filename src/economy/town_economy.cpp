/*
 * Keeps a town's rates, service amounts and upkeep, and turns them into money posted to the owning
 * player. The daily pay works out wages, slave upkeep and taxes from head counts and rates,
 * charges them to ledger sectors and leaves each class its budget. The monthly step collects inn
 * rent, pays building upkeep and then rolls the ledger. Service amounts gather per day and are
 * added to a month total that the monthly step clears. The month of the last wage warning is
 * shared by all towns.
 */
#include "economy/town_economy.h"

#include <algorithm>
#include <cmath>

#include "core/sarc.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// One mark for every town, so a second town short of cash in the same month posts no warning. The
// start value -1 matches no month counted from day 0 onward.
int g_wageMessageMonth = -1;

// Months are 30 days by integer division: day 95 falls in month 3. Without a game the month is 0.
int CurrentGameMonth() {
    const Game* game = GetGame();
    return game ? game->lastDay / 30 : 0;
}

// Guards every index into services: writes with a bad type are dropped and reads give 0.
bool ValidType(int t) { return t >= 0 && t < IncomeTypeCount; }

} // namespace

void ResetWageMessageMonth() { g_wageMessageMonth = -1; }
int WageMessageMonth() { return g_wageMessageMonth; }
void SetWageMessageMonth(int month) { g_wageMessageMonth = month; }

// Every category maps to some sector through the default, so PayDaily can use the result as an
// index and no worker goes uncharged.
LedgerSectorId WageSectorOfCategory(int category) {
    switch (category) {
        case 2: return LedgerPrimary;   // RESOURCES
        case 3: return LedgerSecondary; // INDUSTRY
        case 4:
        case 5:
        case 6:
        case 7: return LedgerTertiary;    // TRADE, VISITORS, RECREATION, SPIRITUAL
        case 10: return LedgerTertiary;   // CRIME: the dens sell to the town like its trades
        default: return LedgerGovernment; // HOUSING, ADMINISTRATION, SECURITY, HEALTH, none
    }
}

// Positive amounts are income and negative ones are costs. Without a town or an owner the amount
// is dropped silently.
void TownEconomy::PostToOwner(float amount, LedgerSectorId sector, const std::string& label) {
    if (!m_town) return;
    if (Player* owner = m_town->GetOwner()) owner->AddMoney(m_town, amount, sector, label);
}

// --- service amounts

void TownEconomy::AddDaily(int t, float amount) {
    if (ValidType(t)) services[static_cast<size_t>(t)].Today += amount;
}

void TownEconomy::ClearDaily() {
    for (ServiceAmount& s : services) s.Today = 0.0f;
}

// Adds today's amounts without clearing them, so run it once a day and before ClearDaily; a second
// run would count the day twice.
void TownEconomy::AccumulateDaily() {
    for (ServiceAmount& s : services) s.Month += s.Today;
}

void TownEconomy::ClearMonth() {
    for (ServiceAmount& s : services) s.Month = 0.0f;
}

float TownEconomy::Service(int t) const {
    return ValidType(t) ? services[static_cast<size_t>(t)].Today : 0.0f;
}
float TownEconomy::MonthService(int t) const {
    return ValidType(t) ? services[static_cast<size_t>(t)].Month : 0.0f;
}

void TownEconomy::SetService(int t, float amount) {
    if (ValidType(t)) services[static_cast<size_t>(t)].Today = amount;
}

// --- rates

void TownEconomy::AdjustTaxRate(int delta) {
    taxRate = std::clamp(taxRate + delta, 0, 50);
    RaiseScenarioEvent(EVENT_TAX_RATE_CHANGED, taxRate);
}

void TownEconomy::AdjustSlaveUpkeepRate(int delta) {
    slaveUpkeepRate = std::clamp(slaveUpkeepRate + delta, 0, 200);
}

void TownEconomy::AdjustWageRate(int delta) {
    wageRate = std::clamp(wageRate + delta, 0, 200);
    RaiseScenarioEvent(EVENT_WAGE_RATE_CHANGED, wageRate);
}

// --- daily pay

void TownEconomy::PayDaily() {
    if (!m_town) return;
    const float sl = m_town->ClassCount(PopSlaves), ci = m_town->ClassCount(PopCitizens);
    const float no = m_town->ClassCount(PopNobles), vi = m_town->ClassCount(PopVisitors);
    // Slaves are paid a share of this same citizen wage, so a wage change moves both. At 100 %
    // wages and 45 % upkeep, 240 citizens cost 20 a day and 100 slaves 3.75.
    const float w = WageFactor() * BaseWagePerHead;
    float c = ci * w;
    const float v = vi * VisitorSpendPerHead;
    const float n = no * NobleIncomePerHead;
    float s = sl * SlaveUpkeepFactor() * w;

    std::array<float, LedgerSectorCount> jobs{};
    float totalJobs = 0.0f;
    for (const Building* b : m_town->Buildings) {
        if (b->Workers < 1) continue;
        jobs[static_cast<size_t>(WageSectorOfCategory(b->TypeRow().Category))] +=
            static_cast<float>(b->Workers);
        totalJobs += static_cast<float>(b->Workers);
    }

    const Player* owner = m_town->GetOwner();
    if (c + s > 0.0f && owner && owner->GetCash() < c + s) {
        // Wages and slave upkeep shrink by the same factor: 10 in cash against a bill of 20 gives
        // 0.5. Negative cash gives 0 rather than a negative wage.
        const float f = std::max(0.0f, owner->GetCash() / (c + s));
        c *= f;
        s *= f;
        const int month = CurrentGameMonth();
        if (g_wageMessageMonth != month) {
            g_wageMessageMonth = month;
            AddLocationMessage(m_town, "Can't Afford Wages!");
        }
    }

    // Wages and slave upkeep are charged to the sectors of the jobs; a town where nobody works
    // pays neither.
    if (totalJobs > 0.0f) {
        for (int i = 0; i < LedgerSectorCount; ++i) {
            // Splits the bill by the sector's part of all workers: 30 of 120 workers carry a
            // quarter of it.
            const float share = jobs[static_cast<size_t>(i)] / totalJobs;
            if (share <= 0.0f) continue;
            const auto sector = static_cast<LedgerSectorId>(i);
            PostToOwner(-c * share, sector, "Wages");
            PostToOwner(-s * share, sector, "Upkeep Slaves");
        }
    }

    // Budgets and taxes use c after any cut for lack of cash, so citizens are taxed on the reduced
    // wage. Only citizens and nobles are taxed; slaves and visitors keep their full amount.
    const float keep = 1.0f - TaxFactor();
    if (Population* p = m_town->GetPopulation(PopCitizens)) p->dailyBudget = keep * c;
    if (Population* p = m_town->GetPopulation(PopNobles)) p->dailyBudget = keep * n;
    if (Population* p = m_town->GetPopulation(PopSlaves)) p->dailyBudget = s;
    if (Population* p = m_town->GetPopulation(PopVisitors)) p->dailyBudget = v;

    PostToOwner(TaxFactor() * (n + c), LedgerGovernment, "Taxes");
}

// --- monthly and yearly

void TownEconomy::UpdateMonthly() {
    if (m_town) {
        // Rent is 0.8 per visitor, posted once for the town. The loop below only credits each inn
        // with an equal part: 50 visitors and two inns give 40, 20 to each.
        const float rent = m_town->ClassCount(PopVisitors) * 400.0f / 500.0f;
        PostToOwner(rent, LedgerTertiary, "Inn Rent");
        const int inns = m_town->CountBuildingsOfType(BT_Inn);
        if (inns > 0)
            for (Building* b : m_town->Buildings)
                if (b->Type == BT_Inn) b->Income += rent / static_cast<float>(inns);
    }
    ClearMonth();

    UpkeepOwed = 0.0f;
    if (m_town)
        for (const Building* b : m_town->Buildings)
            if (b->IsComplete()) UpkeepOwed += b->TypeRow().Upkeep;

    // Cash is read after the rent was posted. Without an owner UpkeepOwed keeps the full sum.
    const Player* owner = m_town ? m_town->GetOwner() : nullptr;
    if (owner && UpkeepOwed > 1e-9f) {
        const float cash = owner->GetCash();
        if (UpkeepOwed > cash) {
            // The ratio needs the full bill, so it is taken before UpkeepOwed is cut to what can
            // be paid. With 50 in cash against 200 owed, protection is scaled by 0.25.
            ScaleTownProtection(m_town, std::max(0.0f, cash) / UpkeepOwed);
            UpkeepOwed = std::max(0.0f, cash);
        }
        if (UpkeepOwed > 1e-9f) PostToOwner(-UpkeepOwed, LedgerGovernment, "Upkeep");
    }
    // Comes last, after this month's rent and upkeep have been posted.
    ledger.RollMonth();
}

void TownEconomy::UpdateYearly() { ledger.RollYear(); }

float TownEconomy::LastMonthNet() const {
    return static_cast<float>(ledger.Get(LedgerLastMonth).Net(LedgerTotal));
}

std::string TownEconomy::UpkeepText() const {
    return "Upkeep\t\t" + std::to_string(static_cast<int>(UpkeepOwed)) + "\n\n";
}

// The order of the calls is the save layout, for saving and loading alike. Loaded rates are
// clamped to the ranges the Adjust methods keep, since the pay formulas use them unchecked.
void TownEconomy::Serialize(SArc& a) {
    a.Serialize4(&UpkeepOwed);
    a.Serialize4(&Reserved);
    a.Serialize4(&taxRate);
    a.Serialize4(&slaveUpkeepRate);
    a.Serialize4(&wageRate);
    if (a.IsLoading()) {
        taxRate = std::clamp(taxRate, 0, 50);
        slaveUpkeepRate = std::clamp(slaveUpkeepRate, 0, 200);
        wageRate = std::clamp(wageRate, 0, 200);
    }
    a.Serialize4(&SpiritualUsage);
    a.Serialize4(&RecreationUsage);
    a.WriteInt(IncomeTypeCount);
    for (ServiceAmount& s : services) {
        a.Serialize4(&s.Today);
        a.Serialize4(&s.Month);
    }
    ledger.Serialize(a);
}
