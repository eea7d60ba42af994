// The town's information texts: the panel pages, the building tooltips, the class overview and
// the category statistics. Counts are the whole part of the town's float figures; money is
// written by MoneyText.

#include "economy/town_texts.h"

#include <algorithm>

#include "core/text_format.h"
#include "economy/building_inputs.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/markup.h"
#include "economy/needs.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "economy/town_events.h"
#include "render/icon_type.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

// Builds the town's information texts as strings with embedded layout, colour and button tags.
// PanelText picks a page by number; the page for the selected building is put together from the
// section helpers below, the class overview and the event list, while tooltips and category
// statistics are separate entry points. The functions read the town, its market, its economy and
// the human player's cash and change none of them. Float figures are truncated for display, and
// the offers shown depend on what the human player can pay at that moment.
constexpr int kHuman = 0;
constexpr int kDemolishCursor = 46;

std::string Int(int64_t n) { return IntToText(n); }
std::string Grouped(int64_t n) { return GroupedNumberText(n); }

// With no human player the cash counts as 0, so anything with a price reads as out of reach.
float HumanCash() {
    const Player* human = GetPlayer(kHuman);
    return human ? human->GetCash() : 0.0f;
}

// Truncates, so 2.9 people show as 2; a missing class shows as 0.
int Head(const Town& town, int popClass) {
    const Population* p = town.GetPopulation(popClass);
    return p ? static_cast<int>(p->count) : 0;
}

float Housing(const Town& town, int popClass) {
    const Population* p = town.GetPopulation(popClass);
    return p ? p->housing : 0.0f;
}

// A class without this hazard gets LevelNA, which the tag helpers then receive like any other
// level.
int HazardLevelOf(const Hazard* h) { return h ? h->Level() : LevelNA; }

std::string GoodNameText(int good) {
    const char* name = GoodName(good);
    // A std::string must not be built from a null pointer, so a good without a name becomes empty
    // text.
    return name ? name : "";
}

std::string DaysToGo(int days) { return Int(days) + (days == 1 ? " Day To Go" : " Days To Go"); }

// "Building Level", "Building XP" and the upgrade offer of a building that has gained XP.
std::string LevelSection(const Town& town, const Building& b) {
    // Leaving here also hides the upgrade offer, as it is part of this section.
    if (b.XP <= 0.0f) return {};
    std::string t = "Building Level:\t\t<r>" + Int(b.Level) + "\b    ";
    // The bonus is measured against level 1: a factor of 1.25 against 1.0 shows +25%.
    if (b.Level > 1)
        t += "<#ED7>+" +
             Int(static_cast<int>((LevelOutputFactor(b.Level) - LevelOutputFactor(1)) * 100.0f)) +
             "% Efficiency<#>";
    t += "\nBuilding XP:\t\t<r>" + MoneyText(static_cast<int>(b.XP)) + "\b    ";
    if (b.Level < b.MaxLevel()) {
        // The gauge covers the current level alone. With thresholds of 100 and 300, 150 XP fills
        // 50 / 200, a quarter. A zero span would divide by zero and counts as full instead.
        const float from = b.XPToNext(b.Level - 1);
        const float span = b.XPToNextLevel() - from;
        const float f = span != 0.0f ? (b.XP - from) / span : 1.0f;
        t += GaugeTag(std::clamp(f, 0.0f, 1.0f));
    } else {
        t += "<#ED7>MAX<#>";
    }
    t += "\n";
    if (b.MaxLevel() != b.Level) {
        t += "XP for Level " + Int(b.Level + 1) + ":\t\t<r>" +
             MoneyText(static_cast<int>(b.XPToNextLevel())) + "\t\t";
        if (b.CanUpgrade()) {
            const int cost = b.UpgradeCost();
            if (static_cast<float>(cost) <= HumanCash()) {
                // Unlike the bonus above, this is the step from the current level to the next, in
                // percentage points.
                const int gain = static_cast<int>(
                    (LevelOutputFactor(b.Level + 1) - LevelOutputFactor(b.Level)) * 100.0f);
                t += " <!25>   UPGRADE $" + MoneyText(cost) + "   <#ED7>+" + Int(gain) +
                     "% Efficiency<#>   <!>\n";
            } else {
                t += "Do not have the $" + MoneyText(cost) + " needed to upgrade.\n";
            }
        }
        t += "\n";
    }
    (void)town;
    return t + "\n";
}

