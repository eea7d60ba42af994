// The pointer over the map and the location view: clicks select, build and give the order of the
// pending order mode, the middle button drags the view, hovering names what is under the
// pointer, and a world-map click opens the popup of text links for what stands there.

#include "world/map_clicks.h"

#include <cassert>
#include <cmath>
#include <string>

#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/icon_type.h"
#include "render/picking.h"
#include "render/render_map.h"
#include "shell/game_keys.h"
#include "shell/input.h"
#include "sound/sound_type.h"
#include "ui/item_ref.h"
#include "ui/message_stream.h"
#include "ui/panel_type.h"
#include "ui/ui_root.h"
#include "world/camp.h"
#include "world/caravan_list.h"
#include "world/game.h"
#include "world/game_hud.h"
#include "world/information_panel.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"
#include "world/camp_type.h"

namespace {

// These values are bits: a click's button is compared with one of them as a whole, while
// MouseButtonState is masked, since several buttons can be down at once.
constexpr int kLeft = 1;
constexpr int kMiddle = 2;
constexpr int kRight = 4;
// Must stay equal to BUILD_CURSOR_DEMOLISH.
constexpr int kDemolishCursor = 46;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The middle-button drag (not saved).
struct DragState {
    bool dragging = false;
    // Holds pointer pixels with y negated while the world map is dragged, and a ground point with
    // its height in the location view. Each move replaces the first two values, so a drag is a
    // chain of small steps.
    float anchor[3] = {0.0f, 0.0f, 0.0f};
} g_drag;

// LocationMenuText clears this for each menu. The town's entry is written before the unit's, so
// where both are present the town's is kept.
bool g_diplomacyLinked = false; // the menu being built already has its diplomacy entry

int CellUnderPointer() { return CellId::FromWorld(GetMouseMapPos()); }

Town* TownOn(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map && cell >= 0 && cell < map->CellCount() ? map->TownAt(cell) : nullptr;
}

bool IsHumanTown(const Town* t) { return t && t->Owner == HUMAN_PLAYER; }

bool Explored(int cell) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // the game owns its map
    return cell >= 0 && cell < map->CellCount() && (map->Cell(cell).flags & CELL_EXPLORED);
}

// Puts the label between an opening tag with the command number and a closing tag; the two
// newlines leave a blank line before the next entry.
std::string Link(int command, const std::string& label) {
    return "<!" + std::to_string(command) + ">" + label + "<!>\n\n";
}
// The value follows the command after a comma, so command 7 with value 2 opens with !7,2.
std::string Link(int command, int value, const std::string& label) {
    return "<!" + std::to_string(command) + "," + std::to_string(value) + ">" + label + "<!>\n\n";
}

float TypeCost(int type) {
    const BuildingType* row = GetBuildingType(type);
    return row ? row->Cost : 0.0f;
}

bool Unlocked(int type) { return IsBuildingTypeUnlocked(type); }

int HumanMark(const CLoc* loc) { return loc ? loc->targetMarks[HUMAN_PLAYER] : 0; }

// The diplomacy entry of a faction, at most once per menu: the link, or the days until the
// diplomacy cooldown ends.
void DiplomacyLink(const Game& game, std::string& text, int player, const Town* town) {
    if (g_diplomacyLinked) return;
    g_diplomacyLinked = true;
    const int cooldown = game.diplomacy.cooldown;
    if (cooldown > 0)
        text += "<#888>Diplomacy Ready in " + std::to_string(cooldown + 1) + " Days  <#>\n\n";
    else
        text += Link(town ? CMD_ENVOY : CMD_ENVOY_NO_CELL, player, "Diplomacy...");
}

