/*
 * Resolves fights by rounds of random duels and carries the outcome back into units, camps,
 * sectors and towns. Start has to run before the rounds: it sets both sides and raises the
 * engagement counts that Finish or OnObjectRemoved later lowers. While rounds run, deaths only
 * accumulate in each side's losses; Finish moves them to the wrapped objects once and then settles
 * the loser's fate. Saving takes two passes, Serialize for the records and SerializeReferences for
 * the pointers to objects the battle does not own.
 */
#include "world/battle.h"

#include <cassert>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/colour.h"
#include "core/random.h"
#include "core/sarc.h"
#include "core/text_format.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/floating_text.h"
#include "sound/sound_bank.h"
#include "ui/message_stream.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/information_panel.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

Town* TownOnCellOf(WorldPos p) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a battle is fought on the game's map
    return map->TownAt(map->CellAtWorld(p));
}

int CellOfPoint(WorldPos p) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a battle is fought on the game's map
    return map->CellAtWorld(p);
}

WorldPos CentreOfCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a battle is fought on the game's map
    return map->CellCentre(cell);
}

// trunc(camels + 0.5): the camels a caravan counts for its loot.
int LootCamels(const Unit& u) { return int(u.camels + 0.5f); }

} // namespace

float RandRange(float a, float b) { return a + RandFloat(b - a); }

// --- CombatantUnit

void CombatantUnit::Serialize(SArc& archive) {
    // Saved because the unit's own strength stays untouched until Finish: without it a battle
    // loaded in mid-fight would start again with all its dead alive.
    archive.Serialize4(&losses);
    archive.SerializePointer(&unit);
}

void CombatantUnit::SerializeReferences(SArc& archive) { archive.SerializePointer(&unit); }

void CombatantUnit::AddEngagement(int n) {
    if (!unit) return;
    // Floored at zero, so a lowering without a matching raise cannot leave a negative count.
    unit->battleCount = std::max(0, unit->battleCount + n);
}

void CombatantUnit::Release() {
    // Finish calls this after the loser's fate, so a unit that OnDefeated marked finished must not
    // be set back to idle here.
    if (unit && unit->state != UNIT_FINISHED) unit->SetState(UNIT_IDLE);
}

std::string CombatantUnit::GetName() const {
    if (!unit) return {};
    return ScenarioFactionName(unit->owner) + " " + UnitKindName(unit->kind);
}

// The fraction is dropped: a unit of strength 12.9 fights with 12 men, and one below 1 fights with
// none.
int CombatantUnit::GetStrength() const { return unit ? int(unit->strength) : 0; }

WorldPos CombatantUnit::GetPosition() const { return unit ? unit->position : WorldPos{}; }

int CombatantUnit::GetOwner() const { return unit ? unit->owner : -1; }

void CombatantUnit::OnVictory() {
    if (!unit) return;
    unit->retreating = true;
    unit->delay = 2;
}

void CombatantUnit::ApplyLosses() {
    // Losses count whole men while strength has a fraction: 12.9 less 12 leaves 0.9. The floor
    // keeps it from going negative.
    if (unit) unit->strength = std::max(0.0f, unit->strength - float(losses));
}

// The factor comes from the town the unit calls home, not from where it fights. Without a unit or
// home town it is a neutral 1. Only the ratio of both sides' factors matters to RunRound.
float CombatantUnit::BattleFactor(const Battle& battle) const {
    if (!unit) return 1.0f;
    const Town* home = TownOnCellOf(unit->home);
    if (!home) return 1.0f;
    float f = TownPopularityFactor(home) + 1.0f;
    if (home->Owner == HUMAN_PLAYER) {
        // The charge bonus needs this side to be the attacker and the other side a unit, so it
        // does not count against camps or sectors.
        if (battle.attacker == this && battle.defender && battle.defender->IsUnit())
            f *= TechFactor(TN_CavalryCharge);
        f *= TechFactor(TN_Drill) * TechFactor(TN_TemperedBlades);
    }
    return f;
}

