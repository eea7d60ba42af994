// What a new game must not inherit from the one before it.

#include "../economy/money_fixture.h"

using namespace moneytest;

namespace {

class NewGame : public MoneyGame {
protected:
    // A town of the human player whose workers cost more than the cash at hand.
    void ShortOfWages(const std::string& name) {
        SetClass(town, PopCitizens, 60);
        Add(town, BT_Workshop, 1);
        Human().cash = 0.5;
        town->Name = name;
    }
};

TEST_F(NewGame, WarnsAboutWagesAgainInTheSameMonthNumber) {
    ShortOfWages("Wellspring");
    town->Economy->PayDaily();
    ASSERT_EQ(CountMessages("Can't Afford Wages!"), 1);

    // A new game starts at month 0 again, the month of the warning just given.
    game.Reset();
    game.CreatePlayers();
    town = AddTown(0, "Dry Hollow");
    ShortOfWages("Dry Hollow");
    ASSERT_EQ(game.lastDay, 0);
    town->Economy->PayDaily();
    EXPECT_EQ(CountMessages("Can't Afford Wages!"), 1);
}

} // namespace
