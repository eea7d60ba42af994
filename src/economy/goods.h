#pragma once
// The twenty tradable goods. Names and prices come from the "Goods" table; the code knows the
// goods only by index, and several indices carry fixed roles (food 0, minerals 1, slaves 17,
// camels 18, horses 19 ...).

#include <cstdint>
#include <string>
#include <vector>

class SArc;

inline constexpr int GoodCount = 20;
inline constexpr int GoodFood = 0;
inline constexpr int GoodMinerals = 1; // the table's Ore
inline constexpr int GoodGoods = 2;
inline constexpr int GoodTools = 3;
inline constexpr int GoodWeapons = 4;
inline constexpr int GoodSilk = 5;
inline constexpr int GoodFurs = 6;
inline constexpr int GoodGold = 7;
inline constexpr int GoodGemstones = 8;
inline constexpr int GoodDates = 9;
inline constexpr int GoodCotton = 10;
inline constexpr int GoodSpices = 11;
inline constexpr int GoodIndigo = 12;
inline constexpr int GoodOpium = 13;
inline constexpr int GoodTea = 14;
inline constexpr int GoodAlcohol = 15;
inline constexpr int GoodCarpets = 16;
inline constexpr int GoodSlaves = 17;
inline constexpr int GoodCamels = 18;
inline constexpr int GoodHorses = 19;

// "Not found" of the keyword look-ups (also passed by the tech-tree loader).
inline constexpr int NoKeyword = 12345678;

struct GoodType {
    std::string Name;
    float BasePrice = 0.0f;
    int TechId = -1;          // tech node that unlocks the good; -1 none
    uint8_t Availability = 0; // bit 0 usable in this mission, bit 1 traded at supply points
};

// The process-wide goods table, indexed by good.
std::vector<GoodType>& GoodTypes();

// Fills the table from the "Goods" table of the current library. Rows whose "Index" is missing,
// not a whole number or outside 0..n-1 are reported on stderr and skipped. Returns false when the
// table is missing.
bool LoadGoods();

// Saved with a game: the count, then one availability byte per good. On load only as many bytes
// as the file holds are read into the existing rows (names and prices come from the data).
void SerializeGoodsTable(SArc& archive);
// The same record apart from the table (a load checks the whole file first): the count, then
// one availability byte per good. ApplyGoodsAvailability fills the rows this run knows.
void SerializeGoodsAvailability(SArc& archive, std::vector<uint8_t>& flags);
std::vector<uint8_t> CurrentGoodsAvailability();
void ApplyGoodsAvailability(const std::vector<uint8_t>& flags);

// Name of good i for 0..19 while loaded; null otherwise (the getter of FindNameIndexByGetter).
const char* GoodNameAt(int i);
// Same as GoodNameAt, as the interface names it.
const char* GoodName(int i);

// Position of text in a null-terminated list, compared byte for byte; dflt when absent.
int FindNameIndex(const char* text, const char* const* list, int dflt);
// First i (from 0 while getter(i) is not null) whose name equals text; -1 when absent.
int FindNameIndexByGetter(const char* text, const char* (*getter)(int));

// Elasticity of the price formula: 0.8 unless the good is short (deviation < 0), then the
// scenario's hook or the built-in shortage table.
float PriceElasticity(int good, float deviation);

// Building type that makes good g (2000-series build keys), -1 none.
int IndustryBuildingForGood(int good);
// Building type that gathers good g on a resource site (1000-series build keys), -1 none.
int ResourceBuildingForGood(int good);

float ValueOfQuantity(int good, float quantity);
float QuantityOfValue(int good, float value);

float GoodBasePrice(int good); // 0 for an index outside the table
