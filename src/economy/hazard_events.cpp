// What the hazards make happen: wear, repairs, fires and collapses, sickness and plague, storage
// losses, the notices of the month and the people who leave, and raids.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "sound/sound_bank.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Fractions are cut off, so a count of 0.9 reads as nobody when the routines below test for fewer
// than one person.
int Head(const Town& town, int popClass) { return static_cast<int>(town.ClassCount(popClass)); }

int R100() { return GameRand() % 100; }

bool FireDrill() {
    // Without a current scenario there is no drill, and the normal fire rules apply.
    const Scenario* s = GetCurrentScenario();
    return s && s->FireDrillActive();
}

void PlayMusic(const Town& town, int track) {
    // Towns of other players stay silent, so callers can ask for music without testing the owner
    // first.
    if (town.Owner != HUMAN_PLAYER) return;
    if (CSoundBank* sounds = GetSoundBank()) sounds->PlayMusic(track, false);
}

const char* ClassName(int popClass) {
    // An index outside the table yields an empty text instead of a read past its end.
    return (popClass >= 0 && popClass < PopClassCount) ? PopClassNames[popClass] : "";
}

// The view goes to a human town where a building has caught fire.
void AlertFire(Town* town, Building* b) {
    // The cell and the current town index are set before the view is refreshed and switched. If
    // the town is not in the game's list, the index keeps its old value.
    AddLocationMessage(town, b->TypeRow().Name + " on Fire!");
    if (Game* game = GetGame()) {
        game->selectedCell = town->cell;
        const auto it = std::find(game->towns.begin(), game->towns.end(), town);
        if (it != game->towns.end()) game->currentTown = static_cast<int>(it - game->towns.begin());
        game->UpdateCurrentTown();
        game->SetViewMode(VIEW_LOCATION, true);
        SetGameSpeed(1);
    }
    RaiseScenarioEvent(EVENT_BUILDING_ON_FIRE, -1);
}

} // namespace

int DayOfMonth() {
    const Game* game = GetGame();
    if (!game) return 0;
    // The second remainder keeps the result within 0 to 29 for negative days too: -1 gives -1,
    // then 29. Without a game the answer is 0, a day on which none of the monthly notices here
    // fall.
    return ((game->lastDay % 30) + 30) % 30;
}

// --- building wear, repairs, fire and collapse

void HazardRepairs::DailyEvent(Town* town) {
    // The day runs in fixed steps: wear is added, repair capacity is shared out, and only then is
    // the remaining damage judged. The wear rate and the repair capacity come from the last
    // HazardRepairs::Evaluate.
    if (!town) return;
    const bool human = town->Owner == HUMAN_PLAYER;
    const float wearFactor = human ? TechFactor(TN_FireBrigade) : 1.0f;
    m_repairWork = 0.0f;
    for (Building* b : town->Buildings) {
        const BuildingType& row = b->TypeRow();
        // Phase 1 and size 1 give a factor of 0.85, while size 7 gives 1 - 1.05 = -0.05. That
        // negative result is why the sum is held at zero further down.
        const float wear = (0.5f * b->Phase + 0.5f - 0.15f * static_cast<float>(row.BuildingSize)) *
                           m_wearRate * row.Cost * wearFactor;
        b->Damage += wear;
        // Fire adds a thirtieth of the cost each day on top of wear, so ten burning days cost
        // about a third of the building.
        if (b->FireCounter > 0) b->Damage += row.Cost / 30.0f;
        // Large buildings wear "negatively" by the formula; a building is never better than new.
        b->Damage = std::max(0.0f, b->Damage);
        // A building can take at most a thirtieth of its cost in repairs a day, however badly
        // damaged it is. The sum is what full repair would need today.
        m_repairWork += std::min(b->Damage, row.Cost / 30.0f);
    }
    if (m_repairWork > 0.0f) {
        // When capacity falls short, it is spread in proportion. Capacity 30 against work 120
        // gives 0.25, so a building with cost 900 and damage 50 gets 0.25 * min(50, 30) = 7.5
        // repaired.
        const float f = std::min(1.0f, m_repairCapacity / m_repairWork);
        for (Building* b : town->Buildings) {
            if (b->FireCounter != 0) continue; // nobody repairs a burning building
            b->Damage -= f * std::min(b->Damage, b->TypeRow().Cost / 30.0f);
            b->Damage = std::max(0.0f, b->Damage);
        }
    }
    m_damagedCount = 0;
    const bool drill = FireDrill();
    // The alerts wait for the end of the pass: the view they switch to lays the town's scenery
    // out anew, which changes the building list under the loop.
    std::vector<Building*> caughtFire;
    for (Building* b : town->Buildings) {
        const float cost = b->TypeRow().Cost;
        // Every threshold below is a fraction of the cost, so a building without a cost is left
        // out.
        if (!(cost > 0.0f)) continue;
        // Set afresh each day, so a building comes back into use once repairs bring it to half its
        // cost or less. The count also holds down the repairs level in Evaluate.
        b->OutOfUse = b->Damage > 0.5f * cost;
        if (b->OutOfUse) ++m_damagedCount;
        // For a cost of 1000, a building is out of use above 500, burns above 750 and starts to
        // sink above 1000.
        if (b->Damage > 0.75f * cost) {
            // The test must come before the counter is raised below, since a zero counter is what
            // marks a new fire. Otherwise no alert would ever be queued.
            if (human && b->FireCounter == 0) caughtFire.push_back(b);
            // The counter is held at 10 or more while damage stays above the threshold. Burning
            // buildings get no repairs, so leaving wear aside, a fire starting at 75% passes the
            // full cost in about eight days.
            b->FireCounter = std::max(b->FireCounter, 10);
            if (drill) {
                // During a drill the damage stays just above the 0.75 threshold, so the building
                // goes on burning but never reaches the sinking stage.
                b->Damage = std::min(b->Damage, 0.76f * cost);
            } else if (b->Damage > cost) {
                b->Damage = cost;
                // A building that is already sinking keeps its larger value; the small start only
                // marks a new one.
                b->Sink = std::max(b->Sink, 0.01f);
            }
        }
    }
    for (Building* b : caughtFire) AlertFire(town, b);
    // Collapse comes last, when neither a loop over the buildings nor a saved pointer is still in
    // use here.
    town->CollapseSunkBuilding();
}

