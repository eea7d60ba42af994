#pragma once
// A scripted player for the tutorials on the shipped pack: it starts a chapter from the chapter
// commands and plays only as a player would -- commands through Game::HandleCommand, clicks on the
// world map through the map-click path, the mouse wheel of the town view -- and lets time pass in
// frames (the tick moves units, the daily passes run when a day begins). It never sets a goal.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/sarc.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/temp_home.h"
#include "pack/pack_fixture.h"
#include "render/camera.h"
#include "render/picking.h"
#include "shell/game_keys.h"
#include "sound/sound_type.h"
#include "ui/big_panel.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/world_map.h"

namespace tutorialtest {

class ShippedGame : public BuiltPack {
protected:
    void SetUp() override {
        BuiltPack::SetUp();
        home = std::make_unique<missiontest::TempHome>(); // a profile of our own
        ResetGameClockState();
        lib = new CSLibrary;
        root = new UIRoot;
        game = new Game;
        CreateGameAndHUD();
    }
    void TearDown() override {
        delete game;
        delete root;
        ClearHUD();
        delete lib;
        Difficulty = 0;
        MissionIndex = 0;
        ResetGameClockState();
        home.reset();
    }

    // --- the player's hands
    void Command(int command, int value = 0, int button = 1) {
        game->HandleCommand(UICommand{command, value}, button);
        NoteClosedGoals();
    }
    // The pointer over the centre of a world-map cell, as a frame of the map view records it.
    void PointAt(int cell) {
        const WorldPos p = GetWorldMap()->CellCentre(cell);
        PickRay.origin[0] = p.x;
        PickRay.origin[1] = p.y;
        PickRay.origin[2] = 10.0f;
        PickRay.direction[0] = PickRay.direction[1] = 0.0f;
        PickRay.direction[2] = -1.0f;
        const HexXY h = HexAt(p);
        game->hoverCellX = h.x;
        game->hoverCellY = h.y;
    }
    // The pointer over a world-map cell, then a click there.
    void ClickMapCell(int cell, int button = 1) {
        PointAt(cell);
        game->OnMapClick(button);
        NoteClosedGoals();
    }
    // A notch of the mouse wheel over the view (up: closer).
    void Wheel(int step) {
        WheelInput(step);
        NoteClosedGoals();
    }
    // The chapter page's command for a mission, then the briefing closed.
    void StartChapter(int mission) {
        Command(CMD_START_CHAPTER, mission);
        Command(CMD_OPEN_MENU, -1);
    }
    // Reads every order not yet read, as the "New Orders" notices lead the player, and closes
    // the goals page again.
    void ReadOrders() {
        GoalList* goals = GetGoalList();
        for (int i = goals->FindGroupToShow(false); i != -1; i = goals->FindGroupToShow(false)) {
            Command(CMD_GOAL_GROUP, i);
            BigPanelTexts texts;
            BuildPanelTexts(texts);
            read.push_back(texts.body);
        }
        Command(CMD_CLOSE_PANEL);
    }

    // --- time: frames of a quarter day, the HUD updated as every frame does
    void Frame(float days = 0.25f) {
        game->dayStep = days;
        game->dayClock += double(days);
        game->Tick();
        game->RunDuePasses();
        if (HUD* hud = GetHUD()) hud->Update();
        NoteClosedGoals();
    }
    // The goals closed since the last look, in the list's order, with the frame's interface
    // sound (which is then played, so the next frame starts silent).
    void NoteClosedGoals() {
        bool any = false;
        for (const Goal* g : GetGoalList()->goals) {
            if (g->state == GOAL_OPEN ||
                std::find(closed.begin(), closed.end(), g->id) != closed.end())
                continue;
            closed.push_back(g->id);
            any = true;
        }
        if (any) closingSounds.push_back(RequestedUISound());
        CancelUISound();
    }
    // Frames until the condition holds or the days run out; whether it held.
    bool PlayUntil(const std::function<bool()>& done, int maxDays) {
        const double end = game->dayClock + maxDays;
        while (!done()) {
            if (game->dayClock >= end) return false;
            Frame();
        }
        return true;
    }
    bool GoalDone(int goal) const {
        const Goal* g = GetGoalList()->FindGoal(goal);
        return g && g->state == GOAL_DONE;
    }
    bool PlayUntilDone(int goal, int maxDays) {
        return PlayUntil([&] { return GoalDone(goal); }, maxDays);
    }

    // --- a save and a load in memory, through the game's own archive
    std::string SaveBytes() {
        auto out = SArc::ForMemorySave();
        EXPECT_TRUE(game->SaveTo(*out, "tutorial")) << out->ErrorText();
        return out->Bytes();
    }
    bool LoadBytes(const std::string& bytes) {
        auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const bool ok = game->LoadFrom(*in);
        EXPECT_TRUE(ok) << in->ErrorText();
        return ok;
    }

    std::unique_ptr<missiontest::TempHome> home;
    CSLibrary* lib = nullptr;
    UIRoot* root = nullptr;
    Game* game = nullptr;
    std::vector<std::string> read;  // the orders' texts as the player read them
    std::vector<int> closed;        // goal ids in the order they closed
    std::vector<int> closingSounds; // the interface sound of each moment goals closed
};

} // namespace tutorialtest
