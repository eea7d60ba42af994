#pragma once
// Points the per-user folder (and so the campaign profile) at a fresh temporary folder for the
// life of the object.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace missiontest {

class TempHome {
public:
    TempHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelv-missions-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~TempHome() {
        if (hadOld_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_, old_;
    bool hadOld_ = false;
};

} // namespace missiontest
