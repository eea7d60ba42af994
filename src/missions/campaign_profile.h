#pragma once
// The player's progress across all games: which missions were won (and on Hard), which objectives
// were ever completed (and which on Hard), the time played, the chosen difficulty and the tech
// tree's points, resets and levels.
//
// It lives in "Save/Profile.prf" in the per-user folder, a token file (core/token_file.h) signed so
// that a hand-edited file is noticed and read as an empty profile. Version 3 is written:
//
//   3 <signature> <play seconds> <difficulty> <R>
//     R x { <mission> <flags> <play seconds> <D> D x <objective> <H> H x <objective> }
//   <reserved> U <points> <resets left> <N> N x <level>
//
// Version 2 lacks the signature, play time, difficulty, the per-mission play time and the tree's
// section (the tree is then rebuilt by a refund); version 1 also lacks the reserved int.
//
// Scoring. Each mission has an objective value and a win bonus that grow with its index; an
// objective completed pays 2 x its value at once, the first win pays 2 x the win bonus, and a win
// with every objective done is worth another 2 x the win bonus. Each rise of a mission's score is
// paid into the tech tree as upgrade points when it happens.

#include <map>
#include <memory>
#include <set>
#include <string>

struct MissionRecord {
    int flags = 0;       // bit 0 won, bit 1 won on Hard
    int playSeconds = 0; // time spent in this mission
    std::set<int> done;
    std::set<int> doneOnHard;

    // 1 done on Hard, 0 done, -1 not done.
    int State(int objective) const;
    void MarkObjective(int objective);
};

class CampaignProfile {
public:
    // Registers the global and reads the profile file.
    CampaignProfile();
    ~CampaignProfile();
    CampaignProfile(const CampaignProfile&) = delete;
    CampaignProfile& operator=(const CampaignProfile&) = delete;

    // Writes the whole file; false when it could not be written (the old file then stays).
    bool Save();
    // Reads the file: no file or a damaged signature leaves an empty profile.
    void Load();

    MissionRecord* Record(int mission, bool create);
    const MissionRecord* Record(int mission) const;
    MissionRecord* CurrentRecord();
    int MissionFlags(int mission) const;
    // 2 x the number of objectives ever done in the mission.
    int ObjectivePoints(int mission) const;
    // The current mission's MissionRecord::State.
    int ObjectiveState(int objective) const;

    // Real seconds of play; whole seconds are counted into the totals.
    void AddPlayTime(float seconds);
    // A goal of the current mission became done.
    void OnObjectiveDone(int objective);
    // The current mission was won (EndMission).
    void OnMissionWon();

    int reserved = 0;
    std::map<int, std::unique_ptr<MissionRecord>> records;
    float fractionalSeconds = 0.0f;
    int totalPlaySeconds = 0;

private:
    // Pays the rise of a mission's score (or of its win award) since old into the tech tree.
    void ApplyScoreChange(bool winOnly, int mission, int oldValue);
};

CampaignProfile* GetCampaignProfile();

// The file's place in the per-user folder.
inline constexpr const char* ProfileFileName = "Save/Profile.prf";

// --- scoring
// Rounds down to an even number above 6, to a multiple of 5 above 20, of 10 above 50.
int CoarsenNumber(int a);
int ObjectiveValue(int mission);
int WinBonus(int mission);
// Points for the objectives done, plus 2 x the win bonus when won with every objective done.
// maximum (optional) grows by the most the score can be.
int MissionScore(int mission, int* maximum = nullptr);
// For the award text: which 0 "Mission Complete", 1 "All Objectives Complete"; 2 on Hard, 1 done,
// 0 not.
int MissionStatus(int mission, int which);
// Appended to the victory group's message after a win.
std::string MissionAwardText(int mission);

// --- campaign progress
bool MissionWonOnce(int mission);
bool MissionWonAtLeast(int mission, int difficulty);
// 1 + the highest index of a won mission; 0 when none.
int HighestMissionReached();
int MissionPercent(int mission);
std::string MissionPercentText(int mission);
// Objective points done and possible over the campaign missions.
void CampaignTotals(int& done, int& total);
std::string CampaignCompletionText();
