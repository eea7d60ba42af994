/*
 * Prices goods at a supply point from the net quantity drawn there, and lists the prices of
 * whichever market it is asked about. Trade moves Drawn, PriceDeviation turns Drawn into a range
 * of -1 to 1, and Price applies that to the base price. DecayMonthly pulls Drawn back towards
 * zero, so prices recover between caravans.
 */
#include "economy/market.h"

#include <algorithm>
#include <cmath>

#include "core/sarc.h"
#include "core/text_format.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"

std::string Market::PriceListText() const {
    std::string text;
    for (int g = 0; g < GoodCount; ++g) {
        const char* name = GoodName(g);
        text += name ? name : "";
        text += "\t$" + MoneyText(Price(g, 1.0f, true)) + "\n";
    }
    return text;
}

// --- supply market

float SupplyGood::PriceDeviation() const {
    // With Drawn 100 and a span of 500, x is -0.2 and the price rises. A zero span counts as full
    // deviation.
    float x = -Drawn;
    if (x < 0.0f) x = ShortageSpan > 0.0f ? x / ShortageSpan : -1.0f;
    if (x > 0.0f) x = SurplusSpan > 0.0f ? x / SurplusSpan : 1.0f;
    return std::clamp(x, -1.0f, 1.0f);
}

MarketSupply::MarketSupply() {
    const float span = TechFactor(TN_TradeAgreements) * 500.0f;
    for (SupplyGood& g : goods) {
        g.Drawn = 0.0f;
        g.PriceFactor = 1.0f;
        g.SurplusSpan = span;
        g.ShortageSpan = span;
    }
}

float MarketSupply::Price(int good, float /*quantity*/, bool /*out*/) const {
    if (!IsGoodIndex(good)) return 0.0f;
    const SupplyGood& s = goods[static_cast<size_t>(good)];
    const float d = s.PriceDeviation();
    return s.PriceFactor * (1.0f - PriceElasticity(good, d) * d) * GoodBasePrice(good);
}

float MarketSupply::Trade(int good, float quantity) {
    if (!IsGoodIndex(good)) return 0.0f;
    // Priced before Drawn moves, so the whole quantity goes at the price standing before the
    // trade.
    const float p = Price(good, std::fabs(quantity), quantity < 0.0f);
    goods[static_cast<size_t>(good)].Drawn -= quantity;
    return p * quantity;
}

bool MarketSupply::CanSupply(int good, float quantity, bool /*keepReserve*/) const {
    if (!IsGoodIndex(good) || !IsGoodSupplied(good)) return false;
    const SupplyGood& s = goods[static_cast<size_t>(good)];
    // Reaching the span exactly is refused: with 480 drawn of 500, a request for 20 fails.
    return s.Drawn + quantity < s.ShortageSpan;
}

void MarketSupply::DecayMonthly() {
    for (SupplyGood& g : goods) g.Drawn *= 0.9f;
}

void MarketSupply::Serialize(SArc& a) {
    a.WriteInt(GoodCount);
    for (SupplyGood& g : goods) {
        a.Serialize4(&g.Drawn);
        a.Serialize4(&g.PriceFactor);
        a.Serialize4(&g.ShortageSpan);
        a.Serialize4(&g.SurplusSpan);
    }
}
