#pragma once
// What each population class buys with its daily budget: Food, Goods and Luxuries from the
// town's market, and Recreation, Spiritual and Medical services from the town's own buildings.
// The budget is spent in 50 portions, each on the need whose satisfaction would rise the most.

#include <vector>

class Town;
class Population;
class MarketTown;

inline constexpr int NeedCount = 6;
inline constexpr int NeedSpendingSteps = 50;

// Names of need indices 0..8 ("Food" ... "Morale"); "" outside.
const char* NeedName(int needIndex);

class Need {
public:
    Need(int needIndex, float curveBase, float curveFloor) : m_index(needIndex), m_base(curveBase), m_floor(curveFloor) {}
    virtual ~Need() = default;
    Need(const Need&) = delete;
    Need& operator=(const Need&) = delete;

    virtual void SetTown(Town* town) { m_town = town; }
    virtual void Consume(Population& population, float money) = 0;
    virtual float AffordableAmount(float money) const = 0;
    virtual float ValueOf(float money) const = 0;
    virtual float UnitPrice() const = 0;

    // Marginal value of one more unit of supply at x = supply / demand.
    float Satisfaction(float x) const;
    // Trapezoid estimate of the curve's integral from supply to supply + amount.
    float Gain(float amount, float supply, float demand) const;

    int Index() const { return m_index; }

protected:
    MarketTown* TownMarket() const;
    Town* m_town = nullptr;
    int m_index;
    float m_base;
    float m_floor;
};

class NeedMarket : public Need {
public:
    NeedMarket(int needIndex, int good, float curveBase, float curveFloor) : Need(needIndex, curveBase, curveFloor), m_good(good) {}
    void Consume(Population& population, float money) override;
    float AffordableAmount(float money) const override;
    float ValueOf(float money) const override;
    float UnitPrice() const override;
    virtual int GoodIndex() const { return m_good; }

protected:
    int m_good;
};

// A market need met by whichever of its candidate goods is cheapest against its base price.
class NeedMarket2 : public NeedMarket {
public:
    NeedMarket2(int needIndex, std::vector<int> candidates, float curveBase, float curveFloor)
        : NeedMarket(needIndex, -1, curveBase, curveFloor), m_candidates(std::move(candidates)) {}
    int GoodIndex() const override;

private:
    std::vector<int> m_candidates;
};

// A service need: the town's buildings offer twice the day's amount of one IncomeType, cheap while
// untouched and dearer as it is used up.
class NeedHazard : public Need {
public:
    NeedHazard(int needIndex, int incomeType, float curveBase, float curveFloor) : Need(needIndex, curveBase, curveFloor), m_incomeType(incomeType) {}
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
