// What the town's producing buildings make each day, and the market's stock and storage texts.
#include <algorithm>
#include <cmath>

#include "core/text_format.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/market_town.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

// A farm's output doubles in a year whose yearly random is 4.
constexpr int FarmYearBonus[5] = {0, 0, 0, 0, 1};

std::string NameOf(int good) {
    // A std::string cannot be built from null, so a good without a name becomes empty text.
    const char* name = GoodName(good);
    return name ? name : "";
}

bool IsWorkshopGood(int good) { return good == 2 || good == 3 || good == 4 || good == 16; }

std::string GaugeText(float fill) {
    // The percentage is cut, not rounded: 0.759 gives "<|75>".
    return "<|" + std::to_string(static_cast<int>(fill * 100.0f)) + ">";
}

} // namespace

// Full yield until the sites in use exceed those present, then a fall with the logarithm of the
// ratio. Equal numbers give log(1) = 0 and so still 1.0; five times as many give 1 - 0.96057 *
// 0.5, about 0.52. The zero test also keeps the division below defined.
float SiteYield(int sitesInUse, int sites) {
    if (sitesInUse < sites || sites == 0) return 1.0f;
    const double ratio = static_cast<double>(sitesInUse) / static_cast<double>(sites);
    return static_cast<float>(1.0 - std::log(ratio) * 0.96057 * 0.5 / std::log(5.0));
}

// Compares the three goods by price relative to base price, so a dear good has no built-in lead.
// Ties are settled by the order of the tests: if 2 and 4 lead together the answer is 4, and if all
// three are equal it is 3.
int MarketTown::ChooseFactoryGood() const {
    auto relative = [&](int g) {
        const float base = GoodBasePrice(g);
        return base > 0.0f ? Price(g, 1.0f, false) / base : 0.0f;
    };
    const float a = relative(2), e = relative(3), c = relative(4);
    if (a > c && a > e) return 2;
    if (c >= a && c > e) return 4;
    return 3;
}

void MarketTown::Produce(Building& b, float value) {
    // The production helpers overwrite this only once goods are sold; after an early return it
    // still holds the value passed in.
    float out = value;
    if (IsGoodIndex(b.SiteGood) && m_town) {
        b.ProducedGood = b.SiteGood;
        const size_t g = static_cast<size_t>(b.SiteGood);
        b.SiteYield = SiteYield(m_town->SitesInUse[g], m_town->ResourceSites[g]);
    }
    switch (b.Type) {
        case BT_Farm: {
            const Game* game = GetGame();
            // The clamp keeps the index inside FarmYearBonus. Without a game the year counts as 0,
            // which leaves the output unchanged.
            const int r = game ? std::clamp(game->yearlyRandom, 0, 4) : 0;
            const float v = value * static_cast<float>(1 + FarmYearBonus[r]);
            out = v;
            PrimaryProduction(v, b.SiteGood, &out);
            break;
        }
        case BT_Mine:
        case BT_ResOffice: PrimaryProduction(value, b.SiteGood, &out); break;
        case BT_Factory:
            // Chosen afresh on each call, so a factory follows the prices, unlike a workshop.
            b.ProducedGood = ChooseFactoryGood();
            SecondaryProduction(value, b.ProducedGood, GoodMinerals, 0.5f, &out);
            break;
        case BT_Workshop:
            // A workshop placed by plain type (layouts, quick build, the planner) names no good:
            // it settles on one the way a factory chooses, and keeps it.
            if (!IsWorkshopGood(b.ProducedGood)) b.ProducedGood = ChooseFactoryGood();
            SecondaryProduction(value, b.ProducedGood, GoodMinerals, 0.5f, &out);
            break;
        case BT_CamelYard:
            b.ProducedGood = GoodCamels;
            SecondaryProduction(value, GoodCamels, GoodFood, 0.25f, &out);
            break;
        case BT_Stables:
            b.ProducedGood = GoodHorses;
            SecondaryProduction(value, GoodHorses, GoodFood, 0.25f, &out);
            break;
        default: out = 0.0f; break;
    }
    b.Income += out;
}

// Turns a value into a quantity at base price, stores it in the market and posts the proceeds. A
// value of 60 at base price 3 makes 20 units, before the human player's technology factor.
void MarketTown::PrimaryProduction(float value, int good, float* out) {
    if (!IsGoodIndex(good)) return;
    const float base = GoodBasePrice(good);
    if (base <= 0.0f) return;
    const bool human = m_town && m_town->Owner == HUMAN_PLAYER;
    float q = value / base;
    const int tech = GoodTypes()[static_cast<size_t>(good)].TechId;
    if (human && tech >= 0) q *= TechFactor(tech);
    // A refused quantity leaves stock, ledger and statistics untouched.
    if (!CanAccept(good, q)) return;
    const float got = Deposit(good, q);
    if (out) *out = got;
    if (m_town) m_town->Economy->PostToOwner(got, LedgerPrimary, "Industry Sell " + NameOf(good));
    if (human) {
        GetGameStats().Add(STAT_MADE + good, q);
        GetGameStats().Add(STAT_MADE_REVENUE + good, got);
    }
}

