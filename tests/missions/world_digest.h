#pragma once
// A digest of the whole running world, one line per object, for tests that play a game twice and
// ask whether both plays are one: the clock and the generator, every unit's place, state, goals
// and path, every town's owner, people and money, the players' purses and relations, the battles
// and the diplomacy state; and the saved game's bytes, which carry everything the file holds.
//
//   const std::vector<std::string> a = missiontest::WorldDigest(*p.game);
//   EXPECT_EQ(missiontest::FirstDifference(a, b), "");
//
// Floats are printed to the bit (hexadecimal), so a course that drifts by a hair shows at once.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/sarc.h"
#include "economy/population.h"
#include "economy/town.h"
#include "world/battle.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"

namespace missiontest {

inline std::string Bits(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", double(f));
    return text;
}

inline std::string Bits(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", d);
    return text;
}

inline std::string Bits(WorldPos p) { return "(" + Bits(p.x) + "," + Bits(p.y) + ")"; }

// The index of the unit in the game's list; -1 for none or one not in the list.
inline int UnitIndex(const Game& g, const Unit* u) {
    int i = 0;
    for (const Unit* v : g.units) {
        if (v == u) return i;
        ++i;
    }
    return -1;
}

inline std::vector<std::string> WorldDigest(const Game& g) {
    std::vector<std::string> lines;
    lines.push_back("clock " + Bits(g.dayClock) + " day " + std::to_string(g.lastDay) + " month " +
                    std::to_string(g.lastMonth) + " year " + std::to_string(g.lastYear) +
                    " random " + std::to_string(GameRandState()) + " yearly " +
                    std::to_string(g.yearlyRandom) + " state " + std::to_string(g.missionState));
    int i = 0;
    for (const Unit* u : g.units) {
        std::string s =
            "unit " + std::to_string(i++) + " kind " + std::to_string(u->kind) + " owner " +
            std::to_string(u->owner) + " state " + std::to_string(u->state) + " at " +
            Bits(u->position) + " dest " + Bits(u->destination) + " targetPoint " +
            Bits(u->targetPoint) + " home " + Bits(u->home) + " goal " + Bits(u->goalPoint) +
            " target " + std::to_string(UnitIndex(g, u->target)) + " path " +
            std::to_string(u->path.size()) + "@" + std::to_string(u->pathIndex) + " outbound " +
            std::to_string(u->outbound) + " delay " + std::to_string(u->delay) + " engage " +
            std::to_string(u->engageTimer) + " wait " + std::to_string(u->wait) + " size " +
            std::to_string(u->size) + " strength " + Bits(u->strength) + " morale " +
            Bits(u->morale) + " camels " + Bits(u->camels) + " battles " +
            std::to_string(u->battleCount) + " retreating " + std::to_string(u->retreating) +
            " phase " + Bits(u->circlePhase) + " facing " + Bits(u->facing) + " trail " +
            Bits(u->trailPoint) + " seen " + Bits(u->daysSinceSeen) + " age " + Bits(u->age);
        for (const WorldPos& p : u->path) s += " " + Bits(p);
        lines.push_back(s);
    }
    for (const Town* t : g.towns) {
        std::string s = "town " + t->Name + " owner " + std::to_string(t->Owner) + " level " +
                        std::to_string(t->Level) + " defence " + Bits(t->CurrentDefence) + "/" +
                        std::to_string(t->DefenceTarget) + " soldiers " +
                        std::to_string(t->SoldierWorkers) + " lent " +
                        std::to_string(t->GuardsLent) + " wealth " + Bits(t->Wealth) +
                        " buildings " + std::to_string(t->Buildings.size()) + " riots " +
                        std::to_string(t->RiotDays) + " tier " + std::to_string(t->Tier);
        for (const auto& pop : t->Populations)
            if (pop) s += " pop " + Bits(pop->count);
        lines.push_back(s);
    }
    for (const Player* pl : g.players) {
        std::string s = "player " + std::to_string(pl->index) + " " + pl->name;
        for (int r : pl->relations) s += " " + std::to_string(r);
        lines.push_back(s);
    }
    if (const PlayerHuman* human = g.GetHuman())
        lines.push_back("human cash " + Bits(human->cash) + " loan " +
                        std::to_string(human->loanBalance));
    lines.push_back("battles " + std::to_string(g.battles[0].size()) + "+" +
                    std::to_string(g.battles[1].size()) + " diplomacy " +
                    std::to_string(g.diplomacy.cooldown) + "/" +
                    std::to_string(g.diplomacy.poolIndex));
    return lines;
}

// The bytes of the running game's save.
inline std::string SavedBytes(Game& g) {
    auto archive = SArc::ForMemorySave();
    if (!g.SaveTo(*archive, "digest")) return {};
    return archive->Bytes();
}

// The first line where two digests differ ("" when they are one), both sides shown.
inline std::string FirstDifference(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "(none)";
        const std::string y = i < b.size() ? b[i] : "(none)";
        if (x != y) return "line " + std::to_string(i) + ":\n  " + x + "\n  " + y;
    }
    return {};
}

} // namespace missiontest