// --- fire counters and the risk accumulator

void HazardSecurity::DailyEvent(Town* town) {
    if (!town) return;
    // A drill freezes the counters, so its fires do not burn out with time.
    if (!FireDrill())
        for (Building* b : town->Buildings)
            if (b->FireCounter > 0) --b->FireCounter;
    // Risk builds up by the shortfall: a ratio of 0.4 adds 0.6 a day. One day at 1 or above wipes
    // out the whole sum.
    if (m_ratio >= 1.0f)
        m_riskAccumulator = 0.0f;
    else
        m_riskAccumulator += 1.0f - m_ratio;
    // The cap is applied after the daily addition, so a better level cuts old risk at once: 800
    // gathered at Awful falls to 200 at Fair.
    switch (m_level) {
        case LevelAwful: m_riskAccumulator = std::min(m_riskAccumulator, 1000.0f); break;
        case LevelPoor: m_riskAccumulator = std::min(m_riskAccumulator, 500.0f); break;
        case LevelFair: m_riskAccumulator = std::min(m_riskAccumulator, 200.0f); break;
        case LevelNA: m_riskAccumulator = 0.0f; break;
        default: m_riskAccumulator = std::min(m_riskAccumulator, 100.0f); break;
    }
}

// --- sickness and plague

void MarkPlague(Town* town, int popClass, int kind, int days) {
    // One call marks one building at most, the first complete and healthy one that serves the
    // class. If there is none, nothing is marked.
    if (!town) return;
    for (Building* b : town->Buildings) {
        if (!b->IsComplete() || b->TypeRow().PopType != popClass || b->Illness != 0) continue;
        b->Illness = kind;
        b->IllnessDays = days;
        return;
    }
}

