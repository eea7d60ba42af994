/*
 * Holds one scenario object per mission and hands it out by mission index. BuildMissionTable
 * creates the objects once and fills their parameters from the mission's column of the tech table;
 * ApplyGoodsAvailability reads the same column again when a new game starts. GetMission lends
 * plain pointers, and the game keeps one as its current scenario, so code that removes or swaps an
 * object must first correct that pointer. The story pages and their null-terminated lists are
 * static here, apart from the mission objects.
 */
#include "missions/mission_table.h"

#include <algorithm>

#include <boost/any.hpp>

#include "core/data_table.h"
#include "core/random.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "missions/campaign_profile.h"
#include "missions/tech_tree.h"
#include "world/map_gen.h"
#include "world/world_map.h"
#include "world/game.h"

namespace {

constexpr int kMissionCount = 21;
constexpr int kCampaignMissionCount = 20;
// Owns the scenarios, with the position as mission index. It is empty until BuildMissionTable runs
// and again after DeleteMissionTable.
std::vector<std::unique_ptr<Scenario>> g_missions;

// The case numbers are the index kept in saves, so reordering them would make an old save open a
// different mission. The default case serves index 20.
std::unique_ptr<Scenario> MakeMission(int i) {
    switch (i) {
        case 0: return std::make_unique<STutorial1>();
        case 1: return std::make_unique<STutorial2>();
        case 2: return std::make_unique<SLevelBasic>();
        case 3: return std::make_unique<SLevelBandits>();
        case 4: return std::make_unique<SLevelFactions>();
        case 5: return std::make_unique<SLevelDeathAndTaxes>();
        case 6: return std::make_unique<SLevelTheGoldenApple>();
        case 7: return std::make_unique<SLevelMulberry>();
        case 8: return std::make_unique<SLevelChains>();
        case 9: return std::make_unique<SLevelEnlightenment>();
        case 10: return std::make_unique<SLevelThieves>();
        case 11: return std::make_unique<SLevelMagic>();
        case 12: return std::make_unique<SLevelUtopia>();
        case 13: return std::make_unique<SLevelDiamonds>();
        case 14: return std::make_unique<SLevelSinews>();
        case 15: return std::make_unique<SLevelIsolation>();
        case 16: return std::make_unique<SLevelCold>();
        case 17: return std::make_unique<SLevelEvil>();
        case 18: return std::make_unique<SLevelRecipe>();
        case 19: return std::make_unique<SLevelArt>();
        default: return std::make_unique<SLevelSandbox>();
    }
}

// Columns count from one: mission 0 reads column M1 and mission 20 reads M21.
std::string MissionColumn(int mission) { return "M" + std::to_string(mission + 1); }

// An integer parameter keeps its default unless the cell holds an integer: an empty or text cell
// must not turn a random map size into 0.
void ReadIntCell(const CSTable& row, const std::string& column, int& out) {
    // The pointer form of any_cast gives null for a cell of another type, where the value form
    // would throw.
    if (const auto* v = boost::any_cast<int32_t>(&row.Get(column))) out = *v;
}

} // namespace

std::string TableTextNoComma(const std::string& text) {
    return !text.empty() && text[0] == ',' ? text.substr(1) : text;
}

std::string UnescapeNewlines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only a backslash directly followed by n is replaced. Any other backslash, including one at
    // the very end, is copied unchanged.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The table has a row per parameter and a column per mission. Rows with other names, such as those
// of goods, match nothing and are passed over; if a name occurs twice, the later row wins.
void Scenario::ReadMissionParams(int mission, MissionParams& p) {
    // A missing row leaves "-", which is not the same as empty text: the sandbox uses "-" for no
    // supply points and empty text for the generator's own choice.
    p.Supply = p.Markers = p.Resources = p.Bandits = "-";
    const std::string column = MissionColumn(mission);
    for (int r = 0; r < MissionTechRowCount(); ++r) {
        const CSTable* row = MissionTechRow(r);
        if (!row) continue;
        const std::string& key = row->GetText("Name");
        const std::string& text = row->GetText(column);
        if (key == "DimX")
            ReadIntCell(*row, column, p.DimX);
        else if (key == "DimY")
            ReadIntCell(*row, column, p.DimY);
        else if (key == "Seed")
            ReadIntCell(*row, column, p.Seed);
        else if (key == "StartingCapital")
            ReadIntCell(*row, column, p.StartingCapital);
        else if (key == "Supply")
            p.Supply = TableTextNoComma(text);
        else if (key == "Markers")
            p.Markers = TableTextNoComma(text);
        else if (key == "Resources")
            p.Resources = TableTextNoComma(text);
        else if (key == "Bandits")
            p.Bandits = TableTextNoComma(text);
        else if (key == "Name")
            p.Name = text;
        else if (key == "Quote")
            p.Quote = text;
        else if (key == "Image")
            p.portrait = "Heads/" + text + ".BMP";
        else if (key == "Comment")
            p.Comment = UnescapeNewlines(text);
        else
            for (int i = 0; i < RivalFactionSlots; ++i)
                if (key == "AI_" + std::to_string(i)) p.AI[size_t(i)] = text;
    }
}

