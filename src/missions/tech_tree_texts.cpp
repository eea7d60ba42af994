// The details the upgrade screen writes for a tech node: what the node does, where it stands and,
// in grey, what its next level would bring.
#include <algorithm>
#include <string>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "missions/tech_tree.h"
#include "ui/help_library.h"

namespace {

// Symbol number that DescriptionText passes to AtTag to draw the mark in front of the LOCKED line.
constexpr int kSymbolLocked = 14;

std::string WhatItDoes(const TechNode& n) {
    switch (n.Type) {
        case TECH_SKILL: return n.Description;
        case TECH_GOOD: {
            // Silk is tested before the general sentence because it is made in Lodges, not in
            // Workshops and Factories.
            if (n.Target == GoodSilk) return "Enables production of Silk in Lodges";
            const char* name = GoodName(n.Target);
            // A good without a name adds an empty string, since joining a null pointer to a
            // std::string is undefined.
            return std::string("Enables production of ") + (name ? name : "") +
                   " in Workshops and Factories";
        }
        case TECH_BUILDING: {
            const BuildingType* type = GetBuildingType(n.Target);
            // Falls back to the node's own name when the building table has no such type. The same
            // name is then the key for the help topic.
            const std::string name = type ? type->Name : n.Name;
            std::string text = "Plans to construct " + name + ".\n\n";
            if (const HelpLibrary* help = GetHelpLibrary())
                if (const HelpTopic* topic = help->FindTopic(name);
                    topic && !topic->fullText.empty())
                    text += topic->summary;
            return text;
        }
        default: return {};
    }
}

// Effect0 ": " Effect1 L<level> Effect2, for levels 1-4.
std::string EffectLine(const TechNode& n, int level) {
    // Levels start at 1 and the array at 0, so level 3 reads L[2]. Level 0 would read before the
    // array; both calls in DescriptionText pass at least 1 and at most TechMaxLevel.
    return n.Effect0 + ": " + n.Effect1 + std::to_string(n.L[level - 1]) + n.Effect2;
}

} // namespace

std::string TechTree::DescriptionText(int node) const {
    const TechNode* n = Node(node);
    if (!n) return {};
    const bool locked = IsLocked(node);
    const int level = n->Level;
    const bool building = n->Type == TECH_BUILDING;

    // The real text is withheld only when the node is both locked and below level 0. A locked node
    // at level 0 still says what it does.
    std::string t = locked && level < 0 ? "<i1>Unknown!<i0>\n" : WhatItDoes(*n);
    t += "\n\n\n";

    // Three states follow: below 0 is closed until a mission, above 0 is owned, and 0 is known but
    // not bought.
    if (level < 0) {
        t += AtTag(kSymbolLocked) + " LOCKED [Mission " + std::to_string(n->UnlockMission) + "]";
    } else if (level > 0) {
        t += level >= TechMaxLevel ? std::string("Current Level: <#ED7>MAX<#>")
                                   : "Current Level: <#ED7>" + std::to_string(level) + "<#>";
        t += "\n\r";
        if (building) {
            t += n->Name + " Available to Build\n";
            // Level 1 needs no extra line because the building itself is what it brought.
            if (level >= 2 && !n->IsOneStep())
                t += "Building Level " + std::to_string(level) + " Unlocked";
        } else if (!n->Effect0.empty()) {
            t += EffectLine(*n, std::min(level, TechMaxLevel));
        }
    } else {
        t += "Not Owned Yet";
        if (const TechNode* pre = Node(n->Prerequisite); pre && locked)
            t += "\n\nRequires <#ED7>" + DisplayName(n->Prerequisite) + "<#>";
    }

    // The preview needs a next level to exist, so a maxed node gets none. From level 0 a building
    // previews "Available to Build"; from level 2 it previews "Unlock Building Level 3".
    if (level >= 0 && level < TechMaxLevel && !locked) {
        const int next = level + 1;
        const std::string at = "\n\n<i1>At Level " + std::to_string(next) + "<i0>";
        t += "<#888>";
        if (building) {
            t += at + "\n\r";
            t += next == 1 ? "<i1>" + n->Name + " Available to Build<i0>\n"
                           : "<i1>Unlock Building Level " + std::to_string(next) + "<i0>";
        } else if (!n->Effect0.empty()) {
            t += at + "\n<i1>" + EffectLine(*n, next) + "<i0>";
        }
        t += "<#>";
    }
    return t;
}
