// Starting a mission (a new game or a loaded one), ending it once, and its report pages.

#include "core/random.h"
#include "core/sarc.h"
#include "core/text_format.h"
#include "economy/markup.h"
#include "missions/campaign_profile.h"
#include "missions/goal_list.h"
#include "missions/mission_view.h"
#include "missions/scenario.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "sound/sound_bank.h"
#include "sound/ui_sound.h"
#include "ui/menu_type.h"
#include "ui/panel_type.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_stats.h"
#include "world/information_panel.h"
#include "world/map_gen.h"
#include "world/player.h"
#include "world/word_library.h"
#include "world/game_type.h"

// Records which page MissionReportText was last asked for, even when there was no scenario to
// write about.
bool MissionBriefingShown = false;

// Returns false for an unknown index, without a game, or when PrepareMap refuses. The last case
// comes after the game was reset and the new scenario attached, so a caller cannot count on the
// previous game still being there.
bool StartMission(int index, bool newGame, bool keepMusic) {
    Scenario* scenario = GetMission(index);
    Game* game = GetGame();
    if (!scenario || !game) return false;
    game->missionIndex = index;
    RenderLocationSceneRebuild = 1;
    TerrainRebuildRequested = true;
    game->scenario = scenario;
    // Scenario objects stay in the mission table between starts. Without this, SetupObjectives
    // would add a second set of listeners on top of those from the last start.
    scenario->ResetLists();
    // Every start or load lays the interface out afresh for the mission.
    LayOutInterface();
    // The remainder plus one picks a track from 1 to 10: a draw of 23 plays track 4.
    if (!keepMusic)
        if (CSoundBank* bank = GetSoundBank()) bank->PlayMusic(CosmeticRand() % 10 + 1, false);
    StartStory(nullptr); // whatever story was showing stops
    if (newGame) {
        if (GoalList* goals = GetGoalList()) goals->showOnMenuClose = false;
        game->Reset();
        game->diplomacy.StartAfresh();
        // Names are picked from where a game's counter starts, not where the last game left it.
        if (WordLibrary* words = WordLibrary::Get()) words->counter = WordLibrary::StartCounter();
        // The land of a place the last game showed is not this game's ground.
        GetLandGrid()->Forget();
        // PrepareMap may still change the parameters the generator reads, so it has to come first.
        // The sandbox refuses here until its choices are confirmed.
        if (!scenario->PrepareMap()) return false;
        {
            MapGenAuto generator;
            generator.Generate(scenario->params);
        }
        // The date is set before the objectives and the Begin hook, so calendar reads in either
        // see the mission's first day.
        game->startDay = MissionStartDay(index);
        game->dayClock = double(game->startDay);
        scenario->SetupObjectives();
        game->CreatePlayers();
        Scenario::ApplyGoodsAvailability(index);
        // Begin needs the players made above: the sandbox sets up its factions here, and
        // SetupFaction does nothing for a player that does not exist.
        scenario->Begin();
        int capital = scenario->params.StartingCapital;
        // Hard difficulty takes a quarter off in the campaign, so 50000 becomes 37500. The
        // sandbox's index lies past the campaign count and keeps the full sum.
        if (index < CampaignMissionCount() && IsHardDifficulty())
            capital = int(double(capital) * 0.75);
        if (Player* human = GetPlayer(HUMAN_PLAYER))
            human->AddMoney(nullptr, float(capital), LedgerNoSector, "Starting Capital");
        MissionReportText(true);
        game->UpdateDaily();
    } else {
        // A load generates no map, pays no capital and skips Begin. Only the lists emptied by
        // ResetLists have to be built again.
        scenario->SetupObjectives();
    }
    // MissionReportText fills the page's title, text and kind but not its picture, so the picture
    // is set here for new and loaded games alike.
    GetMissionStoryPage().image = scenario->params.portrait;
    // Reseeding comes last, so draws during play do not carry on from whatever sequence the setup
    // left behind.
    GameSrand(ClockSeed());
    return true;
}