// What the location-view click with the build cursor costs and where its texts float.
void PlaceOrSelect(Game& game, Town* town) {
    if (game.buildCursor == kDemolishCursor) {
        DemolishBuildingCommand command(SiteUnderCursor());
        Run(game, command);
    } else if (game.IsPlacingBuilding()) {
        // The hovered site was worked out by Game::Update and is already shifted back for the size
        // of the building, so it is not the site right under the pointer for larger types.
        PlaceBuildingCommand command(game.buildCursor, game.hoverSiteX, game.hoverSiteY);
        Run(game, command);
    } else if (town->SelectPickedBuilding()) {
        ShowInformationPanel(PANEL_SELECTED_BUILDING);
    }
}

// Route mode: the clicked cell becomes the selected caravan's next waypoint; a known market
// ends the route. Without a caravan the mode ends.
void AddWaypoint(Game& game, int cell) {
    if (!game.selectedUnit) {
        game.orderMode = ORDER_NONE;
        return;
    }
    AddWaypointCommand command(cell);
    Run(game, command);
}

// Undoes one thing a click: an open panel first, and in the world map a waypoint or a pending
// order before anything is selected. The build cursor is dropped on both ways out.
void RightClick(Game& game, GameHud* hud) {
    InformationPanel* panel = GetInformationPanel();
    if (panel && panel->ClosePanel()) {
        game.buildCursor = -1;
        return;
    }
    const WorldPos at = GetMouseMapPos();
    if (game.viewMode == VIEW_LOCATION) {
        Town* town = game.GetViewedTown();
        if (town && !IsPointerOverWidget()) {
            switch (town->OfferRepairOrUpgrade()) {
                case Town::BuildingRequest::Repair: game.RepairSelectedBuilding(); break;
                case Town::BuildingRequest::Upgrade: game.UpgradeSelectedBuilding(); break;
                case Town::BuildingRequest::None: break;
            }
        }
    } else if (game.orderMode == ORDER_CARAVAN_ROUTE) {
        Unit* unit = game.selectedUnit;
        // Takes waypoints back one at a time but leaves the first. With three waypoints two clicks
        // remove two and the third click cancels the route. The preview is cleared because it was
        // made for the longer route.
        if (unit && unit->waypointCells.size() > 1) {
            unit->waypointCells.pop_back();
            if (CRenderMap* map = GetRenderMap()) map->routePreview.clear();
            AddMapFloatingText(at.x, at.y, "Waypoint Removed", kWhite);
        } else {
            AddMapFloatingText(at.x, at.y, "Route Cancelled", kWhite);
            game.orderMode = ORDER_NONE;
            // Works out the food and water per camel again from the unit's path as route mode
            // ends.
            if (unit) unit->SupplyNeeds(unit->path, &unit->foodPerCamel, &unit->waterPerCamel);
        }
    } else if (game.orderMode != ORDER_NONE) {
        game.orderMode = ORDER_NONE;
    } else {
        if (hud && hud->IsPopupMenuOpen()) {
            hud->ClosePopupMenu();
            RequestUISound(SOUND_CLOCK);
        }
        // With no order pending the click selects the cell, and on a human town past site level it
        // also enters the town. The cell is set before UpdateCurrentTown is called.
        game.selectedCell = CellUnderPointer();
        game.UpdateCurrentTown();
        const Town* town = TownOn(game.selectedCell);
        if (IsHumanTown(town) && town->Level > TownLevelSite) game.SetViewMode(VIEW_LOCATION, true);
    }
    game.buildCursor = -1;
}

