/*
 * Creates a supply point's market and hands the monthly decay, price text and saving on to it.
 */
#include "economy/supply_point.h"

#include "economy/market.h"

SupplyPoint::SupplyPoint() : market(std::make_unique<MarketSupply>()) {}

// Defined here, where MarketSupply is a complete type.
SupplyPoint::~SupplyPoint() = default;

void SupplyPoint::UpdateMonthly() { market->DecayMonthly(); }

std::string SupplyPoint::PriceListText() const { return market->PriceListText(); }

void SupplyPoint::Serialize(SArc& archive) {
    CLoc::Serialize(archive);
    market->Serialize(archive);
}
