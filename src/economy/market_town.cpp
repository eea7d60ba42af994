/*
 * Keeps a town's stocks, prices them against reserves, feeds its livestock and carries out caravan
 * trades between two markets. UpdateReserves turns building output, demand and ReserveDays into a
 * TargetReserve per good, then scales the warehouse goods to StorageCapacity to give Reserve.
 * Prices, acceptance and the trimming in CheckStorage all lean on these two figures, so they must
 * be set before stock is judged. A trade changes stock and returns a signed value; the money is
 * posted separately by the code that asked for the trade.
 */
#include "economy/market_town.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "core/sarc.h"
#include "core/text_format.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "ui/message_stream.h"
#include "world/game_stats.h"
#include "world/game_type.h"
#include "world/player.h"

namespace {

// Warehouse goods: held in the warehouses and limited by storage capacity.
constexpr int WarehouseGoods = 17;
// Food eaten per held head of livestock per day, in food value.
constexpr float LivestockFoodRate = 0.5f * 0.5f / 30.0f;

// Play without a scenario counts as having consequences, so the warnings below stay on.
bool ConsequencesActive() {
    const Scenario* s = GetCurrentScenario();
    return !s || s->ConsequencesActive();
}

std::string GaugeText(float fill) {
    return "<|" + std::to_string(static_cast<int>(fill * 100.0f)) + ">";
}

} // namespace

// --- stock and prices

float MarketTown::Stock(int good) const {
    return IsGoodIndex(good) ? goods[static_cast<size_t>(good)].Stock : 0.0f;
}

// Taking more than is held leaves zero and reports no shortfall.
void MarketTown::AddStock(int good, float quantity) {
    if (!IsGoodIndex(good)) return;
    float& s = goods[static_cast<size_t>(good)].Stock;
    s += quantity;
    if (s < 0.0f) s = 0.0f;
}

void MarketTown::SetStock(int good, float amount) {
    if (IsGoodIndex(good)) goods[static_cast<size_t>(good)].Stock = std::max(0.0f, amount);
}

// Price falls as stock climbs past the reserve. With a reserve of 100, a stock of 50 gives r =
// -0.5 and raises the price by half the elasticity, a stock of 100 gives the base price, and from
// 200 up the price stays at its floor.
float MarketTown::PriceAtStock(int good, float stock) const {
    if (!IsGoodIndex(good)) return 0.0f;
    const float reserve = goods[static_cast<size_t>(good)].Reserve;
    float r = 0.0f;
    if (reserve > 0.0f)
        r = (stock - reserve) / reserve;
    else
        r = stock > 0.0f ? 1.0f : 0.0f; // no reserve: any stock is a glut
    r = std::clamp(r, -1.0f, 1.0f);
    return GoodBasePrice(good) * (1.0f - PriceElasticity(good, r) * r);
}

// Averaging the two ends makes a large trade dearer to buy and cheaper to sell than a small one.
// With reserve and stock at 100, taking 50 averages r = 0 and r = -0.5.
float MarketTown::Price(int good, float quantity, bool out) const {
    const float s = Stock(good);
    const float after = out ? s - quantity : s + quantity;
    return (PriceAtStock(good, s) + PriceAtStock(good, after)) * 0.5f;
}

float MarketTown::Trade(int good, float quantity) {
    if (!IsGoodIndex(good)) return 0.0f;
    const bool out = quantity < 0.0f;
    // Price reads the current stock, so it must run before AddStock. The value covers the full
    // quantity even if AddStock stops at zero, so callers keep withdrawals within the stock.
    const float p = Price(good, std::fabs(quantity), out);
    const float value = p * quantity;
    AddStock(good, quantity);
    return value;
}

bool MarketTown::CanSupply(int good, float quantity, bool keepReserve) const {
    if (!IsGoodIndex(good)) return false;
    const TownGood& g = goods[static_cast<size_t>(good)];
    if (quantity > g.Stock) return false;
    // Half the reserve must stay behind: with a reserve of 100 and a stock of 80, at most 30 may
    // leave.
    return !keepReserve || g.Stock - quantity >= g.Reserve * 0.5f;
}