// Guards, camels, route and journeys of a trade post's caravan.
std::string TradePostSection(const Town& town, const Unit& u) {
    std::string t = HoverTag(11) + "Guards:\t\t" + Int(u.size) + "\t   ";
    // Lent guards are already taken from the town's soldiers: with 5 soldiers and 5 lent none is
    // free, and the plus is written without its button tag.
    t += (town.SoldierWorkers - town.GuardsLent < 1) ? "+ " : "</8>+ <!>";
    t += "       ";
    t += u.size < 1 ? "- " : "</9>- <!>";
    t += "<?>\n\n";
    const BuildingType* post = GetBuildingType(BT_TradePost);
    // A missing table row makes the price 0, so the plus then stays active for any cash that is
    // not negative.
    const float camelPrice = post ? post->Cost : 0.0f;
    // Camels are a float; adding 0.5 before the cast rounds, so 3.5 shows as 4.
    t += HoverTag(12) + "Camels:\t\t" + Int(static_cast<int64_t>(u.camels + 0.5f)) + "/" +
         Int(u.camelsWanted) + "<?>\t   " + HoverTag(13);
    t += HumanCash() >= camelPrice ? "</12>+ <!>" : "<#888>+ <#>";
    t += "       ";
    t += u.camelsWanted < 1 ? "<#888>- <#>" : "</14>- <!>";
    t += "<?>\n\n";
    t += "Route:\t\t" + u.HomeCellText(false) + " to " + u.DestinationCellText(false) +
         "    </7>  Change Destination  <!>\n";
    // The travel time is for one way, hence the doubling: 6 one way is shown as a trip of 12.
    t +=
        "Round Trip Time:\t\t" + DurationText(static_cast<int>(2.0f * u.TravelTime(u.path))) + "\n";
    // An empty path has no last point, so the destination stands in for it.
    const WorldPos end = u.path.empty() ? u.destination : u.path.back();
    t += u.CapacityText(false, end) + "\n";
    t += TwoColumnText("<#ED7>Last Outward Journey:<#>\n" + u.reportAtDestination + "\n",
                       "<#ED7>Last Return Journey:<#>\n" + u.reportAtHome + "\n");
    return t;
}

std::string WarehouseSection(const Town& town) {
    // Dereferenced without a test, so the town must have its market before this page is shown.
    const MarketTown& m = *town.Market;
    // Whole months of 30 days: 360 shows as 12 Months and is marked as the maximum.
    std::string t = "Stock Reserve: " + Int(m.ReserveDays / 30) + " Months";
    if (m.ReserveDays == 360) t += " [Max]";
    t += "\n\t\t<!23> +  <!>       <!24> -  <!>   Month\n\n";
    for (int type : {BT_Market, BT_SlaveMarket, BT_CamelYard, BT_Stables})
        t += m.StockTableText(type) + "\n";
    return t;
}

std::string TownHallSection(const Town& town, const Building& b) {
    std::string t = HoverTag(10) + "Workforce Efficiency:\t\t" +
                    Int(static_cast<int>(town.Efficiency * 100.0f)) + "%<?>\n";
    t += "\n" + HoverTag(9);
    // The factor becomes a signed percentage: 1.25 gives 25 and 0.75 gives -25. A difference below
    // one percent truncates to 0 and appears as an uncoloured bonus.
    const int x = static_cast<int>((b.XPFactor(&town) - 1.0f) * 100.0f);
    if (x == 0)
        t += "XP Bonus:\t\t" + Int(x) + "%<?>\n";
    else if (x < 0)
        t += "XP Penalty:\t\t<#f00>" + Int(x) + "%<#><?>\n";
    else
        t += "XP Bonus:\t\t<#ED7>+" + Int(x) + "%<#><?>\n";
    t += "\n\n\n";
    const int rate = town.Economy->taxRate;
    t += "Tax Rate:\t\t" + Int(rate) + "%\t<!15> +5% <!>       <!16> -5% <!>";
    if (rate > 49) t += "    <#f00>MAXIMUM RATE!<#>";
    t += "\n\n\n\n";
    // The game and the human player may both be absent, in which case the loan part is left out.
    // The cash passed on is that of the town's owner.
    if (const PlayerHuman* human = GetGame() ? GetGame()->GetHuman() : nullptr) {
        const Player* owner = town.GetOwner();
        t += human->LoanPanelText(owner ? owner->GetCash() : 0.0f);
    }
    return t;
}

} // namespace

