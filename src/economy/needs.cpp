#include "economy/needs.h"

#include <algorithm>
#include <bit>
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
#include "missions/scenario.h"
#include "missions/tech_tree.h"

const char* NeedName(int needIndex) {
    static const char* const names[9] = {"Food",    "Goods", "Luxuries", "Recreation", "Spiritual",
                                         "Medical", "Water", "Health",   "Morale"};
    return (needIndex >= 0 && needIndex < 9) ? names[needIndex] : "";
}

// --- curve

float Need::Satisfaction(float x) const {
    return std::max(0.0f, m_floor + std::pow(m_base, x - 1.0f) * (1.0f - m_floor));
}

float Need::Gain(float amount, float supply, float demand) const {
    if (demand < 1e-9f) return 0.0f;
    return GainFrom(amount, supply, demand, Satisfaction(supply / demand));
}

float Need::GainFrom(float amount, float supply, float demand, float atSupply) const {
    return amount * (atSupply + Satisfaction((supply + amount) / demand)) * 0.5f;
}

MarketTown* Need::TownMarket() const { return m_town ? m_town->Market.get() : nullptr; }

namespace {

struct RememberedPrice {
    float stock = 0.0f;
    float reserve = 0.0f;
    float price = 0.0f;
    bool known = false;
};

// One table for all the needs: they share the town's market.
struct PriceMemory {
    const MarketTown* market = nullptr;
    const Scenario* scenario = nullptr; // its shortage elasticities enter the price
    std::array<RememberedPrice, GoodCount> goods{};
};

PriceMemory g_remembered; // constant-initialised: no guard on the way in

PriceMemory& Remembered() { return g_remembered; }

void ForgetPrices() { g_remembered = PriceMemory{}; }

} // namespace

float Need::UnitPriceOut(int good) const {
    const MarketTown* m = TownMarket();
    if (!m) return 0.0f;
    if (!IsGoodIndex(good)) return m->Price(good, 1.0f, true);
    PriceMemory& memory = Remembered();
    const Scenario* scenario = GetCurrentScenario();
    if (memory.market != m || memory.scenario != scenario) {
        ForgetPrices();
        memory.market = m;
        memory.scenario = scenario;
    }
    const TownGood& tg = m->goods[static_cast<size_t>(good)];
    RememberedPrice& r = memory.goods[static_cast<size_t>(good)];
    if (!r.known || r.stock != tg.Stock || r.reserve != tg.Reserve) {
        r.price = m->Price(good, 1.0f, true);
        r.stock = tg.Stock;
        r.reserve = tg.Reserve;
        r.known = true;
    }
    return r.price;
}

// --- market needs

float NeedMarket::UnitPrice() const { return UnitPriceOut(GoodIndex()); }

float NeedMarket::AffordableAmountOf(int good, float money) const {
    const MarketTown* m = TownMarket();
    if (!m) return 0.0f;
    const float price = UnitPriceOut(good);
    const float stock = m->Stock(good);
    if (!(price > 0.0f)) return 0.0f;
    return std::max(0.0f, std::min(money / price, stock));
}

float NeedMarket::AffordableAmount(float money) const {
    return AffordableAmountOf(GoodIndex(), money);
}

float NeedMarket::ValueOf(float money) const { return ValueOfGood(GoodIndex(), money); }

float NeedMarket::ValueOfGood(int good, float money) const {
    return ValueOfQuantity(good, AffordableAmountOf(good, money));
}

void NeedMarket::Consume(Population& population, float money) {
    MarketTown* m = TownMarket();
    if (!m) return;
    const int g = GoodIndex();
    const float q = AffordableAmountOf(g, money);
    const float cost = -m->Withdraw(g, q);
    if (Hazard* h = population.GetHazard(m_index)) h->AddSupply(m_town, ValueOfQuantity(g, q));
    population.needs[static_cast<size_t>(m_index)].todaySpending += cost;
}

bool NeedMarket2::UsesGood(int good) const {
    return std::find(m_candidates.begin(), m_candidates.end(), good) != m_candidates.end();
}

int NeedMarket2::GoodIndex() const {
    if (m_hold && m_choiceKnown) return m_choice;
    const int g = ChooseGood();
    if (m_hold) {
        m_choice = g;
        m_choiceKnown = true;
    }
    return g;
}

void NeedMarket2::Hold(bool hold) {
    m_hold = hold;
    m_choiceKnown = false;
    m_standing.assign(m_candidates.size(), Standing{});
}

void NeedMarket2::MarketMoved(uint32_t goods) {
    m_choiceKnown = false;
    for (size_t k = 0; k < m_candidates.size() && k < m_standing.size(); ++k)
        if (IsGoodIndex(m_candidates[k]) && (goods >> m_candidates[k] & 1u) != 0)
            m_standing[k].known = false;
}