// Room is counted as capacity less the reserves, not less the stock, so space for an unfilled
// reserve stays set aside. The excess is what lies above the reserves: a stock of 150 against a
// reserve of 100 adds 50. Either pointer may be null.
void MarketTown::WarehouseSpace(float* freeRoom, float* excess) const {
    float reserves = 0.0f, above = 0.0f;
    for (int i = 0; i < WarehouseGoods; ++i) {
        const TownGood& g = goods[static_cast<size_t>(i)];
        reserves += g.Reserve;
        const float held = std::min(g.Stock, 2.0f * g.Reserve);
        above += std::max(0.0f, held - g.Reserve);
    }
    if (freeRoom) *freeRoom = StorageCapacity - reserves;
    if (excess) *excess = above;
}

bool MarketTown::CanAccept(int good, float quantity) const {
    if (!IsGoodIndex(good)) return false;
    const TownGood& g = goods[static_cast<size_t>(good)];
    // Goods past the warehouse range use no shared space, so twice their own target is the sole
    // limit.
    if (good >= WarehouseGoods) return g.Stock + quantity <= 2.0f * g.TargetReserve;
    if (g.Stock + quantity > 2.0f * g.Reserve) return false;
    // Filling up to the good's own reserve needs no check of shared space, as that room is already
    // set aside.
    const float room = std::max(0.0f, g.Reserve - g.Stock);
    if (quantity <= room) return true;
    float freeRoom = 0.0f, excess = 0.0f;
    WarehouseSpace(&freeRoom, &excess);
    // Beyond the reserve, a good competes for what other goods' excess has left. With free room
    // 400, excess 350 and 20 still missing from the reserve, up to 70 is accepted.
    return quantity <= std::max(0.0f, freeRoom - excess) + room;
}

void MarketTown::PostIncome(float amount, const std::string& label) {
    if (!m_town) return;
    if (Player* owner = m_town->GetOwner()) owner->AddMoney(m_town, amount, LedgerTotal, label);
}

int MarketTown::OwnerId() const { return m_town ? m_town->Owner : -1; }

// --- storage and reserves

void MarketTown::UpdateStorageCapacity() {
    // A town without a finished warehouse still stores 100; one at an output factor of 1 brings
    // that to 1300.
    float cap = 100.0f;
    if (m_town)
        for (const Building* b : m_town->Buildings)
            if (b->Type == BT_Warehouse && b->IsComplete())
                cap += b->OutputFactor(*m_town) * 1200.0f;
    StorageCapacity = cap;
}

void MarketTown::UpdateReserves() {
    const float months = static_cast<float>(ReserveDays) / 30.0f;
    // Cleared first because the steps below mostly add to the targets, and a second run would
    // otherwise pile onto the first.
    for (TownGood& g : goods) g.TargetReserve = 0.0f;
    auto target = [&](int good) -> float& {
        return goods[static_cast<size_t>(good)].TargetReserve;
    };
    // Turns a money value into a quantity at the base price: 500 at a price of 10 gives 50. A good
    // without a price gets 0 rather than a division by zero.
    auto perPrice = [](float value, int good) {
        const float p = GoodBasePrice(good);
        return p > 0.0f ? value / p : 0.0f;
    };
    int base = 100;
    if (m_town) {
        for (const Building* b : m_town->Buildings) {
            // A building with a site good raises the target of that good alone and skips the base
            // value below.
            if (IsGoodIndex(b->SiteGood)) {
                target(b->SiteGood) += perPrice(500.0f, b->SiteGood);
                continue;
            }
            const float f = b->OutputFactor(*m_town);
            if (b->Type == BT_TradePost)
                base = static_cast<int>(static_cast<float>(base) + f * 100.0f);
            else if (b->Type == BT_Market)
                base = static_cast<int>(static_cast<float>(base) + f * 1000.0f);
            else if (b->Type == BT_Warehouse)
                base = static_cast<int>(static_cast<float>(base) + f * 50.0f);
        }
    }
    // The base is a money value, so cheap goods get larger targets: 100 gives 20 units at a price
    // of 5 and 2 units at a price of 50.
    for (int g = 0; g < WarehouseGoods; ++g) target(g) += perPrice(static_cast<float>(base), g);
    if (m_town) {
        const float days = months * 30.0f;
        target(GoodFood) += m_town->FoodDemand(-1) * days;
        target(GoodGoods) += m_town->GoodsDemand(-1) * days;
        for (int g : {3, 4, 15, 14, 13}) target(g) += m_town->DailyInputDemand(g) * days;
        // These three are assigned, not added, so they replace whatever the building loop gave
        // them. They do not depend on ReserveDays.
        target(GoodSlaves) = m_town->TotalOutputFactor(BT_SlaveMarket) * 60.0f;
        target(GoodCamels) = m_town->TotalOutputFactor(BT_CamelYard) * 40.0f + 10.0f;
        target(GoodHorses) = m_town->TotalOutputFactor(BT_Stables) * 35.0f + 5.0f;
        for (const Building* b : m_town->Buildings) {
            if (!b->IsComplete()) continue;
            const BuildingType& row = b->TypeRow();
            // Production inputs are reserved by value: a productivity of 1000 over 60 reserve days
            // gives minerals worth 1000, or food worth 500.
            if (row.Input == IN_Minerals)
                target(GoodMinerals) += perPrice(row.Productivity * months * 0.5f, GoodMinerals);
            else if (row.Input == IN_Food)
                target(GoodFood) += perPrice(row.Productivity * months * 0.25f, GoodFood);
        }
    } else {
        target(GoodCamels) = 10.0f;
        target(GoodHorses) = 5.0f;
    }
    float total = 0.0f;
    for (int g = 0; g < WarehouseGoods; ++g) total += target(g);
    // When the targets outgrow the warehouses, they shrink by one common factor. With capacity
    // 1300 and a total of 2600, a target of 200 becomes a reserve of 100. TargetReserve keeps the
    // unscaled wish.
    const float f = (StorageCapacity < total && total > 0.0f) ? StorageCapacity / total : 1.0f;
    for (int g = 0; g < GoodCount; ++g) {
        TownGood& tg = goods[static_cast<size_t>(g)];
        tg.Reserve = g < WarehouseGoods ? tg.TargetReserve * f : tg.TargetReserve;
    }
}

