// Saved games the scripted player makes in several missions load back into the running game and
// save the same bytes again, and the profile of the campaign played so far (tree and all) reads
// back whole. With KELV_FUZZ_SEEDS set to a folder the files also go there, as <folder>/savegame
// and <folder>/profile: they seed the fuzz corpora of the saved game and the profile
// (tests/fuzz/corpus).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/sarc.h"
#include "core/user_path.h"
#include "missions/campaign_profile.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"

namespace {

using missiontest::ScriptedPlayer;

void WriteSeed(const std::string& kind, const std::string& name, const std::string& bytes) {
    const char* folder = std::getenv("KELV_FUZZ_SEEDS");
    if (!folder || !*folder) return;
    const std::filesystem::path dir = std::filesystem::path(folder) / kind;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzSeeds, SavesOfSeveralMissionsAndTheirProfilesReadBack) {
    for (int mission : {1, 3, 6}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        ScriptedPlayer p;
        ASSERT_TRUE(p.Start(mission));
        p.PlayDays(12); // units on the move, the first daily and weekly passes done
        auto out = SArc::ForMemorySave();
        ASSERT_TRUE(p.game->SaveTo(*out, "Seed")) << out->ErrorText();
        const std::string saved = out->Bytes();
        auto in = SArc::ForMemoryLoad(std::vector<uint8_t>(saved.begin(), saved.end()));
        ASSERT_TRUE(p.game->LoadFrom(*in)) << in->ErrorText();
        auto again = SArc::ForMemorySave();
        ASSERT_TRUE(p.game->SaveTo(*again, "Seed"));
        EXPECT_EQ(again->Bytes(), saved);
        WriteSeed("savegame", "mission" + std::to_string(mission) + ".sav", saved);

        // The earlier wins paid points into the tree and opened nodes: the profile carries them.
        CampaignProfile& profile = *GetCampaignProfile();
        TechTree& tree = *GetTechTree();
        ASSERT_TRUE(profile.Save());
        const std::string written = ReadFile(UserDataPath(ProfileFileName));
        const size_t records = profile.records.size();
        const int points = tree.unspentPoints;
        std::vector<int> levels;
        for (const TechNode& n : tree.nodes) levels.push_back(n.Level);
        EXPECT_GE(records, size_t(mission));
        profile.records.clear();
        tree.unspentPoints = -1;
        profile.Load();
        EXPECT_EQ(profile.records.size(), records);
        EXPECT_EQ(tree.unspentPoints, points);
        for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(tree.nodes[i].Level, levels[i]) << i;
        WriteSeed("profile", "campaign" + std::to_string(mission) + ".prf", written);
    }
}

} // namespace
