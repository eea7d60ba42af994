/*
 * Gives a test its own folder on disk and redirects the per-user data folder into it, so tests
 * don't touch the real one. The scope object owns the temporary folder and swaps the environment
 * variable on construction, then restores it on destruction. The variable belongs to the whole
 * process, so scopes must end in reverse order of creation.
 */
#pragma once
// Helpers shared by the core tests: a fresh temporary folder and a per-user folder pointed at it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace coretest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelv-core-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the mutable string. On failure path_ stays
        // empty and the destructor removes nothing.
        char* made = mkdtemp(pattern.data());
        if (made != nullptr) path_ = made;
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points XDG_DATA_HOME at a temporary folder for the life of the object.
class UserFolderScope {
public:
    UserFolderScope() {
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld_ = old != nullptr;
        // Copied because setenv may invalidate the pointer from getenv; hadOld_ tells an unset
        // variable from an empty one.
        if (hadOld_) old_ = old;
        setenv("XDG_DATA_HOME", temp_.Path().c_str(), 1);
    }
    ~UserFolderScope() {
        if (hadOld_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Only builds the path; it doesn't create the folder.
    std::filesystem::path Folder() const { return temp_.Path() / "Tollbeck" / "Kelvarine"; }
    const std::filesystem::path& Root() const { return temp_.Path(); }

private:
    TempFolder temp_;
    bool hadOld_ = false;
    std::string old_;
};

// A file that can't be opened reads as an empty string.
inline std::string ReadWholeFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace coretest
