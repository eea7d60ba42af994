/*
 * Builds the consequence rules in their fixed order and publishes the list through one file-local
 * pointer that owns nothing, so GetConsequenceList returns null before a list is constructed and
 * after it is destroyed.
 */
#include "economy/consequence.h"

namespace {
ConsequenceList* g_consequences = nullptr;
}

// The six rules, in the order they are applied (consequence.cpp).
std::unique_ptr<Consequence> NewConsFood();
std::unique_ptr<Consequence> NewConsGoods();
std::unique_ptr<Consequence> NewConsGoodsPG();
std::unique_ptr<Consequence> NewConsSecurityPG();
std::unique_ptr<Consequence> NewConsMoralePG();
std::unique_ptr<Consequence> NewConsHealth();

ConsequenceList::ConsequenceList() {
    g_consequences = this;
    Fill();
}

ConsequenceList::~ConsequenceList() {
    Clear();
    // A list destroyed after a newer one has registered leaves the newer one's pointer alone.
    if (g_consequences == this) g_consequences = nullptr;
}

void ConsequenceList::Fill() {
    Clear();
    for (auto make : {NewConsFood, NewConsGoods, NewConsGoodsPG, NewConsSecurityPG, NewConsMoralePG,
                      NewConsHealth})
        rules.push_back(make());
}

void ConsequenceList::Clear() { rules.clear(); }

ConsequenceList* GetConsequenceList() { return g_consequences; }
