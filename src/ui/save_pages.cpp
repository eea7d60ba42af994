/*
 * Lists the save slots for the menus and carries out manual, quick and automatic saves.
 * ScanSaveSlots fills a table through a replaceable reader and sorts it by time; the page builders
 * and Autosave work from that table, so a slot's number comes from its entry and not from its
 * position. Writes pass through WriteGame and loads through LoadFromSlot, and both prefer
 * installed test calls to the Game. The reader, those calls and the autosave timer are the state
 * shared here.
 */
#include "ui/save_pages.h"

#include <algorithm>

#include "core/safe_write.h"
#include "core/text_format.h"
#include "missions/scenario.h"
#include "ui/hud.h"
#include "ui/menu.h"
#include "ui/message_stream.h"
#include "ui/ui_button.h"
#include "world/command_type.h"
#include "world/game.h"

namespace {

SaveSlotReader g_reader;
SaveGameCalls g_calls;
float g_autosaveTimer = 0.0f;

// A readable header is enough for success. When only the file time fails, the slot stays present,
// but has no date line and sorts with time 0.
bool ReadSlotFromDisk(int slot, SaveHeader& header, FileTime& time, bool& timeKnown) {
    if (!ReadSaveHeader(slot, header)) return false;
    timeKnown = GetFileWriteTime(SaveFilePath(slot), &time);
    return true;
}

bool IsAutosave(const std::string& d) { return !d.empty() && d[0] == '<'; }
bool IsQuickSave(const std::string& d) { return !d.empty() && d[0] == kQuickSaveMarker; }

// Without a HUD no menu counts as open, so the quick keys are not blocked.
bool MenuOpen() {
    const HUD* hud = GetHUD();
    return hud && hud->GetMenuPage() != MENU_NONE;
}

bool MissionInPlay() {
    const Game* game = GetGame();
    return game && game->missionState == MISSION_RUNNING;
}

// A slot row of either page: left-aligned large text, 800 wide, centred on the screen.
UIFileButton* SlotButton(const std::string& label, GameCommand command, int value) {
    auto* b = new UIFileButton(label, command, value);
    b->largeText = true;
    b->SetRect(float(UIVirtualSize.x) / 2 - 400, float(UIVirtualSize.y) / 2, 800, 48);
    return b;
}

// Writes the whole game to the slot. Game::Save takes the slot alone and describes the game from
// the running mission; the description built here (with the quick or autosave marker) reaches
// the calls a test puts in place.
bool WriteGame(int slot, const std::string& description) {
    if (g_calls.save) return g_calls.save(slot, description);
    Game* game = GetGame();
    return game && game->Save(slot, description);
}

// Runs after the slot rows are added, so that Cancel follows them and the layout sees the whole
// list.
void FinishSlotPage(Menu& page) {
    page.AddButton("Cancel", CMD_MENU_BACK, -1);
    page.LayoutCentred();
}

} // namespace

std::filesystem::path SaveFilePath(int slot) { return UserDataPath(SaveSlotName(slot)); }

// Expects a known file time, since it is always formatted into the label; ScanSaveSlots calls it
// only when timeKnown is true.
std::string SaveSlotLabel(const std::string& description, const std::string& dateText,
                          FileTime time) {
    const bool autosave = IsAutosave(description), quick = IsQuickSave(description);
    std::string label;
    // Light blue and light green: readable on the dark row panels.
    if (autosave) label = "<#6BF>AUTO<#> ";
    if (quick) label = "<#6E9>QUICK<#> ";
    label += autosave ? "<#6BF>" : quick ? "<#6E9>" : "<#ED7>";
    label += dateText + "<#>  ";
    label += autosave ? "<#8AF>" : quick ? "<#8FA>" : "<#fff>";
    label += SaveDateText(time) + "<#>";
    return label;
}

void SetSaveSlotReader(SaveSlotReader reader) { g_reader = std::move(reader); }

bool CompareSaveSlotsByTime(const SaveSlotInfo& a, const SaveSlotInfo& b) {
    // The comparison must stay strict: equal times have to compare false both ways for the sort to
    // be valid.
    return a.fileTime > b.fileTime;
}

