// The diplomacy dialog: the envoy, the destruction of a town, the notices other parts open, and
// what each option does. The dialog is data (title, text, date, icon, options); the information
// panel's diplomacy page draws it and sends each option's command back to HandleCommand.

#include <cassert>
#include <cmath>

#include "core/colour.h"
#include "core/text_format.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "sound/ui_sound.h"
#include "ui/message_stream.h"
#include "ui/panel_type.h"
#include "world/diplomacy.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/information_panel.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

Town* SelectedTown() {
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    return (game && map) ? map->TownAt(game->selectedCell) : nullptr;
}

double HumanCash() {
    const PlayerHuman* human = GetHumanPlayer();
    return human ? human->cash : 0.0;
}

// A negative amount charges the human, which is how purchases and revolts are paid for. Without a
// human player nothing happens.
void PayHuman(float amount, const std::string& label) {
    if (Player* human = GetPlayer(HUMAN_PLAYER))
        human->AddMoney(nullptr, amount, LedgerTotal, label);
}

} // namespace

const char* TownLevelWord(int level) {
    switch (level) {
        case TownLevelCamp: return "Camp";
        case TownLevelTown: return "Town";
        case TownLevelCity: return "City";
        default: return "";
    }
}

// --- building blocks

uint8_t& Diplomacy::Stance() {
    // The human and a missing player have no byte to return, so callers get the scratch byte
    // instead. The reference is then still valid, but a write to it changes no player's relations.
    Player* p = faction != HUMAN_PLAYER ? GetPlayer(faction) : nullptr;
    return p ? p->relations[HUMAN_PLAYER] : m_scratchStance;
}

int Diplomacy::ShownRelation(int f) {
    const Player* human = GetPlayer(HUMAN_PLAYER);
    const Player* other = GetPlayer(f);
    if (!human || !other || f < 0 || f > 7) return RELATION_UNKNOWN;
    // Taking the minimum lets the worse stance decide, so the shown level improves only when both
    // bytes do.
    return std::min(human->relations[size_t(f)], other->relations[HUMAN_PLAYER]);
}

void Diplomacy::SetFaction(int f) {
    faction = f;
    const std::array<float, 4> c = ScenarioFactionColour(f);
    // The colour tag is closed inside the title itself, so the title can be pasted into the middle
    // of any sentence without colouring the rest.
    title = ColourTag(PackColour(c[0], c[1], c[2], c[3])) + ScenarioFactionName(f) + "<#>";
    const AtlasRect icon = FactionPanelIconUV(f);
    iconMin = {icon.u0, icon.v0};
    iconMax = {icon.u1, icon.v1};
}

// Call this before adding options or setting the town, since it wipes both. Faction, title and
// icon stay, which lets a follow-up page go on about the same faction.
void Diplomacy::BeginDialog() {
    options.clear();
    dateText = GetDateText();
    townCell = -1; // a new dialog is about no town until it says so
    townOwner = -1;
}

Town* Diplomacy::DialogTown() const {
    const CWorldMap* map = GetWorldMap();
    // The range test covers both the -1 of a dialog without a town and a cell outside the current
    // map, before the cell is looked up.
    if (!map || townCell < 0 || townCell >= map->CellCount()) return nullptr;
    Town* town = map->TownAt(townCell);
    return town && town->Owner == townOwner ? town : nullptr;
}

void Diplomacy::AddOption(const std::string& label, GameCommand command, int value) {
    options.push_back(DialogOption{label + "\t\t\t", command, value});
}

void Diplomacy::AddPricedOption(const std::string& label, int price, GameCommand command,
                                int value) {
    std::string full = label + "\t\t\t<r>$" + MoneyText(price) + "    \x08";
    // Grey is only a colour: the option keeps its command and can still be sent. The refusal for
    // lack of cash comes from CheckPricedOrder when the order runs.
    if (HumanCash() < double(price)) full = "<#888>" + full + "<#>";
    options.push_back(DialogOption{full, command, value});
}

