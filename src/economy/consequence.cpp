/*
 * Applies the daily and monthly misfortunes that a town's hazards bring: deaths, departures,
 * thefts, riots, strikes and revolution. ApplyAll walks the shared rule list for a human-owned
 * town and calls each rule once for the town, or once per population class in its mask, with the
 * matching hazard. A rule checks the day, the hazard and a random roll, then changes the town
 * directly and posts a message. Rules run in list order on the same town, so a later one sees the
 * people, cash and stock that earlier ones left.
 */
#include "economy/consequence.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "sound/sound_bank.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {

constexpr int BT_Well = 34;

// The fraction is dropped, so a class holding less than one whole person counts as empty.
int Head(const Town& town, int popClass) { return static_cast<int>(town.ClassCount(popClass)); }

std::string ClassName(int popClass) {
    return (popClass >= 0 && popClass < PopClassCount) ? PopClassNames[popClass] : "";
}

void Music(int track) {
    if (CSoundBank* sounds = GetSoundBank()) sounds->PlayMusic(track, false);
}

// A town without an owner reads as having no cash, which brings the limit of both money thefts
// down to 0.
float OwnerCash(const Town& town) {
    const Player* owner = town.GetOwner();
    return owner ? owner->GetCash() : 0.0f;
}

void ChargeOwner(Town& town, float amount, const char* label) {
    if (Player* owner = town.GetOwner()) owner->AddMoney(nullptr, -amount, LedgerTotal, label);
}

// A missing hazard becomes LevelNA, so callers can compare levels without a null test.
int HazardLevelOf(const Hazard* h) { return h ? h->Level() : LevelNA; }

// --- the six rules

class ConsFood : public Consequence {
public:
    // 15 is a bit mask with bits 0 to 3 set, which runs the rule for classes 0 to 3. A mask of 0
    // means one call for the whole town.
    ConsFood() : Consequence(HZ_Food, 15) {}
    void Apply(Town* town, int c, Hazard* hazard) override {
        // Each class has its own day of the month: classes 0 to 3 are checked on days 6, 11, 16
        // and 21.
        if (!hazard || Head(*town, c) < 1 || DayOfMonth() != 5 * c + 6) return;
        const float s = hazard->Satisfaction();
        // One roll serves all three branches. Below 0.25 satisfaction, 0 to 9 (5%) means
        // starvation and 10 to 29 falls through to the plea for food; from 0.25 up to 0.5 the plea
        // takes 0 to 29.
        const int r = GameRand() % 200;
        if (s < 0.25f && r < 10) {
            const int n = static_cast<int>(RandFloat(static_cast<float>(Head(*town, c)) * 0.25f));
            // Fewer than two deaths are dropped entirely, with no message and no loss of morale,
            // so the plural wording holds.
            if (n >= 2) {
                AddLocationMessage(town, "Starvation! " + IntToText(n) + " " + ClassName(c) +
                                             " have died from lack of food!");
                AddTownMorale(town, -0.1f);
                town->RemovePeople(c, n);
            }
        } else if (s < 0.5f && r < 30) {
            AddLocationMessage(town, ClassName(c) + " desperately need more Food!");
        } else if (s < 0.75f && r < 20) {
            AddLocationMessage(town, ClassName(c) + " are getting Hungry");
        }
    }
};

class ConsGoods : public Consequence {
public:
    ConsGoods() : Consequence(HZ_Goods, 0) {}
    void Apply(Town* town, int, Hazard* hazard) override {
        if (town->PopulationTotal() < 1 || DayOfMonth() != 4) return;
        const int level = HazardLevelOf(hazard);
        // The worse the shortage, the likelier the warning: 30% at awful, 20% at poor and 10% at
        // fair.
        const int r = GameRand() % 100;
        if (level == LevelAwful && r < 30)
            AddLocationMessage(town, "Extreme shortage of Goods.");
        else if (level == LevelPoor && r < 20)
            AddLocationMessage(town, "Storehouses are almost out of Goods");
        else if (level == LevelFair && r < 10)
            AddLocationMessage(town, "Low Supply of Goods.");
    }
};

class ConsGoodsPG : public Consequence {
public:
    // Mask 14 sets bits 1 to 3, leaving out class 0. The remaining classes are checked on days 13,
    // 18 and 23, two days after their food check.
    ConsGoodsPG() : Consequence(HZ_Goods, 14) {}
    void Apply(Town* town, int c, Hazard* hazard) override {
        if (!hazard || Head(*town, c) < 1 || DayOfMonth() != 5 * c + 8) return;
        // The roll is drawn only at the awful level, and then 10 of 200 values (5%) let people
        // leave.
        if (hazard->Level() != LevelAwful || GameRand() % 200 >= 10) return;
        const int n = static_cast<int>(RandFloat(static_cast<float>(Head(*town, c)) / 5.0f));
        if (n <= 1) return;
        AddLocationMessage(town, IntToText(n) + " " + ClassName(c) +
                                     " have abandoned the town in search of Goods!");
        AddTownMorale(town, -0.1f);
        town->RemovePeople(c, n);
    }
};