void LeftClickOnMap(Game& game, GameHud* hud) {
    const WorldPos at = GetMouseMapPos();
    const int cell = CellUnderPointer();
    switch (game.orderMode) {
        case ORDER_NONE: {
            // The old selection is read before it is overwritten, since comparing the two is how a
            // second click is known. The popup must also still be open; if it was closed, the
            // click shows the menu again instead of entering the town.
            const int oldCell = game.selectedCell;
            const int oldTown = game.currentTown;
            game.selectedCell = cell;
            game.UpdateCurrentTown();
            const bool again = oldCell == game.selectedCell && oldTown == game.currentTown;
            if (IsHumanTown(TownOn(cell)) && again && hud && hud->IsPopupMenuOpen()) {
                // A second click on the same town enters it.
                hud->ClosePopupMenu();
                game.SetViewMode(VIEW_LOCATION, true);
                CloseInformationPanel();
                return;
            }
            // Building the menu can move selectedCell to the centre of the sector, so the next
            // click is compared with that cell and not always with the one clicked.
            game.ShowLocationMenu(game.selectedCell);
            break;
        }
        default: break;
    }
    if (CRenderMap* map = GetRenderMap()) {
        map->previousClick = map->lastClick;
        map->lastClick = at;
    }
    switch (game.orderMode) {
        // The mode stays on when the camp can't be set up, so the player can try another cell. A
        // unit target, below, ends its mode after one click whatever comes of it.
        case ORDER_PLACE_CAMP:
            game.selectedCell = cell;
            if (game.SetUpCamp()) {
                game.UpdateCurrentTown();
                game.orderMode = ORDER_NONE;
            }
            break;
        case ORDER_CARAVAN_ROUTE: AddWaypoint(game, cell); break;
        case ORDER_UNIT_TARGET:
            game.SetUnitTarget(at);
            game.orderMode = ORDER_NONE;
            break;
        default: break;
    }
}

// Where the pointer's ray meets the level plane at height z.
bool RayAtHeight(float z, float* x, float* y) {
    // Solves origin + direction * t = z for the height: from height 10 with a slope of -2, height
    // 0 is met at t = 5. A level ray has no such t, and x and y are then left as they were.
    const float dz = PickRay.direction[2];
    if (dz == 0.0f) return false;
    const float t = (z - PickRay.origin[2]) / dz;
    *x = PickRay.origin[0] + PickRay.direction[0] * t;
    *y = PickRay.origin[1] + PickRay.direction[1] * t;
    return true;
}

// Hands the pointer events to the running game. It asks for the game on each event and keeps no
// pointer, so it can outlive one game and serve the next, and does nothing between them.
class GameMapPointer : public MapPointerHandler {
public:
    void OnMapClick(int button) override {
        if (Game* game = GetGame()) game->OnMapClick(button);
    }
    void MouseDrag(int event, int button, int /*x*/, int /*y*/) override {
        if (Game* game = GetGame()) game->HandleMouseDrag(event, button);
    }
    void UpdateHoverInfo() override {
        if (Game* game = GetGame()) game->UpdateHoverInfo();
    }
};

// --- the location menu's parts, each adding its links to the text

void CampLinks(std::string& t, const Camp& camp) {
    // Targeting needs barracks, tribute does not. In both pairs of links the value tells the
    // present state: 0 starts the action and 1 stops it.
    if (Unlocked(BT_Baracks))
        t += HumanMark(&camp) == 0 ? Link(CMD_TARGET_CAMP, 0, "Target Bandit Camp for Attack")
                                   : Link(CMD_TARGET_CAMP, 1, "Stop Targeting Bandit Camp");
    const std::string amount = std::to_string(camp.TributeAmount());
    t += camp.tributePaid ? Link(CMD_CAMP_TRIBUTE, 1, "Stop Paying Tribute $" + amount)
                          : Link(CMD_CAMP_TRIBUTE, 0, "Pay Tribute $" + amount);
}