void Diplomacy::AppendRelations() {
    text += std::string("Current Relations: ") + RelationName(ShownRelation(faction)) + "\n\n";
}

void Diplomacy::ShowResult(const std::string& message) {
    // This also forgets the dialog's town, so an order must fetch DialogTown before it shows a
    // result. The panel is not opened here; the answer replaces the content of the dialog in
    // place.
    BeginDialog();
    text = message + "\n\n";
    AppendRelations();
    AddOption("OK", CMD_DIPLO_CLOSE_OK, -1);
}

// --- notices

void Diplomacy::ShowStanceNotice(int f, const char* headline, const std::string& message) {
    // The faction comes first because the text below uses its title and AppendRelations reads its
    // stance.
    SetFaction(f);
    BeginDialog();
    text = title + headline + message + "\n\n";
    AppendRelations();
    AddOption("OK", CMD_DIPLO_CLOSE, -1);
    ShowInformationPanel(PANEL_DIPLOMACY);
}

void Diplomacy::ShowWarDialog(int f, const std::string& message) {
    ShowStanceNotice(f, " declares War!\n\n", message);
}

void Diplomacy::ShowHostileDialog(int f, const std::string& message) {
    ShowStanceNotice(f, " becomes Hostile!\n\n", message);
}

void Diplomacy::ShowMessageDialog(int f, const std::string& message) {
    SetFaction(f);
    BeginDialog();
    text = message + "\n\n";
    AddOption("OK", CMD_DIPLO_CLOSE_OK, -1);
    ShowInformationPanel(PANEL_DIPLOMACY);
}

void Diplomacy::ShowEnvoyDialog(int f) {
    SetFaction(f);
    BeginDialog();
    text = "Your envoy approaches " + title + "\n\n";
    // This is a reference into the faction's player, so the assignment below changes the real
    // relation, not a copy.
    uint8_t& stance = Stance();
    if (stance == RELATION_UNKNOWN) {
        text += "Greetings! We, the people of " + title +
                " should like to live peacefully alongside you in this land.\n\n";
        // First contact makes both sides Neutral. It has to happen before the relations line and
        // the options, so that the first visit already shows Neutral and offers a truce and
        // tribute.
        stance = RELATION_NEUTRAL;
        if (Player* human = GetPlayer(HUMAN_PLAYER); human && f >= 0 && f < 8)
            human->relations[size_t(f)] = RELATION_NEUTRAL;
    }
    AppendRelations();
    // The options follow the faction's own byte, not the shown level. A human who has turned
    // Hostile toward a Neutral faction is therefore still offered a truce here.
    const int s = Stance();
    const bool friendly = s >= RELATION_NEUTRAL && s <= RELATION_ALLIANCE;
    if (s == RELATION_WAR || s == RELATION_HOSTILE)
        AddOption("Request Ceasefire", CMD_DIPLO_REQUEST_CEASEFIRE, -1);
    if (s == RELATION_NEUTRAL) AddOption("Request Truce", CMD_DIPLO_REQUEST_TRUCE, -1);
    if (s == RELATION_TRUCE) AddOption("Request Alliance", CMD_DIPLO_REQUEST_ALLIANCE, -1);
    // The value 0 leads to the list of amounts first; only an amount picked there becomes a
    // demand.
    if (friendly) AddOption("Demand Tribute", CMD_DIPLO_DEMAND_TRIBUTE, 0);
    if (const Town* town = SelectedTown()) {
        // Cell and owner are noted after BeginDialog has reset them. Purchase and revolt later
        // find their town through these two fields, so both must be set whenever a priced option
        // is offered.
        townCell = town->cell;
        townOwner = town->Owner;
        if (friendly)
            AddPricedOption(std::string("Purchase ") + TownLevelWord(town->Level),
                            TownPurchasePrice(town), CMD_DIPLO_PURCHASE_TOWN, -1);
        // A revolt is offered at every stance, while a purchase needs at least a Neutral one.
        AddPricedOption("Incite Revolt", RevoltPrice(town), CMD_DIPLO_INCITE_REVOLT, -1);
    }
    if (friendly) AddOption("Become HOSTILE", CMD_DIPLO_BECOME_HOSTILE, -1);
    AddOption("Cancel", CMD_DIPLO_CLOSE, -1);
    ShowInformationPanel(PANEL_DIPLOMACY);
}

