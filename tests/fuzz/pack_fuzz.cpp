// The data pack: header, index and every file it lists, read through the game's file layer.
#include <cstdio>
#include <string>
#include <vector>

#include "core/pak_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::WriteInput("main.pak", data, size);
    PakSetLocFolder("");
    if (!PakUseFile(path.string())) return 0;
    int files = 0;
    for (const auto& [name, entry] : GetPakFile().Index()) {
        // The 65th entry ends the loop, so a huge index cannot stretch one run.
        if (++files > 64) break;
        std::vector<uint8_t> bytes;
        PakReadAll(name, bytes);
        if (PakHandle h = PakOpen(name)) {
            char line[64];
            while (PakGets(line, sizeof line, h)) {}
            // Aims at the last byte; for an empty entry this asks for a position before the start.
            PakSeek(h, -1, SEEK_END);
            PakGetc(h);
            PakSeek(h, 1 << 30, SEEK_SET);
            PakGetc(h);
            PakClose(h);
        }
    }
    // The pack object outlives this call, so its entries are dropped before the next input.
    GetPakFile().Clear();
    return 0;
}
