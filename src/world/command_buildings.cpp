// The building commands of the human player: quick build, placing on a chosen site, upgrade,
// repair and demolition, and the Game's entry points for them.

#include <cassert>
#include <string>

#include "core/text_format.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/market_town.h"
#include "economy/site_ground.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/particles.h"
#include "sound/sound_type.h"
#include "world/game.h"
#include "world/game_hud.h"
#include "world/information_panel.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/world_map.h"
#include "world/camp_type.h"

namespace {

// Null means either that the current town is not the human's or that nothing is selected in it.
// When asked for, *town is written in both cases, so it can be set while the building is null.
Building* SelectedOfOwnTown(const Game& game, Town** town = nullptr) {
    Town* t = PlayersCurrentTown(game);
    if (town) *town = t;
    return t ? t->SelectedBuilding : nullptr;
}

// Refusals of a building's own orders float half a unit over its model, style 0.
void FloatOver(const Building& b, const std::string& text, Announcements& out) {
    out.Float(b.Position[0], b.Position[1], b.Position[2] + b.ModelHeight() + 0.5f, text, 0);
}

// Takes the price as a positive amount and books it as a negative one; without a human player it
// does nothing.
void Charge(Game& game, Town* town, float amount, const char* label) {
    if (Player* human = game.GetPlayerChecked(HUMAN_PLAYER))
        human->AddMoney(town, -amount, LedgerTotal, label);
}

} // namespace

Town* PlayersCurrentTown(const Game& game) {
    Town* town = game.GetCurrentTown();
    return town && town->Owner == HUMAN_PLAYER ? town : nullptr;
}

// A missing human reads as 0 cash, which looks the same as a poor one; checks that must tell them
// apart test the player as well.
float HumanCash(const Game& game) {
    const Player* human = game.GetPlayerChecked(HUMAN_PLAYER);
    return human ? human->GetCash() : 0.0f;
}

// --- quick build

std::optional<Refusal> QuickBuildCommand::Check(const Game& game) const {
    Town* town = PlayersCurrentTown(game);
    if (!town) return Refusal{};
    const BuildingType* row = GetBuildingType(BuildKeyType(m_item));
    // The site is found when the town view first draws the building; here only the cash and the
    // resource site count (a town with no room left sinks the building when it is drawn).
    if (!row || !game.GetPlayerChecked(HUMAN_PLAYER) || HumanCash(game) < row->Cost ||
        !town->HasResourceSite(BuildKeyResourceGood(m_item)))
        return Refusal{"Building Failed!"};
    return std::nullopt;
}

void QuickBuildCommand::Execute(Game& game, Announcements& out) {
    // Relies on Check having passed: neither the town nor the building type's row is tested for
    // null again here.
    Town* town = PlayersCurrentTown(game);
    // Placing can still fail after Check, since Check does not look for a site. The charge comes
    // after this test, so a failed build costs nothing.
    if (!town->PlaceBuildingAuto(m_item)) {
        out.Message("Building Failed!");
        return;
    }
    Charge(game, nullptr, GetBuildingType(BuildKeyType(m_item))->Cost, "Building");
}

// --- placing on a chosen site

void PlaceBuildingCommand::EffectPoint(const Game& game, float* x, float* y, float* z) const {
    const BuildingType* row = GetBuildingType(BuildKeyType(m_item));
    // Half the footprint, to reach its centre; a site cell is 3 units wide. A building of size 2
    // at cell (4, 7) has h = 1 and gives x = 15, y = 24. Without a row the size counts as 1.
    const float h = static_cast<float>(row ? row->BuildingSize : 1) * 0.5f;
    *x = (static_cast<float>(m_x) + h) * 3.0f;
    *y = (static_cast<float>(m_y) + h) * 3.0f;
    const Town* town = game.GetViewedTown();
    *z = (town ? town->Ground().HeightAt(*x, *y) : 0.0f) + 0.5f;
}