// The reserves are recomputed at once, so prices and acceptance limits follow the new number of
// days without waiting for the monthly update.
void MarketTown::AdjustReserveDays(int delta) {
    ReserveDays = std::clamp(ReserveDays + delta, 0, 360);
    UpdateReserves();
}

void MarketTown::CheckStorage() {
    UpdateStorageCapacity();
    for (int i = 0; i < WarehouseGoods; ++i) {
        TownGood& g = goods[static_cast<size_t>(i)];
        // This is the same ceiling WarehouseSpace applies when it counts the excess, so the excess
        // measured next matches the stock really held.
        g.Stock = std::min(g.Stock, 2.0f * g.Reserve);
    }
    float freeRoom = 0.0f, excess = 0.0f;
    WarehouseSpace(&freeRoom, &excess);
    if (excess > freeRoom) {
        // The random draw comes last, so the warning shows in about one of 240 overfull checks;
        // the stock is trimmed whether or not it shows.
        if (ConsequencesActive() && m_town && m_town->Level > TownLevelCamp &&
            GameRand() % 240 == 0)
            AddLocationMessage(m_town, "Warning: STORAGE FULL. Need more Warehouses!");
        // Shrinks the excess of the goods in proportion until it fits. With free room 300 and
        // excess 600, k is 0.5, and a stock of 180 over a reserve of 100 drops to 140. Without
        // free room, k is 0 and stocks fall back to their reserves.
        const float k = (freeRoom > 0.0f && excess > 0.0f) ? freeRoom / excess : 0.0f;
        for (int i = 0; i < WarehouseGoods; ++i) {
            TownGood& g = goods[static_cast<size_t>(i)];
            if (g.Stock > g.Reserve) g.Stock = g.Reserve + k * (g.Stock - g.Reserve);
        }
    }
    for (int i = WarehouseGoods; i < GoodCount; ++i) {
        TownGood& g = goods[static_cast<size_t>(i)];
        g.Stock = std::min(g.Stock, 2.0f * g.TargetReserve);
    }
}

// Reserves come first because both the food warning and the trimming in CheckStorage measure stock
// against them.
void MarketTown::UpdateMonthly() {
    UpdateReserves();
    const TownGood& food = goods[GoodFood];
    // Warns below a quarter of the unscaled target, in about one of 20 such months.
    if (ConsequencesActive() && food.Stock < 0.25f * food.TargetReserve && GameRand() % 20 == 0 &&
        m_town)
        AddLocationMessage(m_town,
                           IconTag(HazardIconId(HZ_Trade)) + "Low Stocks: Need more Caravans");
    CheckStorage();
    // Summed after CheckStorage, so StorageUsed reflects the trimmed stocks.
    float used = 0.0f;
    for (int i = 0; i < WarehouseGoods; ++i) used += goods[static_cast<size_t>(i)].Stock;
    StorageUsed = used;
}

