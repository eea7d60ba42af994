#pragma once
// The commands the human player gives the world, each in the shape of world/player_command.h.
// Town commands act only on a town the human player owns: a foreign current town (after a
// world-map click on a rival's town, or after a capture) is quietly refused.

#include <optional>

#include "world/player_command.h"

class Building;
class Town;
class Unit;

// The current town when the human player owns it, else null.
Town* PlayersCurrentTown(const Game& game);
// The human player's cash (0 without players).
float HumanCash(const Game& game);

// --- buildings

// Builds an item (ItemRef code) in the current town at a site the town chooses; refused with
// "Building Failed!" when the cash or the resource site is lacking.
class QuickBuildCommand : public PlayerCommand {
public:
    explicit QuickBuildCommand(int item) : m_item(item) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_item;
};

// Places an item on a chosen site of the viewed town (a click of the location view): "-$" and
// the price float over the site; short of cash, the red need text floats there instead.
class PlaceBuildingCommand : public PlayerCommand {
public:
    PlaceBuildingCommand(int item, int siteX, int siteY) : m_item(item), m_x(siteX), m_y(siteY) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
    void AnnounceRefusal(const Refusal& refusal, Announcements& out) const override;

private:
    void EffectPoint(const Game& game, float* x, float* y, float* z) const;
    int m_item, m_x, m_y;
};

// The orders of the current town's selected building: the outcome, a refusal included, floats
// over the building.
class SelectedBuildingCommand : public PlayerCommand {
public:
    void AnnounceRefusal(const Refusal& refusal, Announcements& out) const override;
};

class UpgradeBuildingCommand : public SelectedBuildingCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

class RepairBuildingCommand : public SelectedBuildingCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// Demolishes building index of the current town (kSelected: its selected building), with the
// salvage. Any other index outside the town's list (-1: nothing under the pointer) is refused.
class DemolishBuildingCommand : public PlayerCommand {
public:
    static constexpr int kSelected = -2;
    explicit DemolishBuildingCommand(int index = kSelected) : m_index(index) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int Index(const Game& game) const;
    int m_index;
};

// --- the town's economy

enum class TownRate { Tax, SlaveUpkeep, Wage };

class TownRateCommand : public PlayerCommand {
public:
    TownRateCommand(TownRate rate, int delta) : m_rate(rate), m_delta(delta) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    TownRate m_rate;
    int m_delta;
};

// Market reserve days +-1 or +-30, kept within 0-360.
class ReserveDaysCommand : public PlayerCommand {
public:
    explicit ReserveDaysCommand(int delta) : m_delta(delta) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_delta;
};

// Borrows the loan on offer (amount > 0) or repays the last one (amount < 0); only the amounts
// the town hall offers are taken.
class LoanCommand : public PlayerCommand {
public:
    explicit LoanCommand(int amount) : m_amount(amount) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_amount;
};

// Stages entertainment kind in the current town.
class TownEventCommand : public PlayerCommand {
public:
    explicit TownEventCommand(int kind) : m_kind(kind) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_kind;
};

// Asks the human's town (null: the one on the hover cell) for level 2 (Town) or 3 (City): the
// town becomes the selected and current one and quick-builds its town hall or palace.
class TownLevelCommand : public PlayerCommand {
public:
    explicit TownLevelCommand(int level, Town* town = nullptr) : m_level(level), m_town(town) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    Town* Target(const Game& game) const;
    int m_level;
    Town* m_town;
};

// --- units

// Lends n guards (negative: returns them) of the town the unit stands on. Army: the human's
// pending army unit, made at the current town when there is none.
class AssignGuardsCommand : public PlayerCommand {
public:
    AssignGuardsCommand(int n, bool army) : m_n(n), m_army(army) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_n;
    bool m_army;
};

// Ten camels more or fewer for the selected unit (or the world bar's caravan).
class BuyCamelsCommand : public PlayerCommand {
public:
    BuyCamelsCommand(int n, bool listCaravan) : m_n(n), m_list(listCaravan) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
    Unit* Target(const Game& game) const;

private:
    int m_n;
    bool m_list;
};

