// The tooltip's text for each kind of subject, built from the game state when a subject is taken.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/colour.h"
#include "core/text_format.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market.h"
#include "economy/market_town.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/icon_type.h"
#include "shell/callbacks.h"
#include "ui/help_library.h"
#include "ui/item_ref.h"
#include "ui/tooltip.h"
#include "world/camp.h"
#include "world/caravan_list.h"
#include "world/game.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"
#include "world/game_type.h"

namespace {

uint32_t Argb(const std::array<float, 4>& c) { return PackColour(c[0], c[1], c[2], c[3]); }

// The scenario's own faction names come first; without a scenario the player's name is used, and
// an owner with no player gives an empty name.
std::string FactionName(int owner) {
    const Scenario* s = GetCurrentScenario();
    if (s) return s->FactionName(owner);
    const Player* p = GetPlayer(owner);
    return p ? p->name : std::string();
}

// A unit's heading line: its faction colour, figure, kind and (with the owner) whose it is.
std::string UnitHeading(const Unit& u, bool withOwner) {
    // The colour tag opened here stays open over the owner's name and is closed by the tag at the
    // end of the heading.
    std::string s =
        ColourTag(Argb(u.FactionColour())) + IconTag(u.FigureKind(nullptr)) + UnitKindName(u.kind);
    if (withOwner) s += " - " + FactionName(u.owner);
    return s + "<#>\n\r";
}

// "Trip Duration" and the capacity of a caravan with a home and a route.
std::string TripText(const Unit& u) {
    // The trip is measured along the whole path and the capacity is asked for its last cell, so
    // both a home building and a path that is not empty are needed.
    if (!u.homeBuilding || u.path.empty()) return {};
    return "Trip Duration: " + DurationText(u.TravelTime(u.path)) + "\n" +
           u.CapacityText(false, u.path.back());
}

// Turns a null name into an empty string, since building a std::string from a null pointer is
// undefined.
std::string GoodNameText(int good) {
    const char* name = GoodName(good);
    return name ? name : "";
}

// Unpacks the two numbers from one value: 515 is 3 + 256 x 2, hence hazard 3 at level 2.
std::string HazardLevelText(int value) {
    return std::string(HazardName(value % 256)) + " " + LevelWord((value / 256) % 256);
}

// The range check comes first because terrain indexes TerrainInfo directly; a number outside the
// table gives no line.
std::string TerrainLine(int terrain, bool surveyed) {
    if (terrain < 0 || terrain >= TERRAIN_COUNT) return {};
    return AtTag(TerrainInfo[size_t(terrain)].icon) + "<#888>" + TerrainInfo[size_t(terrain)].name +
           (surveyed ? "" : " (Unexplored)") + "<#>\n";
}

// Empty for a camp that pays no tribute, so callers can append the result without testing first.
std::string TributeLine(const Camp& camp) {
    if (!camp.payingTribute) return {};
    return std::string("Paying Tribute: ") + (camp.tributePaid ? "OK" : "<#F00>UNPAID!<#>") + "\n";
}

// The world-map cell under the pointer: what stands there, its terrain and resource, whether a
// camp may be founded, and the unit nearest the pointer.
// A town's defence, the war chest of a rival's, and the resource sites of the human's own.
std::string TownSiteText(const Town& T, bool scout) {
    // The defence and war chest lines depend on the scenario's advanced-info setting and are shown
    // when there is no scenario. The resource sites further down do not depend on it.
    std::string s;
    const Scenario* sc = GetCurrentScenario();
    if (!sc || sc->ShowAdvancedInfo()) {
        // With the scouting tech the exact figures appear, such as 30/40; without it only the
        // share, here 75%. A target below 1 gives 0% and avoids dividing by zero.
        const float have = T.CurrentDefence, most = float(T.DefenceTarget);
        s += TownWorstHazardText(&T) + "<#888>" + IconTag(HazardIconId(HZ_Security)) +
             " Defense: " +
             (scout ? IntToText(int(have)) + "/" + IntToText(int(most))
                    : IntToText(most < 1 ? 0 : int(100 * have / most)) + "%") +
             "<#>\n";
        // The cast gives null for an owner without a player and for a player that is not a
        // PlayerAI, and the line is then left out. A wealth of 30000 reads as 50%.
        if (T.Owner != HUMAN_PLAYER)
            if (const auto* ai = dynamic_cast<const PlayerAI*>(GetPlayer(T.Owner)))
                s += "<#08F>" + IconTag(HazardIconId(HZ_Security)) +
                     " WarChest: " + IntToText(int(ai->wealth * 100 / 60000)) + "%<#>\n";
    }
    if (T.Owner == HUMAN_PLAYER)
        for (int g = 0; g < GoodCount; ++g)
            if (T.ResourceSites[size_t(g)] > 0)
                s += IntToText(T.ResourceSites[size_t(g)]) + " " + GoodNameText(g) + "\n";
    return s + "\n";
}

// The unit near the pointer: its heading, a caravan's trip, its strength where it may be known,
// and the tribute of the camp it stands on.
std::string UnitSiteText(const Unit& u, const CWorldMap& map, bool scout) {
    std::string s = "\n" + UnitHeading(u, true);
    if (u.owner == HUMAN_PLAYER && u.kind == UNIT_CARAVAN) s += TripText(u);
    // Strength is shown for the human's own units, and for others only with the scouting tech. A
    // size of zero drops the line.
    if ((scout || u.owner == HUMAN_PLAYER) && u.size > 0) {
        const char* label = u.kind == UNIT_RAIDER   ? "Raiders: "
                            : u.kind == UNIT_BANDIT ? "Bandits: "
                            : u.kind == UNIT_SCOUT  ? "Scouts: "
                                                    : "Guards: ";
        s += label + IntToText(int(u.strength)) + "/" + IntToText(u.size) + "\n";
    }
    // Looks up the camp under the unit's own position, which need not be the hovered cell, because
    // the unit was picked by its distance to the pointer.
    if (const Camp* camp = map.CampAt(map.CellAtWorld(u.position))) s += TributeLine(*camp);
    return s + "\n";
}

// Builds the text from top to bottom: a placement warning, the trade route, then either the camp
// or the sector's town, the terrain and resource, the camp-site hint, and last the unit. Each part
// adds its own line breaks, so parts that do not apply leave no gap. Needs both a game and a world
// map, otherwise the text is empty.
std::string MapSiteText() {
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    if (!game || !map) return {};
    const int c = map->CellIndex(game->hoverCellX, game->hoverCellY);
    const MapCell& m = map->Cell(c);
    const bool routeMode = game->orderMode == ORDER_CARAVAN_ROUTE;
    const TechTree* tree = GetTechTree();
    // One level of this tech unlocks the exact numbers for defence, camp guards and foreign units.
    const bool scout = tree && tree->Level(TN_Geology) > 0;
    const Unit* u =
        game->orderMode == ORDER_PLACE_CAMP ? nullptr : game->FindUnitNear(GetMouseMapPos(), false);
    // While a caravan route is being drawn over such terrain, the selected unit replaces the one
    // under the pointer, so its trip figures follow the route. It may be null, which the test at
    // the end allows for.
    if (routeMode && m.terrain > 1) u = game->selectedUnit;
    const bool surveyed = m.flags & CELL_SURVEYED;
    std::string s;

    if (game->orderMode == ORDER_PLACE_CAMP && (m.flags & CELL_NEAR_CAMP))
        s += "<#f00>Too close to occupied land!<#>\n\n";
    // The town on the hovered cell itself, unlike the sector's town found further down, which may
    // stand on another cell.
    const Town* T = map->TownAt(c);
    if (m.terrain > 1 && (m.flags & CELL_EXPLORED)) {
        if (m.flags & CELL_SUPPLY_POINT)
            s += IconTag(ICON_UPGRADE_ARROW) + "Trade Route " +
                 CompassText(game->hoverCellX, game->hoverCellY, false) + "\n\n";
        // A camp is tested before the sector, so on a camp's cell neither the owning town nor its
        // defence is named.
        if (const Camp* camp = map->CampAt(c)) {
            const Scenario* sc = GetCurrentScenario();
            // Only the colour depends on this: a camp whose tribute is paid takes that of faction
            // 8, any other camp that of faction 7.
            const int faction = camp->payingTribute && camp->tributePaid ? 8 : 7;
            s += (sc ? ColourTag(Argb(sc->FactionColour(faction))) : std::string("<#888>")) +
                 IconTag(ICON_CAMP) + "Bandit Camp<#>\n";
            if (scout) s += "Guards: " + IntToText(camp->GetStrength()) + "\n";
            s += TributeLine(*camp) + "\n";
        } else if (m.SectorIndex() >= 0 && size_t(m.SectorIndex()) < map->sectors.size()) {
            const Sector* sector = map->sectors[size_t(m.SectorIndex())];
            // The heading names the town on the sector's home cell, so the cells of one sector
            // share it. The town's details follow only when the pointer is on a town cell, and not
            // in route mode.
            if (const Town* t = sector ? map->TownAt(sector->homeCell) : nullptr) {
                const Player* owner = GetPlayer(t->Owner);
                s += (owner ? ColourTag(Argb(owner->colour)) : std::string("<#888>")) +
                     IconTag(t->MarkerKind()) + t->Name + " - " + FactionName(t->Owner) + "<#>\n\r";
            }
            if (T && !routeMode) s += TownSiteText(*T, scout);
        }
        if (!routeMode) {
            int terrain = m.terrain;
            // Until a cell is surveyed, fertile land reads as foothills and a mining site as a
            // mountain, so the tooltip does not give away what a survey would find.
            if (!surveyed && terrain == TERRAIN_FERTILE_LAND) terrain = TERRAIN_FOOTHILLS;
            if (!surveyed && terrain == TERRAIN_MINING_SITE) terrain = TERRAIN_MOUNTAIN;
            s += TerrainLine(terrain, surveyed);
            if (m.resource != 255 && surveyed) {
                int used = 0, total = 0;
                // One call supplies both the marker's colour and the site counts; 255 in the cell
                // means it has no resource.
                const auto colour = map->ResourceMarker(c, nullptr, &used, &total);
                s += "\n" + ColourTag(Argb(colour)) + IconTag(ICON_RESOURCE) +
                     GoodNameText(m.resource);
                // The counts, such as 2/5, are added only on the human's own town cell and only
                // when there are sites to count.
                if (T && T->Owner == HUMAN_PLAYER && total > 0)
                    s += " " + IntToText(used) + "/" + IntToText(total);
                s += "<#>\n";
            }
        }
    } else if (m.terrain == TERRAIN_MOUNTAIN || (m.terrain == TERRAIN_MINING_SITE && !surveyed)) {
        // Reached for cells that failed the explored test above. An unsurveyed mining site is
        // again named as a mountain, so it cannot be told from a real one.
        s += TerrainLine(TERRAIN_MOUNTAIN, surveyed);
    }

    // Not offered while a route or a unit's target is being chosen. The extra line break is added
    // only when there is text above it.
    if (!routeMode && game->orderMode != ORDER_UNIT_TARGET && IsSiteFree(c))
        s += std::string(s.empty() ? "" : "\n") + IconTag(ICON_CAMP) + " Potential Camp Site\n";

    if (u) s += UnitSiteText(*u, *map, scout);
    return s;
}

} // namespace

