#pragma once
// The few operating-system services the game needs: where per-user files live, folder creation,
// a file's write time in local time, and handing a web address or folder to the desktop.
#include <cstdint>
#include <filesystem>
#include <string>

// The base of per-user data: $XDG_DATA_HOME when set to an absolute path, else ~/.local/share
// ($HOME; the password database when HOME is unset). Empty when neither can be found.
std::filesystem::path UserDataBase();

// Creates the folder and its missing parents. True when it exists afterwards.
bool CreateFolders(const std::filesystem::path& folder);

// A moment in local time (the calendar fields as people read them).
struct LocalTime {
    int year = 0;  // e.g. 2026
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0, minute = 0, second = 0;
    int64_t unixSeconds = 0; // the same moment, seconds since 1970 UTC
};

// The last-write time of a file in local time. False when the file cannot be examined.
bool FileWriteTimeLocal(const std::filesystem::path& file, LocalTime& out);
// Local time of a moment given in seconds since 1970 UTC.
bool ToLocalTime(int64_t unixSeconds, LocalTime& out);

// Opens a web address (http:// or https://) or an existing folder or file with the desktop's
// handler (xdg-open), started directly with posix_spawn and its own argument vector, never
// through a shell. Anything else (other schemes, text starting with '-', control characters) is
// refused. Does not wait for the handler; returns whether it was started.
bool OpenWithDesktop(const std::string& target);
// The check OpenWithDesktop applies, for callers that want to grey out a button.
bool IsOpenableTarget(const std::string& target);
