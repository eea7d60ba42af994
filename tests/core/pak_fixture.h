#pragma once
// Shared by the pack and table tests: a temporary folder holding a pack and a loc/ folder, with the
// pack layer pointed at them for the test's duration and restored afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "saved_pak_selection.h"

namespace pak_test {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelv-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class PakFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedContext_ = PakCurrentContext();
        ASSERT_FALSE(dir_.Path().empty());
        PakSetLocFolder((dir_.Path() / "loc").string());
    }
    void TearDown() override { PakSelectContext(savedContext_); }

    // Writes a pack of these files (names as given) and points the layer at it.
    std::string UsePack(const std::vector<PakSource>& files) {
        std::string path = (dir_.Path() / "test.pak").string();
        WriteFile(path, BuildPakImage(files));
        EXPECT_TRUE(PakUseFile(path)) << GetPakFile().LastError();
        return path;
    }
    void WriteLoc(const std::string& name, const std::string& bytes) {
        WriteFile(dir_.Path() / "loc" / name, bytes);
    }

    TempFolder dir_;

private:
    SavedPakSelection saved_; // the pack and loc/ folder the test found, put back as it ends
    int savedContext_ = 0;
};

// Every line PakGets gives for a handle, until null.
inline std::vector<std::string> ReadLines(PakHandle h, int length = 256) {
    std::vector<std::string> lines;
    std::vector<char> buf(static_cast<size_t>(length));
    while (PakGets(buf.data(), length, h)) lines.emplace_back(buf.data());
    return lines;
}

} // namespace pak_test