// The cases are tested in order and most return early. Settlers and bandits or raiders are handled
// by kind, whoever owns them; then a unit of the human player is sent home, and what remains is
// finished off, with loot if a human beat a caravan.
void CombatantUnit::OnDefeated(Combatant* winner, std::string& report, std::string& news) {
    if (!unit) return;
    Unit& u = *unit;
    const int winnerOwner = winner ? winner->GetOwner() : -1;
    u.morale *= 0.1f;
    if (u.kind == UNIT_SETTLER) {
        // A beaten settler is not removed: it is put straight on its destination with its path
        // dropped, and Release later sets it idle.
        u.position = u.destination;
        u.delay = 10;
        u.pathIndex = -1;
        return;
    }
    if (u.kind == UNIT_BANDIT || u.kind == UNIT_RAIDER) {
        u.SetState(UNIT_FINISHED);
        if (winnerOwner == HUMAN_PLAYER && u.kind == UNIT_RAIDER)
            RaiseScenarioEvent(EVENT_RAIDER_DEFEATED, -1);
        return;
    }
    Game* game = GetGame();
    if (u.owner == HUMAN_PLAYER) {
        if (u.kind == UNIT_CARAVAN) {
            const int c = LootCamels(u);
            int x = int(RandRange(float(8 * c), float(16 * c)));
            // Rounds up to the next multiple of 25, even from an exact one: 117 gives (4 + 1) * 25
            // = 125, and 100 also gives 125.
            x = (x / 25 + 1) * 25;
            PlayerHuman* human = GetHumanPlayer();
            const double cash = human ? human->cash : 0.0;
            // The loss is capped at an eighth of the player's cash: with 400 in hand a demand of
            // 125 becomes 50. With no cash, or a debt, it is 0 and no loot text appears, though
            // the event below is still raised.
            const int loot = int(std::min(double(x), std::max(0.0, cash * 0.125)));
            if (loot != 0) {
                const std::string t = "Bandits Loot $" + MoneyText(loot);
                news += "; " + t;
                report += "\n\n" + t + "\n";
                if (human) human->AddMoney(nullptr, -float(loot), LedgerTotal, "Bandits");
            }
            RaiseScenarioEvent(EVENT_CARAVAN_LOOTED, -1);
        }
        // Recorded before the position is overwritten with the home below, or the site would mark
        // the home instead of the battlefield.
        if (game) game->raidSites.push_back(RaidSite{u.position.x, u.position.y, 0.0f});
        // The human player's unit survives as an empty one: back home, without men or morale, and
        // held there by the delay.
        u.position = u.home;
        u.morale = 0.0f;
        u.delay = 30;
        u.pathIndex = -1;
        u.strength = 0.0f;
        return;
    }
    if (winnerOwner == HUMAN_PLAYER && u.kind == UNIT_CARAVAN) {
        const int c = LootCamels(u);
        const int x = int(RandRange(float(8 * c), float(16 * c)));
        // With 10 camels x lies between 80 and 160; x = 120 gives 4 * 120 + 25 = 505 before the
        // tech factor.
        const int loot = int(float(4 * x + 25) * TechFactor(TN_BountyHunters));
        if (loot != 0) {
            const std::string t = "Patrol Loots $" + MoneyText(loot);
            news += "; " + t;
            report += "\n\n" + t + "\n";
            // The winner cannot be null here, since winnerOwner would then be -1. It may still not
            // be a unit, in which case the money is booked without a town.
            Unit* patrol = winner->GetUnit();
            Town* home = nullptr;
            if (patrol) {
                patrol->retreating = true;
                home = TownOnCellOf(patrol->home);
            }
            if (Player* human = GetPlayer(HUMAN_PLAYER))
                human->AddMoney(home, float(loot), LedgerTotal, "Patrol Loot");
        }
    }
    u.strength = 0.0f;
    // Finished is the state that Release leaves alone, so the unit is not revived as idle at the
    // end of the battle.
    u.SetState(UNIT_FINISHED);
}

// --- CombatantCamp

CombatantCamp::CombatantCamp(Camp* c) : camp(c), strength(c ? c->GetStrength() : 0) {}