int NeedMarket2::ChooseGood() const {
    const MarketTown* m = TownMarket();
    if (m_candidates.empty()) return -1;
    int best = -1;
    float bestRatio = 0.0f;
    if (m) {
        const bool keep = m_hold && m_standing.size() == m_candidates.size();
        for (size_t k = 0; k < m_candidates.size(); ++k) {
            const int g = m_candidates[k];
            Standing fresh;
            Standing& s = keep ? m_standing[k] : fresh;
            if (!s.known) {
                s.known = true;
                const float base = GoodBasePrice(g);
                s.eligible = !(m->Stock(g) < 1.0f) && !(base <= 0.0f);
                if (s.eligible) s.ratio = UnitPriceOut(g) / base;
            }
            if (!s.eligible) continue;
            if (best < 0 || s.ratio < bestRatio) {
                best = g;
                bestRatio = s.ratio;
            }
        }
    }
    return best >= 0 ? best : m_candidates.front();
}

// --- service needs

void Need::SetTown(Town* town) {
    m_town = town;
    ForgetPrices();
}

void NeedHazard::SetTown(Town* town) {
    Need::SetTown(town);
    Capacity = Remaining = town ? 2.0f * town->ClassDailyService(m_incomeType) : 0.0f;
}

float NeedHazard::UnitPrice() const {
    if (Capacity < 1e-9f) return 1.75f;
    const float f = Remaining / Capacity;
    return (1.0f - f) * 1.75f + f * 0.25f;
}

float NeedHazard::AffordableAmount(float money) const {
    return std::max(0.0f, std::min(money / UnitPrice(), Remaining));
}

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
    // Built once: the services are sold thousands of times a day.
    static const std::string labels[NeedCount] = {"Consume Food",      "Consume Goods",
                                                  "Consume Luxuries",  "Consume Recreation",
                                                  "Consume Spiritual", "Consume Medical"};
    if (m_town && m_index >= 0 && m_index < NeedCount)
        m_town->Economy->PostToOwner(income, LedgerTertiary, labels[m_index]);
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
        owned.push_back(std::make_unique<NeedMarket2>(
            2, std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}, 0.7f, 0.0f));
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

namespace {

// What the needs pass knows of one class's need between purchases. The hazard's demand stays
// put all pass long and its projected supply moves only when this class buys this need, so both
// (and the curve at the supply) are kept until then; the gain also depends on what the portion
// buys, which moves with the need's goods or capacity.
struct ClassNeed {
    const Hazard* hazard = nullptr;
    float demand = 0.0f;
    float supply = 0.0f;
    float atSupply = 0.0f; // Satisfaction(supply / demand), when demand is not nothing
    float gain = 0.0f;
    bool supplyKnown = false;
    bool gainKnown = false;
};

// The kind of each of the six needs, for the pass to call their own members straight.
enum class NeedKind : uint8_t { Service, Market, Luxury };

float PortionValue(const Need& need, NeedKind kind, float money) {
    switch (kind) {
        case NeedKind::Service: return static_cast<const NeedHazard&>(need).ValueOf(money);
        case NeedKind::Luxury: {
            const auto& n = static_cast<const NeedMarket2&>(need);
            return n.ValueOfGood(n.GoodIndex(), money);
        }
        case NeedKind::Market: {
            const auto& n = static_cast<const NeedMarket&>(need);
            return n.ValueOfGood(n.NeedMarket::GoodIndex(), money);
        }
    }
    return need.ValueOf(money);
}

void ConsumePortion(Need& need, NeedKind kind, Population& population, float money) {
    switch (kind) {
        case NeedKind::Service: static_cast<NeedHazard&>(need).Consume(population, money); return;
        case NeedKind::Luxury: static_cast<NeedMarket2&>(need).Consume(population, money); return;
        case NeedKind::Market:
            static_cast<NeedMarket&>(need).NeedMarket::Consume(population, money);
            return;
    }
}

} // namespace

