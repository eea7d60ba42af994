#pragma once
// A town's market: stock against reserve, prices, storage capacity and warehouses, reserves,
// caravan trades, production (the town's industry sells to it) and livestock feed.

#include <array>
#include <string>

#include "economy/market.h"

class SArc;
class Town;
class Building;

struct TownGood {
    float Stock = 0.0f; // saved
    // saved: wanted reserve before storage scaling (goods 17-19: half the holding room)
    float TargetReserve = 0.0f;
    float Reserve = 0.0f; // saved: effective reserve the prices use
};

class MarketTown : public Market {
public:
    explicit MarketTown(Town* town) : m_town(town) {}

    float Price(int good, float quantity, bool out) const override;
    float Trade(int good, float quantity) override;
    bool CanSupply(int good, float quantity, bool keepReserve) const override;
    // A pure query: it never trims stock (trimming is the daily storage check's job).
    bool CanAccept(int good, float quantity) const override;
    // Lands in the owner's TOTAL account only (sector 4).
    void PostIncome(float amount, const std::string& label) override;
    int OwnerId() const override;

    float Stock(int good) const;
    void AddStock(int good, float quantity); // floors at 0
    void SetStock(int good, float amount);
    float PriceAtStock(int good, float stock) const;

    void UpdateStorageCapacity();
    void UpdateReserves();
    // Free room (capacity - reserves) and the stock held above the reserves (counted at most up to
    // twice the reserve), over goods 0-16.
    void WarehouseSpace(float* freeRoom, float* excess) const;
    void CheckStorage();
    void UpdateMonthly();
    // Reserve days commands: +-1 or +-30 within 0..360, then the reserves are recomputed.
    void AdjustReserveDays(int delta);

    float LivestockFoodPerDay() const;
    float DailyLivestockFood() const { return LivestockFoodPerDay(); }
    // Feeds the herd of good h at r food value per head; takes only the food the owner pays for.
    void FeedLivestock(int good, float rate);

    // Production (called once per working building per day with the day's output value).
    void Produce(Building& building, float value);
    void PrimaryProduction(float value, int good, float* out);
    void SecondaryProduction(float value, int output, int input, float share, float* out);
    int ChooseFactoryGood() const;

    std::string StockTableText(int buildingType) const;
    std::string StorageText() const;

    void Serialize(SArc& archive);
    Town* GetTown() const { return m_town; }

    // --- fields. "saved": in the market's record inside its town's; the town pointer is given
    // again by the town that makes the market, so nothing is rebuilt or frame-only.
    int ReserveDays = 180;                   // saved
    float StorageCapacity = 0.0f;            // saved
    float StorageUsed = 0.0f;                // saved
    bool HasSlaveMarket = false;             // saved
    bool HasMarket = false;                  // saved
    float Appeal = 0.0f;                     // saved
    std::array<TownGood, GoodCount> goods{}; // saved

private:
    Town* m_town; // not saved: the owning town, set when it makes its market
};

// Best good to carry from source to destination in steps of quantity; -1 when none.
int BestTradeGood(const Market& source, const Market& destination, float quantity,
                  float* bestProfit);

// Output factor of a resource site: 1 while fewer buildings than sites, less beyond.
float SiteYield(int sitesInUse, int sites);