void CombatantCamp::Serialize(SArc& archive) {
    archive.Serialize4(&losses);
    archive.SerializePointer(&camp);
    // The strength was fixed when the side was created and the loader starts from an empty side,
    // so it has to come from the file.
    archive.Serialize4(&strength);
}

void CombatantCamp::SerializeReferences(SArc& archive) { archive.SerializePointer(&camp); }

WorldPos CombatantCamp::GetPosition() const { return camp ? CentreOfCell(camp->cell) : WorldPos{}; }

void CombatantCamp::ApplyLosses() {
    // Each man lost costs the camp one level. The strength held here does not change.
    if (camp) camp->level -= losses;
}

bool CombatantCamp::Holds(const void* object) const {
    // Compared through the CLoc base because a void pointer carries no type and a base may lie at
    // another address than the whole object. Callers must therefore pass the location's CLoc
    // address.
    return object && camp && object == static_cast<const CLoc*>(camp);
}

void CombatantCamp::OnDefeated(Combatant* /*winner*/, std::string& /*report*/,
                               std::string& /*news*/) {
    if (!camp) return;
    AddMessage("Camp Destroyed");
    // The removal can come back through OnObjectRemoved and clear camp, so nothing after this may
    // use it.
    if (CWorldMap* map = GetWorldMap()) map->RemoveLocation(camp);
}

// --- CombatantSector

CombatantSector::CombatantSector(Sector* s, bool r) : sector(s), raid(r) {
    if (s) strength = SectorDefenceAt(s->homeCell);
    // Integer division: 10 defenders become 2, and 3 become 0. With 0 the first round has no duels
    // and any attacker with men wins at once.
    if (raid) strength /= 4;
}

void CombatantSector::Serialize(SArc& archive) {
    archive.Serialize4(&losses);
    archive.SerializePointer(&sector);
    archive.Serialize4(&strength);
    archive.SerializeBool(&raid);
}

void CombatantSector::SerializeReferences(SArc& archive) { archive.SerializePointer(&sector); }

// Looked up on each call instead of being stored, so a change of the town on that cell during the
// battle is seen by the next caller.
Town* CombatantSector::GetTown() const {
    const CWorldMap* map = GetWorldMap();
    return (map && sector) ? map->TownAt(sector->homeCell) : nullptr;
}

void CombatantSector::OnEngaged(Combatant* other, bool isDefender) {
    // Only a defending sector tells its owner about the attack; an attacking one stays silent.
    if (!isDefender || !other) return;
    if (Player* owner = GetPlayer(GetOwner())) owner->OnAttacked(other->GetOwner());
}

std::string CombatantSector::GetName() const {
    if (const Town* t = GetTown()) return ScenarioFactionName(t->Owner) + " - " + t->Name;
    return "Sector " + std::to_string(sector ? sector->index : -1);
}

WorldPos CombatantSector::GetPosition() const {
    return sector ? CentreOfCell(sector->homeCell) : WorldPos{};
}

int CombatantSector::GetOwner() const { return sector ? SectorOwner(sector->index) : -1; }

void CombatantSector::ApplyLosses() {
    if (sector) SectorAddDefenceAt(sector->homeCell, -losses);
}

float CombatantSector::BattleFactor(const Battle& /*battle*/) const {
    const Town* t = GetTown();
    // Twice the base of a unit. If both popularity factors are 0.5, an attacking unit has 1.5 and
    // the sector 3.0, so without techs the attacker wins a duel with p = 1.5 / 4.5, one in three.
    float f = (TownPopularityFactor(t) + 1.0f) * 2.0f;
    if (t && t->Owner == HUMAN_PLAYER)
        f *= TechFactor(TN_TownWalls) * TechFactor(TN_Drill) * TechFactor(TN_TemperedBlades);
    return f;
}

