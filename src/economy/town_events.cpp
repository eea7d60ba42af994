/*
 * Stages paid town events from a fixed table and applies their effects day by day. Each event is
 * driven by one counter: activation charges the owner and sets it to 0, the daily update applies
 * the effect and counts up, and at the cooldown it stops and the event can be staged again. The
 * effect holds at full strength for the duration, then fades until half the cooldown. The list
 * does the checks before activation, builds the panel text and saves the counters.
 */
#include "economy/town_events.h"

#include <algorithm>

#include "core/sarc.h"
#include "core/text_format.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/population.h"
#include "economy/town.h"
#include "ui/message_stream.h"
#include "world/player.h"

// A row's index is the event's kind, and the list's slots and saved counters follow the same
// order. Moving a row would give old saved counters to another event.
const EntertainmentKind EntertainmentKinds[EntertainmentCount] = {
    {"Boxing", 26, 250, 1.5f, 0x140, 7, 120},
    {"Horse Racing", 20, 1000, 1.5f, 0x140, 14, 240},
    {"Public Execution", 28, 500, 0.75f, 0x1C0, 1, 56},
    {"Feast", 31, 800, 1.5f, 0x140, 7, 240},
    {"Festival", 23, 15000, 1.5f, 0x121, 14, 480},
    {"Opera", 10, 5000, 0.75f, 0x042, 30, 360},
    {"Fair", 12, 3000, 1.5f, 0x105, 14, 240},
    {"Holy Day", 22, 400, 5.0f, 0x130, 1, 120},
    {"Circus", 31, 2000, 1.5f, 0x140, 7, 1440},
    {"Dinner", 3, 3000, 1.5f, 0x002, 1, 120},
    {"Ball", 3, 6000, 1.5f, 0x00A, 1, 240},
    {"Banquet", 4, 10000, 0.75f, 0x14A, 7, 480},
};

// Starts with the counter at the cooldown, so a new event is ready at once. A kind out of range is
// clamped to the nearest row.
TownEvent::TownEvent(int kind) : m_kind(std::clamp(kind, 0, EntertainmentCount - 1)) {
    DayCounter = Kind().Cooldown;
}

// Checks neither funds nor cooldown; TownEventList::Activate does that first.
void TownEvent::Activate(Town* town) {
    const EntertainmentKind& k = Kind();
    if (Player* owner = town ? town->GetOwner() : nullptr)
        owner->AddMoney(nullptr, -static_cast<float>(k.Cost), LedgerTotal,
                        std::string(k.Name) + " Event");
    DayCounter = 0;
    if (town) AddLocationMessage(town, std::string(k.Name) + " Begins");
}

void TownEvent::UpdateDaily(Town* town) {
    const EntertainmentKind& k = Kind();
    if (DayCounter >= k.Cooldown) return;
    // The effect is applied before the count goes up, so the day with counter 0 counts in full. A
    // duration of 7 covers counters 0 to 6, and the end is announced when the counter reaches 7,
    // though the fading effect goes on.
    DailyEffect(town);
    DayCounter += 1;
    if (DayCounter == k.Duration && town) AddLocationMessage(town, std::string(k.Name) + " Ends");
}

float TownEvent::EffectToday() const {
    const EntertainmentKind& k = Kind();
    const int D = DayCounter, H = k.Cooldown / 2, L = k.Duration;
    if (D >= H) return 0.0f;
    const float V = static_cast<float>(k.Cost) * 10.0f * k.Strength;
    // P is the full daily strength, chosen so that the plateau plus the fading triangle add up to
    // about V. Cost 250, strength 1.5, duration 7 and cooldown 120 give V = 3750 and H = 60, so P
    // = 3750 / 33.5, about 112 a day.
    const float P = V / (static_cast<float>(L) + 0.5f * static_cast<float>(H - L));
    if (D < L) return P;
    // Falls in a straight line from P at day L to 0 at day H. With L = 7 and H = 60, day 33 gives
    // 27/53 of P, about half.
    return P * static_cast<float>(H - D) / static_cast<float>(H - L);
}

