#pragma once
// The saved-game slots as the menus show them, and the saves the game makes on its own.
//
// Thirteen slots, 0 to 12, each one file in the per-user folder (world/game_save.h). Slot 0 is the
// quick save (F5 saves, F9 loads), slots 2 and 3 take the autosave in turn (the older of the two is
// overwritten), and the save page offers slots 1 and 4 to 12. The kind of a saved game shows in
// the first byte of its description: '<' an autosave ("<>" + mission name), byte 0x08 a quick
// save; both draw as nothing. The load page lists every slot newest first with a date line; the
// save page lists only the player's slots.
//
// Saving and loading go through Game::Save and Game::Load; the messages "Game Saved", "Game
// Loaded", "Save failed" and "Load failed" follow their results.

#include <array>
#include <functional>
#include <string>

#include "core/user_path.h"
#include "world/game_save.h"

class Menu;

struct SaveSlotInfo {
    std::string description; // the header's description
    std::string label;       // the date line (markup); empty when the file time is unknown
    FileTime fileTime = 0;   // last write, 0 when absent
    int slot = 0;
    bool present = false; // the slot's header could be read
};
using SaveSlotTable = std::array<SaveSlotInfo, kSaveSlotCount>;

// The description markers of the game's own saves.
inline constexpr char kQuickSaveMarker = '\x08';
inline constexpr const char* kAutosaveMarker = "<>";
// Seconds of play between autosaves, counted only while the player is active.
inline constexpr float kAutosaveSeconds = 300.0f;

// The full path of a slot's file in the per-user folder.
std::filesystem::path SaveFilePath(int slot);

// The date line of a present slot: AUTO or QUICK by the description's first byte, then the in-game
// date and the file's local date and time, each in the kind's colours.
std::string SaveSlotLabel(const std::string& description, const std::string& dateText,
                          FileTime time);

// Reads one slot: its header (false when missing or unreadable) and its file time (timeKnown false
// when the time cannot be read).
using SaveSlotReader =
    std::function<bool(int slot, SaveHeader& header, FileTime& time, bool& timeKnown)>;
// The reader ScanSaveSlots uses: the slot files on disk unless a test put its own in place
// (null restores the files).
void SetSaveSlotReader(SaveSlotReader reader);

// Reads every slot and sorts the table newest first (absent slots last).
void ScanSaveSlots(SaveSlotTable& out);
bool CompareSaveSlotsByTime(const SaveSlotInfo& a, const SaveSlotInfo& b);

// The slot lists of the load page (every slot) and the save page (slots 1, 4-12), appended to the
// page with a Cancel button and centred.
void BuildLoadPage(Menu& page);
void BuildSavePage(Menu& page);

// Writing and reading a whole game; the menus and the quick keys go through these. Tests put their
// own in place (null restores Game::Save and Game::Load).
struct SaveGameCalls {
    std::function<bool(int slot, const std::string& description)> save;
    std::function<bool(int slot)> load;
};
void SetSaveGameCalls(SaveGameCalls calls);

// Saves the running mission to a slot with the description, posting "Game Saved" or "Save failed".
bool SaveToSlot(int slot, const std::string& description);
// Loads a slot, posting "Game Loaded" or "Load failed".
bool LoadFromSlot(int slot);

// The current mission's name, as descriptions start from it.
std::string CurrentMissionName();

void QuickSave();
void QuickLoad();
// Saves to the older of the two autosave slots; nothing is posted.
void Autosave();
// Counts the frame's real seconds while the player is active; an autosave every 300 of them.
void AutosaveTick(float frameSeconds);
// The autosave timer's count (tests).
float AutosaveTimer();
void ResetAutosaveTimer();