// --- the world map

// Founds a camp on the selected cell for 10,000.
class SetUpCampCommand : public PlayerCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// The human's target mark on the town (camp = false) or bandit camp on the selected cell:
// 0 attack, 1 none, 2 raid.
class AttackTargetCommand : public PlayerCommand {
public:
    AttackTargetCommand(int value, bool camp) : m_value(value), m_camp(camp) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_value;
    bool m_camp;
};

// Pays (value 0) or stops paying (other values) the tribute of the camp on the selected cell.
class CampTributeCommand : public PlayerCommand {
public:
    explicit CampTributeCommand(int value) : m_value(value) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_value;
};

// One more survey mark on the sector of the selected cell.
class MarkSectorCommand : public PlayerCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// Adds the clicked cell to the selected caravan's route (route mode); a known market ends the
// route and sends the caravan along it. Refused with a message when the caravan cannot carry its
// water that far; quietly when there is no caravan or the cell is off the land.
class AddWaypointCommand : public PlayerCommand {
public:
    explicit AddWaypointCommand(int cell) : m_cell(cell) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_cell;
};

// Sends the selected unit toward a point of the map (target mode).
class UnitTargetCommand : public PlayerCommand {
public:
    explicit UnitTargetCommand(WorldPos point) : m_point(point) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    WorldPos m_point;
};

// Forgets the first battle of the human's list once it is over and its report has been read.
class DismissBattleReportCommand : public PlayerCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// --- the diplomacy dialog's orders (world/diplomacy.h)
//
// Each is a diplomatic act on the dialog's faction or on the town the dialog was opened for. The
// dialog answers a refusal itself, in place of its options; a quiet refusal means the town it
// showed has gone or changed hands. Outcomes the faction decides (a rejected demand, a crushed
// revolt) are not refusals: the act was made and the wait starts again.

class DiplomacyOrderCommand : public PlayerCommand {
public:
    void AnnounceRefusal(const Refusal& /*refusal*/, Announcements& /*out*/) const override {}
};

// Asks the dialog's faction for a better stance (a truce, a ceasefire, an alliance), weighed by
// the human's assets against the faction's and a draw of the diplomacy pool; the answer is one of
// the two texts after the faction's name.
class RequestStanceCommand : public DiplomacyOrderCommand {
public:
    RequestStanceCommand(int level, const char* accepted, const char* rejected)
        : m_level(level), m_accepted(accepted), m_rejected(rejected) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_level;
    const char* m_accepted;
    const char* m_rejected;
};

// Orders the troops to treat the dialog's faction as hostile.
class BecomeHostileCommand : public DiplomacyOrderCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// Demands a tribute of amount (> 0) from the dialog's faction.
class DemandTributeCommand : public DiplomacyOrderCommand {
public:
    explicit DemandTributeCommand(int amount) : m_amount(amount) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_amount;
};

// Buys the dialog's town at its price.
class PurchaseTownCommand : public DiplomacyOrderCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// Pays the dialog's town's dissidents to rise: the town falls to the human or stays with its
// owner, and suffers the losses either way.
class InciteRevoltCommand : public DiplomacyOrderCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// Razes the human's own town the dialog estimated, for its salvage.
class DestroyTownCommand : public DiplomacyOrderCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};

// --- the upgrade tree (the campaign profile's; missions/tech_tree.h)

// Buys the next level of a node (-1: the selected one), which becomes the selected node. Quietly
// refused when the node cannot be bought: locked, at its top level, short of points, or barred
// until the goods upgrade is bought.
class BuyUpgradeCommand : public PlayerCommand {
public:
    explicit BuyUpgradeCommand(int node) : m_node(node) {}
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;

private:
    int m_node;
};

// Hands back every point earned so far; refused when no reset is left.
class RefundUpgradesCommand : public PlayerCommand {
public:
    std::optional<Refusal> Check(const Game& game) const override;
    void Execute(Game& game, Announcements& out) override;
};
