#pragma once
// A faction of the game: the human (0), the rebels (1) or a computer faction (2-6). Faction 7,
// the bandits, has no player object. The Game owns the players in index order and calls their
// daily and monthly operations from its passes. Every payment the human makes or receives goes
// through AddMoney, which posts it to the human's ledger and, when a town is named, to the
// town's ledger too.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "economy/period_ledger.h"
#include "world/game_stats.h"

class Town;
class Unit;
class SArc;

// Relation of a faction toward another.
enum RelationLevel : uint8_t {
    RELATION_UNKNOWN = 0,
    RELATION_WAR = 1,
    RELATION_HOSTILE = 2,
    RELATION_NEUTRAL = 3,
    RELATION_TRUCE = 4,
    RELATION_ALLIANCE = 5,
};

class Player {
public:
    explicit Player(int index = -1);
    virtual ~Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Sends the faction's ready patrols against the first location it has marked.
    virtual void UpdateDaily();
    virtual void UpdateMonthly() {}
    virtual float GetCash() const = 0;
    // Amounts whose size is below 1e-9 change nothing; a sector >= 0 (a LedgerSectorId) also posts
    // to the ledgers, LedgerNoSector moves only the cash.
    virtual void AddMoney(Town* town, float amount, int sector, const std::string& label) = 0;
    virtual void Serialize(SArc& archive);
    virtual void SerializeReferences(SArc& archive);
    virtual int GetSaveType() const = 0;
    virtual void OnAttacked(int /*attacker*/) {}

    // Sets the name and its index in the faction-name table.
    void SetName(const std::string& text);
    void DispatchPatrols();

    // --- fields. "saved": in the player's record of the saved game (world/game_save.h); the
    // players hold nothing that is rebuilt after a load or lives for a frame only.
    int index = -1;              // saved: its place in the Game's player list
    int nameIndex = -1;          // saved
    float population = 0.0f;     // saved: Slaves + Citizens + Nobles of its towns, recounted daily
    bool defeated = true;        // saved
    Unit* pendingUnit = nullptr; // saved as a reference; not owned
    std::string name;            // saved
    std::array<float, 4> colour{0.0f, 0.0f, 0.0f, 1.0f}; // saved: RGBA 0-1
    std::array<uint8_t, 8> relations{};                  // saved: RelationLevel toward factions 0-7
};

// 0.07 a year, or the bonus of upgrade node 21 once it is bought.
float GetLoanInterestRate();

class PlayerHuman : public Player {
public:
    PlayerHuman(); // index 0, "Burgundy", not defeated
    ~PlayerHuman() override;

    void UpdateDaily() override;   // patrols, then the survey of marked sectors
    void UpdateMonthly() override; // interest, missed payments, month roll-over, statistics
    float GetCash() const override { return static_cast<float>(cash); }
    void AddMoney(Town* town, float amount, int sector, const std::string& label) override;
    void Serialize(SArc& archive) override;
    int GetSaveType() const override { return 8; }
    // Year roll-over of the ledger and one statistics record for the history.
    void UpdateYearly();

    // Borrows (amount >= 0) or repays (amount < 0). A repayment is limited to the balance and
    // refused when the cash at hand (a negative cash counts as 0) does not cover it.
    void ChangeLoan(int amount);
    int GetMonthlyInterest() const;
    void AdvanceSurvey();

    // The loans part of the town hall panel: debts, interest, and the offers to borrow the next
    // loan or repay the last one (command 69 links). ownerCash is the cash of the town's owner.
    std::string LoanPanelText(float ownerCash) const;
    // The next loan offered (0 when the faction's wealth is too low) and the repayment offered
    // (0 when nothing is owed).
    int LoanOffer() const;
    int RepayOffer() const;

    int scoutWorkers = 0;   // saved: daily totals over the human's towns
    int soldierWorkers = 0; // saved
    int guardsLent = 0;     // saved
    // Loans in force and what is owed; a loaded game keeps them within these bounds.
    static constexpr int kMaxLoans = 100;
    static constexpr int kMaxLoanBalance = 1000000000;
    int loanBalance = 0;              // saved
    int loanCount = 0;                // saved
    int missedPayments = 0;           // saved: 0-12
    std::vector<PlayerStats> history; // saved: one record per elapsed year
    PeriodLedger ledger;              // saved (what its 4-byte floats drop: the game's record)
    // The money at hand; may go below zero. Kept in double so that it balances against the
    // ledger to the cent; saved as a 4-byte float, the part the float drops in the game's own
    // record (version 103).
    double cash = 0.0;
};

// A computer faction (the rebels and factions 2-6). It has no orders of its own: each day its
// wealth grows; each month it may found a town, go to war or make peace with each faction, mark
// an enemy town for its patrols to attack or raid, and plan construction in each of its towns
// (world/computer_player.cpp). The mission steers it through the scenario hooks.
class PlayerAI : public Player {
public:
    explicit PlayerAI(int index = -1) : Player(index) {}

    // Patrols, then the founding wait and the wealth's daily growth (10 x the income factor a
    // day, up to 60000).
    void UpdateDaily() override;
    // Expansion, target marks, war and peace, and the planner in each of its towns.
    void UpdateMonthly() override;
    // A computer faction always reports the same cash; its real budget is its wealth.
    float GetCash() const override { return 10000.0f; }
    // Sums the income and the expenses; nothing is posted to any ledger.
    void AddMoney(Town* town, float amount, int sector, const std::string& label) override;
    void Serialize(SArc& archive) override;
    int GetSaveType() const override { return 9; }
    // War on the attacker, announced when it is the human, unless the mission handles it.
    void OnAttacked(int attacker) override;

    // A free resource cell for a new town nearest to the faction's towns, from a random start;
    // -1 when none.
    int ChooseExpansionSite() const;
    // The enemy's town (above level 0) nearest to this faction's first town, its defence added
    // to the distance; null when either has none.
    Town* FindTargetTown(int enemy) const;
    // Construction in one town by the building order.
    void PlanTown(Town* town);
    // Places a building of the request (a build key) when the type's rank, the budget against
    // the town's spending and the tech gate allow it.
    void TryBuild(Town* town, int buildKey, float budget);
    // Pays a town's cost from the wealth while it covers the cost (recoveries of defence and
    // troops); false when it does not.
    bool PayFromWealth(Town* town, float cost, const std::string& label);

    float incomeTotal = 0.0f;        // saved
    float expenseTotal = 0.0f;       // saved
    int daysSinceFounding = 0;       // saved
    int wealth = 0;                  // saved
    std::array<float, 8> reserved{}; // saved; no behaviour
};

// The human player, or null while none exists.
PlayerHuman* GetHumanPlayer();
// A faction's name and colour as the current mission gives them (the players' own without one).
std::string ScenarioFactionName(int faction);
std::array<float, 4> ScenarioFactionColour(int faction);
// The human's all-time "Patrol Loot" total, truncated.
int HumanPatrolLoot();
// SAVE_PLAYER_HUMAN a new PlayerHuman, SAVE_PLAYER_AI a new PlayerAI, anything else null (the id
// comes from a file).
Player* PlayerFactory(int saveType);
