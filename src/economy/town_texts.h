#pragma once
// The marked-up texts the interface shows about a town: the pages of its information panel
// (overview, inventory, accounts, selected building), the tooltips of build buttons and placed
// buildings, the overview of one population class and the statistics of a building category.
// Each is built on demand from the town as it stands; nothing is cached.

#include <string>

// The three texts of an information-panel page. Builders append; the caller clears.
struct PanelTexts {
    std::string title;
    std::string body;
    std::string footer;

    void Clear() {
        title.clear();
        body.clear();
        footer.clear();
    }
};

class Town;
class PeriodLedger;

// The accounts page: income, expense and balance by sector for the game's report period and
// scope, with links that change them, and the postings of the report sector "In Detail". The
// town is the viewed town (null: the faction's ledger whatever the scope says).
std::string FinanceReportText(const Town* viewedTown, int period, int scope, int sector,
                              const PeriodLedger& factionLedger);
// The same for the running game: the viewed town, the game's report choices, the human's ledger.
std::string FinanceReportText();
