#pragma once
// A supply point: a trade post at the edge of the route network where caravans buy and sell at
// prices that react only to what caravans took or brought. It owns its market and nothing else;
// the world map owns the supply points.

#include <memory>

#include "world/loc.h"

class MarketSupply;

class SupplyPoint : public CLoc {
public:
    SupplyPoint();
    ~SupplyPoint() override;

    int MarkerKind() const override { return 3; }
    void UpdateMonthly() override; // the market's drawn quantities decay by 10 %
    int Defence() const override { return 0; }
    void AddDefence(int /*amount*/) override {}
    std::string DescriptionText() const override { return PriceListText(); }
    std::string PriceListText() const;
    void Serialize(SArc& archive) override;
    int TypeId() const override { return SAVE_SUPPLY_POINT; }

    const std::unique_ptr<MarketSupply> market; // saved after the location record; never null
};
