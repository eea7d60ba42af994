#pragma once
// The player's caravans as the world bar lists them, numbered from 0 in the order of the game's
// unit list. The caravans list, its tooltip and the camel commands all name a caravan by that
// number, so all of them count through the one filter here.

class Unit;

// A caravan of the human player: the units the caravans list shows.
bool IsListedCaravan(const Unit* unit);
// The n-th listed caravan (from 0) in the game's unit list; null past the end or for n < 0.
Unit* NthCaravan(int n);
// How many caravans the list shows.
int ListedCaravanCount();
