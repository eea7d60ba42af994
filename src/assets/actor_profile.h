#pragma once
// Actor profiles: named bundles of texts and numbers describing a kind of actor. A profile may name a
// base profile whose values it inherits; written out, it keeps only what differs from its base.
#include <array>
#include <cstdint>
#include <string>

#include "assets/named_object_set.h"

class CActorProfileManager;

class CActorProfile : public CNamedObject {
public:
    enum TextField {
        BaseProfile,
        Model,
        Equipment,
        Inventory,
        Skel,
        Tactic,
        Idle,
        Run,
        Attack,
        Dead,
        Ride,
        TextFieldCount
    };
    static const char* const kTextKeywords[TextFieldCount];

    explicit CActorProfile(const CActorProfileManager* manager = nullptr) : m_manager(manager) {}

    const char* GetClassName() const override { return "CActorProfile"; }
    bool ParseLine(UbfTextReader& reader, char* line) override;
    void Write(UbfTextWriter& writer) override;

    // Every field but the name, from another profile.
    void CopyValuesFrom(const CActorProfile& other);

    uint8_t Faction = 0;
    float ShootRange = 0.0f;
    float Speed = 0.0f;
    float Damage = 0.0f;
    std::array<std::string, TextFieldCount> Texts;

private:
    const CActorProfile* Base() const;

    const CActorProfileManager* m_manager; // not owned: the store that holds this profile
};

class CActorProfileManager : public CNamedObjectArray<CActorProfile> {
public:
    CActorProfileManager() { Register(); }
    const char* GetClassName() const override { return "CActorProfileManager"; }
    std::unique_ptr<CActorProfile> Create(const char* line) override;

    // The first profile named exactly name, or null.
    const CActorProfile* Find(const std::string& name) const;

protected:
    std::unique_ptr<CActorProfile> MakeNew() override {
        return std::make_unique<CActorProfile>(this);
    }
};