void Scenario::ApplyGoodsAvailability(int mission) {
    auto& goods = GoodTypes();
    // Everything starts at 0, so a good without a row stays unavailable and nothing carries over
    // from the mission played before.
    for (GoodType& g : goods) g.Availability = 0;
    const std::string column = MissionColumn(mission);
    for (int r = 0; r < MissionTechRowCount(); ++r) {
        const CSTable* row = MissionTechRow(r);
        if (!row) continue;
        const int good = FindNameIndexByGetter(row->GetText("Name").c_str(), GoodName);
        // The table also holds rows that are not goods; their names give no valid index and are
        // skipped.
        if (good < 0 || good >= int(goods.size())) continue;
        // Clamping comes before the narrowing to a byte: 300 becomes 255, where a bare cast would
        // give 44.
        goods[size_t(good)].Availability = uint8_t(std::clamp(row->GetInt(column), 0, 255));
    }
    // Opened producers make their goods usable and traded, whatever the mission says.
    if (BuildingTypeTechLevel(BT_DrugDen) != 0 && goods.size() > GoodOpium)
        goods[GoodOpium].Availability = 3;
    if (BuildingTypeTechLevel(BT_TeaHouse) != 0 && goods.size() > GoodTea)
        goods[GoodTea].Availability = 3;
    // Cells are converted once all availability levels are final. In a new game the map has been
    // generated by then, and the value 255 is left as it is.
    if (CWorldMap* map = GetWorldMap())
        for (int c = 0; c < map->CellCount(); ++c) {
            MapCell& cell = map->Cell(c);
            if (cell.resource != 255) cell.resource = uint8_t(AvailableGood(cell.resource));
        }
}

void BuildMissionTable() {
    // A repeated call keeps the existing objects, so pointers to them stay valid; only their
    // parameters are read anew.
    if (g_missions.empty())
        for (int i = 0; i < kMissionCount; ++i) g_missions.push_back(MakeMission(i));
    for (int i = 0; i < kMissionCount; ++i) {
        // Cleared first because ReadMissionParams leaves many fields alone when their row is
        // absent, and values from an earlier reading or sandbox choices would remain.
        g_missions[size_t(i)]->params = MissionParams{};
        Scenario::ReadMissionParams(i, g_missions[size_t(i)]->params);
    }
}

void DeleteMissionTable() {
    // The game only borrows its scenario, so its pointer is cleared before the objects are
    // destroyed.
    if (Game* game = GetGame())
        for (auto& s : g_missions)
            if (game->scenario == s.get()) game->scenario = nullptr;
    g_missions.clear();
    GetMissionStoryPage() = MissionStoryPage{};
}

// Raised by Scenario::OnMissionOver and read straight afterwards by RunEndOfMissionSequence, which
// also resets it beforehand.
bool CampaignEndPageQueued = false;

MissionStoryPage& GetCampaignEndPage() {
    static MissionStoryPage page;
    return page;
}

// The pages stay where they are for the whole run: the story's page lists point at them.
MissionStoryPage& GetMissionStoryPage() {
    static MissionStoryPage page;
    return page;
}

MissionStoryPage* const* MissionStoryPages() {
    // The trailing null ends the list for StartStory.
    static MissionStoryPage* const list[2] = {&GetMissionStoryPage(), nullptr};
    return list;
}

MissionStoryPage* const* CampaignEndPages() {
    static MissionStoryPage* const list[2] = {&GetCampaignEndPage(), nullptr};
    return list;
}

int MissionCount() { return kMissionCount; }
int CampaignMissionCount() { return kCampaignMissionCount; }

// Returns null for an index out of range, which is every index before the table is built. The
// pointer is borrowed and must not be deleted.
Scenario* GetMission(int index) {
    if (index < 0 || index >= int(g_missions.size())) return nullptr;
    return g_missions[size_t(index)].get();
}

// The caller owns what comes back: the replaced scenario on success, or its own argument when the
// index is out of range. A null argument gives null back.
std::unique_ptr<Scenario> ReplaceMission(int index, std::unique_ptr<Scenario> mission) {
    if (index < 0 || index >= int(g_missions.size()) || !mission) return mission;
    // The game's pointer moves over while both objects are alive, so it never refers to the one
    // the caller may now destroy.
    if (Game* game = GetGame(); game && game->scenario == g_missions[size_t(index)].get())
        game->scenario = mission.get();
    // The newcomer takes over the parameters already read from the table, replacing its own.
    mission->params = g_missions[size_t(index)]->params;
    std::swap(g_missions[size_t(index)], mission);
    return mission;
}

int MissionObjectiveCount(int index) {
    const Scenario* s = GetMission(index);
    return s ? s->ObjectiveCount() : 0;
}

bool IsMissionUnlocked(int index) {
    const Scenario* s = GetMission(index);
    if (!s) return false;
    // Each mission needs a win on the one before it, at no less than the current difficulty: index
    // 5 asks about index 4. Index 0 has no predecessor and depends on IsAvailable alone.
    return (index == 0 || MissionWonAtLeast(index - 1, CurrentDifficulty())) && s->IsAvailable();
}
