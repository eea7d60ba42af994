/*
 * Reads and writes actor profiles as keyword lines, where a profile can inherit from another one
 * held by the same manager. Parsing a base line copies the base's values at once, and later lines
 * override them. Writing looks the base up again and leaves out values equal to its own, so a base
 * has to be loaded before the profiles that name it.
 */
#include "assets/actor_profile.h"

#include <cstdio>
#include <cstring>

#include "core/text_format.h"

// Indexed by the text field numbers. BaseProfile comes first so that Write puts it ahead of the
// overrides, which its copy would otherwise wipe out on reading.
const char* const CActorProfile::kTextKeywords[TextFieldCount] = {
    "BaseProfile", "Model", "Equipment", "Inventory", "Skel", "Tactic",
    "Idle",        "Run",   "Attack",    "Dead",      "Ride"};

namespace {
struct FloatField {
    const char* keyword;
    float CActorProfile::*field;
};
constexpr FloatField kFloatFields[] = {{"ShootRange", &CActorProfile::ShootRange},
                                       {"Speed", &CActorProfile::Speed},
                                       {"Damage", &CActorProfile::Damage}};
} // namespace

// Name is left out, so the profile keeps its own identity.
void CActorProfile::CopyValuesFrom(const CActorProfile& other) {
    Faction = other.Faction;
    ShootRange = other.ShootRange;
    Speed = other.Speed;
    Damage = other.Damage;
    Texts = other.Texts;
}

bool CActorProfile::ParseLine(UbfTextReader& reader, char* line) {
    int faction = 0;
    if (std::sscanf(line, "Faction %d", &faction) == 1) {
        // Keeps the low byte only: 257 becomes 1 and -1 becomes 255.
        Faction = uint8_t(faction & 0xFF);
        return true;
    }
    char word[64];
    const char* rest = NextToken(line, word, sizeof word);
    for (int i = 0; i < TextFieldCount; ++i) {
        if (std::strcmp(word, kTextKeywords[i]) != 0) continue;
        if (i == BaseProfile && m_manager) {
            if (const CActorProfile* base = m_manager->Find(rest); base && base != this)
                CopyValuesFrom(*base);
        }
        // For BaseProfile this must follow the copy, which brought in the base's own BaseProfile
        // text. An unknown base name is still kept.
        Texts[size_t(i)] = rest;
        return true;
    }
    for (const FloatField& f : kFloatFields) {
        if (std::strcmp(word, f.keyword) != 0) continue;
        float value = 0.0f;
        if (std::sscanf(rest, "%f", &value) == 1) {
            this->*f.field = value;
            return true;
        }
        // The field keeps its earlier value, inherited or default.
        reader.Report(std::string("malformed number after ") + f.keyword);
        return false;
    }
    if (std::strcmp(word, "Faction") == 0) reader.Report("malformed number after Faction");
    return CNamedObject::ParseLine(reader, line);
}

const CActorProfile* CActorProfile::Base() const {
    const std::string& name = Texts[BaseProfile];
    return m_manager && !name.empty() ? m_manager->Find(name) : nullptr;
}

void CActorProfile::Write(UbfTextWriter& writer) {
    const CActorProfile* base = Base();
    writer.Line(UbfStatement("Name", Name));
    for (int i = 0; i < TextFieldCount; ++i) {
        const std::string& value = Texts[size_t(i)];
        if (value.empty()) continue;
        if (!base || value != base->Texts[size_t(i)])
            writer.Line(UbfStatement(kTextKeywords[i], value));
    }
    for (const FloatField& f : kFloatFields) {
        // Exact comparison is enough, since an inherited float is a plain copy.
        if (!base || this->*f.field != base->*f.field)
            writer.Line(UbfStatement(f.keyword, ShortFloatText(this->*f.field)));
    }
    if (!base || Faction != base->Faction)
        writer.Line(UbfStatement("Faction", std::to_string(int(Faction))));
}

std::unique_ptr<CActorProfile> CActorProfileManager::Create(const char* line) {
    if (!UbfStartsWith(line, "CActorProfile")) return nullptr;
    return std::make_unique<CActorProfile>(this);
}

// Linear scan; with duplicate names the first one wins.
const CActorProfile* CActorProfileManager::Find(const std::string& name) const {
    for (const auto& profile : Objects())
        if (profile->Name == name) return profile.get();
    return nullptr;
}
