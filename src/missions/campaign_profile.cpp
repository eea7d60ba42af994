/*
 * Keeps the campaign progress, saves and loads it, and turns it into scores, upgrade points and
 * texts. The one registered CampaignProfile is reached through GetCampaignProfile, and the free
 * functions treat its absence as no progress. Events of play change the current mission's record;
 * for objectives and wins the score is taken before and after, the difference goes to the tech
 * tree and the file is saved at once. Scores are not stored but computed from mission index,
 * objective count and record.
 */
#include "missions/campaign_profile.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/token_file.h"
#include "core/user_path.h"
#include "economy/markup.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "render/icon_type.h"
#include "world/game.h"

namespace {

// Not owned: the constructor sets it and the destructor clears it.
CampaignProfile* g_profile = nullptr;
constexpr int kWrittenVersion = 3;

// What a profile can hold: far more missions, objectives and seconds than a campaign has.
constexpr int kMaxRecords = 1000;
constexpr int kMaxObjectives = 1000;
constexpr long kMaxSeconds = 2000000000; // 63 years of play; the play time adds up in an int

// The numbers of a profile, read one by one: each must lie in its range. A file that ends early
// gives empty tokens; where the older versions allowed that (the records' end), the caller
// checks AtEnd.
class ProfileReader {
public:
    explicit ProfileReader(CTokenFile& file) : file_(file) {}
    bool Int(int& out, long lo, long hi, const char* what) {
        std::string token;
        const bool ok = file_.ReadIntInRange(out, lo, hi, &token);
        // Describes the latest read only, so AtEnd has to be asked right after the read that
        // failed.
        atEnd_ = token.empty();
        // Keeps the first failure; later ones do not overwrite it.
        if (!ok && why.empty()) why = std::string(what) + " \"" + token + "\" out of range";
        return ok;
    }
    // A count, then that many numbers into the set.
    bool Set(std::set<int>& out, const char* what) {
        int count = 0;
        if (!Int(count, 0, kMaxObjectives, what)) return false;
        for (int i = 0; i < count; ++i) {
            int v = 0;
            if (!Int(v, 0, kMaxObjectives, what)) return false;
            // Repeated numbers collapse, so the set can end up smaller than the count read.
            out.insert(v);
        }
        return true;
    }
    bool AtEnd() const { return atEnd_; }
    std::string why;

private:
    CTokenFile& file_;
    bool atEnd_ = false;
};

// Count first, then the values in ascending order: the layout ProfileReader::Set expects.
void WriteIntSet(CTokenFile& file, const std::set<int>& values) {
    file.WriteInt(int64_t(values.size()));
    for (int v : values) file.WriteInt(v);
}

} // namespace

int MissionRecord::State(int objective) const {
    // Hard is tested first because an objective done on Hard is in both sets.
    if (doneOnHard.count(objective)) return 1;
    return done.count(objective) ? 0 : -1;
}

void MissionRecord::MarkObjective(int objective) {
    // A completion on Hard enters both sets, so done alone counts every completed objective, and a
    // later easier completion does not remove the Hard mark.
    if (IsHardDifficulty()) doneOnHard.insert(objective);
    done.insert(objective);
}

CampaignProfile::CampaignProfile() {
    // Registered before loading, so code that Load calls already finds this profile through the
    // getter.
    g_profile = this;
    Load();
}

CampaignProfile::~CampaignProfile() {
    // If a later profile has registered itself meanwhile, its registration stays.
    if (g_profile == this) g_profile = nullptr;
}

CampaignProfile* GetCampaignProfile() { return g_profile; }