// --- livestock

float MarketTown::LivestockFoodPerDay() const {
    return Stock(GoodSlaves) * LivestockFoodRate + Stock(GoodCamels) * LivestockFoodRate +
           Stock(GoodHorses) * LivestockFoodRate;
}

// Feeds one herd from the town's food and shrinks the herd by how far it went short. The rate is
// food value per head, which QuantityOfValue converts into units of food.
void MarketTown::FeedLivestock(int good, float rate) {
    if (!IsGoodIndex(good)) return;
    float fed = 1.0f;
    float want = QuantityOfValue(GoodFood, Stock(good) * rate);
    if (!(want > 0.0f)) return; // no herd, nothing to eat
    if (want > Stock(GoodFood)) {
        // Keeps the share that can be met before want is cut to the stock: wanting 10 with 4 in
        // store gives fed = 0.4.
        fed = Stock(GoodFood) / want;
        want = Stock(GoodFood);
    }
    // The food is bought before it is taken: an owner who cannot pay takes nothing.
    Player* owner = m_town ? m_town->GetOwner() : nullptr;
    // Withdraw below prices the same quantity against the same stock, so the cost tested here is
    // the amount charged.
    const float cost = Price(GoodFood, want, true) * want;
    if (owner && cost > owner->GetCash()) {
        fed = 0.0f;
    } else if (want > 0.0f) {
        // Withdraw returns a negative value, which posts to the owner as an expense. Without an
        // owner the cash test is skipped and the food is still eaten.
        const float paid = Withdraw(GoodFood, want);
        const char* name = GoodName(good);
        if (m_town)
            m_town->Economy->PostToOwner(paid, LedgerTertiary,
                                         std::string("Feed ") + (name ? name : ""));
    }
    if (fed < 1.0f) {
        TownGood& herd = goods[static_cast<size_t>(good)];
        // The loss is at most 0.1 head per call, whatever the herd's size; at fed = 0.4 it is
        // 0.06.
        herd.Stock = std::max(0.0f, herd.Stock - 0.1f * (1.0f - fed));
    }
}

// --- caravan trade

int BestTradeGood(const Market& source, const Market& destination, float quantity,
                  float* bestProfit) {
    float best = -1e9f;
    int result = -1;
    // A source gives up its reserve freely to a market of the same owner, but holds half back from
    // others. Two markets without an owner count as the same.
    const bool keep = destination.OwnerId() != source.OwnerId();
    for (int g = 0; g < GoodCount; ++g) {
        if (!IsGoodSupplied(g)) continue;
        if (!source.CanSupply(g, quantity, keep) || !destination.CanAccept(g, quantity)) continue;
        // Profit here is per unit, with quantity used for the limits and the price averaging. When
        // no good qualifies, the result is -1 and bestProfit is -1e9.
        const float profit =
            destination.Price(g, quantity, false) - source.Price(g, quantity, true);
        if (profit > best) {
            best = profit;
            result = g;
        }
    }
    if (bestProfit) *bestProfit = best;
    return result;
}