void CombatantSector::OnDefeated(Combatant* winner, std::string& report, std::string& /*news*/) {
    Town* town = GetTown();
    if (!town) {
        report += "  Sector Lost";
        return;
    }
    if (raid) {
        // The raiding unit is null when the winner is missing or is not a unit.
        RaidTown(winner ? winner->GetUnit() : nullptr, town);
        return;
    }
    const int c = int(town->ClassCount(PopCitizens));
    // k is the number of citizens killed. With c = 60 it is drawn from 0 to 129, so 70 of the 130
    // values reach c and wipe out the town. From c = 199 upwards k stays below c and the town
    // survives; with c = 0 it is always wiped out.
    int k = GameRand() % (c / 2 + 100);
    if (k >= c) {
        // Needed when the scenario forbids destruction: the town then loses all its citizens, but
        // no more than it has, and is still captured.
        k = c;
        const Scenario* scenario = GetCurrentScenario();
        if (!scenario || scenario->AllowTownDestruction()) {
            DestroyTown(town); // this combatant forgets its sector and goes after Finish
            return;
        }
    }
    town->RemovePeople(PopCitizens, k);
    AddLocationMessage(town, town->Name + " Captured");
    const int newOwner = winner ? winner->GetOwner() : -1;
    town->ChangeOwner(newOwner, true);
    // Only indices 2 to 6 are considered, and the cast skips a player there that is not a
    // PlayerAI.
    if (newOwner >= 2 && newOwner <= 6)
        if (auto* ai = dynamic_cast<PlayerAI*>(GetPlayer(newOwner))) ai->daysSinceFounding = -60;
}

Combatant* CombatantFactory(int saveType) {
    switch (saveType) {
        case SAVE_COMBATANT_UNIT: return new CombatantUnit;
        case SAVE_COMBATANT_CAMP: return new CombatantCamp;
        case SAVE_COMBATANT_SECTOR: return new CombatantSector;
        default: return nullptr;
    }
}

// --- Battle

Battle::~Battle() {
    delete attacker;
    delete defender;
}

Battle* BattleFactory(int saveType) { return saveType == SAVE_BATTLE ? new Battle : nullptr; }

void Battle::Start(Combatant* a, Combatant* d) {
    attacker = a;
    defender = d;
    frameCount = 0;
    // Both counts go up before either side is told about the other, so OnEngaged already sees both
    // parties as engaged.
    if (attacker) attacker->AddEngagement(1);
    if (defender) defender->AddEngagement(1);
    if (attacker) attacker->OnEngaged(defender, false);
    if (defender) defender->OnEngaged(attacker, true);
    const bool human = (attacker && attacker->GetOwner() == HUMAN_PLAYER) ||
                       (defender && defender->GetOwner() == HUMAN_PLAYER);
    if (human)
        if (CSoundBank* bank = GetSoundBank()) bank->PlayMusic(1, false);
}

void Battle::Tick() {
    ++frameCount;
    if (frameCount < 1) return;
    // At most one step per call, so a resolved battle stays visible as such until the next tick.
    // The step out of running is not made here but by Finish or OnObjectRemoved.
    if (state == BATTLE_PENDING)
        state = BATTLE_RUNNING;
    else if (state == BATTLE_RESOLVED)
        state = BATTLE_COMPLETE;
}