// --- panel pages

void Town::PanelText(PanelTexts& texts, int page) const {
    // Text is appended, so the caller decides what comes before it. Only page 6 also writes the
    // title and footer; a number not listed adds nothing.
    switch (page) {
        case 0: texts.body += OverviewText(); break;
        case 1: texts.body += InventoryText(); break;
        case 3: texts.body += FinanceReportText(); break;
        case 6: SelectedBuildingText(texts); break;
        default: break;
    }
}

std::string Town::OverviewText() const {
    const int citizens = Head(*this, PopCitizens);
    const int slaves = Head(*this, PopSlaves);
    const int jobs = static_cast<int>(TotalJobs);
    std::string t = Name + " Overview\n\n";
    t += "Citizens\t\t<r>" + Grouped(citizens) + "\n";
    t += "Nobles\t\t<r>" + Grouped(Head(*this, PopNobles)) + "\n";
    t += "Slaves\t\t<r>" + Grouped(slaves) + "\n";
    t += "Visitors\t\t<r>" + Grouped(Head(*this, PopVisitors)) + "\t[" +
         Grouped(static_cast<int>(Housing(*this, PopVisitors))) + "]\n";
    t += "\n";
    t += "Workforce\t\t\t<r>" + Grouped(citizens + slaves) + "/" +
         Grouped(static_cast<int>(Housing(*this, PopSlaves) + Housing(*this, PopCitizens))) + "\n";
    t += "Jobs\t\t\t<r>" + Grouped(jobs) + " (" + Grouped(jobs - TotalWorkers) + " vacancies)\n\n";
    t += Market->StockTableText(-1) + "\n";
    // With 100 jobs, 60 citizens and 30 slaves the town needs 10 more workers. With 120 citizens,
    // 20 * 100 / 120 shows 16% unemployment; multiplying first keeps the integer division from
    // giving 0. Slaves do not count as unemployed, and between the two cases neither line appears.
    if (citizens + slaves < jobs)
        t += "Need More Workers\t\t<r>" + Grouped(jobs - citizens - slaves) + "\n";
    else if (citizens > jobs)
        t += "Unemployment\t\t<r>" + Grouped((citizens - jobs) * 100 / citizens) + "%\n";
    t += "\n" + Economy->UpkeepText();
    return t;
}

std::string Town::InventoryText() const {
    std::string t = "<#ED7>Building Inventory<#>\n\n";
    // Going through the types first groups the finished buildings in table order; types without a
    // cost are passed over.
    for (int type = 0; type < BuildingTableRows; ++type) {
        const BuildingType* row = GetBuildingType(type);
        if (!row || row->Cost < 1e-9f) continue;
        int count = 0, workers = 0, capacity = 0;
        for (const Building* b : Buildings) {
            if (b->Type != type || !b->IsComplete()) continue;
            ++count;
            workers += b->Workers;
            capacity += b->JobCapacity();
        }
        if (count < 1) continue;
        t += row->Name + "\t\tx " + Int(count);
        if (row->JobSupply != 0) t += "\t[" + Int(workers) + "/" + Int(capacity) + "]";
        t += "\n";
    }
    t += "<#888>";
    for (const Building* b : Buildings) {
        if (b->IsComplete()) continue;
        // Unfinished buildings get a line each: day 7 of 30 shows 23%. A build time of 0 would
        // divide by zero and shows 0%.
        const int percent = b->BuildTime > 0 ? b->Progress * 100 / b->BuildTime : 0;
        t += b->TypeRow().Name + "\t\t[" + Int(percent) + "%]\n";
    }
    return t + "<#>";
}

