#pragma once
// The per-user data folder, where settings, saved games and the campaign profile live:
// $XDG_DATA_HOME/Tollbeck/Kelvarine/ (~/.local/share/Tollbeck/Kelvarine/ when the variable is unset,
// empty or relative; the platform layer finds the base). Names the game passes are relative and may use "\" or "/" ("Save\Profile.prf"); "\"
// becomes "/" on disk. An absolute name is used as it stands (tools and tests pass such names).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// A file's last-write time: seconds since the epoch (a time_t value).
using FileTime = int64_t;

// The per-user folder itself (not created). Empty when the platform finds no home at all.
std::filesystem::path UserDataFolder();

// The name with "\" turned into "/".
std::string NormaliseSeparators(std::string_view name);

// The full path of a per-user file; the missing folders along it are created. With no per-user
// folder the result is the name itself (relative to the working folder).
std::filesystem::path UserDataPath(std::string_view name);

// Opens a per-user file with a stdio mode. Reading modes ("r", "rb") try the per-user folder, then
// the name relative to the working folder. Writing modes never fall back: a file the game writes
// belongs in the per-user folder and nowhere else. Null when nothing could be opened.
// Writers of whole files (saves, profile, settings) use WriteFileSafely on UserDataPath instead.
std::FILE* OpenUserFile(std::string_view name, const char* mode);

// Creates every folder along path up to the part before the last (the file name is never created).
// Failures are ignored: the later open fails and its caller reports it.
void CreatePathFolders(const std::filesystem::path& path);

// Cuts text in place at runs of separator characters (the first of each run becomes a zero byte),
// storing the start of each part in parts. Leading separators are skipped and empty parts never
// occur. At most maxParts parts are stored: the last one then runs uncut to the end of the text.
// Returns the number of parts stored.
int SplitString(char* text, char** parts, int maxParts, const char* separators);

// The last-write time of an existing file; false when it cannot be read.
bool GetFileWriteTime(const std::filesystem::path& path, FileTime* out);