// Another faction's town on the cell: diplomacy and, with barracks, the targets.
void RivalTownLinks(Game& game, std::string& t, const CWorldMap& map, int c) {
    const Town* town = TownOn(c);
    if (!town) return;
    const int owner = SectorOwner(SectorIndexAt(c));
    if (owner == -1 || owner == HUMAN_PLAYER || town->Level <= TownLevelSite) return;
    const int sectorCentre = SectorCentreCell(c);
    // Writing the menu changes the selection: the links carry no cell, so the sector's centre is
    // selected here, and the target mark below is read from that same cell.
    game.selectedCell = sectorCentre;
    DiplomacyLink(game, t, owner, town);
    if (!Unlocked(BT_Baracks)) return;
    const int mark = HumanMark(map.Cell(sectorCentre).location);
    const TechTree* tree = GetTechTree();
    // The link values are not TargetMark values: 2 raids, 0 attacks and 1 stops, while the marks
    // are 2, 1 and 0. A town marked for attack is offered the raid, if the technology is known,
    // and the stop.
    if (mark != TARGET_RAID && tree && tree->Level(TN_Raiding) > 0)
        t += Link(CMD_TARGET_TOWN, 2, "Raid Town");
    if (mark != TARGET_ATTACK) t += Link(CMD_TARGET_TOWN, 0, "Attack Town");
    if (mark != TARGET_NONE) t += Link(CMD_TARGET_TOWN, 1, "Stop Targeting Town");
}

// The human's town under the pointer: view, upgrade and destroy.
void HumanTownLinks(std::string& t, const Town* town, float cash) {
    if (!IsHumanTown(town) || town->Level <= TownLevelSite) return;
    const std::string level = Town::LevelName(town->Level);
    t += Link(CMD_VIEW_LOCATION, "View " + level);
    if (town->Level == TownLevelCamp && Unlocked(BT_TownHall)) {
        const float cost = TypeCost(BT_TownHall);
        const std::string label = "Upgrade to Town $" + MoneyText(cost);
        // Too little cash only greys the label. It remains a link, so a click still sends the
        // command, here with the new level 2 and below with 3.
        t += Link(CMD_TOWN_LEVEL, 2, cash < cost ? "<#888>" + label + "<#>" : label);
    }
    if (town->Level == TownLevelTown && Unlocked(BT_Palace)) {
        const float cost = TypeCost(BT_Palace);
        const Population* nobles = town->GetPopulation(PopNobles);
        // The city needs 100 nobles as well as the money; a town with no record of nobles counts
        // as having too few.
        const bool grey = cash < cost || !nobles || nobles->count < 100.0f;
        const std::string label = "Upgrade to City $" + MoneyText(cost);
        t += Link(CMD_TOWN_LEVEL, 3, grey ? "<#888>" + label + "<#>" : label);
    }
    t += Link(CMD_DESTROY_TOWN, "Destroy " + level + "...");
}

// A cell of the human's sector: the resource building for its surveyed good.
void ResourceBuildLink(Game& game, std::string& t, const CWorldMap& map, int c, float cash) {
    const int sectorCentre = SectorCentreCell(c);
    const Town* centreTown = TownOn(sectorCentre);
    if (!IsHumanTown(centreTown)) return;
    // The clicked cell may be anywhere in the sector, but the building goes to the town at its
    // centre, so that town is made current before the link is written.
    game.selectedCell = sectorCentre;
    game.UpdateCurrentTown();
    const MapCell& cell = map.Cell(c);
    const int good = cell.resource < GoodCount ? cell.resource : -1;
    const int R = good >= 0 ? ResourceBuildingForGood(good) : -1;
    const BuildingType* row = GetBuildingType(R);
    // Writes nothing for an unsurveyed cell or for a town below the type's rank. A cell without a
    // valid good has R = -1 and relies on GetBuildingType giving null for it.
    if (!row || !(cell.flags & CELL_SURVEYED) || centreTown->Level < row->Rank) return;
    const std::string what = row->Name + " - " + GoodName(good);
    const std::string price = " $" + MoneyText(row->Cost);
    // Being unavailable is reported ahead of the price. Both grey texts here are plain text
    // without a link, unlike the greyed town upgrades.
    if (!IsBuildItemAvailable(BuildKeyResource + good) || !Unlocked(R))
        t += "<#888> " + AtTag(14) + " Resource Building Unavailable.<#>\n\n";
    else if (cash >= row->Cost)
        t += Link(CMD_QUICK_BUILD, BuildKeyResource + good, "Build a " + what + price);
    else
        t += "<#888>Can't afford " + what + price + "   <#>\n\n";
}

