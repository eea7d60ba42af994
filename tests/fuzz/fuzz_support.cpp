/*
 * Gives the fuzz programs an environment that is set up once and reused for every input. The
 * scratch folder, the recording device and the mission game are each made on first use and kept in
 * function statics. Inputs for readers that want a file are written into the scratch folder, and
 * the game's per-user folder points there too. A failure of the setup itself aborts, so that it
 * cannot pass for a result of the input.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "core/data_table.h"
#include "core/name_registry.h"
#include "core/pak_file.h"
#include "core/token_file.h"
#include "missions/scenario.h"
#include "platform/gfx/recording_device.h"
#include "shell/options_dialogs.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelv-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern then holds
        // the real folder name.
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Scratch() {
        // The error-code form is used because a destructor must not throw while the process is
        // exiting.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::filesystem::path& ScratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = ScratchFolder() / name;
    std::error_code ec;
    // A name may hold a sub-folder, such as "outlines/fuzz.txt". An error here is not checked,
    // since opening the file then fails and the check below aborts.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) std::abort(); // the scratch folder is ours; failing to write it is no finding
    return path;
}

RecordingDevice& Device() {
    static auto device = std::make_unique<RecordingDevice>();
    return *device;
}

Game& MissionGame() {
    static Game* game = [] {
        // Must come before the game is made, so that anything it looks up or saves per user lands
        // in the scratch folder. The tables likewise have to be loaded before new Game, which
        // reads them.
        setenv("XDG_DATA_HOME", ScratchFolder().c_str(), 1);
        auto* library = new CSLibrary(CSLibrary::Empty{});
        for (const char* name : {"Goods", "Buildings", "TechTree", "MissionTech"}) {
            const std::string path = std::string(KELV_SOURCE_DIR) + "/data/tables/" + name + ".csv";
            PakHandle h = PakOpenDisk(path, "rb");
            if (!h) std::abort(); // the game's own tables: without them there is nothing to fuzz
            CsvLoader(*library->GetOrCreate(GetStringRegistry().Intern(name)), name).LoadFrom(h);
            PakClose(h);
        }
        InitOptionDialogs();
        new UIRoot;
        auto* g = new Game; // loads the goods and buildings of the tables
        g->sandboxChoicesSet = true;
        CreateGameAndHUD();
        // The second chapter: a small map with rivals, camps and supply points.
        if (!StartMission(1, true, true)) std::abort();
        return g;
    }();
    return *game;
}

std::vector<uint8_t> SignedProfile(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes = Bytes(data, size);
    const std::filesystem::path path = WriteInput("signing.prf", data, size);
    std::string signature;
    int32_t at = -1;
    {
        CTokenFile file(path, true);
        if (file.Failed() || file.ReadInt() <= 2) return bytes; // no signature slot
        // Called for its effect on the reader, not for its answer: a changed profile is expected
        // to fail the check, and the slot's position is asked for afterwards.
        file.CheckSignature();
        at = file.SignaturePosition();
        signature = file.ComputeSignature();
    }
    // With no slot found, or a signature of another length, the bytes go back unchanged rather
    // than being overwritten at a wrong place.
    if (at < 0 || signature.size() != size_t(CTokenFile::kSignatureLength)) return bytes;
    std::copy(signature.begin(), signature.end(), bytes.begin() + at);
    return bytes;
}

} // namespace fuzz
