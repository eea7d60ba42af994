/*
 * Checks the helpers that find the user's data folder, create folders, read file times and decide
 * what the desktop may open. The tests work on the real process environment and temporary
 * directory, so each has to put back or remove what it changed. EnvGuard does this for variables,
 * and the folder test deletes its own tree at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/os/os.h"

namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) {
            had_ = true;
            // Copied into a string, because a later setenv or unsetenv may invalidate the pointer
            // that getenv returned.
            value_ = v;
        }
    }
    ~EnvGuard() {
        // A variable that was absent is removed again rather than set to empty, since the two
        // states can be told apart.
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    bool had_ = false;
    std::string value_;
};

TEST(Os, UserDataBaseFollowsTheBaseDirectoryRules) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    setenv("XDG_DATA_HOME", "/tmp/kelv-xdg", 1);
    EXPECT_EQ(UserDataBase(), std::filesystem::path("/tmp/kelv-xdg"));
    setenv("XDG_DATA_HOME", "relative/path", 1); // invalid: ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserDataBase(), std::filesystem::path("/home/someone/.local/share"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataBase(), std::filesystem::path("/home/someone/.local/share"));
    unsetenv("HOME"); // falls back to the password database: absolute or empty, never relative
    const auto p = UserDataBase();
    EXPECT_TRUE(p.empty() || p.is_absolute());
}

TEST(Os, FoldersAndWriteTimes) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const auto base =
        std::filesystem::temp_directory_path() / ("kelv-os-" + std::to_string(::getpid()));
    const auto deep = base / "a" / "b";
    ASSERT_TRUE(CreateFolders(deep));
    EXPECT_TRUE(CreateFolders(deep)); // already there
    EXPECT_FALSE(CreateFolders({}));

    const auto file = deep / "x.sav";
    // The temporary stream closes at the end of this statement, so the data is written before the
    // time is read.
    std::ofstream(file) << "data";
    const std::time_t before = std::time(nullptr);
    LocalTime t;
    ASSERT_TRUE(FileWriteTimeLocal(file, t));
    EXPECT_LE(std::llabs(t.unixSeconds - int64_t(before)), 5);
    std::tm now{};
    localtime_r(&before, &now);
    // tm_year counts from 1900, so 124 stands for 2024.
    EXPECT_EQ(t.year, now.tm_year + 1900);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_FALSE(FileWriteTimeLocal(deep / "missing", t));

    // A fixed moment: local calendar fields agree with the C library.
    LocalTime fixed;
    // Compared with localtime_r and not with fixed numbers, because the fields depend on the
    // machine's time zone.
    ASSERT_TRUE(ToLocalTime(1700000000, fixed));
    const std::time_t ft = 1700000000;
    std::tm tm{};
    localtime_r(&ft, &tm);
    EXPECT_EQ(fixed.day, tm.tm_mday);
    EXPECT_EQ(fixed.hour, tm.tm_hour);
    EXPECT_EQ(fixed.minute, tm.tm_min);
    std::filesystem::remove_all(base);
}

TEST(Os, OnlyWebAddressesAndExistingPathsAreOpened) {
    const auto dir = std::filesystem::temp_directory_path();
    struct Case {
        std::string target;
        bool openable;
    } cases[] = {
        {"https://example.org/page", true},
        {"http://example.org", true},
        {dir.string(), true},
        {"", false},
        {"https://", false},
        {"-oProxyCommand=evil", false}, // would read as an option
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"https://example.org/\nrm -rf ~", false},
        {"/no/such/folder/anywhere", false},
        {"$(touch /tmp/x)", false}, // not a path that exists; and never given to a shell
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableTarget(c.target), c.openable) << c.target;
    // Stderr is captured so that the refusal can be checked by its message as well as by the
    // result.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenWithDesktop("-help"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Not opening"), std::string::npos);
}

} // namespace