void ScanSaveSlots(SaveSlotTable& out) {
    // Binding to a const reference keeps the function object made by this expression alive until
    // the scan ends.
    const SaveSlotReader& read = g_reader ? g_reader : SaveSlotReader(ReadSlotFromDisk);
    // A save killed before its rename left its temporary; nothing else writes the folder now.
    if (!g_reader)
        for (int i = 0; i < kSaveSlotCount; ++i) RemoveStaleTemporaries(SaveFilePath(i));
    for (int i = 0; i < kSaveSlotCount; ++i) {
        SaveSlotInfo& info = out[size_t(i)];
        // Clears what an earlier scan left in the entry, so an absent slot ends with time 0 and
        // sorts last.
        info = SaveSlotInfo{};
        info.slot = i;
        SaveHeader header;
        FileTime time = 0;
        bool timeKnown = false;
        if (!read(i, header, time, timeKnown)) continue;
        info.present = true;
        info.description = header.description;
        if (timeKnown) {
            info.fileTime = time;
            info.label = SaveSlotLabel(header.description, header.dateText, time);
        }
    }
    // Stability keeps slots with equal times in slot order, which matters for the absent ones, all
    // at time 0.
    std::stable_sort(out.begin(), out.end(), CompareSaveSlotsByTime);
}

void BuildLoadPage(Menu& page) {
    SaveSlotTable slots;
    ScanSaveSlots(slots);
    // Drops the rows of an earlier opening, which would otherwise stay beside the new ones.
    page.DeleteChildren();
    for (const SaveSlotInfo& s : slots) {
        // A blank row carries CMD_INERT and -1, so it names no slot to load.
        UIFileButton* b = s.present ? SlotButton(s.description, CMD_LOAD_SLOT, s.slot)
                                    : SlotButton("<#888>\t--- BLANK SLOT ---<#>", CMD_INERT, -1);
        if (s.present) b->dateLine = s.label;
        page.AddChild(b);
    }
    FinishSlotPage(page);
}

void BuildSavePage(Menu& page) {
    SaveSlotTable slots;
    ScanSaveSlots(slots);
    page.DeleteChildren();
    for (const SaveSlotInfo& s : slots) {
        // The game overwrites these slots itself, so a player's save placed here would be lost to
        // a later quick save or autosave.
        if (s.slot == 0 || s.slot == 2 || s.slot == 3) continue;
        UIFileButton* b =
            SlotButton(s.present ? s.description : "--- EMPTY SLOT ---", CMD_SAVE_SLOT, s.slot);
        if (s.present) b->dateLine = s.label;
        page.AddChild(b);
    }
    FinishSlotPage(page);
}

void SetSaveGameCalls(SaveGameCalls calls) { g_calls = std::move(calls); }

// The message is posted here and not in WriteGame, which lets Autosave write silently.
bool SaveToSlot(int slot, const std::string& description) {
    const bool saved = WriteGame(slot, description);
    AddMessage(saved ? "Game Saved" : "Save failed");
    return saved;
}

bool LoadFromSlot(int slot) {
    // Stays false when there is neither a test call nor a game, so that case also posts "Load
    // failed".
    bool loaded = false;
    if (g_calls.load)
        loaded = g_calls.load(slot);
    else if (Game* game = GetGame())
        loaded = game->Load(slot);
    AddMessage(loaded ? "Game Loaded" : "Load failed");
    return loaded;
}

std::string CurrentMissionName() {
    const Scenario* scenario = GetCurrentScenario();
    // Without a scenario the name is empty, and a quick save or autosave description is then the
    // marker alone.
    return scenario ? scenario->Name() : std::string();
}

void QuickSave() {
    if (MenuOpen() || !MissionInPlay()) return;
    SaveToSlot(0, kQuickSaveMarker + CurrentMissionName());
}

// Unlike QuickSave this does not ask for a running mission, so a quick save can be loaded after
// the mission has ended.
void QuickLoad() {
    if (MenuOpen()) return;
    LoadFromSlot(0);
}

void Autosave() {
    // A mission that has ended is not worth a slot (quick save skips it too).
    if (!MissionInPlay()) return;
    SaveSlotTable slots;
    ScanSaveSlots(slots);
    int slot = 2;
    // The table is newest first, so the last match is the older slot. If slot 3 was written at
    // time 500 and slot 2 at 400, the order is 3, 2 and slot 2 is taken; if both are absent they
    // stay in the order 2, 3 and slot 3 is taken.
    for (const SaveSlotInfo& s : slots)
        if (s.slot == 2 || s.slot == 3) slot = s.slot;
    WriteGame(slot, kAutosaveMarker + CurrentMissionName());
}

void AutosaveTick(float frameSeconds) {
    const Game* game = GetGame();
    // Idle time pauses the count without resetting it, so play resumes from the seconds already
    // gathered.
    if (!game || game->idleSeconds >= kAutosaveSeconds) return;
    g_autosaveTimer += frameSeconds;
    if (g_autosaveTimer > kAutosaveSeconds) {
        Autosave();
        // Restarts from zero whether or not anything was written, so after a failed or skipped
        // save the next attempt waits the full interval.
        g_autosaveTimer = 0.0f;
    }
}

float AutosaveTimer() { return g_autosaveTimer; }

void ResetAutosaveTimer() { g_autosaveTimer = 0.0f; }