// The first result stands: once the state has left MISSION_RUNNING, further calls return at once.
// A loss only records the state; the bonus, music and profile steps belong to a win.
void EndMission(MissionState result) {
    Game* game = GetGame();
    if (!game || game->missionState != MISSION_RUNNING) return;
    game->missionState = result;
    if (result != MISSION_WON) return;
    const Scenario* s = GetCurrentScenario();
    GoalList* goals = GetGoalList();
    // The deadline year itself still counts: with a deadline of 1707, a win during 1707 earns the
    // bonus. The goal is closed before the campaign profile hears of the win below.
    if (s && goals && s->bonusObjective != -1 && game->GetYear() <= s->bonusDeadline)
        goals->SetGoalState(s->bonusObjective, true);
    static const int kWinTracks[5] = {3, 4, 5, 9, 10};
    // The mission index wraps over the five tracks, so index 7 takes entry 2, track 5.
    if (CSoundBank* bank = GetSoundBank())
        bank->PlayMusic(kWinTracks[game->missionIndex % 5], true);
    CancelUISound(); // the click that ended the mission stays silent
    if (CampaignProfile* p = GetCampaignProfile()) p->OnMissionWon();
}

bool StartCurrentMission() {
    Game* game = GetGame();
    if (!game) return false;
    // Clearing the flag makes the sandbox's PrepareMap open its setup dialog and refuse. This
    // function then returns false and leaves the panel and menu as they are.
    game->sandboxChoicesSet = false;
    if (!StartMission(game->missionIndex, true, false)) return false;
    ShowInformationPanel(PANEL_NONE);
    OpenMenuPage(MENU_STORY);
    return true;
}

void RunEndOfMissionSequence() {
    const Game* game = GetGame();
    if (!game || game->missionState == MISSION_RUNNING) return;
    // The old story must stop first, because MissionReportText starts its own page only when no
    // story is showing.
    StartStory(nullptr);
    // Cleared just before the hook that may set it, so a flag left from an earlier mission cannot
    // bring up the end page.
    CampaignEndPageQueued = false;
    if (Scenario* s = GetCurrentScenario()) s->OnMissionOver();
    if (CampaignEndPageQueued) StartStory(CampaignEndPages());
    // The status page, unless the campaign's end page took its place.
    MissionReportText(false);
    // Without a scenario no page was started, and the chapter menu opens instead.
    OpenMenuPage(IsStoryShowing() ? MENU_STORY : MENU_CHAPTERS);
}