void Battle::RunRound() {
    if (!attacker || !defender) return;
    // With the information panel open the player is reading the report: a round a second.
    if (IsInformationPanelOpen()) {
        // A round is due only when the timer passes a whole second: 1.98 to 2.01 runs one, 2.01 to
        // 2.04 does not.
        const float before = roundTimer;
        roundTimer += GetFrameSeconds();
        if (std::floor(roundTimer) <= std::floor(before)) return;
    }
    report.clear();
    // Survivors are strength less losses, because the strength itself is not reduced until Finish.
    int a = attacker->GetStrength() - attacker->losses;
    int d = defender->GetStrength() - defender->losses;
    // Each duel kills exactly one man, so n duels can at most wipe out the smaller side. The floor
    // covers a side whose losses already exceed its strength.
    const int n = std::max(0, std::min(a, d));
    const float fa = attacker->BattleFactor(*this);
    const float fd = defender->BattleFactor(*this);
    // If neither side has a positive factor sum the duel is an even chance, which also avoids
    // dividing by zero.
    const float p = (fa + fd) > 0.0f ? fa / (fa + fd) : 0.5f;
    int attackerWins = 0;
    for (int i = 0; i < n; ++i) {
        const float r = float(GameRand()) / float(GAME_RAND_MAX);
        if (p > r) ++attackerWins;
    }
    defender->losses += attackerWins;
    attacker->losses += n - attackerWins;

    a = attacker->GetStrength() - attacker->losses;
    d = defender->GetStrength() - defender->losses;
    // A round costs min(a, d) men in total, so max(a, d) remain whenever either side had any. For
    // example 3 against 3 with two attacker wins leaves 2 against 1. This case therefore needs
    // both sides to enter the round with nobody.
    if (a <= 0 && d <= 0) {
        // Nobody left standing: one man is given back, to the defender when it had any.
        if (defender->GetStrength() > 0)
            defender->losses -= 1;
        else
            attacker->losses -= 1;
        // Equal zeros make the comparison at the end false, so the attacker is taken as the
        // winner.
        a = 0;
        d = 0;
    }
    report = "Attacker:\t\t" + attacker->GetName() + "\t\tGuards: " + IntToText(a) + "\n" +
             "Defender:\t\t" + defender->GetName() + "\t\tGuards: " + IntToText(d) + "\n";
    if (a > 0 && d > 0) return;
    Finish(d > a);
}

void Battle::Finish(bool attackerLost) {
    // Set before anything else, so that an object removed by the loser's fate does not delete a
    // combatant still in use below.
    m_finishing = true;
    // Must precede OnDefeated, which may zero the unit's strength, remove the camp or hand the
    // town to a new owner.
    if (attacker) attacker->ApplyLosses();
    if (defender) defender->ApplyLosses();

    Combatant* winner = attackerLost ? defender : attacker;
    Combatant* loser = attackerLost ? attacker : defender;
    std::string news;
    CSoundBank* bank = GetSoundBank();
    Game* game = GetGame();
    // Names and positions are read before the loser's fate, which may move or remove its object.
    // If the human player owns both sides, this branch wins and only the victory is announced.
    if (winner && winner->GetOwner() == HUMAN_PLAYER) {
        news = "Victory! " + winner->GetName() + " beat " + (loser ? loser->GetName() : "");
        report += "Battle Won!";
        if (bank) bank->PlayMusic(10, false);
        const WorldPos at = winner->GetPosition();
        AddMapFloatingText(at.x, at.y, "Victory!",
                           PackColour(239.0f / 255.0f, 223.0f / 255.0f, 112.0f / 255.0f, 1.0f));
        if (bank) bank->PlayEffect(SoundId(14), true);
    } else if (loser && loser->GetOwner() == HUMAN_PLAYER) {
        news = "Defeat! " + loser->GetName() + " beaten by " + (winner ? winner->GetName() : "");
        report += "Battle Lost!";
        if (bank) bank->PlayMusic(7, false);
        const WorldPos at = loser->GetPosition();
        AddMapFloatingText(at.x, at.y, "Defeat!", PackColour(1.0f, 0.0f, 0.0f, 1.0f));
        // Chooses between two defeat sounds: near applies on the world map or while viewing the
        // town on the defender's cell.
        bool near = game && game->viewMode == VIEW_WORLDMAP;
        if (game && !near && defender) {
            const Town* viewed = game->GetViewedTown();
            near = viewed && viewed->cell == CellOfPoint(defender->GetPosition());
        }
        if (bank) bank->PlayEffect(near ? SOUND_BATTLE_LOST : SOUND_BATTLE_LOST_FAR, true);
    }

    // The loser comes first, while the winner's unit is still as the battle left it; looting may
    // already mark that unit as retreating.
    if (loser) loser->OnDefeated(winner, report, news);
    if (winner) winner->OnVictory();
    report += "\n\n";
    // Undoes the engagement made by Start. A side that has just forgotten its object ignores both
    // calls.
    for (Combatant* side : {attacker, defender}) {
        if (!side) continue;
        side->AddEngagement(-1);
        side->Release();
    }
    state = BATTLE_RESOLVED;
    // Without a human side no news was built, so fights among the others pass without a message.
    if (!news.empty()) AddMessage(news);
    m_finishing = false;
    DropForgottenSides();
}