// The unit under the pointer: the human's orders, or diplomacy with another faction's.
void UnitLinks(Game& game, std::string& t) {
    // The human's units go first, and only when none is near is another faction's unit looked for.
    // Either one becomes selectedUnit, which the links' commands need since they carry no unit.
    if (Unit* unit = game.FindUnitNear(GetMouseMapPos(), true)) {
        if (!t.empty()) t += "\n";
        game.selectedUnit = unit;
        if (unit->kind == UNIT_CARAVAN) {
            t += Link(CMD_CARAVAN_HOME, "Caravan Details");
            t += Link(CMD_ORDER_CARAVAN_ROUTE, "Set Caravan Destination");
        } else if (unit->kind == UNIT_SCOUT) {
            t += Link(CMD_ORDER_UNIT_TARGET, "Set Scout Location");
        } else if (unit->kind == UNIT_PATROL) {
            t += Link(CMD_ORDER_UNIT_TARGET, "Set Patrol Location");
        }
    } else if (Unit* other = game.FindUnitNear(GetMouseMapPos(), false);
               other && other->owner != HUMAN_PLAYER && other->owner != BANDIT_OWNER) {
        if (!t.empty()) t += "\n";
        game.selectedUnit = other;
        DiplomacyLink(game, t, other->owner, nullptr);
    }
}

} // namespace

MapPointerHandler& GameMapPointerHandler() {
    static GameMapPointer handler;
    return handler;
}

bool IsDraggingView() { return g_drag.dragging; }

void Game::OnMapClick(int button) {
    GameHud* hud = GetGameHud();
    // While a menu page is shown (anything but -1) the map takes no clicks, and the right button
    // goes back instead.
    if (hud && hud->GetMenuPage() != -1) {
        if (button == kRight) HudBack();
        return;
    }
    if (button == kRight) {
        RightClick(*this, hud);
        return;
    }
    if (button != kLeft) return;
    if (viewMode == VIEW_WORLDMAP) {
        LeftClickOnMap(*this, hud);
    } else if (viewMode == VIEW_LOCATION) {
        Town* town = GetViewedTown();
        if (town && !IsPointerOverWidget()) PlaceOrSelect(*this, town);
    }
}

void Game::HandleMouseDrag(int event, int button) {
    CRenderMap* map = GetRenderMap();
    switch (event) {
        case MapPointerHandler::Press:
            ResetIdleTime();
            if (button != kMiddle) break;
            if (GameHud* hud = GetGameHud()) hud->ClosePopupMenu();
            if (viewMode == VIEW_WORLDMAP) {
                g_drag.anchor[0] = static_cast<float>(MousePosition.x);
                // The y is negated here and in the move below, then the difference is negated
                // again: from pixel 100 to 110 the values are -100 and -110, and PanByMouse gets
                // +10.
                g_drag.anchor[1] = -static_cast<float>(MousePosition.y);
            } else {
                // Keeps the height too, because the moves meet the ray with the level plane at
                // that height; ground rising or falling under the pointer then doesn't make the
                // view jump.
                for (int i = 0; i < 3; ++i) g_drag.anchor[i] = PickRay.ground[i];
            }
            g_drag.dragging = true;
            break;
        case MapPointerHandler::Release:
            ResetIdleTime();
            if (button == kMiddle) g_drag.dragging = false;
            break;
        case MapPointerHandler::Move:
            // Checks the button itself, so a drag ends even if its release never arrived here.
            if (!(MouseButtonState & kMiddle)) g_drag.dragging = false;
            if (!g_drag.dragging) break;
            if (viewMode == VIEW_WORLDMAP) {
                if (!map) break;
                const float px = static_cast<float>(MousePosition.x);
                const float py = -static_cast<float>(MousePosition.y);
                map->PanByMouse(px - g_drag.anchor[0], -(py - g_drag.anchor[1]));
                g_drag.anchor[0] = px;
                g_drag.anchor[1] = py;
            } else {
                float x = 0.0f, y = 0.0f;
                if (!RayAtHeight(g_drag.anchor[2], &x, &y)) break;
                if (CGameCam* cam = GetGameCam())
                    cam->Translate(
                        Vec3{-2.0f * (x - g_drag.anchor[0]), -2.0f * (y - g_drag.anchor[1]), 0.0f});
                g_drag.anchor[0] = x;
                g_drag.anchor[1] = y;
            }
            break;
        default: break;
    }
}

