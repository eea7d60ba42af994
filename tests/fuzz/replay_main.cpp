// The replay program of the test tree: `fuzz_replay <target> <input file or folder>...` feeds every
// file named (a folder stands for the files in it, in name order) to the target's entry point, the
// one libFuzzer calls, one at a time, so the sanitizers check each stored input without clang. All
// targets live in this one program, linking the game once. Fails for an unknown target and when it
// was given nothing to feed, so a lost corpus does not pass quietly.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay_registry.h"

namespace {

bool Feed(const FuzzTarget& target, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    static const uint8_t kNothing = 0; // the empty input still comes with a valid pointer
    target.run(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    return true;
}

const FuzzTarget* FindTarget(const std::string& name) {
    for (const FuzzTarget& t : FuzzTargets())
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const FuzzTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <input file or folder>...\ntargets:", argv[0]);
        for (const FuzzTarget& t : FuzzTargets()) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> inside;
            for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file()) inside.push_back(entry.path());
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s %s <input file or folder>... (found no inputs)\n", argv[0],
                     target->name);
        return 2;
    }
    for (const auto& file : files)
        if (!Feed(*target, file)) return 1;
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