std::optional<Refusal> PlaceBuildingCommand::Check(const Game& game) const {
    // Placing works on the viewed town, while quick build takes the current one. Execute and
    // EffectPoint read the viewed town too, so a change here must be made in all three.
    Town* town = game.GetViewedTown();
    const BuildingType* row = GetBuildingType(BuildKeyType(m_item));
    if (!town || town->Owner != HUMAN_PLAYER || !row) return Refusal{};
    // Cash is tested before the site, so a player who is short sees the price even over a bad
    // site. Cash equal to the cost is enough.
    if (HumanCash(game) < row->Cost) return Refusal{"<#F00>Need $" + MoneyText(row->Cost) + "<#>"};
    // A bad site is refused without text, and AnnounceRefusal floats nothing for an empty text.
    if (!town->CanPlaceAt(m_item, m_x, m_y)) return Refusal{};
    return std::nullopt;
}

void PlaceBuildingCommand::AnnounceRefusal(const Refusal& refusal, Announcements& out) const {
    if (refusal.text.empty()) return;
    const Game* game = GetGame();
    float x = 0, y = 0, z = 0;
    if (game) EffectPoint(*game, &x, &y, &z);
    out.Float(x, y, z, refusal.text, 1);
}

void PlaceBuildingCommand::Execute(Game& game, Announcements& out) {
    Town* town = game.GetViewedTown();
    // Returns before the charge, so a placement that fails here costs nothing and shows no price.
    if (!town->PlaceBuilding(m_item, m_x, m_y, false)) return;
    const float cost = GetBuildingType(BuildKeyType(m_item))->Cost;
    Charge(game, nullptr, cost, "Building");
    float x = 0, y = 0, z = 0;
    EffectPoint(game, &x, &y, &z);
    out.Float(x, y, z, "-$" + MoneyText(cost), 1);
}

// --- upgrade and repair

void SelectedBuildingCommand::AnnounceRefusal(const Refusal& refusal, Announcements& out) const {
    const Game* game = GetGame();
    // Looks the building up again, because the refusal carries only text. If the refusal came from
    // having no building there is no model to float over, and nothing is shown.
    const Building* b = game ? SelectedOfOwnTown(*game) : nullptr;
    if (b && !refusal.text.empty()) FloatOver(*b, refusal.text, out);
}

std::optional<Refusal> UpgradeBuildingCommand::Check(const Game& game) const {
    const Building* b = SelectedOfOwnTown(game);
    if (!b || !game.GetPlayerChecked(HUMAN_PLAYER)) return Refusal{};
    // Tested before the price, so a building that cannot be upgraded reports that rather than a
    // lack of cash.
    if (!b->CanUpgrade()) return Refusal{"<#F00>Can't Upgrade<#>"};
    const int cost = b->UpgradeCost();
    if (static_cast<float>(cost) > HumanCash(game))
        return Refusal{"<#F00>Can't Afford upgrade $" + MoneyText(cost) + "<#>"};
    return std::nullopt;
}

void UpgradeBuildingCommand::Execute(Game& game, Announcements& out) {
    Town* town = nullptr;
    Building* b = SelectedOfOwnTown(game, &town);
    // Read once, before the level rises, so that the charge and the floated text show the figure
    // Check compared with the cash.
    const int cost = b->UpgradeCost();
    Charge(game, town, static_cast<float>(cost), "Upgrades");
    ++b->Level;
    // Both updates follow the level change, so that the market works from the upgraded building.
    town->Market->UpdateStorageCapacity();
    town->Market->UpdateReserves();
    FloatOver(*b, "-$" + MoneyText(cost), out);
    out.Sparkle(EMITTER_UPGRADE, b->Position[0], b->Position[1], b->Position[2] + 1.0f);
    out.Sound(SOUND_UPGRADE);
}

std::optional<Refusal> RepairBuildingCommand::Check(const Game& game) const {
    const Building* b = SelectedOfOwnTown(game);
    // A sound building would still be charged the tenth of its cost a repair starts at.
    if (!b || !game.GetPlayerChecked(HUMAN_PLAYER) || !b->NeedsRepair()) return Refusal{};
    const float cost = b->RepairCost();
    if (cost > HumanCash(game))
        return Refusal{"<#F00>Can't Afford Repair $" + MoneyText(cost) + "<#>"};
    return std::nullopt;
}

