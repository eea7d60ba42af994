#include "missions/scenario.h"

#include <vector>

#include "economy/goods.h"
#include "missions/goal_list.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/map_gen.h"
#include "world/player.h"

Scenario* CurrentScenario = nullptr;
int MissionIndex = 0;
int Difficulty = 0;

namespace {

constexpr int kMissionCount = 21;
std::vector<Scenario*> g_missions;

const char* const kFactionNames[12] = {"Burgundy", "Prussia", "Moldavia", "Kashgar",
                                       "Tyrenean", "Arabia",  "Numidia",  "Persia",
                                       "Mongolia", "Bharat",  "Scythia",  "Rebels"};
constexpr unsigned char kFactionColours[12][3] = {
    {0, 58, 255}, {192, 0, 0}, {210, 189, 24}, {192, 0, 0}, {65, 192, 41},  {0, 133, 0},
    {192, 0, 0},  {0, 176, 0}, {63, 189, 189}, {192, 0, 0}, {255, 194, 61}, {148, 0, 142}};

} // namespace

Scenario* GetCurrentScenario() { return CurrentScenario; }
bool IsHardDifficulty() { return Difficulty == 1; }

void RaiseScenarioEvent(int event, int argument) {
    if (CurrentScenario) CurrentScenario->OnEvent(event, argument);
}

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
        return ScenarioColour{0.5f, 0.5f, 0.5f, 1.0f};
    }
    if (faction == 7) return ScenarioColour{1.0f, 0.5f, 0.0f, 1.0f};
    return ScenarioColour{0.5f, 0.5f, 0.5f, 1.0f};
}

void Scenario::OnEvent(int event, int argument) {
    if (event == EVENT_SETTLER_MADE_CAMP || event == EVENT_BUILDING_FINISHED) EndFastForward();
    if (event == EVENT_RESOURCE_DISCOVERED)
        AddMessage(std::string("Your Scouts discovered a source of ") + GoodName(argument) + ".");
    if (event == EVENT_FACTION_DEFEATED && argument == 0) {
        if (GoalList* goals = GetGoalList()) {
            goals->AddGroup(
                "MISSION FAILED!\n\nYou have lost control of this Region, your people scatter in "
                "fear and "
                "disappointment.\n\nGAME OVER",
                -1, -1, -1, -1);
            goals->OpenLastGroup();
        }
        EndMission(MISSION_LOST);
    }
}

void Scenario::SetupFaction(int i) {
    Player* p = GetPlayer(i + 2);
    if (!p) return;
    p->defeated = false;
    // No mission text names the faction yet: the fallback name keeps the colour index.
    p->name = "Faction " + std::to_string(i);
    if (p->nameIndex >= 0) {
        const ScenarioColour c = FactionColourOfIndex(p->nameIndex);
        for (int k = 0; k < 4; ++k) p->colour[size_t(k)] = c[size_t(k)];
    }
}

void BuildMissionTable() {
    DeleteMissionTable();
    for (int i = 0; i < kMissionCount; ++i) g_missions.push_back(new Scenario);
}

void DeleteMissionTable() {
    for (Scenario* s : g_missions) {
        if (CurrentScenario == s) CurrentScenario = nullptr;
        delete s;
    }
    g_missions.clear();
}

int MissionCount() { return kMissionCount; }

Scenario* GetMission(int index) {
    if (index < 0 || index >= int(g_missions.size())) return nullptr;
    return g_missions[size_t(index)];
}

bool IsMissionUnlocked(int index) {
    const Scenario* s = GetMission(index);
    return s && s->IsAvailable();
}

bool StartMission(int index, bool newGame, bool /*keepMusic*/) {
    Scenario* scenario = GetMission(index);
    Game* game = GetGame();
    if (!scenario || !game) return false;
    MissionIndex = index;
    RenderLocationSceneRebuild = 1;
    TerrainRebuildRequested = true;
    CurrentScenario = scenario;
    if (!newGame) {
        scenario->SetupObjectives();
        return true;
    }
    game->Reset();
    if (!scenario->PrepareMap()) return false;
    {
        MapGenAuto generator;
        generator.Generate(scenario->params);
    }
    game->startDay = MissionStartDay(index);
    game->dayClock = double(game->startDay);
    scenario->SetupObjectives();
    game->CreatePlayers();
    scenario->ApplyGoodsAvailability();
    scenario->Begin();
    int capital = scenario->params.StartingCapital;
    if (index < kMissionCount - 1 && IsHardDifficulty()) capital = int(double(capital) * 0.75);
    if (Player* human = GetPlayer(0))
        human->AddMoney(nullptr, float(capital), -1, "Starting Capital");
    game->UpdateDaily();
    return true;
}

void EndMission(int result) {
    Game* game = GetGame();
    if (!game || game->missionState != MISSION_RUNNING) return;
    game->missionState = result;
}

int FactionNameIndex(const std::string& name) {
    for (int i = 0; i < 12; ++i)
        if (name == kFactionNames[i]) return i;
    return -1;
}

ScenarioColour FactionColourOfIndex(int colourIndex) {
    if (colourIndex < 0 || colourIndex >= 12) return ScenarioColour{0.5f, 0.5f, 0.5f, 1.0f};
    const auto& c = kFactionColours[colourIndex];
    return ScenarioColour{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
}