void Diplomacy::ShowDestroyTownDialog() {
    Town* town = SelectedTown();
    if (!town || town->Owner != HUMAN_PLAYER) return;
    SetFaction(HUMAN_PLAYER);
    // With true, the salvage is only added up: no building is removed and nobody is paid.
    const int estimate = TownSalvage(town, true);
    BeginDialog();
    townCell = town->cell;
    townOwner = town->Owner;
    text = "Order the complete destruction of " + town->Name + "?\n\nEstimated salvage $" +
           MoneyText(estimate) + "\n\n";
    AddOption(std::string("Destroy ") + Town::LevelName(town->Level), CMD_DIPLO_DESTROY_TOWN, -1);
    AddOption("Cancel", CMD_DIPLO_CLOSE, -1);
    ShowInformationPanel(PANEL_DIPLOMACY);
}

// --- the options

namespace {

// The weight of the human's word with faction f: its towns' worth (raised by the envoy upgrade)
// against the faction's, which it also returns in factionAssets.
float HumanWeight(int f, float* factionAssets = nullptr) {
    // The upgrade factor scales the human's side only.
    const float H = TechFactor(TN_Diplomacy) * GetPlayerAssetValue(HUMAN_PLAYER);
    const float A = GetPlayerAssetValue(f);
    if (factionAssets) *factionAssets = A;
    // The added 1 keeps the divisor above zero when both sides own nothing, and the weight is then
    // 0. With H = 300000 and A = 100000 the result is about 0.75; equal worth gives just under one
    // half.
    return H / (H + 1.0f + A);
}

} // namespace

namespace {

// The human's own byte toward faction f.
void SetHumanStance(int f, int level) {
    // Only the human's byte changes here. The faction's own byte is reached through Stance(), so
    // an agreement has to write both.
    if (Player* human = GetPlayer(HUMAN_PLAYER); human && f >= 0 && f < 8)
        human->relations[size_t(f)] = uint8_t(level);
}

// Runs one of the dialog's orders. Its refusal is the dialog's answer; a quiet one closes the
// page (the town it showed has gone or changed hands).
void RunOrder(Diplomacy& dialog, PlayerCommand&& order) {
    Game* game = GetGame();
    assert(game);
    const CommandResult result = Run(*game, order);
    // An order that went through has already put its own answer, if it has one, into the dialog.
    if (result.done) return;
    if (result.refusal.empty())
        ShowInformationPanel(PANEL_NONE);
    else
        dialog.ShowResult(result.refusal);
}

// The amounts a tribute may be demanded in, one option each.
void ShowTributeChoices(Diplomacy& d) {
    // The envoy's options are replaced by the amounts, and the dialog's town is dropped with them.
    // The faction stays, so the demand still reaches the right one.
    d.BeginDialog();
    d.text = "How much Tribute will you ask for?\n\n";
    d.AppendRelations();
    for (int i = 0; i < 6; ++i) {
        const int amount = TownLevelCost(i);
        // The amount travels as the option's value and comes back to HandleCommand under the same
        // command, where a value other than 0 runs the demand.
        d.AddOption("Demand $" + MoneyText(amount), CMD_DIPLO_DEMAND_TRIBUTE, amount);
    }
    d.AddOption("CANCEL", CMD_DIPLO_CLOSE, -1);
}

} // namespace

