// The campaign profile: the bytes as "Save/Profile.prf" in a per-user folder of this run's own.
#include <cstdlib>
#include <fstream>

#include "core/user_path.h"
#include "fuzz_support.h"
#include "missions/campaign_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool home = [] {
        setenv("XDG_DATA_HOME", fuzz::ScratchFolder().c_str(), 1);
        return true;
    }();
    (void)home;
    {
        std::ofstream out(UserDataPath(ProfileFileName), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CampaignProfile profile; // reads the file
    return 0;
}
