#pragma once
// A bandit camp: a hideout on a map cell whose parties belong to faction 7, the bandits. Every
// month the camp grows one level; every 25 months it sends out a party -- a Bandit group while
// fewer than two of its parties are out, now and then a Raider band when exactly two are. The
// human may pay it a monthly tribute: while this month's tribute is paid, its parties leave the
// human's units and towns alone and the map draws them grey.

#include "world/loc.h"

class Camp : public CLoc {
public:
    Camp(); // level rand() % 64 from the game generator, no tribute

    int MarkerKind() const override { return 4; }
    void UpdateMonthly() override;
    int Defence() const override { return level / 2 + 10; }
    void AddDefence(int /*amount*/) override {}
    int TypeId() const override { return SAVE_CAMP; }
    // The location record, level (4 bytes), paying tribute and tribute paid (a byte each).
    void Serialize(SArc& archive) override;

    // The camp's battle strength: level + 5, or 5 while the level is negative.
    int GetStrength() const { return level < 0 ? 5 : level + 5; }
    // Pays this month's tribute when the human chose to and has more cash than the amount.
    void PayTribute();
    // Population of the human / 4 + 10, rounded down to a multiple of 5.
    int TributeAmount() const;
    // The units whose home point lies on the camp's cell.
    int CountHomeUnits() const;

    int level = 0;              // saved: months since the camp last sent out a party
    bool payingTribute = false; // saved
    bool tributePaid = false;   // saved
};