bool Diplomacy::HandleCommand(GameCommand command, int value) {
    if (command < CMD_DIPLOMACY_FIRST || command > CMD_DIPLOMACY_LAST) return false;
    switch (command) {
        case CMD_DIPLO_CLOSE:
        case CMD_DIPLO_CLOSE_OK: ShowInformationPanel(PANEL_NONE); break;
        case CMD_DIPLO_BECOME_HOSTILE: RunOrder(*this, BecomeHostileCommand()); break;
        case CMD_DIPLO_REQUEST_TRUCE:
            // The three requests share one order and differ only in the level asked for and the
            // two answers. A ceasefire asks for Neutral.
            RunOrder(*this, RequestStanceCommand(RELATION_TRUCE, " accepts your offer of a Truce.",
                                                 " rejects your offer of a Truce."));
            break;
        case CMD_DIPLO_REQUEST_CEASEFIRE:
            RunOrder(*this,
                     RequestStanceCommand(RELATION_NEUTRAL, " accepts your offer of Ceasefire.",
                                          " rejects your offer of Ceasefire."));
            break;
        case CMD_DIPLO_REQUEST_ALLIANCE:
            RunOrder(*this,
                     RequestStanceCommand(RELATION_ALLIANCE, " is proud to accept your Alliance.",
                                          " rejects your offer of Alliance."));
            break;
        case CMD_DIPLO_DEMAND_TRIBUTE:
            // Value 0 asks for the amount: the choices are the dialog's, not an act.
            if (value == 0)
                ShowTributeChoices(*this);
            else
                RunOrder(*this, DemandTributeCommand(value));
            break;
        case CMD_DIPLO_PURCHASE_TOWN: RunOrder(*this, PurchaseTownCommand()); break;
        case CMD_DIPLO_INCITE_REVOLT: RunOrder(*this, InciteRevoltCommand()); break;
        case CMD_DIPLO_DESTROY_TOWN:
            RunOrder(*this, DestroyTownCommand());
            // Destruction writes no result text, so the page is closed here whether the order ran
            // or was refused.
            ShowInformationPanel(PANEL_NONE);
            break;
        default: break;
    }
    return true;
}

// --- the orders

std::optional<Refusal> RequestStanceCommand::Check(const Game& /*game*/) const {
    return std::
        nullopt; // the faction answers; the envoy offers only the requests its stance allows
}

void RequestStanceCommand::Execute(Game& game, Announcements& /*out*/) {
    Diplomacy& d = game.diplomacy;
    const float weight = HumanWeight(d.faction);
    // The wait starts before the outcome is known, so a rejected request costs the human the same
    // 120 days as an accepted one.
    d.cooldown = kDiplomacyCooldownDays;
    const float r = DiplomacyRandomFraction(1.0f);
    // The weight serves as the chance of success: at 0.75 a draw of 0.6 is accepted and one of 0.8
    // rejected. A weight of 0 can never win, as the comparison is strict.
    if (weight > r) {
        d.Stance() = uint8_t(m_level);
        // Both bytes must rise, because the shown relation is the lower of the two. They are set
        // before ShowResult so that the answer prints the new level.
        SetHumanStance(d.faction, m_level);
        d.ShowResult(d.title + m_accepted);
        // Units already marching would otherwise carry on with their attack despite the agreement.
        RecallAttackers(d.faction);
    } else {
        d.ShowResult(d.title + m_rejected);
    }
}

std::optional<Refusal> BecomeHostileCommand::Check(const Game& /*game*/) const {
    return std::nullopt;
}

void BecomeHostileCommand::Execute(Game& game, Announcements& /*out*/) {
    Diplomacy& d = game.diplomacy;
    d.cooldown = kDiplomacyCooldownDays;
    // Only the human's byte turns Hostile; the faction's stance toward the human is left as it
    // was.
    SetHumanStance(d.faction, RELATION_HOSTILE);
    d.ShowResult("You order your troops to treat " + d.title +
                 " units as Hostile and attack on sight!\n\n" + d.title +
                 " Caravans will be ambushed and looted.");
}

std::optional<Refusal> DemandTributeCommand::Check(const Game& /*game*/) const {
    // An empty refusal carries no text, so RunOrder closes the page without an answer.
    if (m_amount <= 0) return Refusal{};
    return std::nullopt;
}