class ConsSecurityPG : public Consequence {
public:
    ConsSecurityPG() : Consequence(HZ_Security, 15) {}
    // Has no day test, so it can strike on any call. The crimes form a ladder tried from petty to
    // grave; the first roll that succeeds ends the call, even if the crime then comes to nothing,
    // so a class suffers at most one event per call.
    void Apply(Town* town, int c, Hazard* security) override {
        if (!security || Head(*town, c) < 1 || security->Level() == LevelNA) return;
        const Population* pop = town->GetPopulation(c);
        const Hazard* morale = pop ? pop->GetHazard(HZ_Morale) : nullptr;
        // Good morale makes up for weak security, but only up to 0.7. Security 0.3 with morale 0.9
        // gives 0.7; with morale 0.2 it stays 0.3. A missing morale hazard counts as 1 and so also
        // gives 0.7.
        const float x =
            std::max(security->Ratio(), std::min(morale ? morale->Ratio() : 1.0f, 0.7f));
        auto roll = [&](float centre, int divisor) {
            return security->RollEvent(centre, divisor, x);
        };
        const bool slaves = c == PopSlaves, citizens = c == PopCitizens, nobles = c == PopNobles;

        if (citizens && roll(0.8f, 100)) return MoneyTheft(*town);
        if ((slaves || citizens) && roll(0.7f, 100)) return town->UnrestIncident(security->Level());
        if (nobles) {
            if (roll(0.8f, 100)) return Swindle(*town);
            if (Head(*town, PopCitizens) > 2 && roll(0.6f, 100)) {
                static const char* const texts[6] = {"Murder!",
                                                     "Poisoning! Suspected Murder.",
                                                     "Gentleman dies in Pistol Duel!",
                                                     "Lady Strangled!",
                                                     "Fencing Accident! Victim dies on the scene.",
                                                     "Gentleman shot and killed by Highwayman"};
                AddLocationMessage(town, texts[GameRand() % 6]);
                town->RemovePeople(PopCitizens, 1);
                return;
            }
        }
        // Visitors come this way too, but goods theft is the only crime in this block open to
        // them.
        if (!nobles) {
            if (roll(0.9f, 100)) return GoodsTheft(*town);
            if (slaves && roll(0.7f, 100)) {
                const int n =
                    static_cast<int>(RandFloat(static_cast<float>(Head(*town, PopSlaves)) * 0.5f));
                // A breakout of one or none passes silently, yet still uses up this call.
                if (n > 1) {
                    AddLocationMessage(town, "Breakout! " + IntToText(n) + " Slaves have Escaped!");
                    town->RemovePeople(PopSlaves, n);
                }
                return;
            }
            if (citizens && Head(*town, PopCitizens) > 2 && roll(0.6f, 100)) {
                static const char* const texts[5] = {
                    "Murder!", "Fatal Stabbing!", "Man found Strangled!",
                    "Death in Illegal Fighting Match!", "Man dies in Bar Brawl."};
                AddLocationMessage(town, texts[GameRand() % 5]);
                town->RemovePeople(PopCitizens, 1);
                return;
            }
        }
        // From here down to the assassination the rolls are open to all classes.
        if (roll(0.4f, 200)) {
            town->StartFire(false);
            AddLocationMessage(town, "Arson!");
            return;
        }
        if (roll(0.3f, 100)) {
            // A new riot during a running one sets the 30 days afresh but is not announced again.
            if (town->RiotDays == 0) AddLocationMessage(town, slaves ? "Slaves Revolt!" : "Riot!");
            town->RiotDays = 30;
            Music(2);
            return;
        }
        if (roll(0.2f, 200)) {
            AddLocationMessage(town, "Failed Assassination Attempt!");
            Music(2);
            return;
        }
        if (roll(0.1f, 200)) {
            AddLocationMessage(town, "Official Assassinated!");
            town->RemovePeople(PopNobles, 1);
            Music(8);
            return;
        }
        if ((citizens || nobles) && roll(0.0f, 100)) {
            if (citizens)
                AddLocationMessage(
                    town, "Revolution! Your citizens have seized control in a Bloody Coup!");
            else
                AddLocationMessage(
                    town,
                    "Declaration of Independance! Nobles and form an Independant Government!");
            Music(7);
            town->ChangeOwner(1, citizens);
            // Player 1 may have been beaten earlier, so the flag is cleared to let it hold the
            // town.
            if (Player* rebels = GetPlayer(1)) rebels->defeated = false;
        }
    }

private:
    static void MoneyTheft(Town& town) {
        // The loot is limited by an eighth of the owner's cash and by 10 per inhabitant: with 4000
        // in cash and 100 people the limits are 500 and 1000, so 500 is passed to the roll.
        const float a =
            std::min(OwnerCash(town) / 8.0f, static_cast<float>(town.PopulationTotal()) * 10.0f);
        const int v = std::min(static_cast<int>(RandFloat(a)), 10000);
        if (v <= 10) return;
        ChargeOwner(town, static_cast<float>(v), "Thieves");
        const int index = town.RandomBuildingIndex();
        const Building* b = index >= 0 ? town.Buildings[static_cast<size_t>(index)] : nullptr;
        const BuildingType* house = GetBuildingType(BT_House);
        // A picked well, or no building at all, borrows the name of the House type so that the
        // message still names a plausible victim.
        std::string name =
            (!b || b->Type == BT_Well) ? (house ? house->Name : std::string()) : b->TypeRow().Name;
        const std::string money = MoneyText(v);
        std::string text;
        switch (GameRand() % 6) {
            case 1: text = "Highwaymen hijack $" + money + "!"; break;
            case 2: text = name + " Robbed of $" + money + "!"; break;
            case 3: text = name + " Extorted of $" + money + "!"; break;
            case 4: text = "Homes Burgled of $" + money + "!"; break;
            case 5: text = "Pickpockets Steal $" + money + "!"; break;
            default: text = "Thieves Steal $" + money + "!"; break;
        }
        AddLocationMessage(&town, text);
    }