void HazardHealth::DailyEvent(Town* town) {
    if (!town) return;
    const int c = m_class;
    // The countdown to the next outbreak runs one, two or three times as fast as the level
    // worsens, and stands still at other levels. A count of 240 lasts 240 days at Fair but 80 at
    // Awful.
    if (m_level == LevelFair)
        m_sickness -= 1;
    else if (m_level == LevelPoor)
        m_sickness -= 2;
    else if (m_level == LevelAwful)
        m_sickness -= 3;
    if (m_sickness <= 0) {
        // The new wait of 120 to 359 is drawn before the level is looked at, so the countdown
        // restarts even when no outbreak follows. At Fair, only about one expiry in three brings
        // sickness.
        m_sickness = GameRand() % 240 + 120;
        if (m_level == LevelAwful) {
            // Kind 2 is the deadly illness, the one that the loop below lets kill; kind 1 only
            // runs out its days.
            MarkPlague(town, c, 2, 360);
            AddLocationMessage(town, "Plague outbreak!");
            AddTownMorale(town, -0.1f);
            PlayMusic(*town, 7);
        } else if (m_level == LevelPoor || (m_level == LevelFair && GameRand() % 3 == 0)) {
            MarkPlague(town, c, 1, 120);
            AddLocationMessage(town, std::string(ClassName(c)) + " are getting sick");
            AddTownMorale(town, -0.1f);
        }
    }
    for (Building* b : town->Buildings) {
        if (b->Illness == 0) continue;
        b->IllnessDays -= 1;
        // Good care shortens an illness. A pass takes 1 day off, 4 at Good and 11 at Great, so 360
        // days are used up in 90 or 33 passes.
        if (m_level == LevelGreat)
            b->IllnessDays -= 10;
        else if (m_level == LevelGood)
            b->IllnessDays -= 3;
        if (b->IllnessDays <= 0) {
            b->Illness = 0;
            b->IllnessDays = 0;
        }
        if (b->Illness != 2) continue;
        // Spread over 360 passes, the expected deaths come to about 0.66 of the job capacity. A
        // capacity of 30 gives a chance of 0.055 a pass, or roughly 20 deaths.
        const float chance = static_cast<float>(b->JobCapacity()) * 0.66f / 360.0f;
        if (!(static_cast<float>(GameRand()) / static_cast<float>(GAME_RAND_MAX) < chance))
            continue;
        town->EventCounter += 1;
        if (Head(*town, c) < 1) continue;
        // The first five deaths are reported singly, after that only counts such as 10 and 15, so
        // a long plague does not flood the messages.
        if (town->EventCounter <= 5)
            AddLocationMessage(town, std::string(ClassName(c)) + " Killed by Plague!");
        else if (town->EventCounter % 5 == 0)
            AddLocationMessage(town,
                               "Plague Deaths Rise to " + IntToText(town->EventCounter) + "!");
        AddTownMorale(town, -0.05f);
        town->RemovePeople(c, 1);
    }
}

// --- storage losses

void HazardStorage::DailyEvent(Town* town) {
    // Losses threaten only while the storage ratio is under 0.5, which includes the 0.41 that
    // HazardStorage::Evaluate sets for low food or full stores.
    if (!town || !(m_ratio < 0.5f)) return;
    if (GameRand() % 300 != 0) return;
    MarketTown& m = *town->Market;
    const int g = GameRand() % 20;
    // The loss is a random part of up to a third of the stock: 90 units can lose 0 to 30. Results
    // of 0 and 1 are dropped, so a reported loss is at least 2.
    const int n = static_cast<int>(static_cast<float>(GameRand()) * (m.Stock(g) / 3.0f) /
                                   static_cast<float>(GAME_RAND_MAX));
    if (n <= 1) return;
    // Priced before the stock is taken out, so the notice shows the value at the moment of the
    // loss.
    const std::string value = MoneyText(m.Price(g, 1.0f, true) * static_cast<float>(n));
    m.AddStock(g, -static_cast<float>(n));
    std::string text;
    switch (g) {
        case 0: text = "$" + value + " of Food destroyed by Rot!"; break;
        case 1: text = "$" + value + " of Ore accidentally Dumped!"; break;
        case 2: text = "$" + value + " of Goods broken in Accident!"; break;
        // Animals are reported by number and not by value, hence no dollar sign.
        case 18: text = MoneyText(n) + " Camels died from Overcrowding!"; break;
        case 19: text = MoneyText(n) + " Horses died from Overcrowding!"; break;
        default: {
            const char* name = GoodName(g);
            // The name may be null, and appending a null pointer to a string is undefined.
            text = "$" + value + " of " + (name ? name : "") + " lost by poor stock control!";
        }
    }
    AddLocationMessage(town, text);
    AddTownMorale(town, -0.1f);
}

// --- notices

