// Asset files in the per-user folder: a whole store written and read back equal, and damaged files
// refused without touching the stores.
#include <cstdio>
#include <fstream>

#include "assets/ubf_file.h"
#include "assets_fixture.h"

namespace {

// This text must match the writer's output byte for byte, because the tests compare against it:
// stores in the root's order, one tab per level, two spaces after f, uv and e. Guard lists only
// Damage 3, as its other values equal Trader's, while Trader has no base and spells out its zeros.
// A statement added here needs the same form and position the writer would give it.
const char* kWorldText =
    "CWorld\n"
    "\tCTextureManager\n\t\tCTexture\n\t\t\tName Sand\n\t\t}\n\t}\n"
    "\tCActorProfileManager\n"
    "\t\tCActorProfile\n\t\t\tName Trader\n\t\t\tModel Camel\n\t\t\tShootRange 0\n\t\t\tSpeed 1.5\n"
    "\t\t\tDamage 0\n\t\t\tFaction 0\n\t\t}\n"
    "\t\tCActorProfile\n\t\t\tName Guard\n\t\t\tBaseProfile Trader\n\t\t\tDamage 3\n\t\t}\n\t}\n"
    "\tCModelBuilder\n\t\tCModel\n\t\t\tName Well\n\t\t\tTex Sand\n"
    "\t\t\tp 0 0 0\n\t\t\tb 0 1\n\t\t\tp 1 0 0\n\t\t\tp 0 1 0.5\n"
    "\t\t\tf  0 1 2\n\t\t\tuv  0 0 1 0 0 1\n\t\t\te  8 0 16\n\t\t}\n\t}\n"
    "\tCSkeletonBuilder\n\t\tCSkel\n\t\t\tName Rider\n\t\t\tb 0 0 1\n\t\t\tp 0\n"
    "\t\t\tb 1 0 1\n\t\t\tp 0\n\t\t}\n\t}\n"
    "\tCAnimBuilder\n\t\tCAnim\n\t\t\tName Trot\n\t\t\tnumbones 2\n\t\t\tduration 1.5\n"
    "\t\t\tflag mirrorstep\n\t\t\tk 0\n\t\t\tb 0 0 0\n\t\t\tb 1 2 3\n\t\t}\n\t}\n"
    "}\n";

// Binary mode keeps line ends and NUL bytes exactly as given. The stream closes on return, so the
// bytes are in the file before a test loads it.
void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream out(UbfFilePath(name), std::ios::binary);
    out << bytes;
}

TEST_F(AssetsTest, WholeStoreWrittenToAFileReadsBackEqual) {
    ASSERT_TRUE(ReadUbfText(kWorldText, *world, nullptr));
    EXPECT_EQ(UbfText(*world), kWorldText); // what we read is what we write
    ASSERT_TRUE(SaveUbfFile("assets.ubf", *world));

    // A new world starts with empty stores, so the equal text further down can only have come from
    // the file.
    DeleteWorld();
    world = new CWorld();
    // The loader must be set before the load, because textures fetch their pictures while they are
    // read. It answers 7 for any path, which the Slot check below looks for.
    GetTextureManager()->SetLoader([](const std::string&) { return 7; });
    EXPECT_EQ(GetModelEditor()->Count(), 0);
    ASSERT_TRUE(LoadUbfFile("assets.ubf", *world));
    EXPECT_EQ(UbfText(*world), kWorldText);
    EXPECT_EQ(GetTextureManager()->GetAt(0)->Slot, 7);

    // A single store has a file of its own too.
    ASSERT_TRUE(SaveUbfFile("models.ubf", *GetModelEditor()));
    // The model store is still full here; if loading appended instead of replacing, Well would
    // appear twice in the text.
    ASSERT_TRUE(LoadUbfFile("models.ubf", *GetModelEditor()));
    EXPECT_EQ(UbfText(*world), kWorldText);
}

TEST_F(AssetsTest, DamagedFilesLeaveTheStoresAsTheyWere) {
    ASSERT_TRUE(ReadUbfText(kWorldText, *world, nullptr));
    const std::string before = UbfText(*world);
    // Leaves three blocks open (root, store and model), so a row that should fail for another
    // reason closes all three. A partly applied load would show up as a model called Other.
    const std::string models = "CWorld\n\tCModelBuilder\n\t\tCModel\n\t\t\tName Other\n";
    // Each row is refused for its own reason; the 400-letter name, for example, exceeds the 255
    // characters a name may have. The NUL row passes an explicit length of 20, since a string
    // built from the bare literal would end at the NUL and lose the closing braces.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a malformed number", models + "\t\t\tp 1 x 3\n\t\t}\n\t}\n}\n"},
        {"a face naming a missing point", models + "\t\t\tp 1 2 3\n\t\t\tf 0 5 1\n\t\t}\n\t}\n}\n"},
        {"an over-long name", models + "\t\t\tName " + std::string(400, 'x') + "\n\t\t}\n\t}\n}\n"},
        {"a missing closing line", models + "\t\t\tp 1 2 3\n"},
        {"a NUL byte", models + std::string("\t\t\tp 1 2 3\0\n\t\t}\n\t}\n}\n", 20)},
        {"text after the closing line", models + "\t\t}\n\t}\n}\nCModel\n"},
        {"another kind of file", "CSkel\n}\n"},
        {"a huge bone count",
         "CWorld\n\tCAnimBuilder\n\t\tCAnim\n\t\t\tnumbones 99999999\n"
         "\t\t\tk 0\n\t\t}\n\t}\n}\n"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        // Opening the file for writing truncates it, so one name serves every row.
        WriteRaw("damaged.ubf", c.bytes);
        EXPECT_FALSE(LoadUbfFile("damaged.ubf", *world)) << c.what;
        EXPECT_EQ(UbfText(*world), before) << c.what;
    }
    // A name without a file fails, and so do names with a folder part, both when loading and when
    // saving.
    EXPECT_FALSE(LoadUbfFile("missing.ubf", *world));
    EXPECT_FALSE(LoadUbfFile("../escape.ubf", *world));
    EXPECT_FALSE(SaveUbfFile("sub/dir.ubf", *world));
}

} // namespace
