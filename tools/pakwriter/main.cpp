// Writes the data pack: pakwriter <out.pak> <source folder>...
// Every regular file below each source folder is stored under its path relative to that folder,
// lower-cased, with "/" separators. Names starting with "." (build stamps, editor files) are left
// out. The index is sorted by name and nothing depends on time, so equal inputs give equal packs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/pak_file.h"

namespace fs = std::filesystem;

namespace {

bool Hidden(const fs::path& relative) {
    for (const auto& part : relative)
        if (!part.empty() && part.string()[0] == '.') return true;
    return false;
}

bool ReadWhole(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pakwriter <out.pak> <source folder>...\n");
        return 2;
    }
    const fs::path outPath = argv[1];
    std::map<std::string, fs::path> files; // pack name -> source file; sorted by name
    for (int i = 2; i < argc; ++i) {
        const fs::path root = argv[i];
        std::error_code ec;
        if (!fs::exists(root, ec)) continue; // a source folder may not exist yet
        if (!fs::is_directory(root, ec)) {
            std::fprintf(stderr, "pakwriter: %s is not a folder\n", root.c_str());
            return 1;
        }
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const fs::path relative = it->path().lexically_relative(root);
            if (Hidden(relative)) continue;
            const std::string name = LowerCaseName(relative.generic_string());
            if (name.size() + 1 > CPakFile::kMaxNameLength) {
                std::fprintf(stderr, "pakwriter: the name %s is longer than a pack name may be\n",
                             name.c_str());
                return 1;
            }
            auto [at, added] = files.emplace(name, it->path());
            if (!added) {
                std::fprintf(stderr, "pakwriter: %s and %s both give the pack name %s\n",
                             at->second.c_str(), it->path().c_str(), name.c_str());
                return 1;
            }
        }
        if (ec) {
            std::fprintf(stderr, "pakwriter: cannot list %s: %s\n", root.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    std::vector<PakSource> sources;
    uint64_t total = 0;
    for (const auto& [name, path] : files) {
        PakSource s{name, {}};
        if (!ReadWhole(path, s.bytes)) {
            std::fprintf(stderr, "pakwriter: cannot read %s\n", path.c_str());
            return 1;
        }
        total += s.bytes.size() + name.size() + 16;
        sources.push_back(std::move(s));
    }
    if (total >= 0xFFFFFF00ull) {
        std::fprintf(stderr, "pakwriter: the files do not fit in one pack (4 GiB)\n");
        return 1;
    }
    const std::string image = BuildPakImage(sources);

    // Written beside the target and renamed, so a failed run never leaves a half pack behind.
    const fs::path temp = outPath.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        out.flush();
        if (!out) {
            std::fprintf(stderr, "pakwriter: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (!PakUseFile(temp.string())) {
        std::fprintf(stderr, "pakwriter: the written pack does not read back: %s\n",
                     GetPakFile().LastError().c_str());
        return 1;
    }
    GetPakFile().Clear();
    std::error_code ec;
    fs::rename(temp, outPath, ec);
    if (ec) {
        std::fprintf(stderr, "pakwriter: cannot rename %s to %s: %s\n", temp.c_str(),
                     outPath.c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("pakwriter: %zu files, %zu bytes in %s\n", sources.size(), image.size(),
                outPath.c_str());
    return 0;
}