void HazardPopularity::DailyEvent(Town* town) {
    if (!town || DayOfMonth() != 3) return;
    // One draw decides the month's notice, and each bound is a percentage: 15 in 100 at Awful, 3
    // in 100 at Good.
    const int r = R100();
    if (m_level == LevelAwful && r < 15) {
        AddLocationMessage(town, "You are universally hated!");
    } else if (m_level == LevelPoor && r < 10) {
        AddLocationMessage(town, "Opposition is growing against you.");
    } else if (m_level == LevelGood && r < 3) {
        AddLocationMessage(town, "The townsfolk approve of you.");
        if (town->Owner == HUMAN_PLAYER && GameRand() % 10 == 0) PlayMusic(*town, 6);
    } else if (m_level == LevelGreat && r < 5) {
        AddLocationMessage(town, "Everybody loves you!");
        PlayMusic(*town, 1);
    }
}

void HazardLuxuries::DailyEvent(Town* town) {
    // Slaves and empty classes get no luxuries notices.
    if (!town || DayOfMonth() != 15 || m_class == PopSlaves || Head(*town, m_class) < 1) return;
    const int r = R100();
    if (m_level == LevelAwful && r < 10) {
        // The leavers are citizens whichever class this hazard serves. A result of 0 or 1 is
        // passed over, so the plural in the text holds.
        const int n =
            static_cast<int>(RandFloat(static_cast<float>(Head(*town, PopCitizens)) / 5.0f));
        if (n > 1) {
            AddLocationMessage(
                town, IntToText(n) + " people have abandoned the town in search of Luxuries!");
            AddTownMorale(town, -0.1f);
            town->RemovePeople(PopCitizens, n);
        }
    } else if (m_level == LevelPoor && r < 3) {
        AddLocationMessage(town, "Storehouses are almost out of Luxuries");
    } else if (m_level == LevelFair && r < 1) {
        AddLocationMessage(town, "Low Supply of Luxuries.");
    }
}

void HazardWater::DailyEvent(Town* town) {
    if (!town || DayOfMonth() != 7) return;
    const int r = R100();
    if (m_level == LevelFair && r < 10) {
        AddLocationMessage(town, "Running Low on Water");
    } else if (m_level == LevelPoor && r < 20) {
        AddLocationMessage(town, std::string(ClassName(m_class)) + " are getting Thirsty");
    } else if (m_level == LevelAwful && r < 30) {
        AddLocationMessage(town, "Water supplies are dirty and diseased.");
        // The same draw is used again, so an epidemic strikes in 10 of 100 months at Awful, a
        // third of the months with the dirty water notice. With 200 people, the loss is between 0
        // and 50.
        if (r < 10) {
            const float quarter = static_cast<float>(Head(*town, m_class)) * 0.25f;
            const int n = static_cast<int>(static_cast<float>(GameRand()) * quarter /
                                           static_cast<float>(GAME_RAND_MAX));
            if (n > 1) {
                AddLocationMessage(town, "Epidemic! " + IntToText(n) + " " + ClassName(m_class) +
                                             " have died from drinking Filthy Water!");
                AddTownMorale(town, -0.1f);
                town->RemovePeople(m_class, n);
            }
        }
    }
}

// --- homeless and discontent

void EvictHomeless(Town* town, int popClass, const std::string& text) {
    Population* pop = town ? town->GetPopulation(popClass) : nullptr;
    if (!pop) return;
    // Only whole people leave: 120 people with housing for 100.5 give 19. The text passed in needs
    // a leading space because it follows the number directly.
    const int n = static_cast<int>(pop->count - pop->housing);
    if (n < 1) return;
    town->RemovePeople(popClass, n);
    if (n > 1) AddLocationMessage(town, IntToText(n) + text);
}