// Hands the day's strength to every target whose flag is set. Amounts are added, so events running
// together stack.
void TownEvent::DailyEffect(Town* town) {
    if (!town) return;
    const float t = EffectToday();
    if (t <= 0.0f) return;
    const int f = Kind().Effects;
    auto pop = [&](int c) { return town->GetPopulation(c); };
    if ((f & EE_CitizenAttraction) && pop(PopCitizens)) pop(PopCitizens)->eventAttraction += t;
    if (f & EE_VisitorAttraction) town->VisitorAttraction += t;
    if ((f & EE_NobleAttraction) && pop(PopNobles)) pop(PopNobles)->eventAttraction += t;
    if (f & EE_NobleMorale) {
        const float nobles =
            std::max(10.0f, static_cast<float>(static_cast<int>(town->ClassCount(PopNobles))));
        // The gain is shared among the nobles, counted as at least 10 so that a tiny class gets no
        // huge jump and zero never divides. With 25 nobles and t = 100 the gain is 0.02.
        AddTownMorale(town, 50.0f / nobles * t / 10000.0f);
    }
    if (f & EE_Spiritual)
        if (Hazard* h = town->GetHazard(HZ_Spiritual)) h->AddSupply(town, t);
    if (f & EE_Recreation)
        if (Hazard* h = town->GetHazard(HZ_Recreation)) h->AddSupply(town, t);
    if (f & EE_Security)
        if (Hazard* h = town->GetHazard(HZ_Security)) h->AddSupply(town, t);
    if (f & EE_TownMorale) {
        // Same idea for the whole town, with a floor of 100 people.
        const float total = std::max(100.0f, static_cast<float>(town->PopulationTotal()));
        AddTownMorale(town, 250.0f / total * t * 0.1f / 10000.0f);
    }
}

std::string TownEvent::StatusText() const {
    const EntertainmentKind& k = Kind();
    std::string s = std::string(k.Name) + ": ";
    if (DayCounter < k.Duration) {
        s += " \t\tACTIVE!";
    } else if (DayCounter < k.Cooldown) {
        s += "\t\t\t" + MoneyText(k.Cooldown - DayCounter) + " days until available.";
    } else {
        // The price is compared with the human player's cash; with no human player it counts as 0.
        const Player* human = GetHumanPlayer();
        const float cash = human ? human->GetCash() : 0.0f;
        if (static_cast<float>(k.Cost) > cash)
            s += "\t\t\tNot enough funds.\t\t\t<r>$" + MoneyText(k.Cost);
        else
            s += " \t\t<!66," + IntToText(m_kind) + ">\tACTIVATE NOW!\t\t\t<r>$" +
                 MoneyText(k.Cost) + "\t<!>";
    }
    return s + "\n\n";
}

TownEventList::TownEventList() {
    for (int i = 0; i < EntertainmentCount; ++i) m_events[static_cast<size_t>(i)] = TownEvent(i);
}

bool TownEventList::Activate(Town* town, int kind) {
    if (kind < 0 || kind >= EntertainmentCount) return false;
    TownEvent& e = Event(kind);
    if (!e.IsAvailable()) return false;
    // The owner pays at once; an owner who cannot pay stages nothing.
    const Player* owner = town ? town->GetOwner() : nullptr;
    // Cash equal to the cost is enough. A town without an owner skips this check and nobody is
    // charged.
    if (owner && owner->GetCash() < static_cast<float>(e.Kind().Cost)) return false;
    e.Activate(town);
    return true;
}

void TownEventList::UpdateDaily(Town* town) {
    for (TownEvent& e : m_events) e.UpdateDaily(town);
}

// All or nothing: one running event with the halt flag brings the factor to 0.
float TownEventList::EfficiencyFactor() const {
    for (const TownEvent& e : m_events)
        if ((e.Kind().Effects & EE_HaltsProduction) && e.IsRunning()) return 0.0f;
    return 1.0f;
}

std::string TownEventList::PanelText(int buildingType) const {
    std::string s;
    for (const TownEvent& e : m_events)
        if (e.Kind().HostType == buildingType) s += e.StatusText();
    return s;
}

std::string TownEventList::PanelText(const Building& building) const {
    return PanelText(building.Type);
}

void TownEventList::Serialize(SArc& a) {
    int32_t count = EntertainmentCount;
    a.Serialize4(&count);
    if (a.IsLoading() && !a.CheckCount(count, 64)) return;
    const int n = a.IsLoading() ? count : EntertainmentCount;
    for (int i = 0; i < n && !a.Failed(); ++i) {
        // A loaded count may differ from the table's. Surplus values are still read, then dropped,
        // so the data that follows stays aligned; events the save lacks keep their present
        // counter.
        int32_t days = i < EntertainmentCount ? m_events[static_cast<size_t>(i)].DayCounter : 0;
        a.Serialize4(&days);
        if (a.IsLoading() && i < EntertainmentCount) {
            TownEvent& e = m_events[static_cast<size_t>(i)];
            e.DayCounter = std::clamp(days, 0, e.Kind().Cooldown);
        }
    }
}