void DemandTributeCommand::Execute(Game& game, Announcements& out) {
    Diplomacy& d = game.diplomacy;
    float assets = 0.0f;
    const float weight = HumanWeight(d.faction, &assets);
    d.cooldown = kDiplomacyCooldownDays;
    uint8_t& stance = d.Stance();
    // One demand in six sours relations whatever the human's weight: a draw of 12 does, 13 does
    // not. This draw comes before the one for the weight, and swapping them would change the
    // outcomes a saved pool leads to.
    if (static_cast<unsigned>(d.NextRandom()) % 6 == 0) {
        // The faction's byte drops by one level and stops at War. The human's own byte is not
        // touched.
        if (stance > RELATION_WAR) stance = uint8_t(stance - 1);
        d.ShowResult(d.title + " rejects your demands.\n\nRelations have worsened!");
        return;
    }
    const float r = DiplomacyRandomFraction(1.0f);
    // A tie passes here, whereas a request for a new stance needs a weight above the draw.
    if (weight < r) {
        d.ShowResult(d.title + " rejects your demands.");
    } else if (assets / 10.0f < float(m_amount)) {
        // A faction pays at most a tenth of its asset value: with 400000 it meets a demand of
        // 40000 but not one of 50000. This is tested only after the weight has won.
        d.ShowResult(d.title + " can not afford to meet your demands.");
    } else {
        const std::string verb = stance == RELATION_ALLIANCE ? " graciously" : " grudgingly";
        d.ShowResult(d.title + verb + " pays you Tribute of $" + MoneyText(m_amount) + ".");
        PayHuman(float(m_amount), "Tribute");
        out.Message("Receive $" + MoneyText(m_amount) + " Tribute from " + d.title + ".");
    }
}

namespace {

// The dialog's town while it still stands, and the cash for its price: what buying it or
// stirring it up needs ("to <verb> <name>" in the refusal).
std::optional<Refusal> CheckPricedOrder(const Game& game, int (*price)(const Town*),
                                        const char* verb) {
    const Town* town = game.diplomacy.DialogTown();
    // A town that is gone or has changed hands gives an empty refusal and so a closed page, while
    // missing cash gives a sentence to show.
    if (!town) return Refusal{};
    // The price is worked out again at this moment, so it can differ from the one on the option if
    // the town's worth, its morale or the owner's stance has moved since.
    const int amount = price(town);
    if (HumanCash() < double(amount))
        return Refusal{"You do not have the $" + MoneyText(amount) + " required to " + verb + " " +
                       town->Name + "."};
    return std::nullopt;
}

} // namespace

std::optional<Refusal> PurchaseTownCommand::Check(const Game& game) const {
    return CheckPricedOrder(game, TownPurchasePrice, "purchase");
}

void PurchaseTownCommand::Execute(Game& game, Announcements& /*out*/) {
    Diplomacy& d = game.diplomacy;
    // Check has already made sure that this is not null. The pointer is taken now because
    // ShowResult clears the dialog's town.
    Town* town = d.DialogTown();
    // This must come before ChangeOwner: the price depends on the owner's stance toward the human,
    // and afterwards the owner would be the human.
    const int price = TownPurchasePrice(town);
    d.cooldown = kDiplomacyCooldownDays;
    const std::string word = TownLevelWord(town->Level);
    const std::string result = d.title + " agrees to sell their " + word + ".\n\n" + town->Name +
                               " purchased for $" + MoneyText(price) + ".";
    town->ChangeOwner(HUMAN_PLAYER, false);
    PayHuman(-float(price), "Purchase " + word);
    AddLocationMessage(town,
                       word + " purchased for $" + MoneyText(price) + " from " + d.title + ".");
    d.ShowResult(result);
}

std::optional<Refusal> InciteRevoltCommand::Check(const Game& game) const {
    return CheckPricedOrder(game, RevoltPrice, "incite");
}