void HazardMorale::DailyEvent(Town* town) {
    if (!town) return;
    const int day = DayOfMonth();
    // This stands before the class test, so it does not depend on m_class. If another class's
    // hazard repeats it on the same day, those already removed no longer count as surplus.
    if (day == 25) {
        EvictHomeless(town, PopCitizens, " Citizens had nowhere to live and have left town!");
        EvictHomeless(town, PopSlaves, " Slaves have escaped!");
        EvictHomeless(town, PopNobles, " Nobles had nowhere to live and have left town!");
        EvictHomeless(town, PopVisitors, " Visitors had nowhere to stay and have left town!");
    }
    // Flight from discontent belongs to the citizens' hazard alone, so it is rolled once for the
    // town and not once per class.
    if (m_class != PopCitizens || day != 3) return;
    const int r = R100();
    const float citizens = static_cast<float>(Head(*town, PopCitizens));
    if (m_level == LevelAwful && r < 20) {
        // The worse the level, the likelier and larger the flight: bounds of a third, a fifth and
        // an eighth of the citizens, at 20, 10 and 5 in 100.
        const int n = static_cast<int>(RandFloat(citizens / 3.0f));
        if (n > 1) {
            AddLocationMessage(town, IntToText(n) + " dissidents have fled the town!");
            PlayMusic(*town, 7);
            town->RemovePeople(PopCitizens, n);
        }
    } else if (m_level == LevelPoor && r < 10) {
        const int n = static_cast<int>(RandFloat(citizens / 5.0f));
        if (n > 1) {
            AddLocationMessage(town, IntToText(n) + " refugees have deserted the town!");
            PlayMusic(*town, 2);
            town->RemovePeople(PopCitizens, n);
        }
    } else if (m_level == LevelFair && r < 5) {
        const int n = static_cast<int>(RandFloat(citizens * 0.125f));
        if (n > 1) {
            AddLocationMessage(town,
                               IntToText(n) + " dissatisfied citizens have abandoned the town!");
            town->RemovePeople(PopCitizens, n);
        }
    }
}

// --- raids

void RaidTown(Unit* raider, Town* town) {
    // Every raid brings 0 to 3 fires and a loss of morale. The two parts below are separate tests:
    // one for a human town being robbed, the other for a human raider taking loot.
    if (!raider || !town) return;
    const int fires = GameRand() % 4;
    for (int i = 0; i < fires; ++i) town->StartFire(false);
    AddTownMorale(town, -0.2f);

    auto clearMark = [&](int faction) {
        // The faction indexes the marks directly, so a number outside the list is ignored.
        if (faction >= 0 && faction < static_cast<int>(town->targetMarks.size()))
            town->targetMarks[static_cast<size_t>(faction)] = 0;
    };
    if (town->Owner == HUMAN_PLAYER) {
        AddLocationMessage(town, "Town Raided!");
        if (Player* owner = town->GetOwner()) {
            // The limit is the smaller of half the town's wealth and a quarter of the owner's
            // cash: wealth 3000 and cash 4000 give 1000. Negative cash makes the limit negative,
            // and the test for more than 10 then stops the theft.
            const int L = static_cast<int>(std::min(town->Wealth * 0.5f, owner->GetCash() * 0.25f));
            int v = static_cast<int>(static_cast<float>(GameRand()) * static_cast<float>(L) /
                                     static_cast<float>(GAME_RAND_MAX));
            v = std::min(v, 100000);
            if (v > 10) {
                // The sum leaves both the town's wealth and the owner's cash.
                town->Wealth -= static_cast<float>(v);
                owner->AddMoney(nullptr, -static_cast<float>(v), LedgerTotal, "Raiders");
                AddLocationMessage(town, "Raiders Steal " + MoneyText(v) + " Gold!");
            }
        }
        clearMark(raider->owner);
    }
    if (raider->owner == HUMAN_PLAYER) {
        const int L = static_cast<int>(town->Wealth * 0.5f);
        if (L < 250) {
            AddMessage("Raid Over - Nothing to Loot!");
            clearMark(0);
            return;
        }
        // Loot runs from half the limit to all of it, plus 10: a limit of 1000 gives 510 to 1010.
        // The limit is half the wealth and at least 250, so the town's wealth stays positive.
        const float half = static_cast<float>(L / 2);
        int loot =
            static_cast<int>(half +
                             (static_cast<float>(L) - half) * static_cast<float>(GameRand()) /
                                 static_cast<float>(GAME_RAND_MAX) +
                             10.0f);
        loot = std::min(loot, 100000);
        town->Wealth -= static_cast<float>(loot);
        if (Player* human = GetPlayer(HUMAN_PLAYER)) {
            // The income is credited to the town under the raider's position. Without a map the
            // pointer stays null and the money is booked without a town.
            Town* home = nullptr;
            if (const CWorldMap* map = GetWorldMap())
                home = map->TownAt(map->CellAtWorld(raider->position));
            human->AddMoney(home, static_cast<float>(loot), LedgerTotal, "Raiding");
        }
        AddMessage("Raid Successful +" + MoneyText(loot) + " Gold!");
    }
}
