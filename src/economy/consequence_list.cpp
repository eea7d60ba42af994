#include "economy/consequence.h"

namespace {
ConsequenceList* g_consequences = nullptr;
}

// The six rules, in the order they are applied (consequence.cpp).
Consequence* NewConsFood();
Consequence* NewConsGoods();
Consequence* NewConsGoodsPG();
Consequence* NewConsSecurityPG();
Consequence* NewConsMoralePG();
Consequence* NewConsHealth();

ConsequenceList::ConsequenceList() {
    g_consequences = this;
    Fill();
}

ConsequenceList::~ConsequenceList() {
    Clear();
    if (g_consequences == this) g_consequences = nullptr;
}

void ConsequenceList::Fill() {
    Clear();
    rules = {NewConsFood(),       NewConsGoods(),    NewConsGoodsPG(),
             NewConsSecurityPG(), NewConsMoralePG(), NewConsHealth()};
}

void ConsequenceList::Clear() {
    for (Consequence* c : rules) delete c;
    rules.clear();
}

ConsequenceList* GetConsequenceList() { return g_consequences; }