void RepairBuildingCommand::Execute(Game& game, Announcements& out) {
    Town* town = nullptr;
    Building* b = SelectedOfOwnTown(game, &town);
    // Taken before the damage is cleared below, so that the price is that of the building as it
    // stood when Check passed.
    const float cost = b->RepairCost();
    Charge(game, town, cost, "Repairs");
    // Damage, fire, sinking and the out-of-use flag are reset together; leaving one would keep
    // part of the old state on a building already paid for.
    b->Damage = 0.0f;
    b->FireCounter = 0;
    b->Sink = 0.0f;
    b->OutOfUse = false;
    RaiseScenarioEvent(EVENT_REPAIRS_PAID, -1);
    FloatOver(*b, "-$" + MoneyText(cost), out);
    out.Sound(SOUND_COMMAND);
}

// --- demolition

int DemolishBuildingCommand::Index(const Game& game) const {
    // Turns the order's target into a valid position in the town's building list, or -1. Check
    // refuses on -1, and Execute calls this again to get the position itself.
    const Town* town = PlayersCurrentTown(game);
    if (!town) return -1;
    // An explicit index is bounds-checked, since the list may have become shorter than it was when
    // the order was made.
    if (m_index != kSelected)
        return m_index >= 0 && m_index < static_cast<int>(town->Buildings.size()) ? m_index : -1;
    // The selected building is matched by pointer; a selection that is not in this town's list
    // ends in -1.
    for (size_t i = 0; i < town->Buildings.size(); ++i)
        if (town->Buildings[i] == town->SelectedBuilding) return static_cast<int>(i);
    return -1;
}

std::optional<Refusal> DemolishBuildingCommand::Check(const Game& game) const {
    if (Index(game) < 0) return Refusal{};
    return std::nullopt;
}

void DemolishBuildingCommand::Execute(Game& game, Announcements& /*out*/) {
    Town* town = PlayersCurrentTown(game);
    // The town pays the salvage and raises the dust and the bang itself.
    town->DemolishBuilding(Index(game));
    // Must come after Index, which finds a kSelected target through this pointer. It is cleared
    // whichever building the index named, so the selection does not outlast a demolished one.
    town->SelectedBuilding = nullptr;
}

// --- the Game's entry points

Building* Game::GetSelectedBuilding() const {
    // Unlike SelectedOfOwnTown, this does not ask who owns the town, so it can return a building
    // of another faction.
    Town* town = GetCurrentTown();
    return town ? town->SelectedBuilding : nullptr;
}

bool Game::QuickBuild(int item) {
    QuickBuildCommand command(item);
    return Run(*this, command).done;
}

bool Game::UpgradeSelectedBuilding() {
    UpgradeBuildingCommand command;
    return Run(*this, command).done;
}

bool Game::RepairSelectedBuilding() {
    RepairBuildingCommand command;
    return Run(*this, command).done;
}

bool Game::DemolishSelectedBuilding() {
    DemolishBuildingCommand command;
    // A refused demolition leaves the information panel open; it closes only once the building is
    // gone.
    if (!Run(*this, command).done) return false;
    CloseInformationPanel();
    return true;
}

// --- the world map's camp

std::optional<Refusal> SetUpCampCommand::Check(const Game& game) const {
    // Tested apart from the cash, which reads 0 without a player and would otherwise bring up the
    // price message.
    if (!game.GetPlayerChecked(HUMAN_PLAYER)) return Refusal{};
    if (HumanCash(game) < CAMP_COST)
        return Refusal{"Need $" + MoneyText(CAMP_COST) + " to setup a camp."};
    const CWorldMap* map = GetWorldMap();
    assert(map); // the game is played on its map
    if (!map->CanFoundTown(game.selectedCell, HUMAN_PLAYER)) return Refusal{};
    return std::nullopt;
}

void SetUpCampCommand::Execute(Game& game, Announcements& /*out*/) {
    // The player's camp is founded as a human-owned town on the selected cell. It is not a Camp
    // object, which is the bandits' hideout.
    GetWorldMap()->FoundTown(game.selectedCell, HUMAN_PLAYER, false);
    Charge(game, nullptr, CAMP_COST, "Setup Camp");
    // The HUD may be absent, and the order then completes without touching the side bar.
    if (GameHud* hud = GetGameHud()) hud->SetSideBarPage(0);
    RaiseScenarioEvent(EVENT_CAMP_SET_UP, game.selectedCell);
}
