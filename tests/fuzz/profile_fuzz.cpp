// The campaign profile, read as the game reads it at start-up: "Save/Profile.prf" in the per-user
// folder, with the game's own tech tree in place to take the tree's section. The bytes are signed
// first (fuzz::SignedProfile), or nearly every change would stop at the signature check; the seeds
// are profiles of a campaign played so far, tree and all.
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/user_path.h"
#include "fuzz_support.h"
#include "missions/campaign_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MissionGame();
    const std::vector<uint8_t> bytes = fuzz::SignedProfile(data, size);
    {
        const std::filesystem::path path = UserDataPath(ProfileFileName);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (CampaignProfile* profile = GetCampaignProfile()) profile->Load();
    return 0;
}