void Battle::DropForgottenSides() {
    // A side is null after this, which is why RunRound and the save code test both pointers.
    if (attacker && !attacker->HasObject()) {
        delete attacker;
        attacker = nullptr;
    }
    if (defender && !defender->HasObject()) {
        delete defender;
        defender = nullptr;
    }
}

void Battle::OnObjectRemoved(const void* object) {
    if (m_finishing) {
        // Finish is still using the combatant (the loser's fate removed its own object): it only
        // forgets the object now and is deleted when Finish returns.
        if (attacker && attacker->Holds(object)) attacker->ForgetObject();
        if (defender && defender->Holds(object)) defender->ForgetObject();
        return;
    }
    // Outside Finish the side goes at once and the battle jumps to complete without passing
    // through resolved. Only the other side's count is lowered, since the removed object no longer
    // needs one.
    if (attacker && attacker->Holds(object)) {
        delete attacker;
        attacker = nullptr;
        state = BATTLE_COMPLETE;
        if (defender) defender->AddEngagement(-1);
    }
    if (defender && defender->Holds(object)) {
        delete defender;
        defender = nullptr;
        state = BATTLE_COMPLETE;
        if (attacker) attacker->AddEngagement(-1);
    }
}

std::string Battle::GetReportText() const {
    std::string text;
    // A running battle has no word, so its text begins with the blank line.
    if (state == BATTLE_PENDING)
        text = "PENDING";
    else if (state == BATTLE_RESOLVED)
        text = "RESOLVED";
    else if (state == BATTLE_COMPLETE)
        text = "COMPLETE";
    return text + "\n\n" + report;
}

void Battle::Serialize(SArc& archive) {
    archive.Serialize4(&frameCount);
    archive.Serialize4(&state);
    archive.Serialize4(&roundTimer);
    // The cut is made on a copy, so the report on screen keeps its full length.
    if (archive.IsSaving() && report.size() > size_t(SArc::kMaxStringLength)) {
        // A report too long to load again would cost the whole save: keep its head.
        std::string head = report.substr(0, size_t(SArc::kMaxStringLength));
        archive.SerializeString(&head);
    } else {
        archive.SerializeString(&report);
    }
    int32_t sides = 2;
    archive.Serialize4(&sides); // always two; read and dropped
    // A file is not trusted: a state the game does not know fails the load. A side of an unknown
    // type loads as no side (the file carries nothing for it).
    if (archive.IsLoading() && !archive.Failed() &&
        (state < BATTLE_PENDING || state > BATTLE_COMPLETE)) {
        archive.SetError("battle state " + std::to_string(state) + " out of range");
        return;
    }
    for (Combatant** side : {&attacker, &defender}) {
        if (archive.Failed()) break;
        // When saving this is the side's own type; when loading it is overwritten by the one in
        // the file and decides which class is created.
        int32_t type = *side ? (*side)->GetSaveType() : SAVE_NULL;
        archive.Serialize4(&type);
        if (archive.IsLoading()) {
            delete *side;
            *side = CombatantFactory(type);
        }
        if (!*side) continue;
        // The object has to exist before its id and record are read into it, hence the creation
        // above.
        archive.SerializeSelf(*side);
        (*side)->Serialize(archive);
    }
}

void Battle::SerializeReferences(SArc& archive) {
    if (attacker) attacker->SerializeReferences(archive);
    if (defender) defender->SerializeReferences(archive);
}

void DestroyTown(Town* town) {
    Game* game = GetGame();
    assert(game); // a battle is one of its game's
    if (!town) return;
    // The search compares addresses only and does not read through town, so a pointer that is not
    // in the game's list is ignored.
    const auto it = std::find(game->towns.begin(), game->towns.end(), town);
    if (it == game->towns.end()) return;
    game->DestroyTown(int(it - game->towns.begin()));
}