void InciteRevoltCommand::Execute(Game& game, Announcements& /*out*/) {
    Diplomacy& d = game.diplomacy;
    Town* town = d.DialogTown();
    // Fixed once before the town changes, so that the texts and the charge name the same sum.
    const int price = RevoltPrice(town);
    d.cooldown = kDiplomacyCooldownDays;
    std::string result = town->Name + " rises in a Bloody Revolt!\n\nDissidents paid $" +
                         MoneyText(price) + " to revolt.";
    // The dissidents are paid before the draw, so a crushed revolt costs as much as a successful
    // one.
    PayHuman(-float(price), "Incite Revolt");
    // An odd draw wins. The pool holds values from 0 to 32767, half of them odd, so the chance is
    // even.
    if (d.NextRandom() % 2 == 1) {
        town->ChangeOwner(HUMAN_PLAYER, true);
        result += "\n\nThe Revolt is a Success!\n\n" + town->Name + " is now under your control.";
        AddLocationMessage(town, std::string(TownLevelWord(town->Level)) + " Revolts for $" +
                                     MoneyText(price) + ".");
    } else {
        // The town stays with its owner and suffers the losses all the same.
        town->ChangeOwner(town->Owner, true);
        result += "\n\nThe Revolt is Crushed!\n\nMany lose their lives to this rebellion.";
    }
    uint8_t& stance = d.Stance();
    // This is the dialog's faction, not the town's present owner, who is the human after a
    // successful revolt.
    const Player* owner = GetPlayer(d.faction);
    // War follows success and failure alike, even from an ally. A faction already at War or
    // Hostile keeps its stance, and a defeated one declares nothing.
    if (stance != RELATION_WAR && stance != RELATION_HOSTILE && owner && !owner->defeated) {
        stance = RELATION_WAR;
        result += "\n\n" + d.title + " declares War!";
    }
    d.ShowResult(result);
}

std::optional<Refusal> DestroyTownCommand::Check(const Game& game) const {
    // Only the human's own town, and only the one the dialog estimated.
    const Town* town = game.diplomacy.DialogTown();
    if (!town || town->Owner != HUMAN_PLAYER) return Refusal{};
    return std::nullopt;
}

void DestroyTownCommand::Execute(Game& game, Announcements& /*out*/) {
    TownSalvage(game.diplomacy.DialogTown(), false);
}

void RecallAttackers(int f) {
    Game* game = GetGame();
    if (!game) return;
    for (Unit* u : game->units) {
        if (u->owner != f) continue;
        // Only units in one of the two attack states turn back; the faction's other units keep
        // their orders.
        if (u->state == UNIT_ATTACKING_UNIT || u->state == UNIT_ATTACKING_LOCATION) {
            u->SetState(UNIT_GOING);
            u->goalPoint = u->home;
        }
    }
    // The unit loop merely compares owners, but the marks are indexed by faction, so a number
    // outside 0 to 7 must stop here.
    if (f < 0 || f > 7) return;
    for (Town* t : game->towns) t->targetMarks[size_t(f)] = TARGET_NONE;
}

int TownSalvage(Town* town, bool estimateOnly) {
    if (!town) return 0;
    float sum = 0.0f;
    // The index advances only past buildings that stay. Stepping on after a removal would skip the
    // one that moved into the gap.
    for (size_t i = 0; i < town->Buildings.size();) {
        const Building* b = town->Buildings[i];
        if (b->Type >= BuildingTypeCount) { // scenery stays
            ++i;
            continue;
        }
        // The value is read before the building is removed, since the pointer should not be used
        // after that.
        const int value = b->SalvageValue();
        // Buildings with no positive value add nothing but are still razed: values of 500, -20 and
        // 300 give 800.
        if (value > 0) sum += float(value);
        if (estimateOnly)
            ++i;
        else
            town->RemoveBuilding(int(i)); // the list closes up: the same position again
    }
    if (!estimateOnly) {
        RequestUISound(SOUND_EXPLODE);
        // The sum is paid once, after the loop, to whoever owns the town. Without an owner it is
        // only returned.
        if (Player* owner = town->GetOwner()) owner->AddMoney(nullptr, sum, LedgerTotal, "Salvage");
    }
    return int(sum);
}