// Makes one good from another, where share is the input's part of the finished value. The checks
// come first and the stock moves last, so a return on the way changes no stock and posts nothing.
void MarketTown::SecondaryProduction(float value, int output, int input, float share, float* out) {
    // A share of 0 or 1 would divide by zero below.
    if (!IsGoodIndex(output) || !IsGoodIndex(input) || share <= 0.0f || share >= 1.0f) return;
    const bool human = m_town && m_town->Owner == HUMAN_PLAYER;
    if (output == GoodSlaves && !HasSlaveMarket) {
        const Game* game = GetGame();
        // Limits the reminder to days divisible by 30.
        if (human && game && game->lastDay % 30 == 0)
            AddLocationMessage(m_town, "Need Slave Market to Trade Slaves!");
        return;
    }
    const float inputPrice = GoodBasePrice(input);
    if (inputPrice <= 0.0f) return;
    // The value is what the work adds, so the whole is value / (1 - share). With value 60 and
    // share 0.25 the whole is 80 and the input's part 20; at price 2 that takes 10 units, or less
    // if the stock is short.
    const float in = std::min((value / (1.0f - share)) * share / inputPrice, Stock(input));
    // Output follows the input actually available: 10 units at share 0.25 make 40.
    float made = in / share;
    if (human) {
        const int tech = GoodTypes()[static_cast<size_t>(output)].TechId;
        if (tech >= 0) made *= TechFactor(tech);
        made *= TechFactor(input == GoodMinerals ? TN_Smelting : TN_Preserving);
    }
    // Asked while the input is still in stock, so the room it will free does not count.
    if (!CanAccept(output, made)) return;
    const float cost = Price(input, 1.0f, false) * in;
    const float worth = Price(output, 1.0f, true) * made;
    // Production at a loss is skipped; breaking even goes ahead.
    if (cost > worth) return;
    const float paid = Withdraw(input, in);
    const float got = Deposit(output, made);
    // The sum of the same two amounts that are posted to the owner below.
    if (out) *out = got + paid;
    const LedgerSectorId sector = input == GoodMinerals ? LedgerSecondary : LedgerPrimary;
    if (m_town) {
        m_town->Economy->PostToOwner(paid, sector,
                                     NameOf(output) + " Industry Buy " + NameOf(input));
        m_town->Economy->PostToOwner(got, sector, "Industry Sell " + NameOf(output));
    }
    if (human) {
        GetGameStats().Add(STAT_MADE + output, made);
        GetGameStats().Add(STAT_MADE_REVENUE + output, got);
    }
}

// --- texts

std::string MarketTown::StockTableText(int type) const {
    // An empty range: a type matched by no branch gets the heading row alone.
    int first = 0, last = -1;
    bool warehouse = false;
    if (type == -1 || type == BT_Warehouse) {
        first = 0;
        last = GoodCount - 1;
        warehouse = type == BT_Warehouse;
    } else if (type == BT_SlaveMarket) {
        first = last = GoodSlaves;
    } else if (type == BT_CamelYard) {
        first = last = GoodCamels;
    } else if (type == BT_Stables) {
        first = last = GoodHorses;
    }
    std::string text =
        "<i1>\t<#888>Stock<#>\t\t<r><#888>Stores<#>\t<r><#888>Price "
        "$<#>\t\t<r><#888>Reserves<#>\n\r<i0>";
    for (int g = first; g <= last; ++g) {
        if (!IsGoodSupplied(g)) continue;
        const TownGood& tg = goods[static_cast<size_t>(g)];
        const bool grey = warehouse && g >= GoodSlaves;
        if (warehouse && g == GoodSlaves) text += "\r";
        text += "\t";
        if (grey) text += "<#888>";
        text += NameOf(g) + "\t\t<r>" + std::to_string(static_cast<int>(tg.Stock)) + "\t<r>" +
                MoneyText(Price(g, 1.0f, true));
        // A good without a reserve has no gauge, which also avoids dividing by zero. The gauge is
        // full at twice the reserve: stock 30 with reserve 20 shows 75.
        if (tg.Reserve > 0.0f)
            text += "\t\t<r>" +
                    GaugeText(static_cast<float>(static_cast<int>(tg.Stock)) / (2.0f * tg.Reserve));
        text += "\n";
        if (grey) text += "<#>";
    }
    if (warehouse) {
        if (goods[GoodFood].Reserve < goods[GoodFood].TargetReserve)
            text += "<#ED7>N.B. Reserves limited by warehouse space.<#>";
        text += "\nWarehouses: " + MoneyText(StorageUsed) + "/" + MoneyText(StorageCapacity) + "\n";
    }
    return text;
}

std::string MarketTown::StorageText() const {
    std::string text = "Storage\n\r  Stock:\t\t<r>" +
                       std::to_string(static_cast<int>(StorageUsed)) + "/" +
                       std::to_string(static_cast<int>(StorageCapacity)) + "\n";
    // Goods from GoodSlaves on are listed singly, each against twice its target reserve: stock 12
    // with target 10 reads "12/20".
    for (int g = GoodSlaves; g < GoodCount; ++g) {
        const TownGood& tg = goods[static_cast<size_t>(g)];
        text += "  " + NameOf(g) + ":\t\t<r>" + std::to_string(static_cast<int>(tg.Stock)) + "/" +
                std::to_string(static_cast<int>(2.0f * tg.TargetReserve)) + "\n";
    }
    return text + "\n";
}
