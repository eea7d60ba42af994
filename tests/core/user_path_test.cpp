// The per-user folder, folder creation, file times, and safe whole-file writing.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "core/safe_write.h"
#include "core/user_path.h"
#include "core_test_util.h"

namespace {

namespace fs = std::filesystem;
using coretest::ReadWholeFile;
using coretest::TempFolder;
using coretest::UserFolderScope;
using coretest::WriteWholeFile;

// Sets or clears an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(UserPath, FolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data/x", "/home/p", "/data/x/Tollbeck/Kelvarine"},
        {nullptr, "/home/p", "/home/p/.local/share/Tollbeck/Kelvarine"},
        {"", "/home/p", "/home/p/.local/share/Tollbeck/Kelvarine"},
        {"relative/dir", "/home/p", "/home/p/.local/share/Tollbeck/Kelvarine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EnvScope xdg("XDG_DATA_HOME", c.xdg);
        EnvScope home("HOME", c.home);
        EXPECT_EQ(UserDataFolder().string(), c.folder);
    }
}

TEST(UserPath, PathTurnsBackslashesAndCreatesFolders) {
    UserFolderScope user;
    const fs::path p = UserDataPath("Save\\Sub\\Profile.prf");
    EXPECT_EQ(p, user.Folder() / "Save" / "Sub" / "Profile.prf");
    EXPECT_TRUE(fs::is_directory(user.Folder() / "Save" / "Sub"));
    EXPECT_FALSE(fs::exists(p)); // the file itself is never created
    const fs::path absolute = user.Root() / "elsewhere" / "x.sav";
    EXPECT_EQ(UserDataPath(absolute.string()), absolute); // used as it stands
}

TEST(UserPath, CreatePathFoldersMakesEveryFolderButTheFile) {
    TempFolder temp;
    const fs::path target = temp.Path() / "A" / "B" / "file.txt";
    CreatePathFolders(target);
    EXPECT_TRUE(fs::is_directory(temp.Path() / "A"));
    EXPECT_TRUE(fs::is_directory(temp.Path() / "A" / "B"));
    EXPECT_FALSE(fs::exists(target));
    // A long path is no problem (no fixed buffers).
    fs::path deep = temp.Path();
    for (int i = 0; i < 40; ++i) deep /= "folder_with_a_longish_name";
    CreatePathFolders(deep / "f");
    EXPECT_TRUE(fs::is_directory(deep));
    // Failure is quiet: a plain file in the way.
    WriteWholeFile(temp.Path() / "plain", "x");
    CreatePathFolders(temp.Path() / "plain" / "C" / "f");
    EXPECT_FALSE(fs::exists(temp.Path() / "plain" / "C"));
}

TEST(UserPath, OpenUserFileFallsBackOnlyForReading) {
    UserFolderScope user;
    TempFolder work;
    struct WorkingFolder {
        fs::path old = fs::current_path();
        ~WorkingFolder() { fs::current_path(old); }
    } restore;
    fs::current_path(work.Path());
    WriteWholeFile(work.Path() / "loose.ini", "beside the game");

    std::FILE* f =
        OpenUserFile("loose.ini", "rb"); // not in the user folder: the working folder's copy
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // The per-user folder is blocked by a plain file: writing must not land in the working folder.
    fs::remove_all(user.Folder());
    WriteWholeFile(user.Root() / "Tollbeck" / "Kelvarine", "in the way");
    EXPECT_EQ(OpenUserFile("new.ini", "wb"), nullptr);
    EXPECT_FALSE(fs::exists(work.Path() / "new.ini"));
    f = OpenUserFile("loose.ini", "r");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

TEST(UserPath, SplitStringCutsAtSeparatorRuns) {
    struct Case {
        const char* text;
        int maxParts;
        std::vector<std::string> parts;
    } cases[] = {
        {"C:\\Games\\Save/Game1.sav", 32, {"C:", "Games", "Save", "Game1.sav"}},
        {"//a\\\\b//", 32, {"a", "b"}},
        {"", 32, {}},
        {"\\/\\", 32, {}},
        {"a/b/c/d", 2, {"a", "b/c/d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string buffer = c.text;
        char* parts[32];
        const int n = SplitString(buffer.data(), parts, c.maxParts, "\\/");
        ASSERT_EQ(n, int(c.parts.size()));
        for (int i = 0; i < n; ++i) EXPECT_EQ(std::string(parts[i]), c.parts[size_t(i)]);
    }
}

TEST(UserPath, FileWriteTime) {
    TempFolder temp;
    const fs::path p = temp.Path() / "save.sav";
    WriteWholeFile(p, "x");
    const std::time_t before = std::time(nullptr);
    FileTime t = 0;
    ASSERT_TRUE(GetFileWriteTime(p, &t));
    EXPECT_LE(std::abs(t - FileTime(before)), 5);
    EXPECT_FALSE(GetFileWriteTime(temp.Path() / "missing", &t));
    EXPECT_FALSE(GetFileWriteTime(temp.Path(), &t)); // a folder is not a file
}

int FilesIn(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

TEST(SafeWrite, CreatesAndReplacesWithoutLeavingTemporaries) {
    TempFolder temp;
    const fs::path p = temp.Path() / "settings.ini";
    ASSERT_TRUE(WriteFileSafely(p, "first"));
    EXPECT_EQ(ReadWholeFile(p), "first");
    ASSERT_TRUE(WriteFileSafely(p, std::string("sec\0nd", 6)));
    EXPECT_EQ(ReadWholeFile(p), std::string("sec\0nd", 6));
    ASSERT_TRUE(WriteFileSafely(p, ""));
    EXPECT_EQ(ReadWholeFile(p), "");
    EXPECT_EQ(FilesIn(temp.Path()), 1);
}

TEST(SafeWrite, FailuresReportFalseAndKeepTheOldFile) {
    TempFolder temp;
    WriteWholeFile(temp.Path() / "plain", "x");
    EXPECT_FALSE(WriteFileSafely(temp.Path() / "plain" / "a.ini", "data"));   // folder cannot exist
    EXPECT_FALSE(WriteFileSafely(temp.Path() / "missing" / "a.ini", "data")); // folder missing

    // The rename fails (a non-empty folder stands where the file should go): the folder is untouched
    // and the temporary is gone.
    const fs::path blocked = temp.Path() / "blocked";
    fs::create_directories(blocked / "inner");
    EXPECT_FALSE(WriteFileSafely(blocked, "data"));
    EXPECT_TRUE(fs::is_directory(blocked / "inner"));
    EXPECT_EQ(FilesIn(temp.Path()), 1); // only "plain"

    // An uncommitted streaming writer leaves the old file as it was.
    const fs::path p = temp.Path() / "Profile.prf";
    WriteWholeFile(p, "old");
    {
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(p));
        EXPECT_TRUE(w.Write("new new new"));
    }
    EXPECT_EQ(ReadWholeFile(p), "old");
    EXPECT_EQ(FilesIn(temp.Path()), 2);
}

} // namespace