float Market::CaravanTrade(Market& source, float quantity, std::string* report, float* fraction,
                           bool tally, Town* town) {
    struct Tally {
        float quantity = 0.0f, cost = 0.0f, revenue = 0.0f;
    };
    // Every trade keeps its own tally; the flag only decides whether it counts in the statistics.
    std::array<Tally, GoodCount> sums{};
    float remaining = quantity;
    // A quantity of 1000 moves in steps of 5; below 200 the floor of 1 applies.
    float step = std::max(1.0f, quantity * 0.005f);
    float total = 0.0f;
    // The last unit or less is never traded, so a quantity of 100 in steps of 1 ends with 99
    // moved.
    while (remaining > 1.0f) {
        step = std::min(step, remaining);
        float profit = 0.0f;
        // Chosen afresh each step, because the previous step has shifted stock and prices at both
        // ends. The run ends once the best good earns under 0.01 per unit.
        const int g = BestTradeGood(source, *this, step, &profit);
        if (g < 0 || profit < 0.01f) break;
        const float cost = source.Withdraw(g, step);
        const float revenue = Deposit(g, step);
        // Cost is negative, so adding it gives the profit: -50 and 65 make 15. The tally below
        // flips the sign and stores a cost of 50.
        total += revenue + cost;
        remaining -= step;
        Tally& t = sums[static_cast<size_t>(g)];
        t.quantity += step;
        t.cost -= cost;
        t.revenue += revenue;
    }
    if (town && tally) {
        GameStats& stats = GetGameStats();
        // Exports count just when the goods leave the human player's own town market, while the
        // trade profit further down also counts cargo from elsewhere.
        if (town->Owner == HUMAN_PLAYER && &source == town->Market.get()) {
            for (int g = 0; g < GoodCount; ++g) {
                const Tally& t = sums[static_cast<size_t>(g)];
                if (t.quantity <= 0.0f) continue;
                stats.Add(STAT_EXPORTED + g, t.quantity);
                stats.Add(STAT_EXPORT_PROFIT + g, t.revenue - t.cost);
            }
        }
        if (town->Owner == HUMAN_PLAYER) {
            int unprofitable = 0;
            for (const Tally& t : sums)
                if (t.revenue <= 0.0f) ++unprofitable;
            stats.Add(STAT_GOODS_UNPROFITABLE, static_cast<float>(unprofitable));
            stats.Add(STAT_TRADE_PROFIT, total);
        }
    }
    if (report) {
        const float done = quantity > 0.0f ? (quantity - remaining) / quantity : 0.0f;
        if (fraction) *fraction = done;
        std::string text =
            "Total Profit: $" + MoneyText(total) + "\nCapacity:\t" + GaugeText(done) + "\n";
        text += "\n<#888>Good<#>\t\t<r><#888>Quant<#>\t<r><#888>Profit<#>\n";
        std::vector<int> order;
        for (int g = 0; g < GoodCount; ++g) order.push_back(g);
        // The stable sort keeps goods of equal profit in index order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sums[size_t(a)].revenue - sums[size_t(a)].cost >
                   sums[size_t(b)].revenue - sums[size_t(b)].cost;
        });
        int lines = 0;
        float miscQuantity = 0.0f, miscProfit = 0.0f;
        for (int g : order) {
            const Tally& t = sums[static_cast<size_t>(g)];
            const float profit = t.revenue - t.cost;
            // Seven goods at most get their own line, each with at least one whole unit and one
            // whole dollar. The rest merge into the last line, where a loss counts as 0, so the
            // listed profits can exceed the total.
            if (lines < 7 && t.quantity >= 1.0f && static_cast<int>(profit) >= 1) {
                const char* name = GoodName(g);
                text += std::string(name ? name : "") + "\t\t<r>" +
                        std::to_string(static_cast<int>(t.quantity)) + "\t<r>$" +
                        std::to_string(static_cast<int>(profit)) + "\n";
                ++lines;
            } else {
                miscQuantity += t.quantity;
                miscProfit += std::max(0.0f, profit);
            }
        }
        if (static_cast<int>(miscQuantity) > 0 && static_cast<int>(miscProfit) > 0)
            text += "Misc...\t\t<r>" + std::to_string(static_cast<int>(miscQuantity)) + "\t<r>$" +
                    std::to_string(static_cast<int>(miscProfit)) + "\n";
        *report = text;
    } else if (fraction) {
        *fraction = quantity > 0.0f ? (quantity - remaining) / quantity : 0.0f;
    }
    // Posting depends on neither tally nor report, since the trades above moved goods without
    // moving money. Goods that were not carried are skipped, so they leave no empty ledger
    // entries.
    if (town) {
        for (int g = 0; g < GoodCount; ++g) {
            const Tally& t = sums[static_cast<size_t>(g)];
            if (t.quantity <= 0.0f) continue;
            const char* name = GoodName(g);
            town->Economy->PostToOwner(t.revenue - t.cost, LedgerTertiary,
                                       std::string("Trade ") + (name ? name : ""));
        }
    }
    return total;
}

// --- save

void MarketTown::Serialize(SArc& a) {
    // The order of these calls is the save layout, so moving or inserting a field changes how
    // existing saves are read.
    a.WriteInt(GoodCount);
    for (TownGood& g : goods) {
        a.Serialize4(&g.Stock);
        a.Serialize4(&g.TargetReserve);
        a.Serialize4(&g.Reserve);
    }
    a.Serialize4(&StorageCapacity);
    a.Serialize4(&StorageUsed);
    a.Serialize4(&ReserveDays);
    a.Serialize4(&Appeal);
    a.SerializeBool(&HasSlaveMarket);
    a.SerializeBool(&HasMarket);
    // The warehouse keeps at most a year's stock; the buttons add days to it as ints.
    a.CheckRange(ReserveDays, 0, 360, "reserve days");
}