void CampaignProfile::Load() {
    // Cleared before the file is opened, so each early return below leaves no mission records.
    records.clear();
    // Read whole before anything is kept: a profile with a value no play gives is refused as a
    // damaged signature is, and leaves the tree as it was.
    std::map<int, std::unique_ptr<MissionRecord>> read;
    int version = 0, seconds = totalPlaySeconds, difficulty = CurrentDifficulty(), reservedInt = 0;
    TechTree* tree = GetTechTree();
    TechTree::SavedState treeState;
    bool haveTree = false;
    std::string why;
    {
        CTokenFile file(UserDataPath(ProfileFileName), true);
        if (file.Failed()) return;
        ProfileReader in(file);
        version = file.ReadInt();
        if (version > 2) {
            if (!file.CheckSignature()) {
                file.Close();
                return; // replaced by the next save
            }
            if (!in.Int(seconds, 0, kMaxSeconds, "play time") ||
                !in.Int(difficulty, INT_MIN, INT_MAX, "difficulty"))
                why = in.why;
            // Any integer is accepted, but everything other than 1 becomes 0.
            difficulty = difficulty == 1 ? 1 : 0;
        }
        int count = 0;
        if (why.empty() && !in.Int(count, 0, kMaxRecords, "mission count")) why = in.why;
        for (int r = 0; r < count && why.empty(); ++r) {
            int index = 0;
            if (!in.Int(index, 0, kMaxRecords, "mission")) {
                // Running out of tokens is no error: the records read so far are kept.
                if (in.AtEnd()) break; // the file ended early
                why = in.why;
                break;
            }
            auto record = std::make_unique<MissionRecord>();
            if (!in.Int(record->flags, 0, 3, "mission flags") ||
                (version > 2 && !in.Int(record->playSeconds, 0, kMaxSeconds, "mission time"))) {
                why = in.why;
                break;
            }
            if (!in.Set(record->done, "objectives") || !in.Set(record->doneOnHard, "objectives")) {
                // A record cut off by the end of the file is dropped, since the loop ends before
                // storing it; the ones before it remain.
                if (!in.AtEnd()) why = in.why;
                break;
            }
            read.emplace(index, std::move(record)); // the first one stays
        }
        if (why.empty() && version >= 2) reservedInt = file.ReadInt();
        if (why.empty() && version >= 3 && tree) {
            // Only fills treeState; the tree itself is changed by ApplyState after all checks have
            // passed.
            haveTree = tree->ReadState(file, treeState, why);
        }
        file.Close();
    }
    if (!why.empty()) {
        std::fprintf(stderr, "Cannot load %s: %s\n", ProfileFileName, why.c_str());
        return;
    }
    // From here on the file is accepted and the values read replace the live ones.
    records = std::move(read);
    reserved = reservedInt;
    if (version > 2) {
        totalPlaySeconds = seconds;
        if (Game* game = GetGame()) game->difficulty = difficulty;
    }
    if (haveTree) tree->ApplyState(treeState);
    // This version has no tree section. The refund comes after the records are in place, so it can
    // work from the loaded progress.
    if (version == 2)
        if (tree) tree->Refund();
}

bool CampaignProfile::Save() {
    CTokenFile file(UserDataPath(ProfileFileName), false);
    if (file.Failed()) return false;
    // The order of writes here must match the order of reads in Load.
    file.WriteInt(kWrittenVersion);
    file.WriteSignatureSlot();
    file.WriteInt(totalPlaySeconds);
    file.WriteInt(CurrentDifficulty());
    file.WriteInt(int64_t(records.size()));
    for (const auto& [mission, record] : records) {
        file.WriteInt(mission);
        file.WriteInt(record->flags);
        file.WriteInt(record->playSeconds);
        WriteIntSet(file, record->done);
        WriteIntSet(file, record->doneOnHard);
    }
    file.WriteInt(reserved);
    if (const TechTree* tree = GetTechTree()) {
        tree->Save(file);
    } else {
        // Writes 0 1 0, so the tree section is present even without a tech tree.
        file.WriteToken("U");
        for (int i = 0; i < 3; ++i) file.WriteInt(i == 1 ? 1 : 0); // points, resets, no nodes
    }
    return file.Close() == 0;
}

MissionRecord* CampaignProfile::Record(int mission, bool create) {
    auto it = records.find(mission);
    if (it != records.end()) return it->second.get();
    if (!create) return nullptr;
    return records.emplace(mission, std::make_unique<MissionRecord>()).first->second.get();
}

const MissionRecord* CampaignProfile::Record(int mission) const {
    auto it = records.find(mission);
    return it == records.end() ? nullptr : it->second.get();
}

// Creates the record on demand, so the result is not null and merely playing a mission gives it an
// entry.
MissionRecord* CampaignProfile::CurrentRecord() { return Record(CurrentMissionIndex(), true); }

int CampaignProfile::MissionFlags(int mission) const {
    const MissionRecord* r = Record(mission);
    return r ? r->flags : 0;
}

int CampaignProfile::ObjectivePoints(int mission) const {
    const MissionRecord* r = Record(mission);
    // Each objective weighs the same here, whatever its ObjectiveValue; this feeds the
    // percentages, not the score.
    return r ? 2 * int(r->done.size()) : 0;
}

int CampaignProfile::ObjectiveState(int objective) const {
    const MissionRecord* r = Record(CurrentMissionIndex());
    return r ? r->State(objective) : -1;
}

