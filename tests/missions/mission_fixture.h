#pragma once
// A game on small hand-written tables for the mission tests: the economy fixture's goods and
// buildings, a tech tree of our own and a mission table whose columns the tests fill, with the
// per-user folder (and so the campaign profile) in a fresh temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "core/random.h"
#include "economy/economy_fixture.h"
#include "missions/campaign_profile.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "shell/options_dialogs.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "missions/temp_home.h"

namespace missiontest {

// Node ids of the fixture's tree.
enum : int {
    kWalls = 0,   // Skill, bought, no prerequisite, opens with mission 4
    kPottery = 1, // the goods upgrade (good 2 "Pottery"): the first purchase
    kCottage = 2, // Building type 1, granted
    kBazaar = 3,  // Building type 12, bought, needs Cottage
    kRaids = 4,   // one-step Skill, bought
    kCharter = 5, // one-step Skill, granted, no prerequisite
    kScheme = 6,  // Skill, granted, needs Charter, mission 5
    kGhost = 7,   // unknown availability
};

inline std::string TechTreeCsv() {
    return "Key,SID,Name,Type,Availability,Cost,PreReq,UnlockMission,Description,Base,Effect0,"
           "Effect1,Effect2,L1,L2,L3,L4\n"
           "T0,0,Walls,Skill,TechTree,3,,4,Stone.,1.0,Defence,Strength +,%,10,25,30,50\n"
           "T1,1,Pottery,Good,TechTree,2,,1,,2,Pots,Output +,%,10,20,30,50\n"
           "T2,2,Cottage,Building,Scripted,2,,0,,1.0,Up,Level ,,1,2,3,4\n"
           "T3,3,Bazaar,Building,TechTree,4,Cottage,3,,1.0,Up,Level ,,1,2,3,4\n"
           "T4,4,Raids,Skill,TechTree,6,,2,,1.0,Raids,!,,0,0,0,0\n"
           "T5,5,Charter,Skill,Scripted,1,,0,,1.0,Charter,!,,0,0,0,0\n"
           "T6,6,Scheme,Skill,Scripted,3,Charter,5,,0.5,Scheme,Bonus +,%,20,40,60,80\n"
           "T7,7,Ghost,Skill,Whatever,1,Nowhere,0,,1.0,,,,1,2,3,4\n";
}

// Cells of the mission table by row name, then by mission index; every other cell is empty.
using MissionCells = std::map<std::string, std::map<int, std::string>>;

inline std::string MissionTechCsv(const MissionCells& cells) {
    std::string csv = "Key,Name";
    for (int m = 1; m <= 21; ++m) csv += ",M" + std::to_string(m);
    csv += "\n";
    int r = 0;
    for (const auto& [name, byMission] : cells) {
        csv += "R" + std::to_string(r++) + "," + name;
        for (int m = 0; m < 21; ++m) {
            auto it = byMission.find(m);
            csv += "," + (it == byMission.end() ? std::string() : it->second);
        }
        csv += "\n";
    }
    return csv;
}

// Every good usable in every mission, and a few parameters.
inline MissionCells StandardMissionCells() {
    MissionCells cells;
    for (int m = 0; m < 21; ++m) {
        cells["DimX"][m] = "16";
        cells["DimY"][m] = "16";
        cells["Seed"][m] = std::to_string(100 + m);
        cells["StartingCapital"][m] = "100000";
        cells["Name"][m] = "Mission " + std::to_string(m);
    }
    for (const char* g : {"Millet", "Slate", "Pottery", "Rope",     "Lamps",       "Furs",  "Amber",
                          "Copper", "Tin",   "Figs",    "Saffron",  "Indigo",      "Honey", "Wine",
                          "Cotton", "Tea",   "Perfume", "Bondsmen", "Dromedaries", "Ponies"})
        for (int m = 0; m < 21; ++m) cells[g][m] = "3";
    return cells;
}

// A mission index's objective count without its script: tests of the framework stand it in for the
// current mission so that no mission's own rules (goals the world completes, victories) interfere.
class Unscripted : public Scenario {
public:
    int ObjectiveCount() const override { return MissionObjectiveCount(CurrentMissionIndex()); }
};

// A running game on the fixture tables; the profile starts empty in its own folder.
class MissionWorld : public ::testing::Test {
protected:
    explicit MissionWorld(const MissionCells& cells = StandardMissionCells()) {
        econtest::LoadCsvText(tables.lib, "TechTree", TechTreeCsv());
        econtest::LoadCsvText(tables.lib, "MissionTech", MissionTechCsv(cells));
    }
    // The shared state every test starts and ends from is restored by tests/fresh_globals.cpp.
    void SetUp() override {
        // The sandbox's setup choices count as confirmed (at their defaults), so it starts like
        // any other mission.
        InitOptionDialogs();
        root = new UIRoot;
        game = new Game;
        game->sandboxChoicesSet = true;
        CreateGameAndHUD();
    }
    void TearDown() override {
        delete game;
        delete root;
        ClearHUD();
    }
    TechTree& Tree() { return *GetTechTree(); }
    GoalList& Goals() { return *GetGoalList(); }
    CampaignProfile& Profile() { return *GetCampaignProfile(); }
    std::filesystem::path ProfilePath() const {
        return std::filesystem::path(home.path()) / "Tollbeck" / "Kelvarine" / "Save" /
               "Profile.prf";
    }

    TempHome home;
    econtest::Tables tables;
    UIRoot* root = nullptr;
    Game* game = nullptr;
};

} // namespace missiontest
