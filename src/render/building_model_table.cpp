// The model table of the building types, apart from the render items so the pack's model
// generator can read it without the render context.
#include "render/building_models.h"

namespace {

// The position of a row is its building type number, so a row inserted or removed in the middle
// shifts the models of the types after it. Several types share one texture: 5, 6 and 7 each have
// their own mesh but map into "Saloon". Rows 38 and 39 hold null names to keep Scaffold at 40 and
// the rocks at 42 to 44. For the pair row, 31, the loader reads neither the texture nor flipV.
constexpr BuildingModelRow kRows[kBuildingModelRows] = {
    {"Tent", "Market", true, false},
    {"House", "TownHall", false, false},
    {"Apartment", "Apartment", true, false},
    {"Mansion", "Mansion", true, false},
    {"Palace", "Mansion", true, false},
    {"Inn", "Saloon", true, false},
    {"TeaHouse", "Saloon", true, false},
    {"Saloon", "Saloon", true, false},
    {"Casino", "Casino", true, false},
    {"DrugDen", "TradePost", true, false},
    {"Theatre", "Mansion", true, false},
    {"TradePost", "TradePost", true, false},
    {"Market", "Market", true, false},
    {"SlaveMarket", "SlaveMarket", true, false},
    {"SlaveQuarters", "SlaveMarket", true, false},
    {"Workshop", "BuildingYard2", true, false},
    {"Factory", "BuildingYard2", true, false},
    {"BuildingYard", "BuildingYard", false, false},
    {"Warehouse", "Warehouse", true, false},
    {"CamelYard", "BuildingYard2", true, false},
    {"Stables", "BuildingYard2", true, false},
    {"Chapel", "Chapel", true, false},
    {"Church2", "Chapel", true, false},
    {"Cathedral", "Chapel", true, false},
    {"Shrine", "Chapel", true, false},
    {"Monastery", "Chapel", true, false},
    {"Baracks", "GuardPost", true, false},
    {"ScoutHut", "BuildingYard2", true, false},
    {"GuardPost", "GuardPost", true, false},
    {"Armory", "GuardPost", true, false},
    {"Fortress", "GuardPost", true, false},
    {"TownHall", "TownHall", false, true},
    {"Surgery", "Health", true, false},
    {"Hospital", "Health", true, false},
    {"Well", "BuildingYard2", true, false},
    {"Farm", "BuildingYard2", true, false},
    {"Mine", "BuildingYard2", true, false},
    {"ResOffice", "BuildingYard2", true, false},
    {nullptr, nullptr, false, false},
    {nullptr, nullptr, false, false},
    {"Scaffold", "Scaffold", false, false},
    {"Trunk", "Stone", false, false},
    {"Rock1", "Rock", false, false},
    {"Rock2", "Rock", false, false},
    {"Rock3", "Rock", false, false},
};

} // namespace

// A type outside the table gets an empty row instead of a failure, so callers test the model name
// for null: 45 and -1 give the static row, 38 gives the table's own empty one. The static keeps
// the returned reference valid after the call.
const BuildingModelRow& BuildingModelTableRow(int type) {
    static const BuildingModelRow none{nullptr, nullptr, false, false};
    if (type < 0 || type >= kBuildingModelRows) return none;
    return kRows[type];
}
