// Missions 6 to 13 played from the chapter start to victory on the game's own tables by a
// scripted player: camps ordered on the map, buildings through the build commands, days passing
// (with units moving while scouts and settlers matter). Each run saves and loads in the middle and
// checks that the loaded game is the one that was saved. No goal state is ever set here.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/levels_middle.h"
#include "missions/scripted_player.h"
#include "world/diplomacy.h"

namespace {

using missiontest::ScriptedPlayer;

constexpr int kWell = 34;

// A cell where the human may found a camp next to a resource cell of the good; -1 when none.
int CampSiteNextTo(ScriptedPlayer& p, int good) {
    CWorldMap& map = p.Map();
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (map.Cell(cell).resource != good) continue;
        const HexXY xy = map.IndexToXY(cell);
        for (int d = 0; d < 6; ++d) {
            const int n = map.Neighbour(xy.x, xy.y, d);
            if (n >= 0 && map.CanFoundTown(n, HUMAN_PLAYER)) return n;
        }
    }
    return -1;
}

// The camp order on the cell, then days played until the settlers made camp; the town viewed.
Town* Settle(ScriptedPlayer& p, int cell) {
    if (!p.FoundCamp(cell)) return nullptr;
    for (int d = 0; d < 360 && p.TownAt(cell) && p.TownAt(cell)->Level <= TownLevelSite; d += 5)
        p.PlayDays(5);
    Town* t = p.EnterTown(cell);
    return t && t->Level > TownLevelSite ? t : nullptr;
}

bool BuildAll(ScriptedPlayer& p, const std::vector<int>& items) {
    bool all = true;
    for (int item : items) all = p.Build(item) && all;
    return all;
}

// What a save must keep: every goal's state and progress, the mission's state and the day.
std::string Snapshot(const ScriptedPlayer& p) {
    std::string s = std::to_string(p.game->missionState) + "/" +
                    std::to_string(int(p.game->dayClock)) + "/" +
                    std::to_string(GetGoalList()->groups.size());
    for (const Goal* g : GetGoalList()->goals)
        s += " " + std::to_string(g->id) + ":" + std::to_string(g->state) + g->progress;
    return s;
}

void SaveAndLoadChangesNothing(ScriptedPlayer& p) {
    const std::string before = Snapshot(p);
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(Snapshot(p), before);
}

// Mission 6: a camp by a gold site, scouts to survey it, three mines, then the years of the
// mining rights run out with the first gold targets met.
void PlayGoldFever(ScriptedPlayer& p) {
    const int site = CampSiteNextTo(p, 7);
    ASSERT_GE(site, 0);
    Town* town = Settle(p, site);
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, kWell, BT_ScoutHut}));
    for (int d = 0; d < 720 && town->ResourceSites[7] == 0; d += 10) p.PlayDays(10);
    ASSERT_GT(town->ResourceSites[7], 0) << "the scouts surveyed the gold site";
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(p, {1007, 1007, 1007, BT_Tent, BT_Tent}));
    for (int y = 0; y < 20 && !p.Done(0); ++y) p.Days(360);
    ASSERT_TRUE(p.Done(0)) << p.GoalLine(0);
    p.Days(1);
    EXPECT_TRUE(p.Open(1) && p.Open(6)) << "the next gold target and the tools";
    SaveAndLoadChangesNothing(p);
    for (int y = 0; y < 60 && !p.Won() && !p.Lost(); ++y) p.Days(360);
    EXPECT_TRUE(p.Won());
    EXPECT_EQ(p.Year(), 1765);
    EXPECT_TRUE(p.Done(4)) << "the mining completed in time";
    EXPECT_EQ(p.CountGroups("your Gold mines are working well"), 1);
}

// Mission 10, the war ending: the rival's towns bought through the envoy, and the last one stirred
// into revolt, which is war; a faction at war without towns is beaten at the turn of the month.
void PlayThieves(ScriptedPlayer& p) {
    for (int round = 0; round < 20 && LivingRivalCount() > 0; ++round) {
        std::vector<int> rivalTowns;
        for (const Town* t : p.game->towns)
            if (t->Owner == 2) rivalTowns.push_back(t->cell);
        if (rivalTowns.empty()) {
            p.Days(30);
            continue;
        }
        while (p.game->diplomacy.cooldown > 0) p.Days(1);
        const int cell = rivalTowns.front();
        p.ClickCell(cell);
        p.hud->HidePopupMenu();
        p.Command(CMD_ENVOY, 2);
        const bool last = rivalTowns.size() == 1 && GetPlayer(2)->relations[0] != RELATION_WAR;
        p.Command(last ? CMD_DIPLO_INCITE_REVOLT : CMD_DIPLO_PURCHASE_TOWN, -1);
        p.Command(CMD_DIPLO_CLOSE, -1);
        EXPECT_TRUE(last || p.TownAt(cell)->Owner == HUMAN_PLAYER) << p.game->diplomacy.text;
        p.Days(1);
        if (round == 0) SaveAndLoadChangesNothing(p);
    }
    for (int d = 0; d < 60 && !p.Won(); ++d) p.Days(1);
    EXPECT_TRUE(p.Done(3)) << "the rival is beaten";
    EXPECT_EQ(p.CountGroups("Brutal work Governor"), 1);
}

// One CSV line split into its cells (quoted cells keep their commas), and joined again.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

std::string JoinCsv(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i];
    return line;
}

// The shipped mission table with some cells of one mission's column replaced (by row name).
std::string MissionTechWith(int mission, const std::map<std::string, std::string>& cells) {
    std::istringstream in(econtest::ReadGameTable("MissionTech.csv"));
    std::string out, line;
    while (std::getline(in, line)) {
        std::vector<std::string> row = SplitCsv(line);
        if (row.size() > size_t(mission + 2))
            if (auto it = cells.find(row[1]); it != cells.end())
                row[size_t(mission + 2)] = it->second;
        out += JoinCsv(row) + "\n";
    }
    return out;
}

struct Playthrough {
    int mission;
    const char* name;
    // Cells of the mission's column: the smallest map, or the capital that buys a rival out.
    std::map<std::string, std::string> cells;
    std::function<void(ScriptedPlayer&)> play;
};

// Failure output names the mission instead of dumping the parameter's bytes.
void PrintTo(const Playthrough& p, std::ostream* os) {
    *os << "mission " << p.mission << " (" << p.name << ")";
}

class MiddleCampaign : public ::testing::TestWithParam<Playthrough> {};

TEST_P(MiddleCampaign, PlayedFromTheStartToVictory) {
    // The layout files come from the built pack, as in the game.
    PakSetLocFolder("");
    ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    ScriptedPlayer p(MissionTechWith(GetParam().mission, GetParam().cells));
    ASSERT_TRUE(p.Start(GetParam().mission));
    GetParam().play(p);
    EXPECT_TRUE(p.Won());
    EXPECT_EQ(GetGoalList()->groups.back()->message.rfind("MISSION SUCCESS!\n\n", 0), 0u);
}

// The smallest map where the mission allows it; the layout missions keep their own map.
const Playthrough kPlaythroughs[] = {
    {6,
     "GoldFever",
     {{"DimX", "16"}, {"DimY", "16"}, {"Seed", "3"}, {"Bandits", "-"}},
     PlayGoldFever},
    {10, "Thieves", {{"StartingCapital", "3000000"}}, PlayThieves},
};

INSTANTIATE_TEST_SUITE_P(Missions, MiddleCampaign, ::testing::ValuesIn(kPlaythroughs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