void CampaignProfile::AddPlayTime(float seconds) {
    fractionalSeconds += seconds;
    // The fraction is carried over: three calls with 0.4 reach 1.2, which counts one second and
    // leaves 0.2.
    const int whole = int(fractionalSeconds);
    if (whole == 0) return;
    totalPlaySeconds += whole;
    fractionalSeconds -= float(whole);
    CurrentRecord()->playSeconds += whole;
}

// Call after the record has changed, with the value taken before; an unchanged score pays nothing.
void CampaignProfile::ApplyScoreChange(bool winOnly, int mission, int oldValue) {
    const int now =
        winOnly ? ((MissionFlags(mission) & 1) ? 2 * WinBonus(mission) : 0) : MissionScore(mission);
    if (now != oldValue)
        if (TechTree* tree = GetTechTree()) tree->AddPoints(now - oldValue);
}

void CampaignProfile::OnObjectiveDone(int objective) {
    // Repeating an objective leaves the score equal and pays nothing. In a mission already won,
    // the last missing objective also brings the completion bonus, paid in the same step.
    const int old = MissionScore(CurrentMissionIndex());
    CurrentRecord()->MarkObjective(objective);
    ApplyScoreChange(false, CurrentMissionIndex(), old);
    Save();
}

void CampaignProfile::OnMissionWon() {
    MissionRecord* record = CurrentRecord();
    const int oldWin = (record->flags & 1) ? 2 * WinBonus(CurrentMissionIndex()) : 0;
    // A win with every objective already done completes the score too: pay that part now, or a
    // later refund would hand back points that were never paid.
    const int oldScore = MissionScore(CurrentMissionIndex());
    GoalList* goals = GetGoalList();
    GoalGroup* group = goals ? goals->CurrentGroup() : nullptr;
    // Zero flags mean a first win, so this must precede the flag update. Missions 4, 9, 14 and so
    // on grant a reset.
    if (record->flags == 0 && CurrentMissionIndex() % 5 == 4) {
        if (TechTree* tree = GetTechTree()) tree->resetsLeft += 1;
        if (group) group->message += "<#ED7>\n\n\t  +1 Upgrade Reset!<#>";
    }
    // Hard sets both bits, and the OR keeps an earlier Hard win when the mission is later won on
    // an easier setting.
    record->flags |= IsHardDifficulty() ? 3 : 1;
    ApplyScoreChange(true, CurrentMissionIndex(), oldWin);
    ApplyScoreChange(false, CurrentMissionIndex(), oldScore);
    // Built after the flags and payments, so its status lines and totals include this win.
    const std::string award = MissionAwardText(CurrentMissionIndex());
    if (group) group->message += award;
    Save();
}

// --- scoring

int CoarsenNumber(int a) {
    // Each step works on the result of the one before: 57 becomes 56, then 55, then 50.
    if (a > 6) a -= a % 2;
    if (a > 20) a -= a % 5;
    if (a > 50) a -= a % 10;
    return a;
}

int ObjectiveValue(int mission) {
    const float x = float(double(mission) * 47.5 / 19.0);
    // At least 1, so a mission without objectives does not divide by zero. Mission 4 with three
    // objectives gives 10 / 3, hence 3.
    const int count = std::max(1, MissionObjectiveCount(mission));
    const float y = x / float(count);
    int v = CoarsenNumber(int(y));
    if (mission >= 2) v = std::max(v, 1);
    return v;
}

// Mission 4 gives 11.25, cut to 11 and coarsened to 10.
int WinBonus(int mission) { return CoarsenNumber(int(float(double(mission) * 29.7 / 19.0 + 5.0))); }

int MissionScore(int mission, int* maximum) {
    const CampaignProfile* p = GetCampaignProfile();
    const MissionRecord* r = p ? p->Record(mission) : nullptr;
    const int n = MissionObjectiveCount(mission);
    int done = 0;
    for (int i = 0; i < n; ++i)
        if (r && r->State(i) != -1) ++done;
    const bool complete = r && (r->flags & 1) && done == n;
    // Adds to the caller's value instead of replacing it. Mission 4 with three objectives adds 2 *
    // (10 + 3 * 3) = 38.
    if (maximum) *maximum += 2 * (WinBonus(mission) + n * ObjectiveValue(mission));
    return 2 * ObjectiveValue(mission) * done + (complete ? 2 * WinBonus(mission) : 0);
}