    static void Swindle(Town& town) {
        const float a =
            std::min(OwnerCash(town) / 8.0f, static_cast<float>(town.PopulationTotal()) * 1000.0f);
        // Dividing before multiplying rounds down to whole hundreds: a roll of 4567 becomes 45 and
        // then 4500. The cap of 100 hundreds keeps the sum at 10000 or less.
        const int v = std::min(static_cast<int>(RandFloat(a)) / 100, 100) * 100;
        if (v < 100) return;
        ChargeOwner(town, static_cast<float>(v), "Thieves");
        static const char* const lead[5] = {"Manager Embezzles $", "Gentleman Swindled for $",
                                            "Noble Blackmailed for $", "Lady Elopes with $",
                                            "Corrupt Officials Steal $"};
        const int k = GameRand() % 5;
        AddLocationMessage(&town, lead[k] + MoneyText(v) + "!");
        // Index 3 is the elopement text, the one case where a person leaves along with the money.
        if (k == 3) town.RemovePeople(PopNobles, 1);
    }

    static void GoodsTheft(Town& town) {
        const int g = GameRand() % 20;
        // The limit is a third of the stock, so 90 units pass 30 to the roll and the market cannot
        // be emptied by one theft.
        const int n = std::min(static_cast<int>(RandFloat(town.Market->Stock(g) / 3.0f)), 10000);
        if (n <= 1) return;
        town.Market->AddStock(g, -static_cast<float>(n));
        const char* name = GoodName(g);
        // The message tells the value at base price, 15 units at 12 giving 180, while the owner's
        // cash is left alone: the loss is in stock.
        AddLocationMessage(&town, "Thieves Steal $" +
                                      MoneyText(GoodBasePrice(g) * static_cast<float>(n)) + " of " +
                                      (name ? name : "") + "!");
    }
};

class ConsMoralePG : public Consequence {
public:
    ConsMoralePG() : Consequence(HZ_Morale, 15) {}
    void Apply(Town* town, int c, Hazard* morale) override {
        const int head = Head(*town, c);
        if (!morale || head < 1) return;
        const int L = morale->Level();
        const std::string name = ClassName(c);
        // Success ends the call even when a lone member is spared, so the graver events below are
        // not tried.
        if (L <= LevelFair && morale->RollAgainstRatio(0.7f, 400)) {
            if (head > 1) {
                AddLocationMessage(town, name + " upset by Suicide");
                town->RemovePeople(c, 1);
            }
            return;
        }
        if (L <= LevelPoor && morale->RollAgainstRatio(0.6f, 300)) {
            // One victim class in twelve, at most 12, bounds the roll: 60 people give k = 5 and r
            // from 0 to 4. With fewer than 36 people r never reaches 2, so no hunt can happen. The
            // test of k avoids a remainder by zero.
            const int k = std::min(head / 12, 12);
            const int r = k > 0 ? GameRand() % k : 0;
            // The count told is the count put to death: a single victim is no hunt.
            if (r >= 2) {
                AddLocationMessage(town,
                                   "Witch-hunt! " + IntToText(r) + " " + name + " put to death!");
                town->RemovePeople(c, r);
                AddTownMorale(town, 0.2f);
            }
            return;
        }
        if (L <= LevelPoor && morale->RollAgainstRatio(0.5f, 400)) {
            AddLocationMessage(town, "Human Sacrifice discovered - evidence of Occult Ritual!");
            town->RemovePeople(PopCitizens, 1);
            Music(7);
            return;
        }
        if (L == LevelAwful && c == PopCitizens && morale->RollAgainstRatio(0.2f, 100)) {
            // A strike already running is extended to 30 days without repeating the message.
            if (town->StrikeDays == 0) AddLocationMessage(town, "Citizens Strike!");
            town->StrikeDays = 30;
            return;
        }
        if (L == LevelAwful && c == PopNobles && morale->RollAgainstRatio(0.3f, 100)) {
            // Half the nobles bound the roll, exclusive: 10 nobles give r from 0 to 4. At least 6
            // are needed before the two defectors required below can occur.
            const int k = static_cast<int>(static_cast<float>(head) * 0.5f);
            const int r = k > 0 ? GameRand() % k : 0;
            if (r >= 2) {
                AddLocationMessage(town, IntToText(r) + " Nobles Defect!");
                town->RemovePeople(PopNobles, r);
            }
        }
    }
};

