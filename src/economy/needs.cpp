#include "economy/needs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/tech_tree.h"

const char* NeedName(int needIndex) {
    static const char* const names[9] = {"Food", "Goods", "Luxuries", "Recreation", "Spiritual",
                                         "Medical", "Water", "Health", "Morale"};
    return (needIndex >= 0 && needIndex < 9) ? names[needIndex] : "";
}

// --- curve

float Need::Satisfaction(float x) const {
    return std::max(0.0f, m_floor + std::pow(m_base, x - 1.0f) * (1.0f - m_floor));
}

float Need::Gain(float amount, float supply, float demand) const {
    if (demand < 1e-9f) return 0.0f;
    return amount * (Satisfaction(supply / demand) + Satisfaction((supply + amount) / demand)) * 0.5f;
}

MarketTown* Need::TownMarket() const { return m_town ? m_town->Market : nullptr; }

// --- market needs

float NeedMarket::UnitPrice() const {
    const MarketTown* m = TownMarket();
    return m ? m->Price(GoodIndex(), 1.0f, true) : 0.0f;
}

float NeedMarket::AffordableAmount(float money) const {
    const MarketTown* m = TownMarket();
    if (!m) return 0.0f;
    const float price = UnitPrice();
    const float stock = m->Stock(GoodIndex());
    if (!(price > 0.0f)) return 0.0f;
    return std::max(0.0f, std::min(money / price, stock));
}

float NeedMarket::ValueOf(float money) const { return ValueOfQuantity(GoodIndex(), AffordableAmount(money)); }

void NeedMarket::Consume(Population& population, float money) {
    MarketTown* m = TownMarket();
    if (!m) return;
    const int g = GoodIndex();
    const float q = AffordableAmount(money);
    const float cost = -m->Withdraw(g, q);
    if (Hazard* h = population.GetHazard(m_index)) h->AddSupply(m_town, ValueOfQuantity(g, q));
    population.needs[static_cast<size_t>(m_index)].todaySpending += cost;
}

int NeedMarket2::GoodIndex() const {
    const MarketTown* m = TownMarket();
    if (m_candidates.empty()) return -1;
    int best = -1;
    float bestRatio = 0.0f;
    if (m) {
        for (int g : m_candidates) {
            if (m->Stock(g) < 1.0f) continue;
            const float base = GoodBasePrice(g);
            if (base <= 0.0f) continue;
            const float ratio = m->Price(g, 1.0f, true) / base;
            if (best < 0 || ratio < bestRatio) {
                best = g;
                bestRatio = ratio;
            }
        }
    }
    return best >= 0 ? best : m_candidates.front();
}

// --- service needs

void NeedHazard::SetTown(Town* town) {
    Need::SetTown(town);
    Capacity = Remaining = town ? 2.0f * town->ClassDailyService(m_incomeType) : 0.0f;
}

float NeedHazard::UnitPrice() const {
    if (Capacity < 1e-9f) return 1.75f;
    const float f = Remaining / Capacity;
    return (1.0f - f) * 1.75f + f * 0.25f;
}

float NeedHazard::AffordableAmount(float money) const { return std::max(0.0f, std::min(money / UnitPrice(), Remaining)); }

float NeedHazard::ValueOf(float money) const { return AffordableAmount(money); }

void NeedHazard::Consume(Population& population, float money) {
    const float q = AffordableAmount(money);
    const float p = UnitPrice();
    const float cost = q * p;
    Remaining -= q;
    float income = cost;
    if (m_index == 4) {
        const TechTree* tree = GetTechTree();
        income *= 1.0f - (tree ? tree->LevelBonus(29) : 0.0f);
    }
    if (m_town && m_town->Economy) m_town->Economy->PostToOwner(income, 2, std::string("Consume ") + NeedName(m_index));
    if (Hazard* h = population.GetHazard(m_index)) h->AddSupply(m_town, q);
    population.needs[static_cast<size_t>(m_index)].todaySpending += cost;
}

// --- the six needs and the choice

const std::vector<Need*>& TheNeeds() {
    static std::vector<std::unique_ptr<Need>> owned;
    static std::vector<Need*> list;
    if (list.empty()) {
        owned.push_back(std::make_unique<NeedMarket>(0, GoodFood, 0.05f, 0.0f));
        owned.push_back(std::make_unique<NeedMarket>(1, GoodGoods, 0.2f, 0.05f));
        owned.push_back(std::make_unique<NeedMarket2>(2, std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}, 0.7f, 0.0f));
        owned.push_back(std::make_unique<NeedHazard>(3, IT_Pop, 0.6f, 0.0f));
        owned.push_back(std::make_unique<NeedHazard>(4, IT_Spirit, 0.92f, 0.0f));
        owned.push_back(std::make_unique<NeedHazard>(5, IT_Medical, 0.5f, 0.0f));
        for (auto& n : owned) list.push_back(n.get());
    }
    return list;
}

Need* BestNeed(const Population& population, const std::vector<Need*>& needs, float money) {
    float best = 0.0f;
    Need* choice = nullptr;
    for (Need* n : needs) {
        const Hazard* h = population.GetHazard(n->Index());
        if (!h) continue;
        const float g = n->Gain(n->ValueOf(money), h->ProjectedSupply(), h->Demand());
        if (g > best) {
            best = g;
            choice = n;
        }
    }
    return choice;
}

// --- the needs pass of a town's day

void TownEconomy::UpdateNeeds() {
    PayDaily();
    if (!m_town) return;
    const std::vector<Need*>& needs = TheNeeds();
    for (Need* n : needs) n->SetTown(m_town);
    for (int c = 0; c < PopClassCount; ++c)
        if (Population* p = m_town->GetPopulation(c))
            for (NeedRecord& r : p->needs) r.todaySpending = 0.0f;

    for (int step = 0; step < NeedSpendingSteps; ++step) {
        for (int c = 0; c < PopClassCount; ++c) {
            Population* p = m_town->GetPopulation(c);
            if (!p || p->count < 1.0f) continue;
            const float portion = p->dailyBudget / static_cast<float>(NeedSpendingSteps);
            if (Need* n = BestNeed(*p, needs, portion)) n->Consume(*p, portion);
        }
    }

    auto usage = [](const Need* n) {
        const auto* s = static_cast<const NeedHazard*>(n);
        if (s->Capacity <= 0.0f) return 0.0f;
        return std::max(0.0f, (s->Capacity - s->Remaining) / (s->Capacity * 0.5f));
    };
    SpiritualUsage = usage(needs[4]);
    RecreationUsage = usage(needs[3]);

    for (int c = 0; c < PopClassCount; ++c)
        if (Population* p = m_town->GetPopulation(c))
            for (NeedRecord& r : p->needs) r.smoothedSpending += (r.todaySpending - r.smoothedSpending) * 0.05f;

    // The needs serve every town in turn; none keeps a town it might outlive.
    for (Need* n : needs) n->SetTown(nullptr);

    m_town->Market->FeedLivestock(GoodSlaves, 1.0f / 120.0f);
    m_town->Market->FeedLivestock(GoodCamels, 1.0f / 120.0f);
    m_town->Market->FeedLivestock(GoodHorses, 1.0f / 120.0f);
}