void Town::SelectedBuildingText(PanelTexts& texts) const {
    const Building* b = SelectedBuilding;
    if (!b) return;
    const BuildingType& T = b->TypeRow();
    texts.title += T.Name;
    texts.body += "\n\n\n\n";
    if (T.Cost > 0.0f) {
        float condition = 1.0f;
        // The call also writes the condition through the pointer, so it must run before the footer
        // is built.
        const bool needsRepair = b->NeedsRepair(&condition);
        texts.footer +=
            "\nBuilding Integrity: " + Int(static_cast<int>(condition * 100.0f)) + "%\n";
        if (needsRepair) {
            const float cost = b->RepairCost();
            if (cost <= HumanCash())
                texts.footer +=
                    "\n<!26><#ED7>EMERGENCY REPAIR - $" + MoneyText(cost) + "<#><!>\n\n";
            else
                texts.footer += "\nNeed $" + MoneyText(cost) + " to Repair\n";
        }
    }
    b->WarningText(*this, nullptr, &texts.footer, nullptr);
    // Construction ends the page here: the integrity and warnings are already in the footer, while
    // workforce, income, level and events are skipped.
    if (!b->IsComplete()) {
        texts.body += "UNDER CONSTRUCTION\n\n" + DaysToGo(b->BuildTime - b->Progress) + "\n";
        return;
    }
    std::string& t = texts.body;
    const int capacity = b->JobCapacity();
    // A negative housing class marks a building that houses nobody; housing gets its class
    // overview further down instead.
    if (HousingClassOfType(b->Type) < 0 && capacity != 0)
        t += "Workforce:\t\t" + Int(b->Workers) + " / " + Int(capacity) + "\t\t\n";
    t += CInputList(*this, *b).Text;
    if (b->ProducedGood >= 0) t += "Output:\t\t" + GoodNameText(b->ProducedGood) + "\n";
    if (b->SiteGood >= 0)
        t += "Resource Efficiency:\t\t" + Int(static_cast<int>(b->SiteYield * 100.0f)) + "%\n";
    // Category 6 always shows demand, category 7 only when the type has productivity. A measure
    // still at 0, whether from an unmatched income type or no usage, reads N.A.
    if ((T.Productivity > 0.0f && T.Category == 7) || T.Category == 6) {
        float measure = 0.0f;
        if (T.IncomeType == IT_Pop) measure = Economy->RecreationUsage;
        if (T.IncomeType == IT_Spirit) measure = Economy->SpiritualUsage;
        t += "Demand:\t\t";
        t += measure == 0.0f ? "N.A.\n" : Int(static_cast<int>(measure * 100.0f)) + "%\n";
    }
    t += "\n";
    // Tested after truncation, so an income below $1 shows no line rather than $0.
    if (static_cast<int>(b->SmoothedIncome) > 0)
        t += "Income/Month:\t\t$" + MoneyText(static_cast<int>(b->SmoothedIncome)) + "\n\n";
    if (T.Upkeep > 0.0f) t += "Upkeep/Month:\t\t$" + MoneyText(static_cast<int>(T.Upkeep)) + "\n\n";
    switch (b->Type) {
        case BT_TradePost:
            // A post without a caravan has a null link and skips the section.
            if (b->LinkedUnit) t += TradePostSection(*this, *b->LinkedUnit);
            break;
        case BT_Warehouse: t += WarehouseSection(*this); break;
        case BT_Market:
        case BT_SlaveMarket:
        case BT_CamelYard:
        case BT_Stables: t += Market->StockTableText(b->Type) + "\n"; break;
        case BT_TownHall: t += TownHallSection(*this, *b); break;
        default: break;
    }
    if (const int c = HousingClassOfType(b->Type); c >= 0) t += ClassOverviewText(c);
    t += LevelSection(*this, *b);
    t += Events->PanelText(*b);
}

// --- tooltips and class pages

std::string Town::BuildingTypeSummaryText(int item) const {
    const int type = BuildKeyType(item);
    const BuildingType* row = GetBuildingType(type);
    if (!row) return {};
    const int A = BuildKeyResourceGood(item);
    const int B = BuildKeyIndustryGood(item);
    std::string title = row->Name;
    int count = CountBuildingsOfType(type);
    // A resource good narrows the count to buildings on that good's sites, otherwise an industry
    // good to those producing it; a key with neither counts the whole type.
    if (A != -1) {
        title += " - " + GoodNameText(A);
        count = CountBuildingsOnSite(type, A);
    } else if (B != -1) {
        title += " - " + GoodNameText(B);
        count = CountBuildingsProducing(type, B);
    }
    std::string t =
        "<#ED7>" + title + "<#>\t\t<r>$" + MoneyText(row->Cost) + "\n\rCount: " + Int(count) + "\n";
    if (A != -1) {
        const int s = ResourceSites[size_t(A)];
        const int n = SitesInUse[size_t(A)];
        t += "Resource Sites: " + Int(s) + "\n";
        // What one more building would add to the combined yield. If 3 buildings yield 1.0 each
        // and 4 would yield 0.875, then 3.5 - 3 gives 50%. At 0.75 the gain is 0, which is shown
        // in red.
        const int m = static_cast<int>(
            ((float(n + 1) * SiteYield(n + 1, s)) - float(n) * SiteYield(n, s)) * 100.0f);
        const std::string line = "Marginal Efficiency: " + Int(m) + "%";
        t += (m <= 0 ? "<#F00>" + line + "<#>" : line) + "\n";
    }
    return t + "\r";
}