void Game::UpdateHoverInfo() {
    const GameHud* hud = GetGameHud();
    if (hud && hud->GetMenuPage() != -1) return;
    if (viewMode == VIEW_WORLDMAP) {
        const CWorldMap* map = GetWorldMap();
        const int c = CellUnderPointer();
        assert(map); // the game owns its map
        if (c < 0) return;
        // Map markers are named even on unexplored cells; camps, markets and units only once the
        // cell is explored.
        if (FindMapMarker(c)) SetHoverItem(HOVER_MAP_LOCATION, c, -1);
        if (!Explored(c)) return;
        if (map->CampAt(c) || map->MarketAt(c))
            SetHoverItem(HOVER_MAP_LOCATION, c, -1);
        else if (FindUnitNear(GetMouseMapPos(), true))
            SetHoverItem(HOVER_MAP_UNIT, c, -1);
    } else if (viewMode == VIEW_LOCATION) {
        if (!GetViewedTown() || IsPointerOverWidget()) return;
        const int index = SiteUnderCursor();
        if (index >= 0) SetHoverItem(HOVER_SITE, index, -1);
    }
}

// Builds the menu for cell c, empty when nothing applies. It is more than a query: the parts can
// change selectedCell, the current town and selectedUnit, so call it only when the player really
// picks the cell.
std::string Game::LocationMenuText(int c) {
    g_diplomacyLinked = false;
    const CWorldMap* map = GetWorldMap();
    assert(map); // the game owns its map
    if (c < 0 || c >= map->CellCount()) return {};
    std::string t;
    const bool explored = Explored(c);
    const float cash = HumanCash(*this);
    const Camp* camp = map->CampAt(c);
    if (explored && camp) CampLinks(t, *camp);
    if (explored && !camp) {
        RivalTownLinks(*this, t, *map, c);
        HumanTownLinks(t, TownOn(CellId::FromXY(hoverCellX, hoverCellY)), cash);
        ResourceBuildLink(*this, t, *map, c, cash);
    }
    if (explored) UnitLinks(*this, t);
    if (IsSiteFree(c)) {
        const std::string label = "Setup Camp $" + MoneyText(CAMP_COST);
        t += Link(CMD_SET_UP_CAMP, cash < CAMP_COST ? "<#888>" + label + "<#>" : label);
    }
    return t;
}

void Game::ShowLocationMenu(int cell) {
    GameHud* hud = GetGameHud();
    if (hud) hud->ClosePopupMenu();
    // The text is built even without a HUD, so the selection changes the same way with or without
    // an interface.
    const std::string text = LocationMenuText(cell);
    if (!text.empty() && hud) hud->ShowPopupMenu(text);
}

std::string Game::CaravanMenuText() {
    Unit* caravan = NthCaravan(selectedCaravan);
    if (!caravan) return {};
    // Selects the caravan because the links name no unit.
    selectedUnit = caravan;
    return Link(CMD_CARAVAN_HOME, "Caravan Details") +
           Link(CMD_ORDER_CARAVAN_ROUTE, "Set Caravan Destination");
}

void Game::ShowCaravanMenu() {
    GameHud* hud = GetGameHud();
    // The old menu closes even if selectedCaravan matches no caravan and no new one opens.
    if (hud) hud->ClosePopupMenu();
    const std::string text = CaravanMenuText();
    if (!text.empty() && hud) hud->ShowPopupMenu(text);
}