namespace {

// A mission without a quote of its own gets a random one, so building this page twice can give
// different text.
std::string BriefingPage(const Scenario& s) {
    return "\n\n\n\n\nDate:\t" + GetDateText() + "\n" + "\n\n" + s.BriefingText() + "\n\n\n\n" +
           s.BriefingQuote();
}

std::string StatusPage(const Scenario& s) {
    const Game* game = GetGame();
    const MissionState state = game ? game->missionState : MISSION_RUNNING;
    std::string t = "\n";
    t += std::string("Difficulty\t\t\t\t<r>") + (IsHardDifficulty() ? "Hard" : "Normal") + "\n\n";
    t += "Date\t\t\t\t<r>" + GetDateText() + "\n\n";
    t += "Status\t\t\t\t<r>";
    if (state == MISSION_WON)
        t += "<#ED7>Mission Won!<#>";
    else if (state == MISSION_LOST)
        t += "<#F00>Mission Lost.<#>";
    else
        t += "Mission in Progress. (" + std::to_string(int(s.ProgressFraction() * 100.0f)) + "%)";
    t += "\n\n";
    t += "Play Time\t\t\t\t<r>" + ClockText(game ? int64_t(game->playSeconds) : 0) + "\n\n";
    // The figures are collected at this moment; the finished page is plain text and does not
    // follow later changes.
    PlayerStats stats;
    stats.Collect();
    t += "Population\t\t\t\t<r>" + MoneyText(stats.population) + "\n";
    t += "Income\t\t\t\t<r>$" + MoneyText(stats.income) + "\n";
    t += "Wealth\t\t\t\t<r>$" + MoneyText(stats.wealth) + "\n";
    t += "Popularity\t\t\t\t<r>" + MoneyText(stats.popularity) + "%\n";
    t += "\nScore\t\t\t\t<r>" + MoneyText(stats.GetScore()) + "\n";
    t += "\nObjectives:\n\n";
    const bool over = state != MISSION_RUNNING;
    const GoalList* goals = GetGoalList();
    const CampaignProfile* profile = GetCampaignProfile();
    bool hidden = false;
    // While the mission runs, objectives whose goal was not yet added are left out. Once it is
    // over they appear as unknown entries and bring up the replay hint.
    for (int n = 0; n < s.ObjectiveCount(); ++n) {
        const Goal* g = goals ? goals->FindGoal(n) : nullptr;
        if (!over && !g) continue;
        // The profile's mark is separate from this game's result: -1, also used without a profile,
        // leaves blanks, while 0 and other values each get their own symbol.
        const int ever = profile ? profile->ObjectiveState(n) : -1;
        std::string symbol, colour, title;
        if (!g) {
            symbol = AtTag(25), colour = "<#888>", title = "--- ??? ---";
            hidden = true;
        } else if (g->state == GOAL_FAILED) {
            symbol = AtTag(27), colour = "<#800>", title = g->title;
        } else if (g->state == GOAL_DONE) {
            symbol = AtTag(26), colour = over ? "<#FFF>" : "<#080>", title = g->title;
        } else {
            symbol = AtTag(25), colour = over ? "<#888>" : "<#FFF>", title = g->title;
            // The progress suffix belongs to a goal that can still move, so it is dropped once the
            // mission is over.
            if (!over) title += g->progress;
        }
        t += "<r>";
        t += ever == -1 ? "   " : ever == 0 ? AtTag(18) : AtTag(19);
        // The number shown is the objective's id plus one, so skipped objectives leave gaps: with
        // goals 0 and 2 added, the list reads 1) and 3).
        t += " " + symbol + colour + "    \b<r>" + std::to_string(n + 1) + ") <#>\b" + colour +
             title + "<#>\n";
    }
    if (hidden) t += "\n<#ED7>Replay to discover hidden bonus objectives.<#>\n";
    return t;
}

} // namespace

// Rewrites the one shared mission page. If a story is already showing it is not restarted, so the
// end page keeps its place.
void MissionReportText(bool briefing) {
    MissionBriefingShown = briefing;
    const Scenario* s = GetCurrentScenario();
    if (!s) return;
    MissionStoryPage& page = GetMissionStoryPage();
    page.title = s->Name();
    page.text = briefing ? BriefingPage(*s) : StatusPage(*s);
    page.kind = briefing ? 1 : 3;
    if (!IsStoryShowing()) StartStory(MissionStoryPages());
}

SavedMission CurrentSavedMission() {
    return SavedMission{CurrentMissionIndex(), CurrentDifficulty()};
}

// The order of the two fields is the save layout. On loading, an index without a mission puts the
// archive in error, and any difficulty other than 1 becomes 0.
void SerializeMission(SArc& archive, SavedMission& mission) {
    archive.Serialize4(&mission.index);
    archive.Serialize4(&mission.difficulty);
    if (!archive.IsLoading() || archive.Failed()) return;
    if (!GetMission(mission.index))
        archive.SetError("mission index " + std::to_string(mission.index) + " out of range");
    mission.difficulty = mission.difficulty == 1 ? 1 : 0;
}

void RestoreMission(const SavedMission& mission) {
    // StartMission does not set the difficulty, so it is restored here beforehand.
    if (Game* game = GetGame()) game->difficulty = mission.difficulty;
    StartMission(mission.index, false, false);
}

void SerializeMission(SArc& archive) {
    SavedMission mission = CurrentSavedMission();
    SerializeMission(archive, mission);
    // The mission is switched only after a load without errors; a failed archive leaves the
    // current scenario attached.
    if (archive.IsLoading() && !archive.Failed()) RestoreMission(mission);
}