std::string Town::BuildingTooltipText(int index) const {
    if (index < 0 || index >= static_cast<int>(Buildings.size())) return {};
    const Building& b = *Buildings[size_t(index)];
    const BuildingType& T = b.TypeRow();
    std::string title = T.Name;
    if (b.SiteGood >= 0) title += " - " + GoodNameText(b.SiteGood);
    if (b.IsIndustry() && b.ProducedGood >= 0) title += " - " + GoodNameText(b.ProducedGood);
    const Game* game = GetGame();
    // While the demolish cursor is active, the human player's own buildings show just this
    // warning. It comes before the type check below, so types beyond BuildingTypeCount also get
    // it.
    if (Owner == kHuman && game && game->buildCursor == kDemolishCursor)
        return "<#f00>Destroy " + title + "<#>\nSalvage $" + MoneyText(b.SalvageValue());
    if (b.Type >= BuildingTypeCount) return {};
    std::string t = "<#ED7>" + title + "<#>\n\r";
    // Buildings of other owners reveal no more than their name and goods.
    if (Owner != kHuman) return t;
    b.WarningText(*this, nullptr, &t, nullptr);
    if (!b.IsComplete()) {
        const float f = b.BuildTime > 0 ? float(b.Progress) / float(b.BuildTime) : 0.0f;
        return t + "\nUNDER CONSTRUCTION\n" + GaugeTag(f) + "\n" +
               DaysToGo(b.BuildTime - b.Progress);
    }
    const int c = HousingClassOfType(b.Type);
    if (c >= 0) {
        const float head = Head(*this, c);
        int shown = 0;
        // Visitors are split evenly between the inns: 50 in 4 inns shows 12. Other housing takes
        // its share by capacity: 300 people, 40 of 400 places, shows 30. Both branches guard their
        // divisor.
        if (b.Type == BT_Inn) {
            const int inns = CountBuildingsOfType(BT_Inn);
            shown = inns > 0 ? static_cast<int>(head / float(inns)) : 0;
        } else if (Housing(*this, c) != 0.0f) {
            shown = static_cast<int>(head * float(T.Capacity) / Housing(*this, c));
        }
        shown = std::max(shown, 0);
        const Population* p = GetPopulation(c);
        const int morale = HazardLevelOf(p ? p->GetHazard(HZ_Morale) : nullptr);
        t += "\r  " + std::string(LevelColourTag(morale)) + PoundIconTag(LevelIconId(morale)) +
             "<#>   " + Int(shown) + " " + PopClassNames[c] + "\n";
    }
    if (b.Type == BT_TradePost && b.LinkedUnit)
        t += "Route: " + b.LinkedUnit->HomeCellText(false) + " to " +
             b.LinkedUnit->DestinationCellText(false) + "\n";
    const int capacity = b.JobCapacity();
    // Housing is excluded by c, and the capacity test prevents a division by zero.
    if (c < 0 && capacity > 0) t += "\nWorkforce:\t" + GaugeTag(float(b.Workers) / float(capacity));
    if (T.Cost > 0.0f) {
        float condition = 1.0f;
        const bool needsRepair = b.NeedsRepair(&condition);
        t += "\nCondition:\t" + GaugeTag(condition);
        if (needsRepair) {
            const float r = b.RepairCost();
            if (r <= HumanCash())
                t += "\n<#F00>Repair $" + MoneyText(r) + "<#> " + IconTag(ICON_RIGHT_CLICK);
            else
                t += "\n<#F00>Need $" + MoneyText(r) + " to Repair\n";
        }
    }
    // An upgrade out of reach is not mentioned here, whereas the panel's level section names its
    // price.
    if (b.CanUpgrade() && static_cast<float>(b.UpgradeCost()) <= HumanCash())
        t += "\n<#ED7>Upgrade $" + MoneyText(b.UpgradeCost()) + "<#> " + IconTag(ICON_RIGHT_CLICK);
    return t;
}

