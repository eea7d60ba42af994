#pragma once
// A town's twelve entertainments (a boxing match, a fair, a banquet ...): each costs its owner a
// fixed sum, runs for some days with an effect on morale, hazards or the attraction of new people,
// then cannot be staged again until its cooldown has passed.

#include <array>
#include <string>

class Building;
class SArc;
class Town;

inline constexpr int EntertainmentCount = 12;

// Effect flags of an entertainment kind; each receives the day's effect value.
enum EntertainmentEffect : int {
    EE_CitizenAttraction = 0x001,
    EE_NobleMorale = 0x002,
    EE_VisitorAttraction = 0x004,
    EE_NobleAttraction = 0x008,
    EE_HaltsProduction = 0x010,
    EE_Spiritual = 0x020,
    EE_Recreation = 0x040,
    EE_Security = 0x080,
    EE_TownMorale = 0x100,
};

struct EntertainmentKind {
    const char* Name;
    int HostType; // the building type in whose panel the kind is offered
    int Cost;
    float Strength;
    int Effects;
    int Duration; // days
    int Cooldown; // days
};
extern const EntertainmentKind EntertainmentKinds[EntertainmentCount];

class TownEvent {
public:
    explicit TownEvent(int kind = 0);
    const EntertainmentKind& Kind() const { return EntertainmentKinds[m_kind]; }
    int KindIndex() const { return m_kind; }

    bool IsRunning() const { return DayCounter < Kind().Duration; }
    bool IsAvailable() const { return DayCounter >= Kind().Cooldown; }
    // Charges the owner and starts the event (the list checks availability and cash first).
    void Activate(Town* town);
    void UpdateDaily(Town* town);
    // The day's effect value t (0 once the effect has faded).
    float EffectToday() const;
    void DailyEffect(Town* town);
    std::string StatusText() const;

    int DayCounter = 0; // days since last started; starts at the cooldown (available)

private:
    int m_kind = 0;
};

class TownEventList {
public:
    TownEventList();
    // Starts the kind when it is available and the owner can pay; false (nothing charged) otherwise.
    bool Activate(Town* town, int kind);
    void UpdateDaily(Town* town);
    // 0 while an event that halts production runs, else 1.
    float EfficiencyFactor() const;
    std::string PanelText(int buildingType) const;
    // The entertainments the building hosts, for its panel.
    std::string PanelText(const Building& building) const;
    // The twelve day counters travel with the town, so running events and cooldowns survive a load.
    void Serialize(SArc& archive);

    TownEvent& Event(int kind) { return m_events[static_cast<size_t>(kind)]; }
    const TownEvent& Event(int kind) const { return m_events[static_cast<size_t>(kind)]; }

private:
    std::array<TownEvent, EntertainmentCount> m_events;
};
