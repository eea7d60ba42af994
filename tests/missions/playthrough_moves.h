#pragma once
// Moves the mission playthroughs share: a camp by a resource, a list of buildings, the snapshot a
// save and load must keep, and the shipped mission table with a few cells of one column replaced
// (the smallest map a mission allows, say).
//
//   const int site = CampSiteNextTo(p, 7);   // a camp cell next to a gold site
//   Town* town = Settle(p, site);            // ordered, then days until the settlers made camp
//   BuildAll(p, {BT_Tent, BT_Tent});
//   SaveAndLoadChangesNothing(p);
//   ScriptedPlayer q(MissionTechWith(6, {{"DimX", "16"}}));

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "economy/economy_fixture.h"
#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/scripted_player.h"
#include "world/world_map.h"

namespace missiontest {

// A cell where the human may found a camp next to a resource cell of the good; -1 when none.
inline int CampSiteNextTo(ScriptedPlayer& p, int good) {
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
inline Town* Settle(ScriptedPlayer& p, int cell) {
    if (!p.FoundCamp(cell)) return nullptr;
    for (int d = 0; d < 360 && p.TownAt(cell) && p.TownAt(cell)->Level <= TownLevelSite; d += 5)
        p.PlayDays(5);
    Town* t = p.EnterTown(cell);
    return t && t->Level > TownLevelSite ? t : nullptr;
}

// The camp cell nearest the midpoint of two cells: a trade town between two supply points.
inline int CampSiteBetween(const ScriptedPlayer& p, int a, int b) {
    const WorldPos pa = CellId::Centre(a), pb = CellId::Centre(b);
    return p.NearestCampSite(CellId::FromWorld({(pa.x + pb.x) / 2, (pa.y + pb.y) / 2}));
}

inline bool BuildAll(ScriptedPlayer& p, const std::vector<int>& items) {
    bool all = true;
    for (int item : items) all = p.Build(item) && all;
    return all;
}

// What a save must keep: every goal's state and progress, the mission's state and the day.
inline std::string Snapshot(const ScriptedPlayer& p) {
    std::string s = std::to_string(p.game->missionState) + "/" +
                    std::to_string(int(p.game->dayClock)) + "/" +
                    std::to_string(GetGoalList()->groups.size());
    for (const Goal* g : GetGoalList()->goals)
        s += " " + std::to_string(g->id) + ":" + std::to_string(g->state) + g->progress;
    return s;
}

inline void SaveAndLoadChangesNothing(ScriptedPlayer& p) {
    const std::string before = Snapshot(p);
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(Snapshot(p), before);
}

// One CSV line split into its cells (quoted cells keep their commas), and joined again.
inline std::vector<std::string> SplitCsv(const std::string& line) {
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

inline std::string JoinCsv(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i];
    return line;
}

// The shipped mission table with some cells of one mission's column replaced (by row name).
inline std::string MissionTechWith(int mission, const std::map<std::string, std::string>& cells) {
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

} // namespace missiontest
