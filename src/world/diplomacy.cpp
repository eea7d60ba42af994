/*
 * Hands out random numbers for diplomatic acts, keeps the wait between them, and prices a town's
 * purchase or revolt. NextRandom refills each entry it takes straight from the game generator, so
 * a number put in now is handed out 64 draws later. Serialize reads or writes cooldown, index and
 * pool in one fixed order. The two price functions hold no state and read the town afresh, so a
 * price can differ between two calls.
 */
#include "world/diplomacy.h"

#include <algorithm>
#include <string>

#include "core/random.h"
#include "core/sarc.h"
#include "economy/hazard.h"
#include "economy/town.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

Diplomacy::Diplomacy() {
    for (int32_t& value : pool) value = GameRand();
}

void Diplomacy::StartAfresh() {
    cooldown = 0;
    poolIndex = 0;
    townCell = townOwner = -1;
    const uint32_t running = GameRandState();
    GameSrand(1);
    for (int32_t& value : pool) value = GameRand();
    SetGameRandState(running);
}

int Diplomacy::NextRandom() {
    poolIndex = std::clamp(poolIndex, 0, kDiplomacyPoolSize - 1);
    const int value = pool[size_t(poolIndex)];
    pool[size_t(poolIndex)] = GameRand();
    poolIndex = (poolIndex + 1) % kDiplomacyPoolSize;
    return value;
}

void Diplomacy::TickCooldown() {
    if (cooldown > 0) --cooldown;
}

void Diplomacy::Serialize(SArc& archive) {
    archive.Serialize4(&cooldown);
    archive.Serialize4(&poolIndex);
    // When loading, the stored count overwrites this one. A mismatch stops before the values are
    // read, because the archive would then hold a different number of them.
    int32_t count = kDiplomacyPoolSize;
    archive.Serialize4(&count);
    if (archive.IsLoading() && count != kDiplomacyPoolSize) {
        archive.SetError("diplomacy: bad pool size");
        return;
    }
    for (int32_t& value : pool) archive.Serialize4(&value);
    if (!archive.IsLoading() || archive.Failed()) return;
    // A file is not trusted: the index must name an entry, the cooldown lie within reach and
    // every pool entry be a draw of the game generator.
    if (poolIndex < 0 || poolIndex >= kDiplomacyPoolSize || cooldown < 0 || cooldown > 100000) {
        archive.SetError("diplomacy cooldown or pool index out of range");
        return;
    }
    for (int32_t v : pool)
        if (v < 0 || v > 32767) {
            archive.SetError("diplomacy pool value out of range");
            return;
        }
}

const char* RelationName(int level) {
    switch (level) {
        case RELATION_UNKNOWN: return "Unknown";
        case RELATION_WAR: return "WAR!";
        case RELATION_HOSTILE: return "HOSTILE";
        case RELATION_NEUTRAL: return "Neutral";
        case RELATION_TRUCE: return "Truce";
        case RELATION_ALLIANCE: return "Alliance";
        default: return "Unknown";
    }
}

float DiplomacyRandomFraction(float x) {
    Game* game = GetGame();
    const int r = game ? game->diplomacy.NextRandom() : GameRand();
    return float(r) * (x / float(GAME_RAND_MAX));
}

namespace {
// The next multiple of 5000 above v (a multiple itself goes up by 5000).
int RoundUpTo5000(int v) { return (v / 5000 + 1) * 5000; }
} // namespace

int TownPurchasePrice(const Town* town) {
    if (!town) return 0;
    int v = int(GetTownAssetValue(town) + 100000.0f);
    const Player* owner = GetPlayer(town->Owner);
    // War, Hostile, Unknown and a missing owner add no surcharge. With assets of 43000 and a
    // Truce, 143000 becomes 214500 and the price is 215000.
    switch (owner ? int(owner->relations[HUMAN_PLAYER]) : int(RELATION_UNKNOWN)) {
        case RELATION_ALLIANCE: v = int(float(v) * 1.25f); break;
        case RELATION_TRUCE: v = int(float(v) * 1.5f); break;
        case RELATION_NEUTRAL: v = int(float(v) * 2.0f); break;
        default: break;
    }
    return RoundUpTo5000(v);
}

int RevoltPrice(const Town* town) {
    if (!town) return 0;
    const int v = int(GetTownAssetValue(town) + 50000.0f);
    const Hazard* morale = town->GetHazard(HZ_Morale);
    // A town without a morale hazard counts as 0, leaving the factor at 0.25. With morale 0.5 and
    // assets of 150000, 0.75 x 200000 = 150000, which rounds up to 155000.
    const float m = morale ? morale->Ratio() : 0.0f;
    const int c = int((m + 0.25f) * float(v));
    return RoundUpTo5000(c);
}
