// The accounts page: one period of a ledger by sector, with the links that choose the period,
// the scope and the sector listed in detail.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/period_ledger.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_texts.h"
#include "world/game.h"
#include "world/player.h"

namespace {

constexpr int kCmdFinanceReport = 68;
constexpr int kCmdFinanceDetail = 70;
constexpr int kScopeTown = 3;
constexpr int kScopeFaction = 4;

// "</68,v>" label "<!>", the label highlighted when it is the choice in force.
std::string ChoiceLink(int value, const char* label, bool chosen) {
    std::string t = "</" + std::to_string(kCmdFinanceReport) + "," + std::to_string(value) + ">";
    t += chosen ? std::string("<#ED7>") + label + "<#>" : std::string(label);
    return t + "<!>";
}

// Cuts towards zero, so 12.9 gives 12 and -12.9 gives -12, where rounding down would give -13.
int64_t Truncated(double amount) { return static_cast<int64_t>(std::trunc(amount)); }

} // namespace

std::string FinanceReportText(const Town* town, int period, int scope, int sector,
                              const PeriodLedger& factionLedger) {
    std::string t = "\n  ";
    // True only when there is a town, so the ledger choice below never dereferences a null one;
    // without a town the faction ledger is shown whatever the scope says.
    const bool townScope = town && scope == kScopeTown;
    if (town) {
        t += ChoiceLink(kScopeTown, "Town", townScope) + "  /  " +
             ChoiceLink(kScopeFaction, "Global", !townScope);
    }
    t += "\t\t" + ChoiceLink(0, "Month", period == 0) + "  /  " +
         ChoiceLink(1, "Year", period == 1) + "  /  " + ChoiceLink(2, "All Time", period == 2) +
         "\n\n";

    const PeriodLedger& periods = townScope ? town->Economy->ledger : factionLedger;
    // The report shows completed periods only.
    const int ledgerOf[3] = {LedgerLastMonth, LedgerLastYear, LedgerAllTime};
    const Ledger& ledger = periods.Get(ledgerOf[std::clamp(period, 0, 2)]);

    t += "<#ED7>Sector<#>\t\t<r><#ED7>Income<#>\t<r><#ED7>Expense<#>\t\t<r><#ED7>Balance<#>\n\n";
    for (int s = 0; s < 5; ++s) {
        if (s == 4) t += "\n";
        const double I = ledger.Income(s).Total;
        const double E = ledger.Expense(s).Total;
        // A sector with neither income nor expense leaves only blank lines, without its name or
        // its detail link.
        if (I == 0.0 && E == 0.0) {
            t += "\n\n";
            continue;
        }
        // The balance is a sum because expenses carry a negative sign. It truncates the exact sum,
        // so it can differ by one from the printed columns: 100.6 and -40.9 print as 100 and -40,
        // but the balance is 59.
        t += std::string(LedgerSectorName(s)) + "\t\t<r>" + GroupedNumberText(Truncated(I)) +
             "\t<r>" + GroupedNumberText(Truncated(E)) + "\t=\t<r>" +
             GroupedNumberText(Truncated(I + E));
        // The link value holds the sector above the low byte: sector 2 gives 2 * 256 + 3 = 515.
        t += "\t<!" + std::to_string(kCmdFinanceDetail) + "," + std::to_string(s * 256 + 3) + ">" +
             AtTag(s == sector ? 26 : 25) + "<!>\n\n";
    }
    t += "In Detail:\n";

    std::vector<std::pair<std::string, int64_t>> entries;
    const int detail = std::clamp(sector, 0, 4);
    // Both accounts go into one list, because the columns are later split by the sign of each
    // amount and not by the account it came from.
    for (const Account* account : {&ledger.Income(detail), &ledger.Expense(detail)})
        for (const auto& [label, amount] : account->Labels)
            entries.emplace_back(label, Truncated(amount));
    // Largest amounts come first regardless of sign. The stable sort keeps equal amounts in the
    // order they were gathered, income before expense.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::llabs(a.second) > std::llabs(b.second);
    });
    std::string income, expense;
    for (const auto& [label, v] : entries) {
        // Amounts that truncated to 0 are dropped, so whatever is not positive below is a real
        // expense.
        if (std::llabs(v) < 1) continue;
        (v > 0 ? income : expense) += label + "\t\t\t<r>" + GroupedNumberText(v) + "\n";
    }
    t += "<#ED7>Income:<#>\t\t\t\t<#ED7>Expense:<#>\n";
    return t + TwoColumnText(income, expense);
}

// Collects the town, the choices and the human player's ledger from the running game; the text is
// empty without a game or a human player.
std::string FinanceReportText() {
    const Game* game = GetGame();
    const PlayerHuman* human = game ? game->GetHuman() : nullptr;
    if (!game || !human) return {};
    return FinanceReportText(game->GetViewedTown(), game->reportPeriod, game->reportScope,
                             game->reportSector, human->ledger);
}
