#pragma once
// Markets: a town's market (MarketTown, market_town.h) or a supply point's (MarketSupply). Prices
// follow stock against a reserve; a trade is priced at the mean of the prices before and after
// it. A market holds goods only: money moves through the callers' postings.

#include <array>
#include <string>

#include "economy/goods.h"

class SArc;
class Town;

class Market {
public:
    Market() = default;
    virtual ~Market() = default;
    Market(const Market&) = delete;
    Market& operator=(const Market&) = delete;

    // Price of one unit for a trade of quantity units; out is true when the goods leave the market.
    virtual float Price(int good, float quantity, bool out) const = 0;
    // Signed trade (negative takes goods out); returns unit price x quantity.
    virtual float Trade(int good, float quantity) = 0;
    virtual bool CanSupply(int good, float quantity, bool keepReserve) const = 0;
    virtual bool CanAccept(int good, float quantity) const = 0;
    virtual void PostIncome(float amount, const std::string& label) = 0;
    virtual int OwnerId() const = 0; // -1 none

    // Takes q out: returns minus the value paid for the goods.
    float Withdraw(int good, float quantity) { return Trade(good, -quantity); }
    // Puts q in: returns the value of the goods.
    float Deposit(int good, float quantity) { return Trade(good, quantity); }

    // One line per good 0..19: name, "\t$" and the price of one unit taken out.
    std::string PriceListText() const;

    // A caravan trade on this market (the destination, a town's or a supply point's) from source,
    // in steps of 0.5 % of quantity, each on the most profitable good. Returns the total profit;
    // fills the report text and the used share of the cargo when asked. Every trade tallies its
    // own goods; tally only decides whether it counts in the statistics. With a town given, each
    // good's profit is posted to the town's owner ("Trade " + the good).
    float CaravanTrade(Market& source, float quantity, std::string* report, float* fraction,
                       bool tally, Town* town);
};

inline bool IsGoodIndex(int good) { return good >= 0 && good < GoodCount; }

// Every field is saved, in the order Drawn, PriceFactor, ShortageSpan, SurplusSpan.
struct SupplyGood {
    float Drawn = 0.0f;        // saved: net quantity caravans took out, decaying monthly
    float PriceFactor = 1.0f;  // saved
    float SurplusSpan = 0.0f;  // saved
    float ShortageSpan = 0.0f; // saved

    // -Drawn over the shortage span (when short) or the surplus span (when in surplus), in -1..1.
    float PriceDeviation() const;
};

// A supply point's market: prices react only to what caravans took or brought.
class MarketSupply : public Market {
public:
    MarketSupply(); // every good: Drawn 0, factor 1, both spans TechFactor(TN_TradeAgreements) x 500

    float Price(int good, float quantity, bool out) const override;
    float Trade(int good, float quantity) override;
    bool CanSupply(int good, float quantity, bool keepReserve) const override;
    bool CanAccept(int /*good*/, float /*quantity*/) const override { return true; }
    void PostIncome(float /*amount*/, const std::string& /*label*/) override {}
    int OwnerId() const override { return -1; }

    void DecayMonthly(); // every Drawn x 0.9
    void Serialize(SArc& archive);

    std::array<SupplyGood, GoodCount> goods{}; // saved
};
