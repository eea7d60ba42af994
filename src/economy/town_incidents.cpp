// Incidents that befall a town (fire, collapse, unrest, people leaving) and its population
// milestones.

#include <algorithm>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "sound/sound_bank.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_clock.h"

// Applies a town's misfortunes and records its population peaks. Fire, collapse and unrest share
// one picker, which draws with equal chance among buildings whose type has a cost and is not the
// town hall, or gives -1 when none qualifies. Each incident then raises a different figure on the
// building picked: FireCounter, Sink or Damage. Losing people lowers a class's count and, for
// citizens and slaves, goes on to take workers out of buildings until they fit the smaller
// workforce.
int Town::RandomBuildingIndex() const {
    auto candidate = [](const Building* b) {
        return b->TypeRow().Cost > 1e-9f && b->Type != BT_TownHall;
    };
    const int n = static_cast<int>(std::count_if(Buildings.begin(), Buildings.end(), candidate));
    if (n == 0) return -1;
    int r = GameRand() % n;
    for (size_t i = 0; i < Buildings.size(); ++i) {
        if (!candidate(Buildings[i])) continue;
        // r counts candidates, while the result indexes Buildings: with r = 1 the first candidate
        // is passed over and the second one's index returned.
        if (r-- == 0) return static_cast<int>(i);
    }
    return -1;
}

Building* Town::StartFire(bool quiet) {
    const int index = RandomBuildingIndex();
    if (index < 0) return nullptr;
    Building* b = Buildings[static_cast<size_t>(index)];
    b->FireCounter += 40;
    // The fire is already lit here, so quiet and foreign ownership suppress only the event,
    // message, view change and sound.
    if (quiet || Owner != HUMAN_PLAYER) return b;
    RaiseScenarioEvent(EVENT_BUILDING_ON_FIRE, -1);
    AddLocationMessage(this, b->TypeRow().Name + " on Fire!");
    if (Game* game = GetGame()) {
        game->selectedCell = cell;
        const auto it = std::find(game->towns.begin(), game->towns.end(), this);
        if (it != game->towns.end()) game->currentTown = static_cast<int>(it - game->towns.begin());
        game->SetViewMode(VIEW_LOCATION, true);
        SetGameSpeed(1);
    }
    if (CSoundBank* sounds = GetSoundBank()) sounds->PlayEffect(SOUND_FIRE, true);
    return b;
}

Building* Town::CollapseRandomBuilding() {
    const int index = RandomBuildingIndex();
    if (index < 0) return nullptr;
    Building* b = Buildings[static_cast<size_t>(index)];
    // Any positive Sink is advanced by AdvanceDemolitions. In one-day steps of 0.2 this start
    // reaches 1.1 after five calls, past the 1.0 at which CollapseSunkBuilding removes the
    // building.
    b->Sink += 0.1f;
    return b;
}

void Town::UnrestIncident(int level) {
    const int index = RandomBuildingIndex();
    if (index < 0) return;
    Building* b = Buildings[static_cast<size_t>(index)];
    b->Damage += 0.5f * b->TypeRow().Cost;
    if (Owner != HUMAN_PLAYER) return;
    const std::string& name = b->TypeRow().Name;
    const int d = GameRand() % 3;
    std::string text;
    if (level <= 1) {
        static const char* const lead[3] = {"Protestors storm ", "Saboteur attacks ",
                                            "Militants vandalise "};
        text = lead[d] + name + "!";
    } else if (d == 0) {
        text = "Vandals damage " + name + "!";
    } else if (d == 1) {
        text = name + " raided by Looters!";
    } else {
        text = name + " blockaded by Dissidents!";
    }
    AddLocationMessage(this, text);
}

void Town::RemovePeople(int popClass, int n) {
    Population* pop = GetPopulation(popClass);
    if (!pop || n <= 0) return;
    // Only whole people leave: with a count of 2.6 and n = 5, two go and 0.6 stays, so the count
    // cannot turn negative.
    n = std::min(n, static_cast<int>(pop->count));
    if (n <= 0) return;
    pop->count -= static_cast<float>(n);
    if (popClass == PopCitizens || popClass == PopSlaves) LoseWorkers();
}

void Town::LoseWorkers() {
    const int count = static_cast<int>(Buildings.size());
    if (count == 0) return;
    const int workforce = static_cast<int>(ClassCount(PopCitizens) + ClassCount(PopSlaves));
    // One lap from a random building, so that the same ones do not always keep their staff. With a
    // workforce of 10 and staffs of 6, 6 and 3, they keep 6, 4 and 0.
    const int start = GameRand() % count;
    int kept = 0;
    float lost = 0.0f;
    for (int step = 0; step < count; ++step) {
        Building* b = Buildings[static_cast<size_t>((start + step) % count)];
        if (!b->IsComplete()) continue;
        if (workforce < b->Workers + kept) {
            const int old = b->Workers;
            b->Workers = std::max(0, workforce - kept);
            const int capacity = b->JobCapacity();
            if (b->Workers < old && capacity > 0) {
                // XP falls by the lost share of the jobs: 5 of 20 takes a quarter. Capping d at
                // the capacity keeps that share at or below one.
                const int d = std::min(old - b->Workers, capacity);
                const float loss = b->XP * static_cast<float>(d) / static_cast<float>(capacity);
                b->XP -= loss;
                lost += loss;
            }
        }
        kept += b->Workers;
    }
    // A line of its own: the newest line of the stream may be about another town.
    if (static_cast<int>(lost) > 1 && Owner == HUMAN_PLAYER)
        AddLocationMessage(this, "Lost " + MoneyText(lost) + " XP");
}

void Town::CheckMilestones() {
    const int residents = ResidentCount();
    // The peak only rises, so a town that shrinks and regrows does not announce a milestone twice.
    if (residents <= PeakResidents) return;
    const int reached = MilestoneIndex(residents);
    if (reached > MilestoneIndex(PeakResidents)) {
        AddLocationMessage(this, "Population Milestone - " +
                                     IntToText(PopulationMilestones[reached]) + " Inhabitants!");
        if (Owner == HUMAN_PLAYER)
            if (CSoundBank* sounds = GetSoundBank()) sounds->PlayMusic(4, false);
    }
    PeakResidents = residents;
}