std::string Town::ClassOverviewText(int popClass) const {
    const Population* P = GetPopulation(popClass);
    if (!P) return {};
    std::string t = "<#ED7>" + std::string(PopClassNames[popClass]) + " Overview<#>\n\n";
    t += "  Population:\t\t<r>" + MoneyText(P->count) + "\t";
    t += "Housing:\t\t<r>" + MoneyText(P->housing) + "\n\n\n    ";
    // Writes one coloured icon wrapped in a query tag, so the colour follows the level while the
    // icon is chosen by the caller.
    auto light = [&t](int id, int level, int icon) {
        t += HazardQueryTag(id, level) + LevelColourTag(level) + PoundIconTag(icon) + "<#><?>   ";
    };
    const int morale = HazardLevelOf(P->GetHazard(HZ_Morale));
    light(HZ_Morale, morale, LevelIconId(morale));
    // Slavery has no measured level; its light is fixed at the awful colour.
    if (popClass == PopSlaves)
        t += QueryTag(4, HZ_Slavery) + LevelColourTag(LevelAwful) + PoundIconTag(ICON_CHAINS) +
             "<#><?>   ";
    // Depends on the hazards up to HZ_Health being numbered from 0 without gaps.
    for (int id = 0; id <= HZ_Health; ++id)
        light(id, HazardLevelOf(P->GetHazard(id)), HazardIconId(id));
    if (popClass != PopSlaves) {
        // Security is read from the town, not from the class, so the classes that show it share
        // one value.
        const int security = HazardLevelOf(GetHazard(HZ_Security));
        light(HZ_Security, security, HazardIconId(HZ_Security));
    }
    t += "\n\n";
    if (popClass == PopCitizens)
        t += "\r  Citizen Wages:\t\t<r>" + Int(Economy->wageRate) +
             "%\b        <!19> +5% <!>       <!20> -5% <!>\n\n";
    else if (popClass == PopSlaves)
        t += "\r  Slave Upkeep:\t\t<r>" + Int(Economy->slaveUpkeepRate) +
             "%\b        <!17> +5% <!>       <!18> -5% <!>\n\n";
    t += "<#ED7>Monthly Accounts<#>\n\n";
    // The floor keeps the division below from dividing by zero when nothing is spent. The largest
    // need fills its gauge: spendings of 2, 4 and 8 show a quarter, a half and a full one.
    float largest = 0.01f;
    for (const NeedRecord& need : P->needs) largest = std::max(largest, need.smoothedSpending);
    for (int i = 0; i < NeedRecordCount; ++i) {
        const float spending = P->needs[size_t(i)].smoothedSpending;
        // Spending is kept per day and shown per month of 30 days.
        t += "  " + IconTag(HazardIconId(i)) + "  " + NeedName(i) + "\t\t<r>$" +
             MoneyText(spending * 30.0f) + "\b\t" + GaugeTag(spending / largest) + "\n\n";
    }
    // Taken from the class's budget rather than summed from the lines above, so the two need not
    // agree.
    t += "<#ED7>  <i1>Total Spend:\t\t<i0><r><i1>$" + MoneyText(P->dailyBudget * 30.0f) +
         "<i0>\n\n<#>";
    return t;
}

