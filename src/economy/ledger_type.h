#pragma once
// Ledger sectors and periods: the names of the accounts' two indices (economy/period_ledger.h).

// A posting to sectors 0-3 also lands in TOTAL; one to TOTAL lands only there. LedgerNoSector
// moves money without a ledger posting.
enum LedgerSectorId : int {
    LedgerNoSector = -1,
    LedgerPrimary = 0,
    LedgerSecondary = 1,
    LedgerTertiary = 2,
    LedgerGovernment = 3,
    LedgerTotal = 4,
};
inline constexpr int LedgerSectorCount = 5;

enum LedgerPeriod : int {
    LedgerLastMonth = 0,
    LedgerMonth = 1,
    LedgerLastYear = 2,
    LedgerYear = 3,
    LedgerAllTime = 4,
    LedgerPeriodCount = 5,
};