int MissionStatus(int mission, int which) {
    const CampaignProfile* p = GetCampaignProfile();
    const MissionRecord* r = p ? p->Record(mission) : nullptr;
    if (!r) return 0;
    if (which == 0) return (r->flags & 2) ? 2 : (r->flags & 1) ? 1 : 0;
    const int n = MissionObjectiveCount(mission);
    // The sets gather over all plays, so the objectives need not have been done in one run.
    // Without objectives both stay true and the win flags decide.
    bool all = true, allHard = true;
    for (int i = 0; i < n; ++i) {
        all = all && r->done.count(i);
        allHard = allHard && r->doneOnHard.count(i);
    }
    if ((r->flags & 2) && allHard) return 2;
    return (r->flags & 1) && all ? 1 : 0;
}

std::string MissionAwardText(int mission) {
    std::string text = "\n\n";
    TechTree* tree = GetTechTree();
    if (tree && tree->recentGain > 0)
        text += "<#ED7>\t  +" + std::to_string(tree->recentGain) + "  Upgrade Points " +
                IconTag(ICON_UPGRADE_ARROW) + "<#>\n\n";
    if (tree) tree->UnlockedUpgradesText(mission, text);
    const char* const labels[2] = {"Mission Complete", "All Objectives Complete"};
    for (int which = 0; which < 2; ++which) {
        const int s = MissionStatus(mission, which);
        if (s == 1)
            text += "\t<r>" + AtTag(18) + "\b  " + labels[which] + "\n\n";
        else if (s == 2)
            text += "\t<r>" + AtTag(19) + "\b  <#ED7>" + labels[which] + "<#>\n\n";
        else
            text += std::string("\t<r>\b  <#888>") + labels[which] + "<#>\n\n";
    }
    const CampaignProfile* p = GetCampaignProfile();
    const bool won = p && (p->MissionFlags(mission) & 1);
    // Starts with the award for the first win, which MissionScore leaves out; mission 4 with three
    // objectives reaches 20 + 38 = 58.
    int maximum = 2 * WinBonus(mission);
    const int total = (won ? 2 * WinBonus(mission) : 0) + MissionScore(mission, &maximum);
    if (total == maximum) text += "<#ED7>";
    text += "\t  Total Mission Points: " + std::to_string(total) + "/" + std::to_string(maximum) +
            "\n\n";
    if (total == maximum) text += "<#>";
    return text;
}

// --- campaign progress

bool MissionWonOnce(int mission) {
    const CampaignProfile* p = GetCampaignProfile();
    return p && p->MissionFlags(mission) != 0;
}

bool MissionWonAtLeast(int mission, int difficulty) {
    const CampaignProfile* p = GetCampaignProfile();
    const int flags = p ? p->MissionFlags(mission) : 0;
    const int level = (flags & 2) ? 1 : (flags & 1) ? 0 : -1;
    return level >= difficulty;
}

int HighestMissionReached() {
    int highest = 0;
    // Gaps do not matter: wins in missions 0 and 5 alone give 6.
    for (int i = 0; i < MissionCount(); ++i)
        if (MissionWonOnce(i)) highest = i + 1;
    return highest;
}

int MissionPercent(int mission) {
    const CampaignProfile* p = GetCampaignProfile();
    int b = p ? p->ObjectivePoints(mission) : 0;
    int c = 2 * MissionObjectiveCount(mission);
    // A mission without objectives shows 0 percent, and the division below stays defined.
    if (c == 0) {
        b = 0;
        c = 1;
    }
    const int percent = b * 100 / c;
    if (percent < 100) return percent;
    // A record can hold more objectives than the mission counts; that shows 99, not more than 100.
    return b == c ? 100 : 99;
}

std::string MissionPercentText(int mission) {
    return std::to_string(MissionPercent(mission)) + "%";
}

void CampaignTotals(int& done, int& total) {
    done = total = 0;
    const CampaignProfile* p = GetCampaignProfile();
    for (int m = 0; m < CampaignMissionCount(); ++m) {
        done += p ? p->ObjectivePoints(m) : 0;
        total += 2 * MissionObjectiveCount(m);
    }
}

std::string CampaignCompletionText() {
    int done = 0, total = 0;
    CampaignTotals(done, total);
    // Also catches 0 of 0, which would otherwise divide by zero. The cap of 99 below leaves 100%
    // to an exact match.
    if (done == total) return "<#ED7>100%<#>";
    return std::to_string(std::min(done * 100 / total, 99)) + "%";
}