class ConsHealth : public Consequence {
public:
    ConsHealth() : Consequence(HZ_Health, 0) {}
    void Apply(Town* town, int, Hazard*) override {
        if (town->PopulationTotal() < 1) return;
        float healthy = 0.0f, sick = 0.0f;
        // Measures health by housing places, not by people: a building with any illness counts its
        // whole capacity as sick. With 30 healthy and 10 sick places the factor is 0.75.
        for (const Building* b : town->Buildings) {
            const int pop = b->TypeRow().PopType;
            if (pop != PopSlaves && pop != PopCitizens) continue;
            (b->Illness == 0 ? healthy : sick) += static_cast<float>(b->JobCapacity());
        }
        // Nobody housed means nobody ill: the town works at full strength.
        if (healthy + sick <= 0.0f)
            town->HealthFactor = 1.0f;
        else
            town->HealthFactor = healthy > 0.0f ? healthy / (healthy + sick) : 0.0f;
    }
};

} // namespace

// The rule classes are local to this file, so the rule list has to create them through these
// functions.
std::unique_ptr<Consequence> NewConsFood() { return std::make_unique<ConsFood>(); }
std::unique_ptr<Consequence> NewConsGoods() { return std::make_unique<ConsGoods>(); }
std::unique_ptr<Consequence> NewConsGoodsPG() { return std::make_unique<ConsGoodsPG>(); }
std::unique_ptr<Consequence> NewConsSecurityPG() { return std::make_unique<ConsSecurityPG>(); }
std::unique_ptr<Consequence> NewConsMoralePG() { return std::make_unique<ConsMoralePG>(); }
std::unique_ptr<Consequence> NewConsHealth() { return std::make_unique<ConsHealth>(); }

void Consequence::ApplyAll(Town* town) {
    const ConsequenceList* list = GetConsequenceList();
    if (!list || !town || town->Owner != HUMAN_PLAYER) return;
    const Hazard* townMorale = town->GetHazard(HZ_Morale);
    for (const auto& rule : list->rules) {
        assert(rule && "the list holds its six rules");
        if (town->Owner != HUMAN_PLAYER) break; // a revolution has just taken the town
        const int id = rule->HazardId();
        // Set before the rule runs so that it is in place while Apply posts its messages. Morale
        // shows the icon of its current level, other hazards their own fixed icon.
        MessageIcon = id == HZ_Morale ? LevelIconId(HazardLevelOf(townMorale)) : HazardIconId(id);
        if (rule->ClassMask() == 0) {
            rule->Apply(town, -1, town->GetHazard(id));
            continue;
        }
        for (int c = 0; c < PopClassCount; ++c) {
            if (!(rule->ClassMask() & (1 << c))) continue;
            // Ids from PopHazardCount up are not looked up per class, so the rule gets the town's
            // hazard together with the class number.
            if (id >= PopHazardCount) {
                rule->Apply(town, c, town->GetHazard(id));
                continue;
            }
            // A class without a population passes a null hazard, on which the class rules here
            // return at once.
            Population* pop = town->GetPopulation(c);
            // Replaces the town's morale icon chosen above with that of the class being handled.
            if (id == HZ_Morale)
                MessageIcon = LevelIconId(HazardLevelOf(pop ? pop->GetHazard(HZ_Morale) : nullptr));
            rule->Apply(town, c, pop ? pop->GetHazard(id) : nullptr);
        }
    }
    // Reached after the early break as well, so no icon from these rules lingers for later
    // messages.
    MessageIcon = -1;
}
