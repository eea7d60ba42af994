/*
 * Drives the current mission by passing game events and the daily tick to its objective listeners.
 * RaiseScenarioEvent leads to OnEvent and the daily pass to UpdateDaily; when a goal opens,
 * ObjectiveActivated applies its unlocks and checks again at once, and when one closes,
 * ObjectiveDone lets its listener open the next. Goal states live in the goal list, not here, so
 * the lists can be emptied and rebuilt on a load, after which ReapplyUnlocks repeats the effects
 * of goals still open. The remaining functions are helpers for mission scripts and for the
 * interface, such as deciding which build tab to highlight.
 */
#include "missions/scenario.h"

#include <algorithm>
#include <cctype>

#include "core/random.h"
#include "core/saturate.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/listeners.h"
#include "missions/tech_tree.h"
#include "sound/sound_bank.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_hud.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/word_library.h"
#include "world/world_map.h"
#include "world/game_type.h"

namespace {

const char* const kFactionNames[12] = {"Burgundy", "Prussia", "Moldavia", "Kashgar",
                                       "Tyrenean", "Arabia",  "Numidia",  "Persia",
                                       "Mongolia", "Bharat",  "Scythia",  "Rebels"};
// Shares its index with the names above: entry 4 is Tyrenean with {65, 192, 41}. An entry added to
// one table needs its partner in the other, and the limit of 12 in the lookups below must follow.
constexpr unsigned char kFactionColours[12][3] = {
    {0, 58, 255}, {192, 0, 0}, {210, 189, 24}, {192, 0, 0}, {65, 192, 41},  {0, 133, 0},
    {192, 0, 0},  {0, 176, 0}, {63, 189, 189}, {192, 0, 0}, {255, 194, 61}, {148, 0, 142}};

const ScenarioColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
// Camps that are paid tribute: the mission texts call them yellow.
const ScenarioColour kTributeYellow{0.93f, 0.80f, 0.18f, 1.0f};

std::string Upper(std::string s) {
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

Scenario* GetCurrentScenario() {
    const Game* game = GetGame();
    return game ? game->scenario : nullptr;
}

// Without a game the answer is 0, which is also the first mission's index, so callers cannot tell
// the two apart.
int CurrentMissionIndex() {
    const Game* game = GetGame();
    return game ? game->missionIndex : 0;
}

int CurrentDifficulty() {
    const Game* game = GetGame();
    return game ? game->difficulty : 0;
}

bool IsHardDifficulty() { return CurrentDifficulty() == 1; }

// An event raised while no scenario is attached is dropped, not kept for later.
void RaiseScenarioEvent(int event, int argument) {
    if (Scenario* scenario = GetCurrentScenario()) scenario->OnEvent(event, argument);
}

Scenario::Scenario() = default;
Scenario::~Scenario() = default;

// --- hooks

void Scenario::OnMissionOver() {
    const Game* game = GetGame();
    // Acts only on a win of index 19, the last campaign mission.
    if (!game || game->missionIndex != 19 || game->missionState != MISSION_WON) return;
    // The campaign's end page takes the status page's place; the story pages take it from here.
    MissionStoryPage& page = GetCampaignEndPage();
    page = MissionStoryPage{};
    page.image = "Story/WinCloud.BMP";
    page.text = " "; // the story screen draws the end page's texts itself
    page.kind = 7;
    // The page is only prepared here; RunEndOfMissionSequence starts it after this hook returns.
    CampaignEndPageQueued = true;
    if (CSoundBank* bank = GetSoundBank()) bank->PlayMusic(5, true);
}

// A mission's quote text serves as a search key, ignoring case: "apple" picks the first library
// quote that contains "Apple". If none does, the key itself is shown. With no key, a random quote
// is taken.
std::string Scenario::BriefingQuote() const {
    const WordLibrary* words = WordLibrary::Get();
    // Gives the reference below something to bind to when there is no word library.
    const std::vector<std::string> none;
    const std::vector<std::string>& quotes = words ? words->quotes : none;
    if (params.Quote.empty()) {
        if (quotes.empty()) return {};
        CosmeticSrand(ClockSeed());
        return quotes[size_t(CosmeticRand()) % quotes.size()];
    }
    const std::string key = Upper(params.Quote);
    for (const std::string& q : quotes)
        if (Upper(q).find(key) != std::string::npos) return q;
    return params.Quote;
}

// Factions 0 to 6 are players and use their own names, with empty text if the player is missing.
// Negative numbers are neutral and 7 is the bandits.
std::string Scenario::FactionName(int faction) const {
    if (faction < 0) return "Neutral";
    if (faction <= 6) {
        const Player* p = GetPlayer(faction);
        return p ? p->name : std::string();
    }
    if (faction == 7) return "Bandits";
    return "Unknown";
}

ScenarioColour Scenario::FactionColour(int faction) const {
    if (faction >= 0 && faction <= 6) {
        if (const Player* p = GetPlayer(faction))
            return ScenarioColour{p->colour[0], p->colour[1], p->colour[2], p->colour[3]};
        return kGrey;
    }
    if (faction == 7) return ScenarioColour{1.0f, 0.5f, 0.0f, 1.0f};
    if (faction == 8) return kTributeYellow;
    return kGrey;
}

std::string Scenario::ObjectiveText(int objective) const {
    if (const ScenarioListener* l = FindListener(objective)) return l->Name();
    // Reached only when no listener has this id. The test against -1 keeps an unset bonus
    // objective from matching an objective of -1.
    if (objective == bonusObjective && bonusObjective != -1)
        return "Complete Objectives before " + std::to_string(bonusDeadline) + ". (Bonus)";
    return "Objective: " + std::to_string(objective);
}

// The scenario's own reactions run before the listeners see the event, so after a defeat they find
// the mission already lost.
void Scenario::OnEvent(int event, int argument) {
    if (event == EVENT_SETTLER_MADE_CAMP || event == EVENT_BUILDING_FINISHED) EndFastForward();
    if (event == EVENT_RESOURCE_DISCOVERED) {
        const char* good = GoodName(argument);
        // GoodName may return null, and building a string from a null pointer is undefined, so
        // empty text stands in.
        AddMessage(std::string("Your Scouts discovered a source of ") + (good ? good : "") + ".");
    }
    const Game* game = GetGame();
    // A defeat after the mission ended (won, or the title screen) changes nothing.
    const bool running = game && game->missionState == MISSION_RUNNING;
    if (event == EVENT_FACTION_DEFEATED && argument == 0 && running) {
        LoseMission(
            "MISSION FAILED!\n\nYou have lost control of this Region, your people scatter in "
            "fear and disappointment.\n\nGAME OVER");
        if (CSoundBank* bank = GetSoundBank()) bank->PlayMusic(8, true);
    }
    // These are the player numbers SetupFaction gives to rivals, starting at 2. Unlike the
    // player's own defeat, the news is shown even after the mission has ended.
    if (event == EVENT_FACTION_DEFEATED && argument >= 2 && argument <= 6 && game) {
        GetGame()->diplomacy.ShowMessageDialog(
            argument,
            "The nation of " + FactionName(argument) + " has been defeated in this territory!");
    }
    // A listener's reaction may add listeners' goals; index so the list may be visited safely.
    for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->OnEvent(event, argument);
}

// Listeners are checked before the bonus goal can expire. The bonus fails only once the year is
// past the deadline, and only while still open, so a bonus already won is never taken back.
void Scenario::UpdateDaily() {
    for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->Check();
    GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    if (bonusObjective != -1 && goals && game && game->GetYear() > bonusDeadline &&
        goals->IsGoalOpen(bonusObjective))
        goals->SetGoalState(bonusObjective, false);
}

// --- shared operations

ScenarioListener* Scenario::AddListener(ScenarioListener* listener) {
    // The list takes ownership, so the pointer must come from new and not be owned elsewhere. It
    // is returned so that a mission can go on to call ListBuilding on it; null is ignored.
    if (listener) listeners.emplace_back(listener);
    return listener;
}

// The first match wins. A second listener with the same objective would still get events and
// checks, but not the activation or completion calls that go through here.
ScenarioListener* Scenario::FindListener(int objective) const {
    for (const auto& l : listeners)
        if (l->objective == objective) return l.get();
    return nullptr;
}

void Scenario::ObjectiveActivated(int objective) {
    if (ScenarioListener* l = FindListener(objective)) l->OnActivate();
    if (TechTree* tree = GetTechTree())
        for (const auto& [id, type] : unlockPairs)
            if (id == objective) tree->UnlockBuildingType(type);
    // Checking at once lets a goal whose condition is already met close now instead of at the next
    // daily pass. This can open further goals and lead back into this function.
    UpdateDaily();
}

void Scenario::ObjectiveDone(int objective) {
    // The listener opens the following goals itself, so an objective without a listener ends its
    // chain here.
    if (ScenarioListener* l = FindListener(objective)) l->OnDone();
}

void Scenario::SetBonusObjective(int objective, int years) {
    bonusObjective = objective;
    // Each mission index moves the deadline three years on: 5 years in mission index 2 gives 5 + 6
    // + 1696 = 1707. The game's mission index must already be set, as StartMission does before
    // SetupObjectives.
    bonusDeadline = years + 3 * CurrentMissionIndex() + 1696;
}

float Scenario::ProgressFraction() const {
    const int count = ObjectiveCount();
    const GoalList* goals = GetGoalList();
    // A mission without objectives, such as the sandbox, counts as 0 and avoids a division by
    // zero.
    if (count == 0 || !goals) return 0.0f;
    // Divides by all objectives, including those not yet opened, so a weighted progress of 3 out
    // of 6 gives 0.5.
    return goals->WeightedProgress() / float(count);
}

// This destroys the listeners, so it must not be called from inside one of their callbacks. The
// deadline can stay because it is not used while the bonus objective is -1.
void Scenario::ResetLists() {
    listeners.clear();
    unlockPairs.clear();
    highlightIds.clear();
    bonusObjective = -1;
}

// Repeats the activation effects of goals that are open now, without the check that
// ObjectiveActivated makes. OnActivate can therefore run more than once for a goal and must
// tolerate that.
void Scenario::ReapplyUnlocks() {
    const GoalList* goals = GetGoalList();
    TechTree* tree = GetTechTree();
    if (!goals || !tree) return;
    for (const auto& l : listeners)
        if (goals->IsGoalOpen(l->objective)) l->OnActivate();
    for (const auto& [id, type] : unlockPairs)
        if (goals->IsGoalOpen(id)) tree->UnlockBuildingType(type);
}

void Scenario::SetupFaction(int i) {
    // Rival slots begin at player 2, so slot 0 is player 2 and slot 3 is player 5.
    Player* p = GetPlayer(i + 2);
    if (!p || i < 0 || i >= RivalFactionSlots) return;
    p->defeated = false;
    const std::string& name = params.AI[size_t(i)];
    if (name.empty())
        p->name = "Faction " + std::to_string(i); // the colour index stays
    else
        p->SetName(name);
    // A negative index means the name has no table colour, and the player keeps the colour it had.
    if (p->nameIndex >= 0) {
        const ScenarioColour c = FactionColourOfIndex(p->nameIndex);
        for (size_t k = 0; k < 4; ++k) p->colour[k] = c[k];
    }
}

void Scenario::RandomizeSupplyPrices() {
    const CWorldMap* map = GetWorldMap();
    if (!map) return;
    for (CLoc* loc : map->locations) {
        // The location list mixes kinds; the cast gives null for whatever is not a supply point.
        auto* supply = dynamic_cast<SupplyPoint*>(loc);
        if (!supply || !supply->market) continue;
        for (int g = 0; g < GoodCount; ++g) {
            SupplyGood& record = supply->market->goods[size_t(g)];
            // Goods 0 and 3 keep the plain price and draw no random number.
            if (g == 0 || g == 3) {
                record.PriceFactor = 1.0f;
            } else {
                const float v = std::max(GoodBasePrice(g), 1e-3f);
                const int r = GameRand() % 3;
                // One of three outcomes, each a fixed amount relative to the base price: at a base
                // of 50 the factor is 1.2, 0.9 or 1. The small floor on the base price prevents a
                // division by zero.
                record.PriceFactor = r == 1 ? 1.0f + 10.0f / v : r == 2 ? 1.0f - 5.0f / v : 1.0f;
            }
            if (g == 0) {
                // The spans are scaled in place, so a second call on the same market would make
                // them a hundred times wider instead of ten.
                record.SurplusSpan *= 10.0f;
                record.ShortageSpan *= 10.0f;
            }
        }
    }
}

// --- shared helpers

int FactionNameIndex(const std::string& name) {
    for (int i = 0; i < 12; ++i)
        if (name == kFactionNames[i]) return i;
    return -1;
}

ScenarioColour FactionColourOfIndex(int colourIndex) {
    if (colourIndex < 0 || colourIndex >= 12) return kGrey;
    const auto& c = kFactionColours[colourIndex];
    // Bytes become fractions of one, so 192 gives about 0.75; the colour is fully opaque.
    return ScenarioColour{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
}

void MarkerOn(int marker) {
    Game* game = GetGame();
    // An index outside the marker list is ignored, so a listener may pass a marker this map does
    // not have.
    if (game && marker >= 0 && marker < int(game->markers.size()))
        game->markers[size_t(marker)].flag = 1;
}

void MarkerOff(int marker) {
    Game* game = GetGame();
    if (game && marker >= 0 && marker < int(game->markers.size()))
        game->markers[size_t(marker)].flag = 0;
}

// Counts players 1 to 6 that exist and are not defeated; player 0 is left out.
int LivingRivalCount() {
    int n = 0;
    for (int i = 1; i <= 6; ++i)
        if (const Player* p = GetPlayer(i); p && !p->defeated) ++n;
    return n;
}

// Direction does not matter: a human caravan from A to B also counts for B to A. Other owners and
// other unit kinds are passed over.
bool CaravanRouteExists(int cellA, int cellB) {
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    if (!game || !map) return false;
    for (const Unit* u : game->units) {
        if (u->owner != HUMAN_PLAYER || u->kind != UNIT_CARAVAN) continue;
        const int from = map->CellAtWorld(u->home);
        const int to = CaravanDestinationCell(*u);
        if ((from == cellA && to == cellB) || (from == cellB && to == cellA)) return true;
    }
    return false;
}

std::string TownNameAt(int cell) {
    const CWorldMap* map = GetWorldMap();
    const Town* town = map && cell >= 0 ? map->TownAt(cell) : nullptr;
    // The fallback is worded to fit inside a sentence when the cell holds no town.
    return town ? town->Name : "a Settlement";
}

// Adds two statistics for each of four goods. The sum is brought back into int range after every
// addition, so a large total stops at the limit instead of wrapping.
int GoodsEarningsTotal() {
    const GameStats& stats = GetGameStats();
    int total = 0;
    for (int g : {16, 2, 3, 4}) {
        total = SaturatedInt32(double(float(total) + stats.Get(STAT_EXPORT_PROFIT + g)));
        total = SaturatedInt32(double(float(total) + stats.Get(102 + g)));
    }
    return total;
}

const char* BuildingTypeName(int type) {
    // A type past the table, or one without a row, gives null. Otherwise the pointer belongs to
    // the row's own string and lasts only as long as that string is unchanged.
    const BuildingType* row = type < BuildingTableRows ? GetBuildingType(type) : nullptr;
    return row ? row->Name.c_str() : nullptr;
}

AtlasRect UpgradeIconUV(int icon) {
    // Icons are 64 wide in a 1024 wide atlas, one sixteenth each: icon 3 runs from 0.1875 to 0.25.
    const float u = 64.0f * float(icon) / 1024.0f;
    return {u, 0.1875f, u + 0.0625f, 0.25f};
}

namespace {
int ColourIndexOf(int faction) {
    const Player* p = GetPlayer(faction);
    return p ? p->nameIndex : -1;
}
} // namespace

AtlasRect FactionMapIconUV(int faction) {
    // The column follows the faction's name index, not its player number, so a nation keeps its
    // icon in any slot: index 4 starts at 0.25. The panel version below differs only in its row.
    const float u = 64.0f * float(ColourIndexOf(faction)) / 1024.0f;
    return {u, 0.001953125f, u + 0.0625f, 0.0625f};
}

AtlasRect FactionPanelIconUV(int faction) {
    const float u = 64.0f * float(ColourIndexOf(faction)) / 1024.0f;
    return {u, 0.0625f, u + 0.0625f, 0.125f};
}

// A goal counts once a group naming it has been opened and viewed, so nothing lights up before the
// player has seen the message. One such group is enough, whatever the others say.
bool IsGoalHighlighted(int objective) {
    const GoalList* goals = GetGoalList();
    if (!goals) return false;
    for (auto it = goals->groups.rbegin(); it != goals->groups.rend(); ++it) {
        const GoalGroup* g = *it;
        if (!g->IsOpened() || !g->viewed) continue;
        if (std::find(g->goalIds.begin(), g->goalIds.end(), objective) != g->goalIds.end())
            return true;
    }
    return false;
}

namespace {
bool OpenAndHighlighted(int objective) {
    const GoalList* goals = GetGoalList();
    // Both tests are needed: a closed goal is still listed in its viewed group, and the open test
    // is what ends its highlight.
    return goals && goals->IsGoalOpen(objective) && IsGoalHighlighted(objective);
}
} // namespace

bool IsBuildTabHighlighted(int category) {
    const GameHud* hud = GetGameHud();
    // The tab that is already open needs no pointer; the highlight moves on to its items.
    if (hud && hud->SideBarPage() == category) return false;
    const Scenario* s = GetCurrentScenario();
    if (!s) return false;
    for (const auto& [id, type] : s->UnlockPairs()) {
        const BuildingType* b = GetBuildingType(type);
        // A tab lights up when at least one building of its category is unlocked by an open,
        // highlighted objective.
        if (b && b->Category == category && OpenAndHighlighted(id)) return true;
    }
    return false;
}

bool IsBuildItemHighlighted(int buildingType) {
    const Game* game = GetGame();
    // The hint goes out once the player holds this building on the cursor.
    if (game && game->buildCursor == buildingType) return false;
    const Scenario* s = GetCurrentScenario();
    if (!s) return false;
    for (const auto& [id, type] : s->UnlockPairs())
        if (type == buildingType && OpenAndHighlighted(id)) return true;
    return false;
}

bool IsObjectivesButtonHighlighted() {
    const Scenario* s = GetCurrentScenario();
    if (!s) return false;
    // Uses the mission's separate highlight list, so objectives that unlock no building can still
    // point at this button.
    for (int id : s->HighlightIds())
        if (OpenAndHighlighted(id)) return true;
    return false;
}