const std::string& TooltipInfoHint() {
    // Looked up on the first call and kept for the rest of the run; the reference returned stays
    // valid.
    static const std::string hint = LookupText(10965, "<#888>\t\t<r>(Press i for more Info)<#>");
    return hint;
}

std::pair<float, float> PriceSurveyRange(int good) {
    const CWorldMap* map = GetWorldMap();
    // A negative value means no price yet, so the first market sets both ends. Prices of 12, 9 and
    // 15 give 12 and 12, then 9 and 12, then 9 and 15.
    float low = -1.0f, high = -1.0f;
    if (!map) return {low, high};
    for (const CLoc* loc : map->locations) {
        // Unexplored places are skipped, so the survey does not reveal prices the player has not
        // seen.
        if (!loc || !(map->Cell(loc->cell).flags & CELL_EXPLORED)) continue;
        if (!(loc->kind & (LOC_TOWN | LOC_SUPPLY_POINT))) continue;
        const Market* market = map->MarketAt(loc->cell);
        if (!market) continue;
        const float price = market->Price(good, 1.0f, true);
        if (low < 0 || price < low) low = price;
        if (high < 0 || price > high) high = price;
    }
    return {low, high};
}

namespace {

// A build button's item: its summary, the play guide's first line on it, and the fast-build hint.
std::string BuildItemText(const Town& town, int item, bool barred, const HelpTopic** topic) {
    std::string s;
    if (barred) s = "<#888> " + AtTag(14) + " Unavailable<#>\n\r";
    // The summary is included for a barred item as well; being barred only puts the grey heading
    // in front of it.
    s += town.BuildingTypeSummaryText(item);
    // The play guide's page on the building: its first line here, the rest one key away.
    const int type = ItemRef::ResolveBuildingType(item);
    const BuildingType* record = GetBuildingType(type);
    const HelpLibrary* help = GetHelpLibrary();
    // The topic is searched by the building's name, and only when both the record and the help
    // library exist. Storing it in *topic is what gives the tracker a page for the help key.
    if (const HelpTopic* t = record && help ? help->FindTopic(record->Name) : nullptr) {
        if (topic) *topic = t;
        // The hint ends at the right on a line of its own, clear of the summary.
        s += "\n";
        if (!t->summary.empty()) s += t->summary + "\n";
        s += TooltipInfoHint();
    }
    // Tests the resolved building type, not the raw item code.
    if (!IsBuildingLocked(type))
        s += "\n<#888>   (Fast-Build " + IconTag(ICON_RIGHT_CLICK) + ")<#>";
    return s;
}

std::string GameSpeedText(int speed) {
    switch (speed) {
        case 0: return "<#ED7>Pause<#>\nKeystroke: P";
        case 1: return "<#ED7>Slow Time<#>\nKeystroke: 1";
        case 2: return "<#ED7>Normal Time<#>\nKeystroke: 2";
        case 3:
            return "<#ED7>Fast Time<#>\nKeystroke: 3\n\n<#ED7>Fast Time<#>\nKeystroke: "
                   "Hold TAB\n\n<#ED7>Fast till Built<#>\nKeystroke: 4";
        default: return {};
    }
}

std::string PriceSurveyText(int good) {
    const auto [low, high] = PriceSurveyRange(good);
    std::string s = "<#ED7>Price Survey: " + GoodNameText(good) + "<#>\n\r";
    // Both ends are set by the same first market, so testing the low one is enough.
    if (low < 0) return s + "<#888>No market known<#>\n";
    return s + "High:\t<r>$" + MoneyText(high) + "\nLow:\t<r>$" + MoneyText(low) + "\n";
}

std::string TechResetText() {
    std::string s = "<#ED7>Reset Upgrades and Reclaim Points<#>\n\n";
    const TechTree* tree = GetTechTree();
    // A missing tech tree counts as no resets left.
    const int r = tree ? tree->resetsLeft : 0;
    if (r <= 0)
        s += "<#F00>No Resets Left!<#>";
    else
        s += "N.B. Only " + IntToText(r) + " Reset" + (r == 1 ? "" : "s") + " Available";
    return s + "\n\n<i1>Complete missions to Earn Resets.<i0>";
}

// A row of the world bar's caravan list: the caravan, its trip, camels and last load.
std::string CaravanRowText(int row) {
    const Unit* u = NthCaravan(row);
    // A row with no caravan gives an empty text, and the tracker then draws no box.
    if (!u) return {};
    std::string s = UnitHeading(*u, false);
    if (u->homeBuilding && !u->path.empty()) {
        s += TripText(*u) + "\n";
        // Adding a half rounds to the nearest whole camel: 7.6 shows as 8.
        s +=
            "Camels: " + IntToText(int(u->camels + 0.5f)) + "/" + IntToText(u->camelsWanted) + "\n";
        // The larger of the two loads is shown as a percentage, held within 0 to 100, so a load of
        // 1.2 reads 100%.
        const float load = std::max(u->loadAtDestination, u->loadAtHome);
        s += "Capacity: " + IntToText(std::clamp(int(100 * load), 0, 100)) + "%";
    }
    return s;
}

} // namespace