void TownEconomy::UpdateNeeds() {
    PayDaily();
    if (!m_town) return;
    const std::vector<Need*>& needs = TheNeeds();
    for (Need* n : needs) {
        n->SetTown(m_town);
        n->Hold(true);
    }
    for (int c = 0; c < PopClassCount; ++c)
        if (Population* p = m_town->GetPopulation(c))
            for (NeedRecord& r : p->needs) r.todaySpending = 0.0f;

    // The choice of each step is BestNeed's. A need's gain for a class changes only when something
    // was bought since: its own class's supply, the service's remaining capacity, or market stock
    // (a purchase refreshes that need for all classes, and a purchase that moved a good's stock
    // refreshes every market need that can buy that good). The rest is kept.
    // A gain recomputed without need gives the same number again, so refreshing too often never
    // changes a choice; refreshing too rarely would.
    const size_t needCount = std::min(needs.size(), static_cast<size_t>(NeedCount));
    static_assert(GoodCount <= 32, "a need's goods are kept as bits of a word");
    // The needs are the same all game long, and so are the goods each may buy.
    static const std::array<uint32_t, NeedCount> goodsUsed = [&needs] {
        std::array<uint32_t, NeedCount> used{};
        for (size_t i = 0; i < needs.size() && i < used.size(); ++i)
            if (const auto* m = dynamic_cast<const NeedMarket*>(needs[i]))
                for (int g = 0; g < GoodCount; ++g)
                    if (m->UsesGood(g)) used[i] |= 1u << g;
        return used;
    }();
    static const std::array<NeedKind, NeedCount> kinds = [&needs] {
        std::array<NeedKind, NeedCount> k{};
        for (size_t i = 0; i < needs.size() && i < k.size(); ++i)
            k[i] = dynamic_cast<const NeedMarket2*>(needs[i])  ? NeedKind::Luxury
                   : dynamic_cast<const NeedMarket*>(needs[i]) ? NeedKind::Market
                                                               : NeedKind::Service;
        return k;
    }();
    MarketTown& market = *m_town->Market;

    // The classes that spend today and their portions: a class with nothing to spend buys
    // nothing (every gain would be zero, or not a number, and neither is ever chosen).
    std::array<Population*, PopClassCount> spenders{};
    std::array<float, PopClassCount> portions{};
    std::array<std::array<ClassNeed, NeedCount>, PopClassCount> state{};
    for (int c = 0; c < PopClassCount; ++c) {
        Population* p = m_town->GetPopulation(c);
        if (!p || p->count < 1.0f) continue;
        const float portion = p->dailyBudget / static_cast<float>(NeedSpendingSteps);
        if (!(portion > 0.0f)) continue;
        spenders[static_cast<size_t>(c)] = p;
        portions[static_cast<size_t>(c)] = portion;
        for (size_t i = 0; i < needCount; ++i)
            state[static_cast<size_t>(c)][i].hazard = p->GetHazard(needs[i]->Index());
    }

    for (int step = 0; step < NeedSpendingSteps; ++step) {
        for (size_t c = 0; c < PopClassCount; ++c) {
            Population* p = spenders[c];
            if (!p) continue;
            const float portion = portions[c];
            std::array<ClassNeed, NeedCount>& mine = state[c];
            float best = 0.0f;
            size_t choice = needCount;
            for (size_t i = 0; i < needCount; ++i) {
                ClassNeed& s = mine[i];
                if (!s.gainKnown) {
                    s.gainKnown = true;
                    s.gain = 0.0f;
                    if (!s.hazard) continue;
                    const Need& need = *needs[i];
                    if (!s.supplyKnown) {
                        s.supplyKnown = true;
                        s.supply = s.hazard->ProjectedSupply();
                        s.demand = s.hazard->Demand();
                        if (!(s.demand < 1e-9f))
                            s.atSupply = need.Satisfaction(s.supply / s.demand);
                    }
                    if (!(s.demand < 1e-9f))
                        s.gain = need.GainFrom(PortionValue(need, kinds[i], portion), s.supply,
                                               s.demand, s.atSupply);
                }
                if (s.gain > best) {
                    best = s.gain;
                    choice = i;
                }
            }
            if (choice == needCount) continue;
            // A market need moves only the stock of the good it buys; a service moves no stock.
            Need& chosen = *needs[choice];
            const int good = goodsUsed[choice] == 0 ? -1
                             : kinds[choice] == NeedKind::Luxury
                                 ? static_cast<const NeedMarket2&>(chosen).GoodIndex()
                                 : static_cast<const NeedMarket&>(chosen).NeedMarket::GoodIndex();
            const TownGood before =
                IsGoodIndex(good) ? market.goods[static_cast<size_t>(good)] : TownGood{};
            ConsumePortion(chosen, kinds[choice], *p, portion);
            uint32_t moved = 0;
            if (IsGoodIndex(good)) {
                // Compared by their bits: a stock whose bits did not change prices the same, and a
                // change of sign of a zero only refreshes a gain to the same number.
                const TownGood& after = market.goods[static_cast<size_t>(good)];
                if (std::bit_cast<uint32_t>(before.Stock) != std::bit_cast<uint32_t>(after.Stock) ||
                    std::bit_cast<uint32_t>(before.Reserve) !=
                        std::bit_cast<uint32_t>(after.Reserve))
                    moved = 1u << good;
            }
            mine[choice].supplyKnown = false;
            for (size_t i = 0; i < needCount; ++i) {
                const bool stockMoved = (goodsUsed[i] & moved) != 0;
                if (stockMoved && kinds[i] == NeedKind::Luxury)
                    static_cast<NeedMarket2*>(needs[i])->MarketMoved(moved);
                if (i == choice || stockMoved)
                    for (auto& other : state) other[i].gainKnown = false;
            }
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
            for (NeedRecord& r : p->needs)
                r.smoothedSpending += (r.todaySpending - r.smoothedSpending) * 0.05f;

    // The needs serve every town in turn; none keeps a town it might outlive.
    for (Need* n : needs) {
        n->Hold(false);
        n->SetTown(nullptr);
    }

    m_town->Market->FeedLivestock(GoodSlaves, 1.0f / 120.0f);
    m_town->Market->FeedLivestock(GoodCamels, 1.0f / 120.0f);
    m_town->Market->FeedLivestock(GoodHorses, 1.0f / 120.0f);
}
