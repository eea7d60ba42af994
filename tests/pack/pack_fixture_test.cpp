// The built pack's selection is borrowed: once a suite or a playthrough is done with it, the file
// layer reads what it read before, so a later test in the same program is not served the built
// pack by accident.
#include "pack_fixture.h"

#include "../core/pak_fixture.h"

namespace {

TEST(BuiltPackSelection, PutsBackThePackAndLocFolderItFound) {
    pak_test::TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string smallPack = (dir.Path() / "small.pak").string();
    pak_test::WriteFile(smallPack, BuildPakImage({{"one.txt", "1"}}));
    const SavedPakSelection outer; // whatever the program had, back after this test

    const struct {
        const char* what;
        std::string pack; // empty: no pack
        std::string loc;
    } cases[] = {
        {"no pack and no override", "", ""},
        {"another pack and an override folder", smallPack, (dir.Path() / "loc").string()},
    };
    for (const auto& c : cases) {
        if (c.pack.empty())
            GetPakFile().Clear();
        else
            ASSERT_TRUE(PakUseFile(c.pack)) << c.what;
        PakSetLocFolder(c.loc);
        {
            BuiltPackSelection built;
            ASSERT_TRUE(built.Open()) << c.what;
            EXPECT_EQ(GetPakFile().Path(), KELV_PACK_FILE) << c.what;
            EXPECT_EQ(PakLocFolder(), "") << c.what;
        }
        EXPECT_EQ(GetPakFile().Path(), c.pack) << c.what;
        EXPECT_EQ(GetPakFile().IsOpen(), !c.pack.empty()) << c.what;
        EXPECT_EQ(GetPakFile().Locate("one.txt"), !c.pack.empty()) << c.what;
        EXPECT_EQ(PakLocFolder(), c.loc) << c.what;
    }
}

} // namespace
