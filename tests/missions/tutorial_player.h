#pragma once
// The shared scripted player with what the tutorials' lessons ask of a player besides: reading
// each new order on the goals page, the mouse wheel over the town, playing until something
// happens, and a note of the order in which goals closed with the sound of each moment.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "missions/scripted_player.h"
#include "shell/game_keys.h"
#include "sound/sound_type.h"
#include "ui/big_panel.h"

namespace tutorialtest {

class TutorialPlayer : public missiontest::ScriptedPlayer {
public:
    // The chapter's briefing closed: the first order opens on the goals page.
    bool StartTutorial(int mission) {
        const bool ok = Start(mission);
        NoteClosedGoals();
        return ok;
    }
    void Act(int command, int value = 0) {
        Command(command, value);
        NoteClosedGoals();
    }
    void Click(int cell) {
        ClickCell(cell);
        NoteClosedGoals();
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
        NoteClosedGoals();
    }
    // A notch of the mouse wheel over the view (up: closer).
    void Wheel(int step) {
        WheelInput(step);
        NoteClosedGoals();
    }
    // One-day frames until the condition holds or the days run out; whether it held.
    bool PlayUntil(const std::function<bool()>& done, int maxDays) {
        for (int day = 0; !done(); ++day) {
            if (day >= maxDays) return false;
            PlayDays(1);
            NoteClosedGoals();
        }
        return true;
    }
    bool PlayUntilDone(int goal, int maxDays) {
        return PlayUntil([&] { return Done(goal); }, maxDays);
    }
    // The goals closed since the last look, in the list's order, with the interface sound asked
    // for meanwhile (then played, so the next look starts silent).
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

    std::vector<std::string> read;  // the orders' texts as the player read them
    std::vector<int> closed;        // goal ids in the order they closed
    std::vector<int> closingSounds; // the interface sound of each moment goals closed
};

} // namespace tutorialtest
