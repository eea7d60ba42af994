#pragma once
// What each population class buys with its daily budget: Food, Goods and Luxuries from the
// town's market, and Recreation, Spiritual and Medical services from the town's own buildings.
// The budget is spent in 50 portions, each on the need whose satisfaction would rise the most.

#include <array>
#include <cstdint>
#include <vector>

#include "economy/goods.h"

class Scenario;
class Town;
class Population;
class MarketTown;

inline constexpr int NeedCount = 6;
inline constexpr int NeedSpendingSteps = 50;

// Names of need indices 0..8 ("Food" ... "Morale"); "" outside.
const char* NeedName(int needIndex);

class Need {
public:
    Need(int needIndex, float curveBase, float curveFloor)
        : m_index(needIndex), m_base(curveBase), m_floor(curveFloor) {}
    virtual ~Need() = default;
    Need(const Need&) = delete;
    Need& operator=(const Need&) = delete;

    virtual void SetTown(Town* town);
    virtual void Consume(Population& population, float money) = 0;
    virtual float AffordableAmount(float money) const = 0;
    virtual float ValueOf(float money) const = 0;
    virtual float UnitPrice() const = 0;

    // The needs pass of a town holds what a need worked out from the market (a choice among
    // goods) from Hold(true) until the pass says that goods the need uses moved (MarketMoved,
    // with a bit per good) or Hold(false); outside a pass nothing is held, so every question is
    // answered afresh.
    virtual void Hold(bool /*hold*/) {}
    virtual void MarketMoved(uint32_t /*goods*/) {}

    // Marginal value of one more unit of supply at x = supply / demand.
    float Satisfaction(float x) const;
    // Trapezoid estimate of the curve's integral from supply to supply + amount.
    float Gain(float amount, float supply, float demand) const;
    // Gain for a demand that is not nothing, given Satisfaction(supply / demand).
    float GainFrom(float amount, float supply, float demand, float atSupply) const;

    int Index() const { return m_index; }

protected:
    MarketTown* TownMarket() const;
    // Price of one unit taken out of the town's market, as MarketTown::Price gives it. The classes
    // ask it hundreds of times a day while few stocks move, so it is remembered per good against the
    // stock and reserve it was worked out at (any change to either works it out again) and forgotten
    // whenever the needs move to another town.
    float UnitPriceOut(int good) const;
    Town* m_town = nullptr;
    int m_index;
    float m_base;
    float m_floor;
};

class NeedMarket : public Need {
public:
    NeedMarket(int needIndex, int good, float curveBase, float curveFloor)
        : Need(needIndex, curveBase, curveFloor), m_good(good) {}
    void Consume(Population& population, float money) override;
    float AffordableAmount(float money) const override;
    float ValueOf(float money) const override;
    float UnitPrice() const override;
    virtual int GoodIndex() const { return m_good; }
    // ValueOf for the good given (the one GoodIndex names).
    float ValueOfGood(int good, float money) const;
    // Whether the need's choice or price can depend on the good's stock.
    virtual bool UsesGood(int good) const { return good == m_good; }

protected:
    float AffordableAmountOf(int good, float money) const;
    int m_good;
};

// A market need met by whichever of its candidate goods is cheapest against its base price.
class NeedMarket2 final : public NeedMarket {
public:
    NeedMarket2(int needIndex, std::vector<int> candidates, float curveBase, float curveFloor)
        : NeedMarket(needIndex, -1, curveBase, curveFloor), m_candidates(std::move(candidates)) {}
    int GoodIndex() const override;
    bool UsesGood(int good) const override;
    void Hold(bool hold) override;
    void MarketMoved(uint32_t goods) override;

private:
    // How a candidate stands against the others: in stock and priced, at price over base price.
    struct Standing {
        bool known = false;
        bool eligible = false;
        float ratio = 0.0f;
    };
    int ChooseGood() const;
    std::vector<int> m_candidates;
    bool m_hold = false;
    mutable bool m_choiceKnown = false;
    mutable int m_choice = -1;
    // While held, each candidate's standing is kept until its good moves.
    mutable std::vector<Standing> m_standing;
};

// A service need: the town's buildings offer twice the day's amount of one IncomeType, cheap while
// untouched and dearer as it is used up.
class NeedHazard final : public Need {
public:
    NeedHazard(int needIndex, int incomeType, float curveBase, float curveFloor)
        : Need(needIndex, curveBase, curveFloor), m_incomeType(incomeType) {}
    void SetTown(Town* town) override;
    void Consume(Population& population, float money) override;
    float AffordableAmount(float money) const override;
    float ValueOf(float money) const override;
    float UnitPrice() const override;

    float Remaining = 0.0f;
    float Capacity = 0.0f;

private:
    int m_incomeType;
};

// The six process-wide needs in their fixed order (built on first use).
const std::vector<Need*>& TheNeeds();

// The need whose gain for the money is largest (strictly above 0; ties keep the earlier), or null.
Need* BestNeed(const Population& population, const std::vector<Need*>& needs, float money);
