#pragma once
// What every campaign mission shares. A mission keeps no state of its own: it reads the goal list
// and the game each day, so these helpers only ever look at the goal list and the world.
//
//   HasGoalOrGroup   the hint test: a goal already in play (or promised by a group) is never
//                    offered again, which also holds across a save and load since goals and
//                    groups are saved with the game.
//   AddHint          the hint opened once: a goal group with a countdown and a building line.
//   PlanHint         completes a hint asking for a building whose plans are bought in the tech
//                    tree with the upgrade page's icon, closing its colour and italics.
//   WinMission       the victory routine: a group with the success text, opened, and the mission
//   LoseMission      won; or the same with a failure text and the mission lost. Both act only
//                    while the mission runs.
//   TuneSupplyMarkets  deepens (or thins) every supply point's market, with one good apart.
//   SpawnRaider      one raider band near one of a mission's base cells.
//   LoadMissionLayout  the prepared settlements of a layout file, after naming the first rival.
//   PayBonus         the money an objective pays the player.

#include <functional>
#include <span>
#include <string>

class GoalGroup;
class Unit;

// The goal is in the goal list or listed by some goal group (opened or still waiting).
bool HasGoalOrGroup(int goal);

// Only while the mission runs: a group carrying only the text, opened on the goals page, then the
// mission ends won (lost).
void WinMission(const std::string& successText);
void LoseMission(const std::string& failureText);

// fixedText ends "...Plans from the <#ED7>Upgrade Page "; the upgrade page's icon and the closing
// of the colour and the italics follow.
std::string PlanHint(const std::string& fixedText);

// A goal group with the goal and the text, only when the goal is not in play yet; the group opens
// after delayDays daily passes and lists the building's information line when one is given.
// Null when the hint was not shown.
GoalGroup* AddHint(const std::string& text, int goal, int delayDays = 0, int buildingLine = -1);

// Every supply point: both spans of every good times spanFactor; then the special good's price
// factor times priceFactor and its upper (surplus) and lower (shortage) spans times their own
// factors.
void TuneSupplyMarkets(float spanFactor, int specialGood = -1, float priceFactor = 1.0f,
                       float upperSpanFactor = 1.0f, float lowerSpanFactor = 1.0f);

// A bandit raider added to the game's units near a base cell drawn from the list: the base cell,
// then four offset draws, then the strength function (which may draw too), all from the game's
// generator in that order. Its size is the strength truncated. Null for an empty list or without
// a game.
Unit* SpawnRaider(std::span<const int> baseCells, const std::function<float()>& strength);

// The cell a caravan is bound for: the end of its route, else its destination's cell.
int CaravanDestinationCell(const Unit& caravan);

// The human player's reward, posted under the total sector with the label ("Bonus Capital",
// "Objective Bonus").
void PayBonus(float amount, const std::string& label);

// The first rival named and coloured, then the layout file's settlements founded. False when the
// file is missing or a line could not be applied.
bool LoadMissionLayout(const std::string& outlineFile);