// Dispatches on the kind; the value's meaning depends on it. The viewed town is fetched once and
// may be null, for example on the world map, so the cases about a town return an empty text then.
std::string TooltipText(TooltipSubject subject, const HelpTopic** topic) {
    // Cleared before anything else, so a subject without a help page never leaves the previous
    // subject's topic behind. Only the two build-item kinds below pass the pointer on.
    if (topic) *topic = nullptr;
    const int kind = subject.kind, value = subject.value;
    const Game* game = GetGame();
    const Town* town = game ? game->GetViewedTown() : nullptr;
    switch (kind) {
        case TOOLTIP_BUILDING: return town ? town->BuildingTooltipText(value) : std::string();
        case TOOLTIP_BUILDING_CATEGORY:
            // CategoryKeywords is indexed directly, so values outside 0 to 10 give an empty text.
            return value >= 0 && value < 11 ? CategoryKeywords[value] : "";
        case TOOLTIP_CATEGORY_TAB:
            // The number in brackets is value / 2 + 1 in whole numbers: value 0 gives 1, value 4
            // gives 3.
            return std::string("Show ") + CategoryName(value) + " Buildings [" +
                   IntToText(value / 2 + 1) + "]";
        case TOOLTIP_HAZARD_LIGHT: {
            if (!town) return {};
            const Hazard* h = town->GetHazard(value);
            return std::string(HazardName(value)) + " " + (h ? h->TooltipText(*town) : "");
        }
        case TOOLTIP_HAZARD_LEVEL: return HazardLevelText(value);
        case TOOLTIP_MAP_CELL: return MapSiteText();
        case TOOLTIP_BUILD_ITEM:
        case TOOLTIP_BUILD_ITEM_BARRED:
            return town ? BuildItemText(*town, value, kind == TOOLTIP_BUILD_ITEM_BARRED, topic)
                        : std::string();
        case TOOLTIP_BUILD_ITEM_LOCKED: return "<#888> " + AtTag(14) + " Unavailable <#>";
        case TOOLTIP_EXPERIENCE: return "Modifier to Building XP Gain\ndue to Popularity rating.";
        case TOOLTIP_EFFICIENCY:
            return town ? "<#ED7>Efficiency Status<#>\n\r" + town->EfficiencyReport : "";
        case TOOLTIP_CARAVAN_GUARDS:
            // Held at zero when more guards are lent than there are soldiers: 10 soldiers with 12
            // lent read as 0.
            return town ? "Assign Guards to this Caravan\nGuards Available: " +
                              IntToText(std::max(0, town->SoldierWorkers - town->GuardsLent))
                        : "";
        case TOOLTIP_CARAVAN_CAMELS:
            return town ? "<#ED7>Actual Number of Camels Owned /\n    Desired Number of "
                          "Camels<#>\n\n"
                          "Camels will be purchased automatically at the next market after you "
                          "increase the Desired Number."
                        : "";
        case TOOLTIP_CAMELS_CONTROL: {
            if (!town) return {};
            // Without a record for the building the price shown is zero.
            const BuildingType* camels =
                GetBuildingType(BT_TradePost); // camels are bought at the trade post's price
            return "Add/Remove 10 Camels for $" + MoneyText(camels ? camels->Cost : 0.0) +
                   "\nMarket Stock: " + IntToText(int(town->Market->Stock(GoodCamels)));
        }
        case TOOLTIP_GAME_SPEED: return GameSpeedText(value);
        case TOOLTIP_WORLD_BAR_GOOD: return PriceSurveyText(value);
        case TOOLTIP_TECH_RESET: return TechResetText();
        case TOOLTIP_NO_CITIZENS_MORALE: return "Can't Attract new Citizens\nNeed Higher Morale!";
        case TOOLTIP_NO_NOBLES_MORALE: return "Can't Attract new Nobles\nNeed Higher Morale!";
        case TOOLTIP_NO_NOBLES_CITIZENS: return "Can't Attract new Nobles\nNeed more Citizens!";
        case TOOLTIP_NO_SLAVES_CITIZENS: return "Can't Employ new Slaves\nNeed more Citizens!";
        case TOOLTIP_CLOSE_BUTTON:
            return "Close Panel\n\r<#888>(Right-Click Anywhere " + IconTag(ICON_RIGHT_CLICK) +
                   ")<#>";
        case TOOLTIP_CARAVAN_ROW: return CaravanRowText(value);
        // A kind with no case of its own shows its two numbers. TOOLTIP_NONE ends up here too, but
        // the tracker's Draw tests for it and prints nothing.
        default: return "I am tooltip\nnumber " + IntToText(kind) + "\nid " + IntToText(value);
    }
}