std::string Town::CategoryStatsText(int category) const {
    // The clamp in this statement protects the keyword lookup alone; the switch sees the raw
    // category, and a value without a case returns just the heading.
    std::string t = IconTag(CategoryIcon(category)) + " " +
                    CategoryKeywords[std::clamp(category, 0, 11)] + "\n\r";
    const int citizens = Head(*this, PopCitizens);
    const int slaves = Head(*this, PopSlaves);
    const int jobs = static_cast<int>(TotalJobs);
    switch (category) {
        case 0: {
            // A topic above 0 turns the whole line red and links it to that help topic; 0 gives
            // the plain class name.
            auto line = [&](int popClass, int topic, const char* blockedLabel) {
                const std::string value = "\t\t<r>" + Grouped(Head(*this, popClass)) + "\b";
                if (topic > 0)
                    t += "<?" + Int(topic) + "><#f00>" + blockedLabel + value + "<#><?>";
                else
                    t += PopClassNames[popClass] + value;
                t += "\n";
            };
            const Population* c = GetPopulation(PopCitizens);
            const Population* n = GetPopulation(PopNobles);
            const Population* s = GetPopulation(PopSlaves);
            line(PopCitizens, c && c->attractionFlags ? 17 : 0, "Citizens (!)");
            const int nobleFlags = n ? n->attractionFlags : 0;
            // Bit 2 outranks bit 1, so flags of 3 lead to topic 18.
            line(PopNobles, (nobleFlags & 2) ? 18 : (nobleFlags & 1) ? 19 : 0, "Nobles (!)");
            line(PopSlaves, s && s->attractionFlags ? 20 : 0, "Slaves (!)");
            t += "\n";
            t += "Workforce\t\t<r>" + Grouped(citizens + slaves) + "\n";
            t += "Worker Housing\t\t<r>" +
                 Int(static_cast<int>(Housing(*this, PopSlaves) + Housing(*this, PopCitizens))) +
                 "\n";
            t += "Jobs\t\t<r>" + Int(jobs) + "\n";
            // The test compares the workforce with the jobs, but the figure counts unfilled posts:
            // 100 jobs, 90 workers and 85 employed shows 15.
            if (citizens + slaves < jobs)
                t += "Vacancies\t\t<r>" + Int(jobs - TotalWorkers) + "\n";
            else if (citizens >= jobs)
                t += "Unemployment\t\t<r>" +
                     Int(std::max(0, citizens > 0 ? (citizens - jobs) * 100 / citizens : 0)) +
                     "%\n";
            break;
        }
        case 1:
            t += Market->StorageText();
            t += "Tax Rate\t\t<r>" + Int(Economy->taxRate) + "%\n";
            break;
        case 2: {
            for (int g = 0; g < GoodCount; ++g) {
                // Goods for which the town has no sites are left out, which also keeps a site
                // count of 0 away from SiteYield.
                if (ResourceSites[size_t(g)] <= 0) continue;
                t += GoodNameText(g) + "\tUsage: " + Int(SitesInUse[size_t(g)]) + "/" +
                     Int(ResourceSites[size_t(g)]) + "\tE: " +
                     Int(static_cast<int>(
                         SiteYield(SitesInUse[size_t(g)], ResourceSites[size_t(g)]) * 100.0f)) +
                     "%\n";
            }
            static const char* const kFarming[5] = {"Drought\t-50%", "Poor\t-25%", "Average",
                                                    "Good\t+50%", "Bountiful\t+100%"};
            const Game* game = GetGame();
            // Without a game the middle entry, Average, is used; the clamp keeps the index inside
            // the five texts.
            const int r = std::clamp(game ? game->yearlyRandom : 2, 0, 4);
            t += "\nFarming Conditions:\n   " + std::string(kFarming[r]) + "\n";
            break;
        }
        case 5:
            t += "Visitors\t\t<r>" + Int(Head(*this, PopVisitors)) + "\n\n";
            t += "Inn Capacity\t\t<r>" + Int(static_cast<int>(Housing(*this, PopVisitors))) + "\n";
            t += "Town Appeal\t\t<r>" + Int(static_cast<int>(Market->Appeal)) + "\n";
            break;
        case 6:
        case 7: {
            const float usage = category == 6 ? Economy->RecreationUsage : Economy->SpiritualUsage;
            t += "Demand:\t\t<r>";
            t += usage == 0.0f ? "N.A.\n" : Int(static_cast<int>(usage * 100.0f)) + "%\n";
            break;
        }
        case 8:
            t += "Defense:\t\t<r>" + Int(static_cast<int>(CurrentDefence)) + "/" +
                 Int(DefenceTarget) + "\n\n";
            t += "Guard Supply:\t\t<r>" + Int(SoldierWorkers) + "\n\n";
            // Guards lent to caravans are part of the supply: 12 with 5 lent leaves 7 on patrol.
            t += "Patrol Guards:\t\t<r>" + Int(SoldierWorkers - GuardsLent) + "\n";
            t += "Caravan Guards:\t\t<r>" + Int(GuardsLent) + "\n";
            break;
        default: break;
    }
    return t;
}
